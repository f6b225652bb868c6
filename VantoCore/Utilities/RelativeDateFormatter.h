#pragma once
// zentact::RelativeDateFormatter: a date formatter that prints the day as "Today",
// "Yesterday" or "Tomorrow" where it can, joins such a word with the time ("Today at
// 3:05 PM", lower-cased on request: "last synced today at 3:05 PM"), and can drop the
// year of dates in the base date's year. Every setting of basis::DateFormatter (styles,
// pattern, locale, zone) stays available.
//
// The words are the main bundle's keys "Today", "Yesterday", "Tomorrow" and
// "%1$@ at %2$@" (the key itself when there is no translation).
//
// Thread-safety: printing may change the pattern for the length of a call, so one
// formatter is used by one thread at a time.

#include "basis/time/Date.h"
#include "basis/time/DateFormatter.h"

#include <QString>
#include <optional>

namespace zentact {

class RelativeDateFormatter : public basis::DateFormatter {
public:
  // Relative dates and named days on.
  RelativeDateFormatter();
  virtual ~RelativeDateFormatter();
  RelativeDateFormatter(const RelativeDateFormatter&) = default;
  RelativeDateFormatter& operator=(const RelativeDateFormatter&) = default;

  // The day that counts as today; none means now.
  const std::optional<basis::Date>& baseDate() const { return baseDate_; }
  void setBaseDate(std::optional<basis::Date> date) { baseDate_ = date; }
  // The day word is lower-cased when joined with a time.
  bool lowercase() const { return lowercase_; }
  void setLowercase(bool value) { lowercase_ = value; }
  bool useRelativeDates() const { return useRelativeDates_; }
  void setUseRelativeDates(bool value) { useRelativeDates_ = value; }
  bool useNamedDays() const { return useNamedDays_; }
  void setUseNamedDays(bool value) { useNamedDays_ = value; }
  // Dates in the base date's year are printed without the year.
  bool removeYearIfNeeded() const { return removeYearIfNeeded_; }
  void setRemoveYearIfNeeded(bool value) { removeYearIfNeeded_ = value; }
  // Two-digit years are widened around this pivot (1950).
  unsigned twoDigitCutOffYear() const { return 1950; }

  // Keeps the template's date-only pattern (time letters removed) as well.
  void setLocalizedDateFormatFromTemplate(const QString& skeleton);
  // The relative text of a date; none for no date.
  virtual std::optional<QString> stringForObjectValue(std::optional<basis::Date> value);

private:
  std::optional<basis::Date> baseDate_;
  bool lowercase_ = false;
  bool useRelativeDates_ = true;
  bool useNamedDays_ = true;
  bool removeYearIfNeeded_ = false;
  std::optional<QString> dateOnlyFormat_;
};

} // namespace zentact
