// Calendar fields, shifting, distances, day-level values and zone switching.

#include "DXCalendarDate/DXCalendarDate.h"
#include "DXCalendarDate/DXCalendarDate_p.h"

#include <cmath>
#include <limits>

namespace zentact {

using basis::Calendar;
using basis::CalendarUnit;
using basis::CalendarUnits;
using basis::Date;
using basis::DateComponents;
using basis::TimeZone;

namespace {

long long undefinedAsZero(const std::optional<long long>& field) {
  return field && *field != DXCalendarDate::kUndefined ? *field : 0;
}

double orNaN(const std::optional<Date>& date) {
  return date ? date->secondsSinceReferenceDate() : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

// ---- Fields ----

long long DXCalendarDate::yearOfCommonEra() const {
  return dateAndTimeComponents().year.value_or(kUndefined);
}
long long DXCalendarDate::monthOfYear() const {
  return dateAndTimeComponents().month.value_or(kUndefined);
}
long long DXCalendarDate::dayOfMonth() const {
  return dateAndTimeComponents().day.value_or(kUndefined);
}
long long DXCalendarDate::hourOfDay() const {
  return undefinedAsZero(dateAndTimeComponents().hour);
}
long long DXCalendarDate::minuteOfHour() const {
  return undefinedAsZero(dateAndTimeComponents().minute);
}
long long DXCalendarDate::secondOfMinute() const {
  return undefinedAsZero(dateAndTimeComponents().second);
}
long long DXCalendarDate::secondsToNextMinute() const {
  return 60 - secondOfMinute();
}

long long DXCalendarDate::dayOfWeek() const {
  return weekDayComponents().weekday.value_or(kUndefined) - 1;
}

long long DXCalendarDate::weekOfYear() const {
  return weekDayComponents().weekOfYear.value_or(kUndefined);
}

long long DXCalendarDate::dayOfYear() const {
  if (m_caches && m_caches->dayOfYear != 0) return m_caches->dayOfYear;
  if (!std::isfinite(m_time)) return 1;
  const auto ordinal =
      internalCalendar().ordinality(CalendarUnit::day, CalendarUnit::year, asDateAsIs());
  m_caches->dayOfYear = ordinal.value_or(0);
  return m_caches->dayOfYear;
}

long long DXCalendarDate::dayOfCommonEra() const {
  if (m_caches && m_caches->dayOfCommonEra != 0) return m_caches->dayOfCommonEra;
  DateComponents reference;
  reference.year = 2001;
  reference.month = 1;
  reference.day = 1;
  const DateComponents difference =
      internalCalendar().components(CalendarUnit::day, reference, dateAndTimeComponents());
  // 0 is the "not computed" marker, so a result of 0 is computed again next time.
  m_caches->dayOfCommonEra = difference.day.value_or(0);
  return m_caches->dayOfCommonEra;
}

// ---- Shifting ----

DXCalendarDate DXCalendarDate::dateByAddingTimeInterval(double seconds) const {
  return DXCalendarDate(m_time + seconds, timeZone());
}

DXCalendarDate DXCalendarDate::dateByAddingYears(long long years, long long months, long long weeks,
                                                 long long days, long long hours, long long minutes,
                                                 long long seconds) const {
  DateComponents amounts;
  amounts.year = years;
  amounts.month = months;
  amounts.weekOfYear = weeks;
  amounts.day = days;
  amounts.hour = hours;
  amounts.minute = minutes;
  amounts.second = seconds;
  return DXCalendarDate(orNaN(internalCalendar().dateByAdding(amounts, asDateAsIs())), timeZone());
}

DXCalendarDate DXCalendarDate::dateByAddingYears(long long years) const {
  return dateByAddingYears(years, 0, 0, 0, 0, 0, 0);
}
DXCalendarDate DXCalendarDate::dateByAddingMonths(long long months) const {
  return dateByAddingYears(0, months, 0, 0, 0, 0, 0);
}
DXCalendarDate DXCalendarDate::dateByAddingWeeks(long long weeks) const {
  return dateByAddingYears(0, 0, weeks, 0, 0, 0, 0);
}
DXCalendarDate DXCalendarDate::dateByAddingDays(long long days) const {
  return dateByAddingYears(0, 0, 0, days, 0, 0, 0);
}
DXCalendarDate DXCalendarDate::dateByAddingHours(long long hours) const {
  return dateByAddingYears(0, 0, 0, 0, hours, 0, 0);
}
DXCalendarDate DXCalendarDate::dateByAddingMinutes(long long minutes) const {
  return dateByAddingYears(0, 0, 0, 0, 0, minutes, 0);
}

namespace {

DateComponents overridden(DateComponents fields, const DateComponents& with) {
  for (CalendarUnit unit : {CalendarUnit::year, CalendarUnit::month, CalendarUnit::day,
                            CalendarUnit::hour, CalendarUnit::minute, CalendarUnit::second}) {
    const auto value = with.value(unit);
    if (value && *value != DXCalendarDate::kUndefined) fields.setValue(unit, value);
  }
  return fields;
}

} // namespace

DXCalendarDate DXCalendarDate::calendarDateByApplyingComps(const DateComponents& components,
                                                           const Calendar& calendar,
                                                           bool floating) const {
  const Calendar& chosen = floating ? internalCalendar() : calendar;
  const DateComponents fields = overridden(chosen.components(kTimeUnits, asDateAsIs()), components);
  DateComponents plain = fields;
  plain.timeZone.reset();
  return DXCalendarDate(orNaN(chosen.date(plain)), timeZone());
}

DXCalendarDate DXCalendarDate::calendarDateByApplyingComps(
    const DateComponents& components, const std::optional<TimeZone>& zone) const {
  const DateComponents fields =
      overridden(internalCalendar().components(kTimeUnits, asDateAsIs()), components);
  return dateWithYear(fields.year.value_or(kUndefined), fields.month.value_or(kUndefined),
                      fields.day.value_or(kUndefined), fields.hour.value_or(0),
                      fields.minute.value_or(0), fields.second.value_or(0), zone);
}

// ---- Distances ----

void DXCalendarDate::years(long long* years, long long* months, long long* days, long long* hours,
                           long long* minutes, long long* seconds, Date sinceDate) const {
  CalendarUnits units = CalendarUnit::era;
  if (years) units = units | CalendarUnit::year;
  if (months) units = units | CalendarUnit::month;
  if (days) units = units | CalendarUnit::day;
  if (hours) units = units | CalendarUnit::hour;
  if (minutes) units = units | CalendarUnit::minute;
  if (seconds) units = units | CalendarUnit::second;
  const DateComponents d = internalCalendar().components(units, sinceDate, asDateAsIs());
  if (years) *years = d.year.value_or(0);
  if (months) *months = d.month.value_or(0);
  if (days) *days = d.day.value_or(0);
  if (hours) *hours = d.hour.value_or(0);
  if (minutes) *minutes = d.minute.value_or(0);
  if (seconds) *seconds = d.second.value_or(0);
}

double DXCalendarDate::hoursTo(Date other) const {
  const DateComponents d =
      internalCalendar().components(CalendarUnit::hour | CalendarUnit::minute, asDateAsIs(), other);
  return double(d.hour.value_or(0)) + double(d.minute.value_or(0)) / 60.0;
}

long long DXCalendarDate::daysTo(const DXCalendarDate& other) const {
  const Date from = startOfDay().asDateAsIs();
  const Date to = other.startOfDay().asDateAsIs();
  return internalCalendar().components(CalendarUnit::day, from, to).day.value_or(0);
}

long long DXCalendarDate::daysTo(Date other) const {
  return daysTo(DXCalendarDate(other.secondsSinceReferenceDate(), timeZone()));
}

long long DXCalendarDate::daysSinceToday() const {
  const DXCalendarDate today(Date::now().secondsSinceReferenceDate(), timeZone());
  return today.daysTo(*this);
}

bool DXCalendarDate::isDateToday() const {
  return internalCalendar().isDateInToday(asDateAsIs());
}
bool DXCalendarDate::isDateYesterday() const {
  return daysSinceToday() == -1;
}
bool DXCalendarDate::isDateTomorrow() const {
  return daysSinceToday() == 1;
}

// ---- Day-level values ----

DXCalendarDate DXCalendarDate::withFieldsInEffectiveZone(long long year, long long month,
                                                         long long day, long long hour,
                                                         long long minute, long long second) const {
  return dateWithYear(year, month, day, hour, minute, second, timeZone());
}

DXCalendarDate DXCalendarDate::dateOnly() const {
  internalCalendar();
  if (!m_caches->dateOnly)
    m_caches->dateOnly = std::make_unique<DXCalendarDate>(
        dateWithYear(yearOfCommonEra(), monthOfYear(), dayOfMonth(), 12, 0, 0, true, std::nullopt));
  return *m_caches->dateOnly;
}

DXCalendarDate DXCalendarDate::startOfDay() const {
  internalCalendar();
  if (!m_caches->startOfDay)
    m_caches->startOfDay = std::make_unique<DXCalendarDate>(dateBySettingHours(0, 0, 0));
  return *m_caches->startOfDay;
}

DXCalendarDate DXCalendarDate::endOfDay() const {
  internalCalendar();
  if (!m_caches->endOfDay)
    m_caches->endOfDay = std::make_unique<DXCalendarDate>(dateBySettingHours(23, 59, 59));
  return *m_caches->endOfDay;
}

bool DXCalendarDate::isEndOfDay() const {
  const DateComponents& c = dateAndTimeComponents();
  return c.hour == 23 && c.minute == 59 && c.second == 59;
}

DXCalendarDate DXCalendarDate::dateBySettingHours(long long hours, long long minutes,
                                                  long long seconds) const {
  return withFieldsInEffectiveZone(yearOfCommonEra(), monthOfYear(), dayOfMonth(), hours, minutes,
                                   seconds);
}

DXCalendarDate DXCalendarDate::dateBySettingDay(long long day, long long month,
                                                long long year) const {
  return withFieldsInEffectiveZone(year, month, day, hourOfDay(), minuteOfHour(), secondOfMinute());
}

DXCalendarDate DXCalendarDate::dateTimeWithoutSeconds() const {
  return withFieldsInEffectiveZone(yearOfCommonEra(), monthOfYear(), dayOfMonth(), hourOfDay(),
                                   minuteOfHour(), 0);
}

DXCalendarDate DXCalendarDate::dateTimeWithoutNanoseconds() const {
  return withFieldsInEffectiveZone(yearOfCommonEra(), monthOfYear(), dayOfMonth(), hourOfDay(),
                                   minuteOfHour(), secondOfMinute());
}

bool DXCalendarDate::isTimeSet() const {
  if (m_time == Date::distantFuture().secondsSinceReferenceDate() ||
      m_time == Date::distantPast().secondsSinceReferenceDate())
    return false;
  return hourOfDay() != 0 || minuteOfHour() != 0 || secondOfMinute() != 0;
}

double DXCalendarDate::timeOnly() const {
  return timeOnlyForUnits(224);
}

double DXCalendarDate::timeOnlyForUnits(std::uint32_t units) const {
  if (!isTimeSet()) return 0;
  if (units == 0) units = 224;
  double seconds = 0;
  if (units & std::uint32_t(CalendarUnit::hour)) seconds += double(hourOfDay()) * 3600;
  if (units & std::uint32_t(CalendarUnit::minute)) seconds += double(minuteOfHour()) * 60;
  if (units & std::uint32_t(CalendarUnit::second)) seconds += double(secondOfMinute());
  return seconds;
}

// ---- Zone switching ----

DXCalendarDate DXCalendarDate::dateWithTimezoneSwitchedTo(const std::optional<TimeZone>& zone,
                                                          bool setToMidDay) const {
  const long long hour = setToMidDay ? 0 : hourOfDay();
  const long long minute = setToMidDay ? 0 : minuteOfHour();
  const long long second = setToMidDay ? 0 : secondOfMinute();
  return dateWithYear(yearOfCommonEra(), monthOfYear(), dayOfMonth(), hour, minute, second, zone);
}

DXCalendarDate DXCalendarDate::dateWithTimezoneSwitchedTo(
    const std::optional<TimeZone>& zone) const {
  return dateWithTimezoneSwitchedTo(zone, false);
}

DXCalendarDate DXCalendarDate::dateWithTimezoneReRootedToUTC() const {
  return dateWithTimezoneSwitchedTo(universalTimezone());
}

DXCalendarDate DXCalendarDate::dateWithTimezoneReRootedToSystem() const {
  return dateWithTimezoneSwitchedTo(std::nullopt);
}

// ---- Conveniences ----

bool DXCalendarDate::isDateInToday() const {
  return internalCalendar().isDateInToday(asDateAsIs());
}
bool DXCalendarDate::isDateInYesterday() const {
  return internalCalendar().isDateInYesterday(asDateAsIs());
}
bool DXCalendarDate::isDateInTomorrow() const {
  return internalCalendar().isDateInTomorrow(asDateAsIs());
}
bool DXCalendarDate::isDateInWeekend() const {
  return internalCalendar().isDateInWeekend(asDateAsIs());
}

bool DXCalendarDate::isPastDate(std::optional<Date> relativeTo) const {
  const Date start = startOfDay().asDateAsIs();
  const Date reference = internalCalendar().startOfDay(relativeTo.value_or(Date::now()));
  return start < reference;
}

bool DXCalendarDate::isSameDate(const DXCalendarDate& other) const {
  return yearOfCommonEra() == other.yearOfCommonEra() && monthOfYear() == other.monthOfYear() &&
         dayOfMonth() == other.dayOfMonth();
}

DXCalendarDate DXCalendarDate::startOfHour() const {
  return dateBySettingHours(hourOfDay(), 0, 0);
}

DXCalendarDate DXCalendarDate::startOfWeekContainingDate() const {
  const auto week = internalCalendar().dateInterval(CalendarUnit::weekOfMonth, asDateAsIs());
  return calendarDateWithDate(week ? week->start : asDateAsIs(), timeZone());
}

} // namespace zentact
