#pragma once
// Converting text to numbers, dates and URLs; Base64 and percent escapes; POSIX path
// operations; translating between character positions and UTF-16 ranges; localized
// lookups; taking a text apart into lines, characters and scalars.
//
// Parsing and decoding report failure as no value (or as the unchanged text where a
// function says so). The range conversions throw StringRangeError for a range that does
// not map to character positions: a caller's mistake, reported rather than crashing the
// process. Pure functions; any thread.

#include "basis/core/Error.h"
#include "basis/text/TextRange.h"
#include "basis/time/Date.h"
#include "basis/time/Locale.h"
#include "basis/url/Url.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace zentact::strings {

// --- numbers ---

// An optional "+" or "-" and ASCII digits, nothing else, within the 64-bit range.
std::optional<std::int64_t> intValue(QStringView text);
// The C conversion, independent of locale: decimal with optional point and exponent,
// hexadecimal floating point ("0x1p3"), "inf", "infinity" and "nan"; an optional sign;
// the whole text, no white space.
std::optional<double> doubleValue(QStringView text);
std::optional<float> floatValue(QStringView text);
// The whole text read as a decimal number in the locale's form ("3,5" in German).
std::optional<double> doubleValue(QStringView text, const basis::Locale& locale);
std::optional<float> floatValue(QStringView text, const basis::Locale& locale);

// --- dates and URLs ---

// "yyyy-MM-dd" in the process's default time zone, Gregorian, after trimming and
// lower-casing; none when it does not parse.
std::optional<basis::Date> dateValue(QStringView text);
// "yyyy-MM-dd HH:mm:ss", the same way.
std::optional<basis::Date> dateTimeValue(QStringView text);
// The text parsed with the pattern as it is (no trimming).
std::optional<basis::Date> dateValue(QStringView text, const QString& pattern);
std::optional<basis::Url> urlValue(const QString& text);

// --- Base64 and percent escapes ---

// Strict Base64 of UTF-8 text; none for a character outside the alphabet, missing
// padding or bytes that are not UTF-8.
std::optional<QString> fromBase64(QStringView base64);
// Padding added as needed, characters outside the alphabet skipped; none when the bytes
// are not UTF-8.
std::optional<QString> base64Decoded(QStringView text);
// The UTF-8 bytes in padded standard Base64, no line breaks.
QString base64Encoded(QStringView text);
// Every character a URL host may not hold, percent-escaped as UTF-8 ("a b/c" ->
// "a%20b%2Fc"); the text unchanged when it cannot be encoded (a lone surrogate).
QString urlEncoded(const QString& text);
// Escapes decoded as UTF-8; the text unchanged for an invalid escape or bytes that are
// not UTF-8.
QString urlDecoded(const QString& text);
QString& urlEncode(QString& text);
QString& urlDecode(QString& text);

// --- POSIX paths ("/"-separated) ---

// The last component, a trailing "/" ignored; "/" for the root.
QString lastPathComponent(QStringView path);
// After the last "." of the last component; empty when there is none (also ".profile").
QString pathExtension(QStringView path);
// Without the last component and the separator before it ("/a/b" -> "/a", "/a" -> "/").
QString deletingLastPathComponent(QStringView path);
QString deletingPathExtension(QStringView path);
// The components in order; an absolute path begins with "/". A trailing "/" adds nothing.
QStringList pathComponents(QStringView path);
// Joined with exactly one "/".
QString appendingPathComponent(QStringView path, QStringView component);
// None for an empty path, the root, or an extension that is empty or holds "/".
std::optional<QString> appendingPathExtension(QStringView path, QStringView extension);

// --- ranges: characters (grapheme clusters) and UTF-16 units ---

class StringRangeError : public basis::Exception {
public:
  using Exception::Exception;
};

// A span of characters: `location` characters in, `length` characters long.
struct CharacterRange {
  qsizetype location = 0;
  qsizetype length = 0;
  friend bool operator==(const CharacterRange&, const CharacterRange&) = default;
};

// Location 0 and the UTF-16 length.
basis::TextRange fullNSRange(QStringView text);
// The same span in UTF-16 units; throws StringRangeError when it does not lie in the text.
basis::TextRange nsRange(QStringView text, CharacterRange range);
// The same span in characters; throws StringRangeError ("Failed to find range {3, 1} in
// …") unless the range lies in the text and starts and ends on character boundaries.
CharacterRange characterRange(QStringView text, basis::TextRange range);
// The text of the span, under the same condition.
QString substring(QStringView text, basis::TextRange range);

// --- other ---

// The key's translation in the main bundle's default table, or the key itself. The
// comment is for translators only.
QString localized(const QString& key, const QString& comment = {});
// Lines split at "\n", "\r", "\r\n", U+0085, U+2028 and U+2029, without terminators; a
// final terminator starts no empty line; the empty text has no lines.
QStringList lines(QStringView text);
// The paragraphs, each with its terminator ("\n", "\r", "\r\n", U+0085 or U+2029; U+2028
// only breaks a line within a paragraph); what follows the last terminator is the last
// paragraph, so a final terminator starts none; the empty text has none.
std::vector<basis::TextRange> paragraphRanges(QStringView text);
QStringList charactersArray(QStringView text);
std::vector<char32_t> unicodeArray(QStringView text);
std::optional<QString> firstCharacterAsString(QStringView text);
std::optional<QString> lastCharacterAsString(QStringView text);

} // namespace zentact::strings
