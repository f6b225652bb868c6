#pragma once
// Date, calendar and formatter helpers of the model: dates as plain number text for the
// wire between processes, RFC 3339 / ISO 8601 text for servers, truncation to whole
// seconds before storing, day and month counts, weekend days, and month-and-day dates
// (birthdays without a year) in the user's short date format. While a date without a
// year is parsed or formatted, the leap year 1604 stands in for the missing year, so
// 29 February survives.
//
// Pure functions of their arguments and of basis::Clock (now) and the current locale;
// the two shared formatters are made once and never changed. Any thread.

#include "DXCalendarDate/DXCalendarDate.h"
#include "basis/time/Calendar.h"
#include "basis/time/Date.h"
#include "basis/time/DateFormatter.h"
#include "basis/time/TimeZone.h"

#include <QList>
#include <QString>

#include <optional>

namespace zentact {

inline constexpr long long kYearlessPlaceholderYear = 1604;

// Seconds since the reference date, "%f". A text that does not start with a number gives
// the reference date; none gives none.
QString networkString(basis::Date date);
std::optional<basis::Date> dateWithNetworkString(const std::optional<QString>& text);

bool isNewerThan(basis::Date date, const std::optional<basis::Date>& other);
bool isNewerOrEqualTo(basis::Date date, const std::optional<basis::Date>& other);
// Seconds truncated toward zero.
basis::Date truncatedDate(basis::Date date);
// A DXCalendarDate from the instant, date-only when allDay, in the universal zone.
DXCalendarDate normalizedDateWithAllDay(basis::Date date, bool allDay);

// The weekday numbers (1 Sunday ... 7 Saturday) of the calendar's weekend, in the order
// met from today on; a Gregorian calendar in the current locale when none is given.
QList<int> weekendDays(const std::optional<basis::Calendar>& calendar);

// "en_US_POSIX", everything else at its defaults.
const basis::DateFormatter& posixDateFormatter();
// "en_US_POSIX", UTC, Gregorian, "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'".
const basis::DateFormatter& iso8601UTCDateFormatter();
std::optional<basis::Date> dateWithISO8601String(const QString& text);
QString rfc3339String(basis::Date date);
// "yyyy-MM-dd'T'HH:mm:ss" in the zone (the local zone when none); no fraction, no zone.
QString rfc3339StringForTimezone(basis::Date date, const std::optional<basis::TimeZone>& zone);

// Whole days (months) from one date to the other, one less when `from` is later; days
// give -1 when a date is missing.
long long daysFromDate(const basis::Calendar& calendar, const std::optional<basis::Date>& from,
                       const std::optional<basis::Date>& to);
long long monthsFromDate(const basis::Calendar& calendar, basis::Date from, basis::Date to);
bool isRightToLeft(const basis::Calendar& calendar);
// Year, month and day of a short date; the year absent when the text had none.
std::optional<basis::DateComponents> componentsFromString(const basis::Calendar& calendar,
                                                          const std::optional<QString>& text);
// The components in the long (verbose) or short style; without a year, in the locale's
// month-and-day pattern. `date` receives the calendar's date for the components.
QString stringFromComponents(const basis::Calendar& calendar,
                             const basis::DateComponents& components, bool verbose,
                             std::optional<basis::Date>* date);

inline basis::CalendarUnits weekNumberUnit() {
  return {basis::CalendarUnit::weekOfYear, basis::CalendarUnit::yearForWeekOfYear};
}
inline basis::CalendarUnits startOfMonthUnit() {
  return {basis::CalendarUnit::year, basis::CalendarUnit::month};
}
// "3/5/2024 07:04:09": week of month "%ld-", week of year "%ld--", month, "/day",
// "/year", " %02ld" hour, ":%02ld" minute and second, each only when present.
QString componentsDescription(const basis::DateComponents& components);

// Date and time components, without hour, minute and second when the time is 12:00:00 in
// the universal zone (how all-day values are kept).
basis::DateComponents componentsOmmitingTimeIfAllDay(const DXCalendarDate& date);
// The components added by the date's own calendar, in its zone.
std::optional<DXCalendarDate> dateByAddingComponents(const DXCalendarDate& date,
                                                     const basis::DateComponents& components);

} // namespace zentact
