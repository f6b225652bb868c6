#pragma once
// zentact::ChronoDateFormatter: reads casual date and time text ("tomorrow", "next friday
// 5pm", "3pm", "15.3.2025") with CasualDateParser and prints dates in a short day-month
// form ("5 Dec", "5 Dec 2025, 14:30"). It can be limited to dates (hideTimes) or to times
// (hideDates), told that the next time typed means morning or afternoon, and given a
// reference date that relative words count from.
//
// Caches: the last parse (keyed on the text, the reference instant to the second and
// the hint, so "tomorrow" typed on a later day is read again) and the last printed text
// (keyed on the date and the clock kind). The setters of hideTimes, hideDates, the zone
// and the locale override clear them.
//
// Failure texts are the main bundle's "Invalid string" and "Empty date string, invalid".
//
// Thread-safety: one thread at a time (the caches fill without a lock); referenceDate()
// and setReferenceDate() may be called from any thread.

#include "VantoCore/Utilities/CasualDateParser.h"

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"
#include "basis/time/DateFormatter.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <QString>
#include <mutex>
#include <optional>

namespace zentact {

class ChronoDateFormatter {
public:
  enum Hint { noHint = 0, morning = 1, afternoon = 2 };

  ChronoDateFormatter();

  bool hideTimes() const { return hideTimes_; }
  void setHideTimes(bool value);
  bool hideDates() const { return hideDates_; }
  void setHideDates(bool value);
  // Keeps far-past years: the parser's year removal and the 200-year limit are skipped.
  bool skipRemovalOfYear() const { return skipRemovalOfYear_; }
  void setSkipRemovalOfYear(bool value) { skipRemovalOfYear_ = value; }
  // Cleared after every full parse (a cache hit keeps it).
  int hintForNextParseAttempt() const { return hint_; }
  void setHintForNextParseAttempt(int hint) { hint_ = hint; }
  // None means now.
  std::optional<basis::Date> referenceDate() const;
  void setReferenceDate(std::optional<basis::Date> date);
  const std::optional<basis::Locale>& localeOverride() const { return localeOverride_; }
  void setLocaleOverride(const std::optional<basis::Locale>& locale);
  void setTimezone(const std::optional<basis::TimeZone>& zone);
  // The result of the last full parse; none when it failed.
  const std::optional<basis::Date>& lastParsedObj() const { return lastParsedObj_; }
  void invalidateCachedResults();
  basis::Locale effectiveLocale() const;
  basis::TimeZone effectiveTimeZone() const;

  // True with a date in *value; false with *value none and the failure text in
  // *errorDescription (when given).
  bool getObjectValue(std::optional<basis::Date>* value, const QString& text,
                      QString* errorDescription);
  // "d MMM", with the year for other years and earlier months of this year, with the
  // time unless hideTimes or midnight; CJK languages use their locale's pattern.
  std::optional<QString> stringForObjectValue(std::optional<basis::Date> value);

  // Three numbers, none 0: year first when the first is four digits or above 31, else
  // day and month in the locale's order (swapped when they only fit the other way);
  // two-digit years: up to 50 are 20xx, above are 19xx. Midnight of that day.
  std::optional<basis::Date> localeAwareNumericDateOnlyFromString(const QString& text) const;
  // "03:00", "0", "15", "1530": texts that can only be a 24-hour time.
  static bool inputUnambiguouslySpecifies24HourTimeInString(const QString& text);

  static bool is24HourClock();
  static bool isMonthFirstForLocale(const basis::Locale& locale);
  // The date with the given fields changed (negative values are left alone).
  static basis::Date getDateBySettingHours(int hour, int minute, int second, basis::Date date,
                                           const basis::Calendar& calendar);

private:
  void clearCaches();
  void prepareCalendar();

  bool hideTimes_ = false;
  bool hideDates_ = false;
  bool skipRemovalOfYear_ = false;
  int hint_ = noHint;
  mutable std::mutex referenceLock_;
  std::optional<basis::Date> referenceDate_;
  std::optional<basis::Locale> localeOverride_;
  std::optional<basis::TimeZone> timeZone_;
  basis::Calendar calendar_;
  basis::DateFormatter printer_;
  const CasualDateParser* parser_ = &CasualDateParser::casual();

  struct ParseKey {
    QString text;
    double referenceSecond = 0;
    int hint = 0;
  };
  std::optional<ParseKey> lastEntered_;
  std::optional<basis::Date> lastParsedObj_;
  std::optional<basis::Date> lastPrintedDate_;
  QString lastPrintedText_;
  bool lastPrinted24Hour_ = false;
};

} // namespace zentact
