#pragma once
// The clock-dependent half of Group Dovi rendering: the values of the "current" tokens,
// taken in the rendering's time zone, and the text every value becomes in a message.
// Floating values are shown in the zero-offset zone, so they name the same day and clock
// time in every time zone; the rendering's calendar and locale only decide how they look.
// Pure; formatters are made per call, so any thread.

#include "ZentactModel/GroupDovi/GroupDoviTokens.h"
#include "ZentactModel/GroupDovi/GroupDoviValue.h"

#include <QString>

#include <optional>

namespace zentact::GroupDoviFormatting {

// Nothing when the calendar cannot place the present moment; the token then counts as missing.
std::optional<GroupDoviValue> currentValue(GroupDoviCurrentField field,
                                           const GroupDoviRenderEnvironment& environment);
std::optional<QString> format(const GroupDoviValue& value,
                              const GroupDoviRenderEnvironment& environment);
// A date without a year shows month and day only.
std::optional<QString> format(const GroupDoviContactDate& date,
                              const GroupDoviRenderEnvironment& environment);

} // namespace zentact::GroupDoviFormatting
