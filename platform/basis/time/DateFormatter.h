#pragma once
// basis::DateFormatter: dates to text and back with ICU date patterns ("yyyy-MM-dd'T'HH:mm",
// the pattern letters of Unicode TR 35), locale styles or locale templates.
//
// Defaults at creation: Locale::current(), TimeZone::defaultZone(), a Gregorian calendar,
// strict parsing. Machine formats set Locale::enUSPOSIX() so that the user's locale cannot
// change digits, calendars or day periods. Parsing must consume the whole text; strict
// parsing also rejects fields out of range (30 February) and loose spacing. Fields that the
// pattern lacks take the values of defaultDate() when one is set, else of 2000-01-01 00:00
// in the formatter's zone.
//
// Thread-safety: any thread may use one formatter, concurrently too; the ICU format object
// behind it is built on first use after a change and guarded by a lock, so shared
// formatters (made once, never changed) are safe. Building is the costly part: keep and
// reuse formatters rather than making one per call in bulk work.

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace basis {

class DateFormatter {
public:
  enum class Style { none, shortStyle, mediumStyle, longStyle, fullStyle };

  DateFormatter();
  DateFormatter(const DateFormatter& other);
  DateFormatter& operator=(const DateFormatter& other);
  ~DateFormatter();

  // The pattern in use (also after a style or template set it); empty writes empty text.
  QString dateFormat() const;
  void setDateFormat(const QString& pattern);
  Style dateStyle() const;
  Style timeStyle() const;
  // Styles make the pattern from the locale, again whenever the locale changes.
  void setDateStyle(Style style);
  void setTimeStyle(Style style);
  // The locale's preferred pattern for the fields of a skeleton ("MMMd", "j", "yMMdd").
  void setLocalizedDateFormatFromTemplate(const QString& skeleton);
  static std::optional<QString> dateFormatFromTemplate(const QString& skeleton,
                                                       const Locale& locale);

  Locale locale() const;
  void setLocale(const Locale& locale);
  TimeZone timeZone() const;
  void setTimeZone(const TimeZone& zone);
  // Week rules and calendar kind; the formatter's own zone stays in force.
  Calendar calendar() const;
  void setCalendar(const Calendar& calendar);
  bool isLenient() const;
  void setLenient(bool lenient);
  std::optional<Date> defaultDate() const;
  void setDefaultDate(std::optional<Date> date);
  // Two-digit years are read into the hundred years that start at this date.
  std::optional<Date> twoDigitStartDate() const;
  void setTwoDigitStartDate(std::optional<Date> date);

  QString string(Date date) const;
  // None unless the whole text matches the pattern.
  std::optional<Date> date(const QString& text) const;

  // Names in the locale: format forms ("January", "Jan", "J"; weekdays Sunday first),
  // stand-alone forms for text that names a month or day on its own.
  QStringList monthSymbols() const;
  QStringList shortMonthSymbols() const;
  QStringList veryShortMonthSymbols() const;
  QStringList standaloneMonthSymbols() const;
  QStringList weekdaySymbols() const;
  QStringList shortWeekdaySymbols() const;
  QStringList veryShortWeekdaySymbols() const;
  QStringList standaloneWeekdaySymbols() const;
  QString amSymbol() const;
  QString pmSymbol() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace basis
