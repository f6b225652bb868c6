#pragma once
// Recognising e-mail addresses, links and URLs in text, and running regular
// expressions (ICU syntax) over it.
//
// Links come from basis's link detector; ranges handed to it and to expressions are
// UTF-16 ranges. Nothing here reports an error: an expression that does not compile
// gives false, the empty list or the text unchanged. Pure functions; any thread.

#include "basis/text/Regex.h"
#include "basis/text/TextRange.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace zentact::strings {

// Whether the first link found in the text is an e-mail address (words around it are
// fine; a web address before it makes this false).
bool isEmailAddress(QStringView text);
// Whether any link is found in the text.
bool isLink(QStringView text);
// Whether the whole text is one link, or it has the shape "scheme://…".
bool isURL(QStringView text);
// Whether the whole text is one address by the system's e-mail expression (letters of
// any script in the local part and last label; quoted local parts; address literals).
bool isValidEmail(QStringView text);
// Whether the URL parser accepts the text.
bool isValidUrl(const QString& text);
bool isValidSchemedUrl(const QString& text);
// The scheme compares exactly: "HTTPS://…" is neither.
bool isValidHttpsUrl(const QString& text);
bool isValidHttpUrl(const QString& text);
bool isValidFileUrl(const QString& text);

// Whether the pattern finds a match anywhere in the text; false when it does not compile.
bool matches(QStringView text, QStringView pattern);
// Whether the compiled expression finds a match in the whole text.
bool matches(QStringView text, const basis::Regex& regex);
// The full text of every match, in order; empty when the pattern does not compile.
QStringList matchesForRegexInText(QStringView text, QStringView pattern);
// In place: every case-insensitive match replaced by the template ("$1" inserts a
// group, "\" escapes); unchanged when the pattern does not compile.
QString& removingRegexMatches(QString& text, QStringView pattern, QStringView replacementTemplate);
// Every match inside the range (the whole text when absent) replaced by the template.
QString replacingOccurrences(QStringView text, const basis::Regex& regex,
                             QStringView replacementTemplate,
                             std::optional<basis::TextRange> range = {});
// The text with every pattern metacharacter escaped, to match it literally.
QString regexEscaped(QStringView text);

} // namespace zentact::strings
