#pragma once
// Dates moved onto a grid (nearest five minutes, quarter hour, hour; any multiple of
// minutes or seconds), stepped by calendar units, and the first and last second of the
// unit that holds them. The calendars are those of DateConstruction.h: the one-argument
// forms use a fresh calendar of the current kind.
//
// Pure functions of their arguments; any thread.

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"

#include <optional>

namespace zentact {

enum class DateRoundingType { round, ceil, floor };

// Minutes 0-2 round down and 3-4 up (seconds take no part); 10: 0-5 down; 15: 0-7 down;
// 30: 0-14 down. A minute of 60 carries into the next hour.
basis::Date nearestFiveMinutes(basis::Date date);
basis::Date getNearestFiveMinutes(basis::Date date, const basis::Calendar& calendar);
basis::Date nearestTenMinutes(basis::Date date);
basis::Date getNearestTenMinutes(basis::Date date, const basis::Calendar& calendar);
basis::Date nearestQuarterHour(basis::Date date);
basis::Date getNearestQuarterHour(basis::Date date, const basis::Calendar& calendar);
basis::Date nearestHalfHour(basis::Date date);
basis::Date getNearestHalfHour(basis::Date date, const basis::Calendar& calendar);
// Minute below 30: the start of the hour; else the start of the next hour.
basis::Date nearestHour(basis::Date date);
basis::Date getNearestHour(basis::Date date, const basis::Calendar& calendar);
// A multiple of the step counted from 2001-01-01T00:00:00Z (a UTC grid, not local).
basis::Date rounded(basis::Date date, double minutes, DateRoundingType rounding);
basis::Date roundedSeconds(basis::Date date, double seconds, DateRoundingType rounding);

// One day back or ahead, time of day kept.
basis::Date yesterday(basis::Date date);
basis::Date getYesterday(basis::Date date, const basis::Calendar& calendar);
basis::Date tomorrow(basis::Date date);
basis::Date getTomorrow(basis::Date date, const basis::Calendar& calendar);
// The calendar's addition, wrapping off; the amount must be representable.
basis::Date adding(basis::Date date, basis::CalendarUnit unit, long long value,
                   const basis::Calendar& calendar);
// The same in place; a date the calendar cannot make leaves it unchanged.
void add(basis::Date& date, basis::CalendarUnit unit, long long value,
         const basis::Calendar& calendar);
// One field set to the value (year below 1, or a value outside the field's range: none).
std::optional<basis::Date> changing(basis::Date date, basis::CalendarUnit unit, long long value,
                                    const basis::Calendar& calendar);

// The first second of the year, month, week, day, hour, minute or second holding the
// date; none for other units.
std::optional<basis::Date> beginning(basis::Date date, basis::CalendarUnit unit,
                                     const basis::Calendar& calendar);
// The last second of that unit (one second before the next one starts); for second, the
// start of the date's own second; none for other units.
std::optional<basis::Date> end(basis::Date date, basis::CalendarUnit unit,
                               const basis::Calendar& calendar);
// Midnight of the date's day in the current calendar.
basis::Date stripTime(basis::Date date);

} // namespace zentact
