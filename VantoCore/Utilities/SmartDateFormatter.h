#pragma once
// zentact::SmartDateFormatter: date and time entry. Whatever the user types ("3/15",
// "15.3.24", "tomorrow", "9:30", "0930") becomes a DXCalendarDate; dates print through
// RelativeDateFormatter ("Today", "Yesterday", "Tomorrow").
//
// The configured styles choose the mode: no date style reads a time of day onto a base
// day; a date style without a time style reads a day (bare numbers are completed with a
// year first); both read date and time (text without a space, "." or ":" gets 12:00).
// Readers are tried in order: the formatter's own numeric rules, the casual date parser,
// a list of locale templates, the casual parser as natural-language reader for the
// configured format, and last the formatter's own pattern.
//
// Thread-safety: one thread at a time (parsing fills caches and changes the pattern for
// the length of a call). Owns its two ChronoDateFormatter parsers.

#include "VantoCore/Utilities/ChronoDateFormatter.h"
#include "VantoCore/Utilities/RelativeDateFormatter.h"

#include "DXCalendarDate/DXCalendarDate.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class SmartDateFormatter : public RelativeDateFormatter {
public:
  // Years up to 1800 print without the year; no debug lines.
  SmartDateFormatter();
  ~SmartDateFormatter() override;
  SmartDateFormatter(const SmartDateFormatter&) = delete;
  SmartDateFormatter& operator=(const SmartDateFormatter&) = delete;

  // The archival copy: the base formatter, the hints, debugLogging,
  // shouldOmitYearFor1800OrLess and skipYearCalculation; the other flags start off.
  std::unique_ptr<SmartDateFormatter> copy() const;

  // Empty text parses successfully to no value.
  bool allowNils() const { return allowNils_; }
  void setAllowNils(bool value) { allowNils_ = value; }
  // A parse reports success even when every reader failed (the value is then left as
  // the last reader left it), and for empty text without allowNils.
  bool ignoreDateInputErrors() const { return ignoreDateInputErrors_; }
  void setIgnoreDateInputErrors(bool value) { ignoreDateInputErrors_ = value; }
  // A parsed value keeps its wall-clock reading (as read in the default zone) and is put
  // in the formatter's zone, instead of keeping its instant.
  bool isDateOnly() const { return isDateOnly_; }
  void setIsDateOnly(bool value) { isDateOnly_ = value; }
  // Day-month input is not completed with a year.
  bool skipYearCalculation() const { return skipYearCalculation_; }
  void setSkipYearCalculation(bool value) { skipYearCalculation_ = value; }
  bool shouldOmitYearFor1800OrLess() const { return shouldOmitYearFor1800OrLess_; }
  void setShouldOmitYearFor1800OrLess(bool value) { shouldOmitYearFor1800OrLess_ = value; }
  bool debugLogging() const { return debugLogging_; }
  void setDebugLogging(bool value) { debugLogging_ = value; }
  // A label for the caller; never read here.
  const QString& formatterName() const { return formatterName_; }
  void setFormatterName(const QString& name) { formatterName_ = name; }

  // True with *value set (none for empty text with allowNils); see ignoreDateInputErrors.
  // *errorDescription is cleared for empty text and otherwise left as the last reader
  // left it.
  bool getObjectValue(std::optional<DXCalendarDate>* value, const QString& text,
                      QString* errorDescription);
  // Years up to 1800 without the year; years outside 1950-2049 with four digits.
  std::optional<QString> stringForObjectValue(std::optional<basis::Date> value) override;

  // A plain companion with this formatter's styles, zone, relative flags and a
  // four-digit year.
  RelativeDateFormatter formatterWithFourDigitYear() const;
  // The year a day-month date without a year lies in: from two months back to nine
  // months ahead of now.
  long long defaultYearForMonth(long long month) const;
  // Morning or afternoon for later times, from the hour of the date; the date becomes
  // the base day of time-only parses.
  void setAMHintForDate(const DXCalendarDate& date);
  void setMinAMHourHintFromDate(const DXCalendarDate& date);
  static unsigned long maxLengthOfStringsInArray(const QStringList& strings);
  // The template reader: dates (or times) through the locale's patterns for a fixed
  // list of templates; none when no template reads the whole text.
  std::optional<basis::Date> tryParsingForDate(bool forDate, const QString& text);

  // Measures a text (with the field's font) in a box of unlimited width and the height.
  using TextMeasurer = std::function<double(const QString& text, double height)>;
  // The width a field needs for the date (2088-12-30 22:22 when none): the measured
  // width rounded up, plus 14 points.
  double widthForDateFieldForDate(std::optional<basis::Date> date, const TextMeasurer& measure,
                                  double height);

private:
  enum AmPmHint { hintNone = 0, hintMorning = 1, hintAfternoon = 2, hintTwentyFourHour = 3 };

  bool parseChain(const QString& text, bool useCompanion, std::optional<DXCalendarDate>* value,
                  QString* error);
  bool parseTime(const QString& text, std::optional<DXCalendarDate>* value, QString* error);
  DXCalendarDate converted(basis::Date date) const;
  // The date-only mode's numeric completion; sets *useCompanion when the four-digit
  // companion must read the result.
  QString reconstructed(const QString& text, bool* useCompanion) const;
  bool localeUsesTwentyFourHourClock();
  ChronoDateFormatter& timeParser();
  ChronoDateFormatter& dateParser();
  template <class Message>
  void debug(Message&& message) const;

  bool allowNils_ = false;
  bool ignoreDateInputErrors_ = false;
  bool isDateOnly_ = false;
  bool skipYearCalculation_ = false;
  bool shouldOmitYearFor1800OrLess_ = true;
  bool debugLogging_ = false;
  QString formatterName_;
  int ampmHint_ = hintNone;
  unsigned hintSourceHour_ = 0;
  unsigned minMorningHour_ = 0;
  std::optional<DXCalendarDate> hintDate_;
  std::unique_ptr<ChronoDateFormatter> timeParser_;
  std::unique_ptr<ChronoDateFormatter> dateParser_;
  std::optional<bool> localeTwentyFourHour_;
};

} // namespace zentact
