#include "ZentactModel/Shared/Utilities/DateHelpers.h"

#include "basis/time/Locale.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

namespace zentact {

using basis::Calendar;
using basis::CalendarUnit;
using basis::Date;
using basis::DateComponents;
using basis::DateFormatter;

QString networkString(Date date) {
  return QString::asprintf("%f", date.secondsSinceReferenceDate());
}

std::optional<Date> dateWithNetworkString(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  // strtod reads the leading number and stops; no number reads as 0.
  const QByteArray bytes = text->toLatin1();
  return Date(std::strtod(bytes.constData(), nullptr));
}

bool isNewerThan(Date date, const std::optional<Date>& other) {
  return other && date > *other;
}

bool isNewerOrEqualTo(Date date, const std::optional<Date>& other) {
  return !other || !(date < *other);
}

Date truncatedDate(Date date) {
  return Date(std::trunc(date.secondsSinceReferenceDate()));
}

DXCalendarDate normalizedDateWithAllDay(Date date, bool allDay) {
  return DXCalendarDate::dateWithTimeIntervalSince1970(
      date.secondsSinceReferenceDate() + Date::kUnixOffset, allDay, std::nullopt);
}

QList<int> weekendDays(const std::optional<Calendar>& calendar) {
  Calendar cal = calendar ? *calendar : [] {
    Calendar gregorian(Calendar::Identifier::gregorian);
    gregorian.setLocale(basis::Locale::current());
    return gregorian;
  }();
  QList<int> days;
  Date day = Date::now();
  for (int i = 0; i < 7; ++i) {
    if (cal.isDateInWeekend(day)) {
      const auto weekday = cal.components(CalendarUnit::weekday, day).weekday;
      if (weekday && !days.contains(int(*weekday))) days.append(int(*weekday));
    }
    day = cal.dateByAdding(CalendarUnit::day, 1, day).value_or(day.addingTimeInterval(86400));
  }
  return days;
}

const DateFormatter& posixDateFormatter() {
  static const DateFormatter formatter = [] {
    DateFormatter f;
    f.setLocale(basis::Locale::enUSPOSIX());
    return f;
  }();
  return formatter;
}

const DateFormatter& iso8601UTCDateFormatter() {
  static const DateFormatter formatter = [] {
    DateFormatter f;
    f.setLocale(basis::Locale::enUSPOSIX());
    f.setTimeZone(basis::TimeZone::utc());
    f.setCalendar(Calendar(Calendar::Identifier::gregorian));
    f.setDateFormat(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'"));
    return f;
  }();
  return formatter;
}

std::optional<Date> dateWithISO8601String(const QString& text) {
  return iso8601UTCDateFormatter().date(text);
}

QString rfc3339String(Date date) {
  return iso8601UTCDateFormatter().string(date);
}

QString rfc3339StringForTimezone(Date date, const std::optional<basis::TimeZone>& zone) {
  DateFormatter formatter = posixDateFormatter();
  formatter.setTimeZone(zone ? *zone : basis::TimeZone::defaultZone());
  formatter.setDateFormat(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
  return formatter.string(date);
}

namespace {
long long difference(const Calendar& calendar, CalendarUnit unit, Date from, Date to) {
  const long long n = calendar.components(unit, from, to).value(unit).value_or(0);
  return from > to ? n - 1 : n;
}
} // namespace

long long daysFromDate(const Calendar& calendar, const std::optional<Date>& from,
                       const std::optional<Date>& to) {
  if (!from || !to) return -1;
  return difference(calendar, CalendarUnit::day, *from, *to);
}

long long monthsFromDate(const Calendar& calendar, Date from, Date to) {
  return difference(calendar, CalendarUnit::month, from, to);
}

bool isRightToLeft(const Calendar& calendar) {
  const auto locale = calendar.locale();
  const QString language =
      locale ? locale->languageCode() : basis::Locale::current().languageCode();
  return QLocale(language).textDirection() == Qt::RightToLeft;
}

namespace {
DateFormatter shortDateFormatter(const Calendar& calendar, DateFormatter::Style style) {
  DateFormatter formatter;
  formatter.setCalendar(calendar);
  if (const auto locale = calendar.locale()) formatter.setLocale(*locale);
  formatter.setTimeZone(calendar.timeZone());
  formatter.setDateStyle(style);
  formatter.setTimeStyle(DateFormatter::Style::none);
  return formatter;
}
} // namespace

std::optional<DateComponents> componentsFromString(const Calendar& calendar,
                                                   const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  DateFormatter formatter = shortDateFormatter(calendar, DateFormatter::Style::shortStyle);
  // The text with a year, strictly; else a month and day alone, read with the locale's
  // month-and-day pattern and the leap year 1604 standing in for the year (so 29 February
  // reads); else the text with a year, leniently.
  bool yearless = false;
  std::optional<Date> date = formatter.date(*text);
  if (!date) {
    DateFormatter monthDay = formatter;
    monthDay.setLocalizedDateFormatFromTemplate(QStringLiteral("Md"));
    basis::DateComponents placeholder;
    placeholder.year = kYearlessPlaceholderYear;
    placeholder.month = 1;
    placeholder.day = 1;
    monthDay.setDefaultDate(calendar.date(placeholder));
    date = monthDay.date(*text);
    yearless = date.has_value();
  }
  if (!date) {
    formatter.setLenient(true);
    date = formatter.date(*text);
  }
  if (!date) return std::nullopt;
  DateComponents components =
      calendar.components({CalendarUnit::year, CalendarUnit::month, CalendarUnit::day}, *date);
  if (yearless) components.year.reset();
  return components;
}

QString stringFromComponents(const Calendar& calendar, const DateComponents& components,
                             bool verbose, std::optional<Date>* date) {
  DateComponents fields = components;
  if (!fields.year) fields.year = kYearlessPlaceholderYear;
  const std::optional<Date> resolved = calendar.date(fields);
  if (date) *date = resolved;
  if (!resolved) return {};
  DateFormatter formatter = shortDateFormatter(
      calendar, verbose ? DateFormatter::Style::longStyle : DateFormatter::Style::shortStyle);
  if (!components.year) {
    const bool monthFirst = formatter.dateFormat().startsWith(QLatin1Char('M'));
    const QString skeleton = monthFirst
                                 ? (verbose ? QStringLiteral("MMMMd") : QStringLiteral("Md"))
                                 : (verbose ? QStringLiteral("dMMMM") : QStringLiteral("dM"));
    formatter.setLocale(basis::Locale::current());
    formatter.setLocalizedDateFormatFromTemplate(skeleton);
  }
  return formatter.string(*resolved);
}

QString componentsDescription(const DateComponents& c) {
  QString out;
  if (c.weekOfMonth) out += QString::asprintf("%lld-", *c.weekOfMonth);
  if (c.weekOfYear) out += QString::asprintf("%lld--", *c.weekOfYear);
  if (c.month) out += QString::asprintf("%lld", *c.month);
  if (c.day) out += QString::asprintf("/%lld", *c.day);
  if (c.year) out += QString::asprintf("/%lld", *c.year);
  if (c.hour) out += QString::asprintf(" %02lld", *c.hour);
  if (c.minute) out += QString::asprintf(":%02lld", *c.minute);
  if (c.second) out += QString::asprintf(":%02lld", *c.second);
  return out;
}

DateComponents componentsOmmitingTimeIfAllDay(const DXCalendarDate& date) {
  DateComponents components = date.dateAndTimeComponents();
  if (components.hour == 12 && components.minute == 0 && components.second == 0 &&
      date.isTimezoneUTC()) {
    components.hour.reset();
    components.minute.reset();
    components.second.reset();
  }
  return components;
}

std::optional<DXCalendarDate> dateByAddingComponents(const DXCalendarDate& date,
                                                     const DateComponents& components) {
  const auto sum = date.internalCalendar().dateByAdding(components, date.asDateAsIs());
  if (!sum) return std::nullopt;
  return DXCalendarDate::calendarDateWithDate(*sum, date.timeZone());
}

} // namespace zentact
