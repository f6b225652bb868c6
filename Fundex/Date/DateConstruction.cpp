#include "Fundex/Date/DateConstruction.h"

#include "basis/time/DateFormatter.h"

#include <cmath>

namespace zentact {

using basis::Calendar;
using basis::CalendarUnit;
using basis::Date;
using basis::DateComponents;

namespace {

Calendar freshGregorian() {
  return Calendar(Calendar::Identifier::gregorian);
}

// Writes one component: in range of the larger unit, add the difference in the unit.
std::optional<Date> changed(Date date, CalendarUnit unit, CalendarUnit larger, long long value,
                            const Calendar& calendar) {
  const auto range = calendar.range(unit, larger, date);
  if (!range || !range->contains(value)) return std::nullopt;
  return calendar.dateByAdding(unit, value - calendar.component(unit, date), date);
}

void assign(Date& date, const std::optional<Date>& result) {
  if (result) date = *result;
}

} // namespace

std::optional<Date> makeDate(const std::optional<Calendar>& calendar,
                             const std::optional<basis::TimeZone>& timeZone,
                             std::optional<long long> era, std::optional<long long> year,
                             std::optional<long long> month, std::optional<long long> day,
                             std::optional<long long> hour, std::optional<long long> minute,
                             std::optional<long long> second, std::optional<long long> nanosecond) {
  if (!calendar) return std::nullopt;
  DateComponents components;
  components.timeZone = timeZone;
  components.era = era;
  components.year = year;
  components.month = month;
  components.day = day;
  components.hour = hour;
  components.minute = minute;
  components.second = second;
  components.nanosecond = nanosecond;
  return calendar->date(components);
}

Date dateFromUnixTimestamp(double unixSeconds) {
  return Date::fromUnix(unixSeconds);
}
double unixTimestamp(Date date) {
  return date.unixTime();
}

std::optional<Date> dateFromIntegerLiteral(long long value) {
  basis::DateFormatter formatter;
  formatter.setDateFormat(QStringLiteral("yyyyMMdd"));
  return formatter.date(QString::number(value));
}

Calendar calendarOf(Date) {
  return Calendar(Calendar::current().identifier());
}

long long era(Date date) {
  return getEra(date, calendarOf(date));
}
long long getEra(Date date, const Calendar& calendar) {
  return calendar.component(CalendarUnit::era, date);
}

long long quarter(Date date) {
  return getQuarter(date, calendarOf(date));
}
long long getQuarter(Date date, const Calendar& calendar) {
  const double month = double(calendar.component(CalendarUnit::month, date));
  const double months = double(calendar.monthSymbols().size());
  return static_cast<long long>(std::ceil(month / (months * 0.25)));
}

long long weeksInMonth(Date date) {
  return getWeeksInMonth(date, calendarOf(date));
}
long long getWeeksInMonth(Date date, const Calendar& calendar) {
  const auto interval = calendar.dateInterval(CalendarUnit::month, date);
  if (!interval) return 5;
  return calendar.component(CalendarUnit::weekOfMonth, interval->end().addingTimeInterval(-1));
}

long long weekOfYear(Date date) {
  return getWeekOfYear(date, calendarOf(date));
}
long long getWeekOfYear(Date date, const Calendar& calendar) {
  return calendar.component(CalendarUnit::weekOfYear, date);
}
long long weekOfMonth(Date date) {
  return getWeekOfMonth(date, calendarOf(date));
}
long long getWeekOfMonth(Date date, const Calendar& calendar) {
  return calendar.component(CalendarUnit::weekOfMonth, date);
}
long long year(Date date) {
  return getYear(date, calendarOf(date));
}
long long getYear(Date date, const Calendar& calendar) {
  return calendar.component(CalendarUnit::year, date);
}
long long month(Date date) {
  return getMonth(date, calendarOf(date));
}
long long getMonth(Date date, const Calendar& calendar) {
  return calendar.component(CalendarUnit::month, date);
}
long long day(Date date) {
  return calendarOf(date).component(CalendarUnit::day, date);
}
long long weekday(Date date) {
  return getWeekday(date, calendarOf(date));
}
long long getWeekday(Date date, const Calendar& calendar) {
  return calendar.component(CalendarUnit::weekday, date);
}
long long hour(Date date) {
  return calendarOf(date).component(CalendarUnit::hour, date);
}
long long minute(Date date) {
  return calendarOf(date).component(CalendarUnit::minute, date);
}
long long second(Date date) {
  return calendarOf(date).component(CalendarUnit::second, date);
}
long long nanosecond(Date date) {
  return calendarOf(date).component(CalendarUnit::nanosecond, date);
}
long long millisecond(Date date) {
  return nanosecond(date) / 1000000;
}

std::optional<Date> setYear(Date date, long long value, const Calendar& calendar) {
  if (value < 1) return std::nullopt;
  return calendar.dateByAdding(CalendarUnit::year,
                               value - calendar.component(CalendarUnit::year, date), date);
}

std::optional<Date> setMonth(Date date, long long value, const Calendar& calendar) {
  return changed(date, CalendarUnit::month, CalendarUnit::year, value, calendar);
}

void setYear(Date& date, long long value) {
  assign(date, setYear(date, value, calendarOf(date)));
}
void setMonth(Date& date, long long value) {
  assign(date, setMonth(date, value, calendarOf(date)));
}
void setDay(Date& date, long long value) {
  assign(date, changed(date, CalendarUnit::day, CalendarUnit::month, value, calendarOf(date)));
}
void setHour(Date& date, long long value) {
  assign(date, changed(date, CalendarUnit::hour, CalendarUnit::day, value, calendarOf(date)));
}
void setMinute(Date& date, long long value) {
  assign(date, changed(date, CalendarUnit::minute, CalendarUnit::hour, value, calendarOf(date)));
}
void setSecond(Date& date, long long value) {
  assign(date, changed(date, CalendarUnit::second, CalendarUnit::minute, value, calendarOf(date)));
}
void setNanosecond(Date& date, long long value) {
  assign(date,
         changed(date, CalendarUnit::nanosecond, CalendarUnit::second, value, calendarOf(date)));
}
// Within the same second, like every other writer: searching for the next later date
// with that millisecond would move 14:07:09.1239 to 14:07:10.005 for 5.
void setMillisecond(Date& date, long long value) {
  assign(date, changed(date, CalendarUnit::nanosecond, CalendarUnit::second, value * 1000000,
                       calendarOf(date)));
}

bool isInFuture(Date date) {
  return date > Date::now();
}
bool isInPast(Date date) {
  return date < Date::now();
}
bool isInToday(Date date) {
  return getIsInToday(date, calendarOf(date));
}
bool getIsInToday(Date date, const Calendar& calendar) {
  return calendar.isDateInToday(date);
}
bool isInYesterday(Date date) {
  return getIsInYesterday(date, calendarOf(date));
}
bool getIsInYesterday(Date date, const Calendar& calendar) {
  return calendar.isDateInYesterday(date);
}
bool isInTomorrow(Date date) {
  return getIsInTomorrow(date, calendarOf(date));
}
bool getIsInTomorrow(Date date, const Calendar& calendar) {
  return calendar.isDateInTomorrow(date);
}
bool isInWeekend(Date date) {
  return getIsInWeekend(date, calendarOf(date));
}
bool getIsInWeekend(Date date, const Calendar& calendar) {
  return calendar.isDateInWeekend(date);
}
bool isWorkday(Date date) {
  return getIsWorkday(date, calendarOf(date));
}
bool getIsWorkday(Date date, const Calendar& calendar) {
  return !calendar.isDateInWeekend(date);
}
bool isInCurrentWeek(Date date) {
  return getIsInCurrentWeek(date, calendarOf(date));
}
bool getIsInCurrentWeek(Date date, const Calendar& calendar) {
  return isInCurrent(date, CalendarUnit::weekOfYear, calendar);
}
bool isInCurrentMonth(Date date) {
  return getIsInCurrentMonth(date, calendarOf(date));
}
bool getIsInCurrentMonth(Date date, const Calendar& calendar) {
  return isInCurrent(date, CalendarUnit::month, calendar);
}
bool isInCurrentYear(Date date) {
  return getIsInCurrentYear(date, calendarOf(date));
}
bool getIsInCurrentYear(Date date, const Calendar& calendar) {
  return isInCurrent(date, CalendarUnit::year, calendar);
}
bool isInCurrent(Date date, CalendarUnit unit, const Calendar& calendar) {
  return calendar.isDate(date, Date::now(), unit);
}

double secondsSince(Date date, Date other) {
  return date.timeIntervalSince(other);
}
double minutesSince(Date date, Date other) {
  return date.timeIntervalSince(other) / 60;
}
double hoursSince(Date date, Date other) {
  return date.timeIntervalSince(other) / 3600;
}
double daysSinceApproximately(Date date, Date other) {
  return date.timeIntervalSince(other) / 86400;
}

bool isBetween(Date date, Date bound1, Date bound2, bool includeBounds) {
  const auto sign = [](Date a, Date b) { return a < b ? -1 : (a > b ? 1 : 0); };
  const int product = sign(bound1, date) * sign(date, bound2);
  return includeBounds ? product >= 0 : product > 0;
}

bool isWithin(Date date, unsigned long long count, CalendarUnit unit, Date other,
              const Calendar& calendar) {
  const auto difference = calendar.components(unit, date, other).value(unit);
  if (!difference) return false;
  const unsigned long long magnitude = *difference < 0
                                           ? 0ULL - static_cast<unsigned long long>(*difference)
                                           : static_cast<unsigned long long>(*difference);
  return magnitude <= count;
}

Date randomDateInRange(Date lower, Date upper) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return randomDateInRange(lower, upper, generator);
}

Date randomDateInClosedRange(Date lower, Date upper) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return randomDateInClosedRange(lower, upper, generator);
}

std::optional<WeekDay> weekDayFromRawValue(long long raw) {
  if (raw < 1 || raw > 7) return std::nullopt;
  return static_cast<WeekDay>(raw);
}

WeekDay getWeekDay(Date date) {
  return static_cast<WeekDay>(freshGregorian().component(CalendarUnit::weekday, date));
}

Date getUpcoming(Date date, WeekDay weekday) {
  const Calendar calendar = freshGregorian();
  const long long w = calendar.component(CalendarUnit::weekday, date);
  const long long d = ((static_cast<long long>(weekday) - w) % 7 + 7) % 7;
  if (d == 0) return date;
  return calendar.dateByAdding(CalendarUnit::day, d, date).value_or(date);
}

Date getNextWeek(Date date) {
  return Calendar::current().dateByAdding(CalendarUnit::weekOfMonth, 1, date).value_or(date);
}

} // namespace zentact
