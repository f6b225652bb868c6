#pragma once
// Dates as text for people: a pattern, the locale's date and time styles, weekday and
// month names. Everything follows the current locale and the default zone; none of it
// is meant to be read back by a program.
//
// Each call builds its own formatter (any thread; meant for occasional interface text,
// not for bulk formatting).

#include "basis/time/Date.h"
#include "basis/time/DateFormatter.h"

#include <QString>

namespace zentact {

enum class DayNameStyle { threeLetters, oneLetter, full };
enum class MonthNameStyle { threeLetters, oneLetter, full };

// Unicode TR 35 pattern letters.
QString stringWithFormat(basis::Date date, const QString& pattern);
// The date part alone; empty for the none style.
QString dateString(basis::Date date, basis::DateFormatter::Style style);
QString dateTimeString(basis::Date date, basis::DateFormatter::Style style);
QString timeString(basis::Date date, basis::DateFormatter::Style style);
// "Tue", "T", "Tuesday" in English.
QString dayName(basis::Date date, DayNameStyle style);
// "Mar", "M", "March" in English.
QString monthName(basis::Date date, MonthNameStyle style);

} // namespace zentact
