#pragma once
// Turning a date a user typed for a contact (a birthday, an anniversary) into year,
// month and day: the locale's date formats, day-and-month forms without a year,
// month-and-year forms, numeric forms, ISO dates, English month names, dates behind a
// weekday or with ordinal suffixes, a date followed by a time ("at", "around", "@"),
// and finally free text read by a natural-language date parser. Without a year the year
// is left out (when the caller allows it) or placed in the twelve months from two
// months before the reference date's month.
//
// The natural-language date parser lies outside this system: the caller hands one in,
// and without one free text gives nothing. Stateless; any thread.

#include "ZentactModel/Shared/Utilities/DateTextPreparation.h"

#include <QString>

#include <optional>
#include <vector>

namespace zentact::ContactDateParser {

// One reading of free text by the natural-language parser.
struct NaturalDateResult {
  struct Part {
    std::optional<long long> value;
    // Stated in the text rather than assumed.
    bool isCertain = false;
  };
  QString text;
  qsizetype index = 0;
  Part year, month, day, hour, weekday;
  // A range's end part.
  bool hasEnd = false;
  // The year as written.
  std::optional<QString> yearText;
  // The parser's further optional part, which turns off re-reading two-digit years.
  bool hasFurtherPart = false;
};

class NaturalLanguageDateParser {
public:
  virtual ~NaturalLanguageDateParser() = default;
  // The casual configuration, the reference in the calendar's zone, no options, the
  // year-removal refinement skipped.
  virtual std::vector<NaturalDateResult> parse(const QString& text, basis::Date reference,
                                               const basis::Calendar& calendar) = 0;
};

// Year, month and day (each may be absent; nothing else set); none when the text reads
// as no date.
std::optional<basis::DateComponents> componentsFromString(
    const std::optional<QString>& text, const basis::Calendar& calendar, bool allowsOmittedYear,
    basis::Date referenceDate, NaturalLanguageDateParser* parser = nullptr);

} // namespace zentact::ContactDateParser
