#pragma once
// Day spans and ISO 8601 week numbers in a given calendar. Pure; any thread.

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"

namespace zentact {

// From the start of the date's day to its last second: 86,399 seconds on an ordinary day,
// the calendar's day length minus one across a daylight-saving change.
basis::DateInterval dateIntervalForDay(const basis::Calendar& calendar, basis::Date date);
// 23:59:59 of the date's day in the calendar's zone.
basis::Date endOfDay(const basis::Calendar& calendar, basis::Date date);
// The ISO week (Monday to Sunday, the week holding the year's first Thursday is week 1)
// of the date, 1 to 53. With useFollowingMonday, a date on the calendar's first weekday
// is numbered as the Monday that follows (or is) it.
unsigned isoWeekNumber(const basis::Calendar& calendar, basis::Date date, bool useFollowingMonday);

} // namespace zentact
