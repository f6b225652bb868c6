#pragma once
// The shared vocabulary of small text operations: substring and affix tests, reading a
// boolean, trimming and white space, truncation, case, character-class tests, SQL
// literal escaping and a stable text hash.
//
// Counts, lengths and offsets are characters (extended grapheme clusters) unless a
// function says UTF-8 bytes. Every function is pure and may be called from any thread;
// the "in place" forms change the caller's string and also return the new text.

#include "basis/time/Locale.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace zentact::strings {

// --- substring and affix tests ---

// Whether `other` occurs in the text; canonically equivalent forms are equal, and
// with caseSensitive false letters compare by Unicode case folding. Never true for an
// empty `other`.
bool contains(QStringView text, QStringView other, bool caseSensitive = true);
// Non-overlapping occurrences ("aaaa" holds "aa" twice); both sides lower-cased first
// when caseSensitive is false. 0 for an empty `other`.
qsizetype countOf(QStringView text, QStringView other, bool caseSensitive = true);
bool startsWith(QStringView text, QStringView prefix, bool caseSensitive = true);
bool endsWith(QStringView text, QStringView suffix, bool caseSensitive = true);
// Whether the characters of `other` occur in the text in the same order, not
// necessarily next to each other, ignoring case ("Hello World" holds "hwd").
bool containsCharactersSequentially(QStringView text, QStringView other);

// --- reading a boolean ---

// The text read as true, false or neither. The trimmed, lower-cased text (the
// candidate) is looked for, as literal text, inside the words "true", "yes", "1",
// "false", "no" and "0" in that order; the first word holding it decides. So "Yes",
// " TRUE " and "e" read true, "0", "no" and "n" read false, and "10", "truth" and the
// empty text read neither. The text is never used as a pattern: stored preference text
// goes through here. This is the one boolean reading of the system's text forms.
std::optional<bool> boolValue(QStringView text);

// --- trimming and white space ---

// Without white space and line breaks at both ends.
QString trimmed(QStringView text);
// True when nothing but white space and line breaks (also for the empty text).
bool isWhitespace(QStringView text);
// Every run of white space or line breaks becomes one space; the ends are trimmed.
QString removeExtraSpaces(QStringView text);
// The same operation as removeExtraSpaces().
QString replaceLineBreaksWithSpaces(QStringView text);
// Without U+0020 and U+000A; tabs, carriage returns and other white space stay.
QString withoutSpacesAndNewLines(QStringView text);

// --- truncation ---

// The first `length` characters followed by `trailing`, or the text unchanged when it
// has no more than `length` characters. `length` must not be negative.
QString truncated(QStringView text, qsizetype length, std::optional<QStringView> trailing = {});
// truncated() with "..." (three full stops) when addEllipsis is true.
QString truncate(QStringView text, qsizetype length, bool addEllipsis);
// In place: only when 0 < length < character count.
QString& truncateInPlace(QString& text, qsizetype length, std::optional<QStringView> trailing = {});
// At most `limit` UTF-8 bytes, cut only where a character ends; a limit that falls
// inside a character leaves the whole text (it is not shortened to an earlier boundary).
QString safelyTruncatedToUTF8Bytes(QStringView text, qsizetype limit);

// --- case ---

// The first character lower-cased under the locale ("tr" keeps dotted and dotless i).
QString lowercasingFirstLetter(QStringView text, const QString& locale);
// In place: the first character upper-cased (default mapping).
QString& firstCharacterUppercased(QString& text);
// "hello world" -> "helloWorld", "HELLO" -> "hello"; a text without a space is only
// lower-cased. The empty text gives the empty text.
QString camelCased(QStringView text);
QString& camelize(QString& text);

// --- character classes ---

bool hasLetters(QStringView text);
bool hasNumbers(QStringView text);
// Letters and no decimal digits.
bool isAlphabetic(QStringView text);
// Letters, digits and nothing else.
bool isAlphaNumeric(QStringView text);
// Only decimal digits of any script; true for the empty text.
bool isDigits(QStringView text);
// Not empty and only "#0123456789ABCDEFabcdef" ("#" anywhere).
bool isHex(QStringView text);
// A decimal number in the locale (its separators), white space around it allowed.
bool isNumeric(QStringView text, const basis::Locale& locale = basis::Locale::current());
// Letters only, compared case-insensitively from both ends; false when no letters.
bool isPalindrome(QStringView text);
// Not empty and no character twice (exact comparison).
bool hasUniqueCharacters(QStringView text);

// --- escaping and hashing ---

// Apostrophes doubled, for a text between apostrophes in SQL; an already escaped text
// stays as it is ("O''Brien" stays). Bound parameters remain the way to pass values:
// this serves texts shown or compared in SQL form only.
QString escapeForSQL(QStringView text);
// 64-bit hash of the UTF-8 bytes (5381; mask to 56 bits, * 127, + byte). Stable on every
// run and machine: "" 5381, "a" 683484, "abc" 11023925981.
std::uint64_t simpleHash(QStringView text);

} // namespace zentact::strings
