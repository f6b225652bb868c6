#pragma once
// Inspecting and adjusting a date formatter's pattern: is it a 24-hour pattern, does the
// day period or the year or the day come first, how is the year written, four-digit
// years, locale templates with the locale's commas, the legacy strftime form, and the
// separator between hours and minutes.
//
// Thread-safety: as basis::DateFormatter (the setters need exclusive access to the
// formatter they change).

#include "basis/time/DateFormatter.h"
#include "basis/values/AttributedString.h"

#include <QString>
#include <cstdint>

namespace zentact {

// " – " with spaces, "–" without.
QString timeRangeSeparatorWithSpaces(bool withSpaces);
QString dateRangeSeparator();
// The current locale's pattern for the template; "dyyyy" gets "d," and "EEEEMMMMd" gets
// "EEEE," where the locale's long date uses a comma but its pattern has none.
QString dateFormatFromTemplate(const QString& skeleton);
void setDateFormatFromTemplate(basis::DateFormatter& formatter, const QString& skeleton);

// The formatter's locale's language is written right to left.
bool isRightToLeft(const basis::DateFormatter& formatter);
// The locale's long date pattern begins with the year (the day), inverted for
// right-to-left languages. The formatter's own pattern and styles are left as they were.
bool isYearFirst(basis::DateFormatter& formatter);
bool isDayFirst(basis::DateFormatter& formatter);
bool isAMPMFirst(const basis::DateFormatter& formatter);
// The pattern has no day period ("a").
bool isMilitaryTime(const basis::DateFormatter& formatter);

struct YearRange {
  static constexpr std::int64_t kNotFound = INT64_MAX;
  std::int64_t location = kNotFound; // of the first "y"
  std::int64_t length = 0;           // number of "y" letters
};
YearRange yearRangeInFormat(const basis::DateFormatter& formatter);
// The pattern writes the year with 4 letters or 1 ("y", the full year).
bool isFourDigitYear(const basis::DateFormatter& formatter);
// The year letters become "yyyy" (or "yy"); a pattern without a year is left alone.
void setFourDigitYear(basis::DateFormatter& formatter, bool fourDigits);
// The pattern in the legacy strftime style: "MM/dd/yyyy HH:mm" gives "%m/%d/%Y %H:%M".
QString oldStyleFormat(const basis::DateFormatter& formatter);
// What the formatter prints between hours and minutes of 11:11; ":" when that is not a
// single character.
QString timeSeparator(const basis::DateFormatter& formatter);
// The formatter's text of the date with the attributes over all of it.
basis::AttributedString attributedStringFromDate(
    const basis::DateFormatter& formatter, basis::Date date,
    const basis::AttributedString::Attributes& attributes);

} // namespace zentact
