#include "Fundex/Calendar/CalendarExtensions.h"

namespace zentact {

using basis::Calendar;
using basis::CalendarUnit;
using basis::Date;
using basis::DateComponents;

basis::DateInterval dateIntervalForDay(const Calendar& calendar, Date date) {
  const Date start = calendar.startOfDay(date);
  basis::DateInterval interval =
      calendar.dateInterval(CalendarUnit::day, start).value_or(basis::DateInterval{start, 86400});
  interval.duration -= 1;
  return interval;
}

Date endOfDay(const Calendar& calendar, Date date) {
  DateComponents step;
  step.day = 1;
  step.second = -1;
  const Date start = calendar.startOfDay(date);
  return calendar.dateByAdding(step, start).value_or(start);
}

unsigned isoWeekNumber(const Calendar& calendar, Date date, bool useFollowingMonday) {
  Date d = date;
  if (useFollowingMonday) {
    const int f = calendar.firstWeekday();
    d = d.addingTimeInterval(double(((9 - f) % 7 + 7) % 7) * 86400 + 7200);
  }
  const long long w = calendar.component(CalendarUnit::weekday, d);
  const Date thursday = calendar.dateByAdding(CalendarUnit::day, 3 - ((w + 5) % 7), d).value_or(d);
  DateComponents january1;
  january1.year = calendar.component(CalendarUnit::year, thursday);
  january1.month = 1;
  january1.day = 1;
  const Date start = calendar.date(january1).value_or(thursday);
  const long long days = calendar.components(CalendarUnit::day, start, thursday).day.value_or(0);
  return static_cast<unsigned>(days / 7 + 1);
}

} // namespace zentact
