#pragma once
// Addressing text by integer character offsets (grapheme clusters from 0), cutting out
// and padding pieces, prefixes and suffixes, repeating and reversing.
//
// The plain accessors return views into the caller's text (the text must outlive them)
// and work the same on a view of part of a text: offsets count from the view's start.
// They expect offsets inside the text and throw StringRangeError otherwise. The "safe"
// accessors and the slicing functions never fail: an unusable argument gives none or
// leaves the text unchanged. Pure functions; any thread.

#include "Fundex/String/StringConversions.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace zentact::strings {

// --- plain accessors (offsets must lie in the text) ---

// The character at the offset.
QStringView characterAt(QStringView text, qsizetype offset);
// Characters lower ..< upper.
QStringView charactersInRange(QStringView text, qsizetype lower, qsizetype upper);
// Characters lower ... upper (upper included).
QStringView charactersInClosedRange(QStringView text, qsizetype lower, qsizetype upper);
// Characters from lower to the end.
QStringView charactersFrom(QStringView text, qsizetype lower);
// Characters from the start through upper (included).
QStringView charactersThrough(QStringView text, qsizetype upper);
// Characters from the start up to upper (excluded).
QStringView charactersUpTo(QStringView text, qsizetype upper);

// --- safe accessors and slicing ---

// None for a negative offset or one not below the character count.
std::optional<QString> safeCharacterAt(QStringView text, qsizetype offset);
// Characters lower ..< upper; none when lower is negative or either bound lies past
// the end.
std::optional<QString> safeCharacters(QStringView text, qsizetype lower, qsizetype upper);
// Characters lower ... upper, the same way.
std::optional<QString> safeCharactersClosed(QStringView text, qsizetype lower, qsizetype upper);
// At most `length` characters from `start`; none when start or length is negative or
// start is not below the count; the empty text for length 0.
std::optional<QString> slicing(QStringView text, qsizetype start, qsizetype length);
// In place: the text becomes slicing(start, length) when there is one.
QString& slice(QString& text, qsizetype start, qsizetype length);
// In place: the characters start ..< end when end >= start and both lie in the text.
QString& sliceFromTo(QString& text, qsizetype start, qsizetype end);
// In place: everything from the offset on, when the offset lies in the text.
QString& sliceAt(QString& text, qsizetype start);

// --- filling to a length (the fill text cycles; an empty fill text fills nothing) ---

QString paddingStart(QStringView text, qsizetype length, QStringView fill = u" ");
QString& padStart(QString& text, qsizetype length, QStringView fill = u" ");
QString paddingEnd(QStringView text, qsizetype length, QStringView fill = u" ");
QString& padEnd(QString& text, qsizetype length, QStringView fill = u" ");

// --- affixes, repetition and order ---

// Without the prefix when the text begins with it (canonically equivalent forms are
// equal); otherwise unchanged.
QString removingPrefix(QStringView text, QStringView prefix);
QString removingSuffix(QStringView text, QStringView suffix);
// The prefix put in front unless the text already begins with it.
QString withPrefix(QStringView text, QStringView prefix);
// The text `count` times; empty for a count of 0 or less.
QString repeated(QStringView text, qsizetype count);
// In place: the characters in reverse order, each kept whole.
QString& reverse(QString& text);

} // namespace zentact::strings
