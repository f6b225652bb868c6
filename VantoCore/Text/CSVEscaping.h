#pragma once
// One field value in its CSV form, as the contact export writes it, and the invariant
// date text of CSV files.
//
// quotedForCSV() wraps a value in double quotes (doubling the quotes inside) only when it
// holds a double quote, comma, line feed or carriage return; escapedForCSV() first maps
// five typographic characters to their plain forms (three quotation marks to commas, two
// no-break spaces to spaces). A value that starts with "=" is written with an apostrophe
// in front, so a spreadsheet never reads it as a formula; values starting with "+", "-"
// or "@" stay as they are (phone numbers, negative numbers and social handles).
//
// Thread-safety: pure functions, any thread. csvFormatter() is made once and only read.

#include "basis/time/Date.h"
#include "basis/time/DateFormatter.h"

#include <QString>
#include <optional>

namespace zentact {

QString quotedForCSV(const QString& value);
QString escapedForCSV(const QString& value);
// An absent value is the empty field (not a pair of quotes).
QString escapedForCSV(const std::optional<QString>& value);

// "yyyy-MM-dd'T'HH:mm:ssZZZZZ", en_US_POSIX, GMT: always universal time ending in "Z".
const basis::DateFormatter& csvFormatter();
QString formattedForCSV(basis::Date date, const basis::DateFormatter& formatter = csvFormatter());

} // namespace zentact
