#pragma once
// Private to basis/time: the bridge between the time classes and ICU. Public headers
// never include this file, so ICU stays out of every library above basis.

#include "basis/time/Date.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <QString>

#include <cmath>
#include <memory>

namespace basis {

class Calendar;
class Locale;
class TimeZone;

namespace time_detail {

// A read-only ICU view of the QString buffer (no copy); valid while `text` lives.
inline icu::UnicodeString aliasOf(const QString& text) {
  return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()),
                            int32_t(text.size()));
}
inline QString toQString(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// ICU counts milliseconds since 1970. Whole seconds are handed over separately from the
// fraction so that the sub-second part keeps the precision of the Date's own double.
inline double wholeSecondsUDate(Date date) {
  return (std::floor(date.secondsSinceReferenceDate()) + Date::kUnixOffset) * 1000.0;
}
// Nanoseconds within the second, 0 to 999,999,999.
inline long long nanosecondOf(Date date) {
  const double s = date.secondsSinceReferenceDate();
  const double fraction = s - std::floor(s);
  long long ns = static_cast<long long>(std::llround(fraction * 1e9));
  return ns > 999999999 ? 999999999 : ns;
}
inline Date dateFromUDate(double udate) {
  return Date(udate / 1000.0 - Date::kUnixOffset);
}
inline double toUDate(Date date) {
  return (date.secondsSinceReferenceDate() + Date::kUnixOffset) * 1000.0;
}

// Access to the ICU objects behind the value classes (friends of each).
struct IcuAccess {
  static std::unique_ptr<icu::TimeZone> zone(const TimeZone& zone);
  static const icu::Locale& locale(const Locale& locale);
  // A copy of the calendar's configured ICU calendar (zone, week rules) set to now.
  static std::unique_ptr<icu::Calendar> calendar(const Calendar& calendar);
};

} // namespace time_detail
} // namespace basis
