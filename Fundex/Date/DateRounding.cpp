#include "Fundex/Date/DateRounding.h"

#include "Fundex/Date/DateConstruction.h"

#include <cmath>

namespace zentact {

using basis::Calendar;
using basis::CalendarUnit;
using basis::CalendarUnits;
using basis::Date;
using basis::DateComponents;

namespace {

Date nearestMinutes(Date date, const Calendar& calendar, long long step, long long threshold) {
  DateComponents c = calendar.components(
      CalendarUnits{CalendarUnit::year, CalendarUnit::month, CalendarUnit::day, CalendarUnit::hour,
                    CalendarUnit::minute, CalendarUnit::second, CalendarUnit::nanosecond},
      date);
  const long long minute = c.minute.value_or(0);
  const long long remainder = minute % step;
  c.minute = remainder <= threshold ? minute - remainder : minute - remainder + step;
  c.second = 0;
  c.nanosecond = 0;
  return calendar.date(c).value_or(date);
}

// A date made from the date's fields of the given units alone.
std::optional<Date> truncated(Date date, CalendarUnits units, const Calendar& calendar) {
  DateComponents c = calendar.components(units, date);
  c.timeZone.reset();
  return calendar.date(c);
}

std::optional<CalendarUnits> truncationUnits(CalendarUnit unit) {
  using U = CalendarUnit;
  switch (unit) {
    case U::year:
      return CalendarUnits{U::year};
    case U::month:
      return CalendarUnits{U::year, U::month};
    case U::hour:
      return CalendarUnits{U::year, U::month, U::day, U::hour};
    case U::minute:
      return CalendarUnits{U::year, U::month, U::day, U::hour, U::minute};
    case U::second:
      return CalendarUnits{U::year, U::month, U::day, U::hour, U::minute, U::second};
    case U::weekOfYear:
    case U::weekOfMonth:
      return CalendarUnits{U::yearForWeekOfYear, U::weekOfYear};
    default:
      return std::nullopt;
  }
}

// The range a field takes within the next larger unit.
std::optional<CalendarUnit> largerUnit(CalendarUnit unit) {
  using U = CalendarUnit;
  switch (unit) {
    case U::month:
      return U::year;
    case U::day:
      return U::month;
    case U::hour:
      return U::day;
    case U::minute:
      return U::hour;
    case U::second:
      return U::minute;
    case U::nanosecond:
      return U::second;
    default:
      return std::nullopt;
  }
}

} // namespace

Date nearestFiveMinutes(Date date) {
  return getNearestFiveMinutes(date, calendarOf(date));
}
Date getNearestFiveMinutes(Date date, const Calendar& calendar) {
  return nearestMinutes(date, calendar, 5, 2);
}
Date nearestTenMinutes(Date date) {
  return getNearestTenMinutes(date, calendarOf(date));
}
Date getNearestTenMinutes(Date date, const Calendar& calendar) {
  return nearestMinutes(date, calendar, 10, 5);
}
Date nearestQuarterHour(Date date) {
  return getNearestQuarterHour(date, calendarOf(date));
}
Date getNearestQuarterHour(Date date, const Calendar& calendar) {
  return nearestMinutes(date, calendar, 15, 7);
}
Date nearestHalfHour(Date date) {
  return getNearestHalfHour(date, calendarOf(date));
}
Date getNearestHalfHour(Date date, const Calendar& calendar) {
  return nearestMinutes(date, calendar, 30, 14);
}

Date nearestHour(Date date) {
  return getNearestHour(date, calendarOf(date));
}
Date getNearestHour(Date date, const Calendar& calendar) {
  const long long minute = calendar.component(CalendarUnit::minute, date);
  const Date start = truncated(date,
                               CalendarUnits{CalendarUnit::year, CalendarUnit::month,
                                             CalendarUnit::day, CalendarUnit::hour},
                               calendar)
                         .value_or(date);
  if (minute < 30) return start;
  return calendar.dateByAdding(CalendarUnit::hour, 1, start).value_or(start);
}

Date rounded(Date date, double minutes, DateRoundingType rounding) {
  return roundedSeconds(date, minutes * 60, rounding);
}

Date roundedSeconds(Date date, double seconds, DateRoundingType rounding) {
  const double steps = date.secondsSinceReferenceDate() / seconds;
  const double whole = rounding == DateRoundingType::round  ? std::round(steps)
                       : rounding == DateRoundingType::ceil ? std::ceil(steps)
                                                            : std::floor(steps);
  return Date(seconds * whole);
}

Date yesterday(Date date) {
  return getYesterday(date, calendarOf(date));
}
Date getYesterday(Date date, const Calendar& calendar) {
  return adding(date, CalendarUnit::day, -1, calendar);
}
Date tomorrow(Date date) {
  return getTomorrow(date, calendarOf(date));
}
Date getTomorrow(Date date, const Calendar& calendar) {
  return adding(date, CalendarUnit::day, 1, calendar);
}

Date adding(Date date, CalendarUnit unit, long long value, const Calendar& calendar) {
  return calendar.dateByAdding(unit, value, date).value_or(date);
}

void add(Date& date, CalendarUnit unit, long long value, const Calendar& calendar) {
  if (const auto result = calendar.dateByAdding(unit, value, date)) date = *result;
}

std::optional<Date> changing(Date date, CalendarUnit unit, long long value,
                             const Calendar& calendar) {
  if (unit == CalendarUnit::year) return setYear(date, value, calendar);
  const auto larger = largerUnit(unit);
  if (!larger) return calendar.dateBySetting(unit, value, date);
  const auto range = calendar.range(unit, *larger, date);
  if (!range || !range->contains(value)) return std::nullopt;
  return calendar.dateByAdding(unit, value - calendar.component(unit, date), date);
}

std::optional<Date> beginning(Date date, CalendarUnit unit, const Calendar& calendar) {
  if (unit == CalendarUnit::day) return calendar.startOfDay(date);
  const auto units = truncationUnits(unit);
  if (!units) return std::nullopt;
  return truncated(date, *units, calendar);
}

std::optional<Date> end(Date date, CalendarUnit unit, const Calendar& calendar) {
  // Adding and truncating both in the given calendar: the current calendar's zone may
  // put the date in another month (and then a month later in yet another).
  const auto minusOneSecond = [&](std::optional<Date> d) -> std::optional<Date> {
    if (!d) return std::nullopt;
    return calendar.dateByAdding(CalendarUnit::second, -1, *d);
  };
  switch (unit) {
    case CalendarUnit::year:
    case CalendarUnit::month:
    case CalendarUnit::hour:
    case CalendarUnit::minute:
    case CalendarUnit::second: {
      const auto next = calendar.dateByAdding(unit, 1, date);
      if (!next) return std::nullopt;
      return minusOneSecond(truncated(*next, *truncationUnits(unit), calendar));
    }
    case CalendarUnit::day: {
      const auto next = calendar.dateByAdding(CalendarUnit::day, 1, date);
      if (!next) return std::nullopt;
      return minusOneSecond(calendar.startOfDay(*next));
    }
    case CalendarUnit::weekOfYear:
    case CalendarUnit::weekOfMonth: {
      const auto start = truncated(date, *truncationUnits(unit), calendar);
      if (!start) return std::nullopt;
      return minusOneSecond(calendar.dateByAdding(CalendarUnit::day, 7, *start));
    }
    default:
      return std::nullopt;
  }
}

Date stripTime(Date date) {
  const Calendar current = Calendar::current();
  return truncated(date, CalendarUnits{CalendarUnit::year, CalendarUnit::month, CalendarUnit::day},
                   current)
      .value_or(date);
}

} // namespace zentact
