#pragma once
// Dates built from components, one component read or changed, calendar questions (today,
// this week, weekend), measures between dates, random dates and weekday steps: thin rules
// over basis::Calendar.
//
// Three calendars appear, and each function says which it uses:
//   - the current calendar: basis::Calendar::current(), with the user's week rules;
//   - a fresh calendar of the current kind (calendarOf()): a new calendar of the current
//     calendar's identifier alone, in the default zone, with that kind's own week rules;
//     the one-argument readers and the in-place writers use it;
//   - a fresh Gregorian calendar, in the default zone (weekdays).
//
// Every function is pure (dates are values; writers replace the caller's value) and may
// run on any thread at once. "Now" is read from basis::Clock.

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"
#include "basis/time/TimeZone.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

namespace zentact {

// ---- Construction and conversion ----

// The date of the components in the calendar: read in the zone when one is given, else in
// the calendar's zone; absent smaller fields count as their lowest value. No calendar (or
// a calendar that cannot place the fields) gives no date.
std::optional<basis::Date> makeDate(const std::optional<basis::Calendar>& calendar,
                                    const std::optional<basis::TimeZone>& timeZone = std::nullopt,
                                    std::optional<long long> era = std::nullopt,
                                    std::optional<long long> year = std::nullopt,
                                    std::optional<long long> month = std::nullopt,
                                    std::optional<long long> day = std::nullopt,
                                    std::optional<long long> hour = std::nullopt,
                                    std::optional<long long> minute = std::nullopt,
                                    std::optional<long long> second = std::nullopt,
                                    std::optional<long long> nanosecond = std::nullopt);
basis::Date dateFromUnixTimestamp(double unixSeconds);
double unixTimestamp(basis::Date date);
// The integer's decimal text read as "yyyyMMdd" in the current locale and default zone
// (20240305 is local midnight of 5 March 2024); none when it does not match.
std::optional<basis::Date> dateFromIntegerLiteral(long long value);
// A fresh calendar of the current kind.
basis::Calendar calendarOf(basis::Date date);

// ---- Components (fresh calendar of the current kind, or the one given) ----

long long era(basis::Date date);
long long getEra(basis::Date date, const basis::Calendar& calendar);
// ceil(month / (month names × 0.25)): months 1-3 give 1.
long long quarter(basis::Date date);
long long getQuarter(basis::Date date, const basis::Calendar& calendar);
// The weeks the date's month touches (4 to 6); 5 when the calendar has no month interval.
long long weeksInMonth(basis::Date date);
long long getWeeksInMonth(basis::Date date, const basis::Calendar& calendar);
long long weekOfYear(basis::Date date);
long long getWeekOfYear(basis::Date date, const basis::Calendar& calendar);
long long weekOfMonth(basis::Date date);
long long getWeekOfMonth(basis::Date date, const basis::Calendar& calendar);
long long year(basis::Date date);
long long getYear(basis::Date date, const basis::Calendar& calendar);
long long month(basis::Date date);
long long getMonth(basis::Date date, const basis::Calendar& calendar);
long long day(basis::Date date);
long long weekday(basis::Date date); // 1 = Sunday
long long getWeekday(basis::Date date, const basis::Calendar& calendar);
long long hour(basis::Date date);
long long minute(basis::Date date);
long long second(basis::Date date);
long long nanosecond(basis::Date date);
long long millisecond(basis::Date date); // nanosecond / 1,000,000, truncated

// In-place writers: a value outside the component's range (or a year below 1) leaves the
// date unchanged; otherwise the difference is added in that unit, other fields kept
// where the calendar can keep them.
void setYear(basis::Date& date, long long value);
void setMonth(basis::Date& date, long long value);
void setDay(basis::Date& date, long long value);
void setHour(basis::Date& date, long long value);
void setMinute(basis::Date& date, long long value);
void setSecond(basis::Date& date, long long value);
void setNanosecond(basis::Date& date, long long value);
void setMillisecond(basis::Date& date, long long value);
// The same rules with a calendar, giving none where the writers leave the date unchanged.
std::optional<basis::Date> setYear(basis::Date date, long long value,
                                   const basis::Calendar& calendar);
std::optional<basis::Date> setMonth(basis::Date date, long long value,
                                    const basis::Calendar& calendar);

// ---- Calendar questions ----

bool isInFuture(basis::Date date);
bool isInPast(basis::Date date);
bool isInToday(basis::Date date);
bool getIsInToday(basis::Date date, const basis::Calendar& calendar);
bool isInYesterday(basis::Date date);
bool getIsInYesterday(basis::Date date, const basis::Calendar& calendar);
bool isInTomorrow(basis::Date date);
bool getIsInTomorrow(basis::Date date, const basis::Calendar& calendar);
bool isInWeekend(basis::Date date);
bool getIsInWeekend(basis::Date date, const basis::Calendar& calendar);
bool isWorkday(basis::Date date);
bool getIsWorkday(basis::Date date, const basis::Calendar& calendar);
bool isInCurrentWeek(basis::Date date);
bool getIsInCurrentWeek(basis::Date date, const basis::Calendar& calendar);
bool isInCurrentMonth(basis::Date date);
bool getIsInCurrentMonth(basis::Date date, const basis::Calendar& calendar);
bool isInCurrentYear(basis::Date date);
bool getIsInCurrentYear(basis::Date date, const basis::Calendar& calendar);
// Equal to now to the granularity of the unit.
bool isInCurrent(basis::Date date, basis::CalendarUnit unit, const basis::Calendar& calendar);

// ---- Measures (a day is always 86,400 seconds here) ----

double secondsSince(basis::Date date, basis::Date other);
double minutesSince(basis::Date date, basis::Date other);
double hoursSince(basis::Date date, basis::Date other);
double daysSinceApproximately(basis::Date date, basis::Date other);
// Strictly between the bounds, given in either order; a bound itself counts with includeBounds.
bool isBetween(basis::Date date, basis::Date bound1, basis::Date bound2, bool includeBounds);
// At most `count` whole units apart (truncated toward zero), in either direction.
bool isWithin(basis::Date date, unsigned long long count, basis::CalendarUnit unit,
              basis::Date other, const basis::Calendar& calendar);

// ---- Random dates, uniform over the seconds between the bounds ----
// Half-open [lower, upper): lower < upper. Closed [lower, upper]: lower <= upper. The
// width must be finite; these bind the caller.

template <class Generator>
basis::Date randomDateInRange(basis::Date lower, basis::Date upper, Generator& generator) {
  std::uniform_real_distribution<double> distribution(lower.secondsSinceReferenceDate(),
                                                      upper.secondsSinceReferenceDate());
  double seconds = distribution(generator);
  // The distribution may round up to its upper bound; a half-open range never gives it.
  if (seconds >= upper.secondsSinceReferenceDate()) seconds = lower.secondsSinceReferenceDate();
  return basis::Date(seconds);
}
template <class Generator>
basis::Date randomDateInClosedRange(basis::Date lower, basis::Date upper, Generator& generator) {
  if (lower == upper) return lower;
  std::uniform_real_distribution<double> distribution(
      lower.secondsSinceReferenceDate(),
      std::nextafter(upper.secondsSinceReferenceDate(), std::numeric_limits<double>::infinity()));
  return basis::Date(std::min(distribution(generator), upper.secondsSinceReferenceDate()));
}
// With the system's random source.
basis::Date randomDateInRange(basis::Date lower, basis::Date upper);
basis::Date randomDateInClosedRange(basis::Date lower, basis::Date upper);

// ---- Weekdays ----

enum class WeekDay {
  sunday = 1,
  monday = 2,
  tuesday = 3,
  wednesday = 4,
  thursday = 5,
  friday = 6,
  saturday = 7
};
// None outside 1 to 7.
std::optional<WeekDay> weekDayFromRawValue(long long raw);
// In a fresh Gregorian calendar.
WeekDay getWeekDay(basis::Date date);
// The date itself on that weekday, else the next date on it; time of day kept.
basis::Date getUpcoming(basis::Date date, WeekDay weekday);
// Seven days later in the current calendar, time of day kept.
basis::Date getNextWeek(basis::Date date);

// The negation of a condition evaluated at the call, so that a negated test reads as a call.
template <class Condition>
bool not_(Condition&& condition) {
  return !condition();
}

} // namespace zentact
