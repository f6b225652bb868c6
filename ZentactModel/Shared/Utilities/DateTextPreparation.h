#pragma once
// Preparing typed date text for the contact date parser: filler words removed (a
// leading "on", ordinal suffixes, "of" after a number, a leading weekday when a date
// follows it), month names found as whole words, numeric texts recognised, and a
// formatter read that must consume the whole text.
//
// Pure functions of their arguments; any thread (each caller brings its own formatter).

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"
#include "basis/time/DateFormatter.h"
#include "basis/time/Locale.h"

#include <QString>

#include <optional>

namespace zentact::ContactDateParser {

QString normalizedDateText(const QString& text, const basis::Locale& locale);
// Whether every word of some month name (full, short or stand-alone) of the formatter's
// locale occurs as a whole word in the text.
bool containsMonthName(const QString& text, const basis::DateFormatter& formatter);
// Only digits, punctuation, white space and format characters; the empty text is numeric.
bool isNumericDateText(const QString& text);
// The decimal value of the digits (any script); other characters count as 0.
long long digitValue(const QString& text);
// 99 years before the start of the reference date's year.
std::optional<basis::Date> twoDigitYearStartDate(const basis::Calendar& calendar,
                                                 basis::Date referenceDate);
// None unless the formatter reads the whole text.
std::optional<basis::Date> parseWholeString(const QString& text,
                                            const basis::DateFormatter& formatter);

} // namespace zentact::ContactDateParser
