#pragma once
// UserChangeInfo: an immutable record of one change the user made (its kind, the calendar
// and event it concerns, when it was recorded). Any thread.

#include "basis/time/Date.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace zentact {

enum class UserChangeType : std::int64_t {
  created = 0,
  modified = 1,
  deleted = 2,
  moved = 3,
  responded = 4,
  attachmentChanged = 5,
  alarmChanged = 6
};

class UserChangeInfo {
public:
  UserChangeInfo(UserChangeType changeType, std::optional<QString> calendarUID,
                 std::optional<QString> eventUID);
  UserChangeType changeType() const { return changeType_; }
  const std::optional<QString>& calendarUID() const { return calendarUID_; }
  const std::optional<QString>& eventUID() const { return eventUID_; }
  basis::Date changeTime() const { return changeTime_; }

private:
  UserChangeType changeType_;
  std::optional<QString> calendarUID_;
  std::optional<QString> eventUID_;
  basis::Date changeTime_;
};

} // namespace zentact
