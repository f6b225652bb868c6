#include "DXCalendarDate/DXCalendarDate.h"
#include "DXCalendarDate/DXCalendarDate_p.h"

#include "basis/time/DateFormatter.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace zentact {

using basis::Calendar;
using basis::CalendarUnit;
using basis::CalendarUnits;
using basis::Date;
using basis::DateComponents;
using basis::TimeZone;

namespace {

// printf's "%.0f" and "%f" without the process locale.
QString fixed(double value, int precision) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

// The platform's lenient number reading: leading white space, a sign, digits with a
// point and an exponent; stops at the first character that does not fit; 0 for none.
double lenientDouble(const QString& text) {
  const std::string s = text.toStdString();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' ||
                          s[i] == '\f' || s[i] == '\v'))
    ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  double value = 0;
  const auto result =
      std::from_chars(s.data() + i, s.data() + s.size(), value, std::chars_format::general);
  if (result.ec != std::errc()) return 0;
  return negative ? -value : value;
}

DateComponents fieldsOf(long long year, long long month, long long day, long long hour,
                        long long minute, long long second) {
  DateComponents c;
  c.year = year;
  c.month = month;
  c.day = day;
  c.hour = hour;
  c.minute = minute;
  c.second = second;
  return c;
}

QString formatInZone(Date date, const TimeZone& zone) {
  basis::DateFormatter formatter;
  formatter.setLocale(basis::Locale::enUSPOSIX());
  formatter.setDateFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss ZZZ"));
  formatter.setTimeZone(zone);
  return formatter.string(date);
}

} // namespace

// ---- Construction ----

DXCalendarDate::DXCalendarDate() : DXCalendarDate(Date::now().secondsSinceReferenceDate()) {}

DXCalendarDate::DXCalendarDate(double seconds)
    : m_time(seconds), m_timeZone(TimeZone::defaultZone()) {}

DXCalendarDate::DXCalendarDate(double seconds, const std::optional<TimeZone>& zone)
    : m_time(seconds), m_timeZone(zone) {}

DXCalendarDate::DXCalendarDate(long long year, long long month, long long day, long long hour,
                               long long minute, long long second,
                               const std::optional<TimeZone>& zone)
    : DXCalendarDate(fromFields(fieldsOf(year, month, day, hour, minute, second), zone)) {}

DXCalendarDate::DXCalendarDate(const DXCalendarDate& other)
    : m_time(other.m_time),
      m_timeZone(other.m_timeZone),
      m_caches(other.m_caches ? std::make_unique<Caches>(*other.m_caches) : nullptr) {}

DXCalendarDate& DXCalendarDate::operator=(const DXCalendarDate& other) {
  if (this != &other) {
    m_time = other.m_time;
    m_timeZone = other.m_timeZone;
    m_caches = other.m_caches ? std::make_unique<Caches>(*other.m_caches) : nullptr;
  }
  return *this;
}

DXCalendarDate::DXCalendarDate(DXCalendarDate&&) noexcept = default;
DXCalendarDate& DXCalendarDate::operator=(DXCalendarDate&&) noexcept = default;
DXCalendarDate::~DXCalendarDate() = default;

DXCalendarDate DXCalendarDate::fromFields(const DateComponents& fields,
                                          const std::optional<TimeZone>& zone) {
  Calendar calendar(Calendar::Identifier::gregorian);
  calendar.setTimeZone(zone ? *zone : TimeZone::defaultZone());
  const std::optional<Date> instant = calendar.date(fields);
  DXCalendarDate result(
      instant ? instant->secondsSinceReferenceDate() : std::numeric_limits<double>::quiet_NaN(),
      zone);
  // The fields passed in are the cached fields: with in-range fields they agree with
  // the instant, and callers asking again get exactly what they gave.
  result.m_caches = std::make_unique<Caches>();
  result.m_caches->calendar = std::move(calendar);
  DateComponents cached;
  cached.year = fields.year;
  cached.month = fields.month;
  cached.day = fields.day;
  cached.hour = fields.hour;
  cached.minute = fields.minute;
  cached.second = fields.second;
  result.m_caches->timeComps = cached;
  return result;
}

DXCalendarDate DXCalendarDate::calendarDate() {
  return DXCalendarDate();
}
DXCalendarDate DXCalendarDate::date() {
  return DXCalendarDate();
}
DXCalendarDate DXCalendarDate::currentTime() {
  return calendarDateWithDate(Date::now());
}

DXCalendarDate DXCalendarDate::calendarDateWithDate(std::optional<Date> date) {
  return DXCalendarDate(date.value_or(Date::now()).secondsSinceReferenceDate());
}

DXCalendarDate DXCalendarDate::dateWithTimeIntervalSinceNow(double seconds) {
  return DXCalendarDate(Date::now().secondsSinceReferenceDate() + seconds);
}

DXCalendarDate DXCalendarDate::dateWithTimeIntervalSinceReferenceDate(double seconds) {
  return DXCalendarDate(seconds);
}

DXCalendarDate DXCalendarDate::dateWithTimeIntervalSinceReferenceDate(
    double seconds, const std::optional<TimeZone>& zone) {
  return DXCalendarDate(seconds, zone);
}

DXCalendarDate DXCalendarDate::dateWithTimeIntervalSince1970(double unixSeconds) {
  return DXCalendarDate(unixSeconds - Date::kUnixOffset);
}

DXCalendarDate DXCalendarDate::dateWithTimeIntervalSince1970(double unixSeconds,
                                                             const std::optional<TimeZone>& zone) {
  return DXCalendarDate(unixSeconds - Date::kUnixOffset, zone);
}

DXCalendarDate DXCalendarDate::dateWithTimeInterval(double seconds, Date sinceDate) {
  return DXCalendarDate(sinceDate.secondsSinceReferenceDate() + seconds);
}

DXCalendarDate DXCalendarDate::distantFuture() {
  return DXCalendarDate(Date::distantFuture().secondsSinceReferenceDate(), universalTimezone());
}

DXCalendarDate DXCalendarDate::distantPast() {
  return DXCalendarDate(Date::distantPast().secondsSinceReferenceDate(), universalTimezone());
}

DXCalendarDate DXCalendarDate::dateWithYear(long long year, long long month, long long day,
                                            long long hour, long long minute, long long second,
                                            const std::optional<TimeZone>& zone) {
  return fromFields(fieldsOf(year, month, day, hour, minute, second), zone);
}

DXCalendarDate DXCalendarDate::dateWithYear(long long year, long long month, long long day,
                                            long long hour, long long minute, long long second,
                                            bool dateOnly, const std::optional<TimeZone>& zone) {
  return dateWithComponents(fieldsOf(year, month, day, hour, minute, second), dateOnly, zone);
}

DXCalendarDate DXCalendarDate::dateWithComponents(const DateComponents& components, bool dateOnly,
                                                  const std::optional<TimeZone>& zone) {
  DateComponents fields;
  fields.year = components.year;
  fields.month = components.month;
  fields.day = components.day;
  if (dateOnly) {
    fields.hour = 12;
    fields.minute = 0;
    fields.second = 0;
    return fromFields(fields, universalTimezone());
  }
  fields.hour = components.hour;
  fields.minute = components.minute;
  fields.second = components.second;
  return fromFields(fields, zone ? *zone : universalTimezone());
}

DXCalendarDate DXCalendarDate::dateWithTimeIntervalSince1970(double unixSeconds, bool dateOnly,
                                                             const std::optional<TimeZone>& zone) {
  const TimeZone assigned = zone ? *zone : universalTimezone();
  DXCalendarDate value(unixSeconds - Date::kUnixOffset, assigned);
  return dateOnly ? value.dateOnly() : value;
}

DXCalendarDate DXCalendarDate::calendarDateWithDate(std::optional<Date> date,
                                                    const std::optional<TimeZone>& zone) {
  return DXCalendarDate(date.value_or(Date::now()).secondsSinceReferenceDate(),
                        zone ? *zone : universalTimezone());
}

DXCalendarDate DXCalendarDate::calendarDateWithUTCComponentsOfDate(
    Date date, const std::optional<TimeZone>& zone) {
  const DXCalendarDate utc(date.secondsSinceReferenceDate(), universalTimezone());
  return fromFields(utc.dateAndTimeComponents(), zone ? *zone : universalTimezone());
}

std::optional<DXCalendarDate> DXCalendarDate::initWithStringRepresentation(const QString& text) {
  std::optional<QString> seconds, zoneName;
  getTimeString(&seconds, &zoneName, text);
  if (!seconds) return std::nullopt;
  DXCalendarDate result = dateWithTimeIntervalSinceReferenceDate(lenientDouble(*seconds));
  if (!zoneName->isEmpty())
    if (const auto zone = TimeZone::withIdentifier(*zoneName)) result.setTimeZone(*zone);
  return result;
}

void DXCalendarDate::getTimeString(std::optional<QString>* timeString,
                                   std::optional<QString>* timeZoneString,
                                   const QString& stringRepresentation) {
  const qsizetype colon = stringRepresentation.isNull() ? -1 : stringRepresentation.indexOf(u':');
  if (timeString)
    *timeString =
        colon < 0 ? std::nullopt : std::optional<QString>(stringRepresentation.left(colon));
  if (timeZoneString)
    *timeZoneString =
        colon < 0 ? std::nullopt : std::optional<QString>(stringRepresentation.mid(colon + 1));
}

TimeZone DXCalendarDate::universalTimezone() {
  return TimeZoneUtil::universal();
}

DXCalendarDate DXCalendarDate::copy() const {
  return DXCalendarDate(m_time, timeZone());
}

// ---- Zone and calendar ----

TimeZone DXCalendarDate::timeZone() const {
  TimeZone effective = m_timeZone ? *m_timeZone : TimeZone::defaultZone();
  if (m_caches && m_caches->calendar && m_caches->calendar->timeZone() != effective)
    m_caches->calendar->setTimeZone(effective);
  return effective;
}

bool DXCalendarDate::isTimezoneUTC() const {
  return timeZone() == universalTimezone();
}

void DXCalendarDate::setTimeZone(const std::optional<TimeZone>& zone) {
  m_timeZone = zone;
  internalCalendar().setTimeZone(timeZone());
  resetCache();
}

void DXCalendarDate::setTimeZone(const std::optional<TimeZone>& zone, int firstDayOfWeek) {
  setTimeZone(zone);
  internalCalendar().setFirstWeekday(firstDayOfWeek + 1);
  resetCache();
}

std::optional<basis::Locale> DXCalendarDate::locale() const {
  return internalCalendar().locale();
}

void DXCalendarDate::setLocale(const basis::Locale& locale) {
  internalCalendar().setLocale(locale);
  resetCache();
}

Calendar& DXCalendarDate::internalCalendar() const {
  if (!m_caches) m_caches = std::make_unique<Caches>();
  if (!m_caches->calendar) {
    Calendar calendar(Calendar::Identifier::gregorian);
    calendar.setTimeZone(timeZone());
    m_caches->calendar = std::move(calendar);
  } else {
    timeZone(); // a floating value's calendar follows the default zone
  }
  return *m_caches->calendar;
}

void DXCalendarDate::clearCaches() const {
  if (!m_caches) return;
  m_caches->timeComps.reset();
  m_caches->weekDayComps.reset();
  m_caches->dateOnly.reset();
  m_caches->startOfDay.reset();
  m_caches->endOfDay.reset();
  m_caches->dayOfYear = 0;
  m_caches->dayOfCommonEra = 0;
}

void DXCalendarDate::resetCache() {
  clearCaches();
}

const DateComponents& DXCalendarDate::dateAndTimeComponents() const {
  static const DateComponents undefined;
  if (!std::isfinite(m_time)) return undefined;
  Calendar& calendar = internalCalendar();
  if (!m_caches->timeComps) m_caches->timeComps = calendar.components(kTimeUnits, asDateAsIs());
  return *m_caches->timeComps;
}

const DateComponents& DXCalendarDate::weekDayComponents() const {
  static const DateComponents undefined;
  if (!std::isfinite(m_time)) return undefined;
  Calendar& calendar = internalCalendar();
  if (!m_caches->weekDayComps)
    m_caches->weekDayComps = calendar.components(
        CalendarUnits{CalendarUnit::weekday, CalendarUnit::weekOfYear}, asDateAsIs());
  return *m_caches->weekDayComps;
}

// ---- Equality ----

bool DXCalendarDate::isEqualToCalendarDateIncludingTimeZone(const DXCalendarDate& other) const {
  if (this == &other) return true;
  return m_time == other.m_time &&
         timeZone().secondsFromGMT(asDateAsIs()) == other.timeZone().secondsFromGMT(asDateAsIs());
}

std::size_t DXCalendarDate::hash() const {
  return std::hash<double>()(m_time);
}

// ---- Text ----

QString DXCalendarDate::stringRepresentation() const {
  return fixed(m_time, 0) + u':' + timeZone().identifier();
}

QString DXCalendarDate::description() const {
  // Building a formatter is the costly part, and descriptions are asked for in bulk
  // (logs of whole address books): one formatter per thread, its zone set per use.
  thread_local basis::DateFormatter formatter = [] {
    basis::DateFormatter f;
    f.setLocale(basis::Locale::enUSPOSIX());
    f.setDateFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss ZZZ"));
    return f;
  }();
  formatter.setTimeZone(timeZone());
  return formatter.string(asDateAsIs());
}

// The seven values of both debug descriptions, in the order of their patterns.
QString DXCalendarDate::debugText(const QString& pattern) const {
  const TimeZone defaultZone = TimeZone::defaultZone();
  return pattern.arg(fixed(m_time, 6), formatInZone(asDateAsIs(), universalTimezone()),
                     fixed(timeIntervalSince1970(), 6), timeZone().description(), description(),
                     defaultZone.description(), formatInZone(asDateAsIs(), defaultZone));
}

QString DXCalendarDate::debugDescription() const {
  return debugText(QStringLiteral(
      "\nTime: %1 (in GMT: %2 / %3)\nDate in Timezone (%4): %5\nCurrent System (%6): %7"));
}

QString DXCalendarDate::debugDescriptionInOneLine() const {
  return debugText(QStringLiteral(
      "Time: %1 (in GMT: %2 / %3), Date in Timezone (%4): %5, Current System (%6): %7"));
}

QString DXCalendarDate::debugDescriptionInTimezone() const {
  return QStringLiteral("Date in Timezone (%1): %2 (%3)")
      .arg(timeZone().description(), description(), fixed(timeIntervalSince1970(), 6));
}

// ---- Shared zones ----

namespace TimeZoneUtil {

TimeZone universal() {
  return TimeZone::universal();
}

TimeZone GMT() {
  return TimeZone::gmt();
}

bool isUniversal(const TimeZone& zone) {
  const QString name = zone.identifier().toLower();
  if (name == u"universal" || name == u"utc") return true;
  if (name == u"gmt") return zone == GMT();
  return false;
}

} // namespace TimeZoneUtil

} // namespace zentact
