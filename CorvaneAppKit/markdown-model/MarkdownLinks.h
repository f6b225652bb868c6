#pragma once
// Link helpers shared by the rendered document and the HTML renderer: a scheme written
// right before an angle-bracket autolink, and the URL-components parse of destinations.
// Pure functions; any thread.

#include "basis/text/TextRange.h"

#include <QString>

#include <optional>

namespace zentact::markdown {

// The scheme written immediately before the colon at `colon`: the longest run of ASCII
// letters, digits, "+", "-" and "." before it, which must start with a letter. Gives the
// index where the run starts, or none.
std::optional<qsizetype> schemeStartBeforeColon(QStringView source, qsizetype colon);
// The lower-cased scheme of a destination trimmed of white space and line breaks, when it
// parses as URL components (RFC 3986) and has one; the empty text when it parses without
// a scheme; none when it does not parse.
std::optional<QString> parsedScheme(const QString& destination);
// Trimmed of Unicode white space and line breaks at both ends.
QString trimmedWhitespaceAndNewlines(const QString& text);
bool isASCIILetter(QChar c);

} // namespace zentact::markdown
