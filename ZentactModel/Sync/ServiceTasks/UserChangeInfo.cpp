#include "UserChangeInfo.h"

#include "basis/time/Clock.h"

namespace zentact {

UserChangeInfo::UserChangeInfo(UserChangeType changeType, std::optional<QString> calendarUID,
                               std::optional<QString> eventUID)
    : changeType_(changeType),
      calendarUID_(std::move(calendarUID)),
      eventUID_(std::move(eventUID)),
      changeTime_(basis::Clock::current().now()) {}

} // namespace zentact
