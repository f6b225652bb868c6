#pragma once
// The string helpers every library uses (trimming is Fundex's strings::trimmed): case-insensitive tests, search-prefix
// detection, matching keys, capitalisation of names and addresses, percent-escaping
// with fixed character sets, file-name-safe text, splitting, counting, edit distance and
// appends that tolerate missing text.
//
// Pure functions (the appends and replaceCharactersInSet edit their argument); any
// thread. The two character sets are built once per process. Lengths and ranges are
// UTF-16 units. A null QString stands for "no text" where an operation treats that apart.

#include "basis/text/CharacterSet.h"
#include "basis/text/TextRange.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace zentact {

// White space and newlines plus , . ; - and ", without the blank U+0020.
const basis::CharacterSet& normalizeStringCharacterSet();
// White space and newlines plus !@#<>{}[]|~%() and every decimal digit, without the blank.
const basis::CharacterSet& prefixableSearchStringCharacterSet();

// False when `other` is null.
bool isEqualToCaseInsensitiveString(QStringView text, const QString& other);
bool hasCaseInsensitivePrefix(QStringView text, const QString& prefix);
// With every occurrence of `ignoring` and all white space removed, only decimal digits
// remain; the text itself must not be empty (so blanks alone answer true).
bool isAllDigitsIgnoring(QStringView text, QStringView ignoring);
// Whether the text starts with a search prefix character ("#work", "@home", "(123"); a
// phone-number-like text ("555-1234") does not.
bool hasPrefixOfAnyCharacterInString(QStringView text);
// The first UTF-16 unit when the first character is one unit long; else 0.
char16_t firstCharacter(QStringView text);
// The first run of consecutive members of the set; not found when there is none.
basis::TextRange rangeOfCharactersInSet(QStringView text, const basis::CharacterSet& set);
// The number of non-overlapping literal occurrences; `firstOccurrence` (when given)
// receives the first one's location or kNotFound.
qsizetype occurrencesOfString(QStringView text, QStringView other,
                              qsizetype* firstOccurrence = nullptr);
// The edit distance in UTF-16 units (insert, delete, substitute each cost 1).
qsizetype fuzzyCompare(QStringView text, QStringView other);

// Every member of the set replaced by `replacement`; the text itself when it holds none.
QString stringByReplacingCharactersInSet(const QString& text, const basis::CharacterSet& set,
                                         QStringView replacement);
// In place; the search resumes after each inserted replacement, so a replacement that
// holds members is not searched again. A null replacement leaves the text unchanged.
void replaceCharactersInSet(QString& text, const basis::CharacterSet& set,
                            const QString& replacement);
QString replaceLastOccurrenceOfString(const QString& text, QStringView target,
                                      QStringView replacement);
QStringList componentsSeparatedByCharactersInSetWithoutEmpties(QStringView text,
                                                               const basis::CharacterSet& set);
// A matching key: case, diacritics and width folded, canonical decomposition.
QString normalizedString(QStringView text);
// Upper case in the user's current locale.
QString smartUppercaseString(QStringView text);
// The English text behind a localised alert text (table "Alert" of the main bundle).
QString unlocalizedAlertString(const QString& text);
// "<" -> "&lt;", ">" -> "&gt;"; nothing else is escaped.
QString stringByHTMLEncoding(QStringView text);

// Name capitalisation: "mcdonald" -> "McDonald", "o'neil" -> "O'Neil",
// "d'artagnan" -> "d'Artagnan"; otherwise the first character upper-cased.
QString initialCapitalizedString(const QString& text);
// Words are split at single blanks and rejoined with single blanks.
QString smartCapitalizedString(const QString& text);
// The last word (and words equal to it) capitalised, others only when longer than 3.
QString smartCapitalizedStringForLastName(const QString& text);
// First and last words capitalised, words of 4 or more too, words of 3 only after a word
// longer than 2; shorter words stay.
QString smartCapitalizedStringForAddress(const QString& text);

// Percent-escaping (UTF-8 bytes as "%XX"). None when the text cannot be written as
// UTF-8 (a lone surrogate).
QString stringByRemovingPercentEscapes(const QString& text);
std::optional<QString> stringByAddingPercentEscapes(const QString& text);
std::optional<QString> stringByAddingStandardURLPercentEscapes(const QString& text);
std::optional<QString> stringByAddingPercentEscapesIncludingSlashes(const QString& text);
std::optional<QString> stringByAddingPercentEscapesIncludingAReservedURLCharacters(
    const QString& text);
// For a query value: every character outside the query-allowed set, and "&", escaped.
std::optional<QString> stringByAddingPercentEscapesIncludingAmpersand(const QString& text);
// "?name=value" or "&name=value" appended; the value escaped as a query value.
QString stringByAppendingParameter(const QString& text, const QString& name, const QString& value);
// URL-legal escaping that never escapes "?=:+@%&", so existing escapes survive.
std::optional<QString> stringByDoviToEncoding(const QString& text);
QString stringByRemovingDoviToEncoding(const QString& text);
QString stringByRemovingInvalidEmailCharacters(QStringView text);
// Punctuation except "." removed, pairs of blanks made one, blanks made "_".
QString stringByFileSystemEncoding(const QString& text);

// Appends nothing for empty `string`; else the separator (when `text` is not empty) and it.
void appendStringWithSeparator(QString& text, QStringView string, QStringView separator);
void appendStringWithSpace(QString& text, QStringView string);

} // namespace zentact
