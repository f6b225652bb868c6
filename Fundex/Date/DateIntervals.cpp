#include "Fundex/Date/DateIntervals.h"

#include "Fundex/Global/FundexLog.h"

#include <algorithm>
#include <charconv>

namespace zentact {

using basis::Calendar;
using basis::CalendarUnit;
using basis::Date;
using basis::DateInterval;

namespace {

// printf's "%g", without the process locale.
QString shortest(double value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

DateInterval interval(Date start, Date end, bool inclusiveOfEndDate) {
  if (start > end) {
    fundexLog().warnLog([&] {
      return QStringLiteral(
                 "Cannot form a date interval because its endpoints are not ordered. start=%1 "
                 "end=%2")
          .arg(shortest(start.secondsSinceReferenceDate()),
               shortest(end.secondsSinceReferenceDate()));
    });
    return DateInterval{start, 0};
  }
  double duration = end.timeIntervalSince(start);
  if (duration != 0 && !inclusiveOfEndDate) duration = std::max(duration - 1, 0.0);
  return DateInterval{start, duration};
}

} // namespace

DateInterval rangeInterval(Date date, Date end, bool inclusiveOfEndDate) {
  return interval(date, end, inclusiveOfEndDate);
}
DateInterval rangeIntervalFrom(Date date, Date start, bool inclusiveOfEndDate) {
  return interval(start, date, inclusiveOfEndDate);
}

std::int64_t index(const DateInterval& interval, Date date, const Calendar& calendar) {
  if (!interval.contains(date)) return kNotFound;
  const auto count = calendar
                         .components(CalendarUnit::day, calendar.startOfDay(interval.start),
                                     calendar.startOfDay(date))
                         .day;
  return count ? *count : kNotFound;
}

long long days(const DateInterval& interval, const Calendar& calendar) {
  return calendar.components(CalendarUnit::day, interval.start, interval.end()).day.value_or(0);
}

Date middleDate(const DateInterval& interval, const Calendar& calendar) {
  const long long n = days(interval, calendar);
  if (n <= 1) return interval.start;
  return calendar.dateByAdding(CalendarUnit::day, n / 2, interval.start).value_or(interval.start);
}

DateInterval remainingDayInterval() {
  const Date now = Date::now();
  Calendar calendar = Calendar::current();
  calendar.setTimeZone(basis::TimeZone::system());
  Date end = calendar.dateBySettingHour(23, 59, 59, now).value_or(now);
  if (end < now) end = now;
  return DateInterval{now, end.timeIntervalSince(now)};
}

// The instants are compared as signed seconds, so intervals before 2001 answer like any
// other (comparing magnitudes would mirror them around the reference date).
bool cq_contains(const DateInterval& interval, double t) {
  const double s = interval.start.secondsSinceReferenceDate();
  const double e = interval.end().secondsSinceReferenceDate();
  return (s <= t && t < e) || (s == e && e == t);
}

bool cq_contains(const DateInterval& interval, Date date) {
  return cq_contains(interval, date.secondsSinceReferenceDate());
}

bool cq_intersects(const DateInterval& interval, const DateInterval& other) {
  const double start = interval.start.secondsSinceReferenceDate();
  const double otherStart = other.start.secondsSinceReferenceDate();
  if (interval.duration != 0 && other.duration != 0) {
    return cq_contains(interval, otherStart) ||
           cq_contains(interval, other.end().secondsSinceReferenceDate() - 1) ||
           cq_contains(other, start) ||
           cq_contains(other, interval.end().secondsSinceReferenceDate() - 1);
  }
  return cq_contains(interval, otherStart) || cq_contains(other, start);
}

} // namespace zentact
