#pragma once
// Small text helpers shared by the address resolution sources (not part of the
// library's interface). Pure functions, any thread.

#include "Parsella/Address/AddressComponents.h"

#include "basis/core/Error.h"
#include "basis/text/CharacterSet.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zentact::address {

// Trimmed of white space and line ends.
QString trimmed(const QString& text);
// Empty after trimming (absent counts as blank).
bool isBlank(const std::optional<QString>& text);
inline bool isBlank(const QString& text) {
  return trimmed(text).isEmpty();
}
// Absent or without characters (untrimmed).
inline bool isAbsentOrEmpty(const std::optional<QString>& text) {
  return !text || text->isEmpty();
}

// The value under key, or none.
std::optional<QString> value(const AddressComponents& components, const QString& key);

// The text with only the scalars of the set kept.
QString keepingOnly(const QString& text, const basis::CharacterSet& set);
// Lower-cased (no locale), only letters and numbers kept.
QString tokenKey(const QString& text);
// Whether some scalar of the text is in the set.
bool containsAny(const QString& text, const basis::CharacterSet& set);
bool hasDecimalDigit(const QString& text);
bool hasLetter(const QString& text);
// Whether every scalar of the (non-empty) text is in the set.
bool consistsOf(const QString& text, const basis::CharacterSet& set);
// Split at any of the characters (one UTF-16 unit each), empty pieces dropped.
QStringList splitAtAny(const QString& text, const QString& separators);
// Split at the scalars of the set, empty pieces dropped.
QStringList splitAt(const QString& text, const basis::CharacterSet& set);
// Folded case- and diacritic-insensitively in en_US_POSIX, lower-cased, letters and
// numbers only.
QString foldedKey(const QString& text);
// The error a JSON body that does not have the expected shape ends with.
basis::Exception decodingFailure(const QString& detail);
// Equal ignoring case, without a locale.
bool equalIgnoringCase(const QString& a, const QString& b);

} // namespace zentact::address
