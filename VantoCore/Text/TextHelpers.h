#pragma once
// Small text and date helpers the rest of the system shares: closed date ranges,
// character-by-character replacement, and the emoji test
// and removal the attributed-text font clean-up relies on.
//
// Pure functions; any thread. The emoji code-point set is built once per process.

#include "basis/time/Date.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace zentact {

// Whether `date` lies in the closed range [start, end]; an end before the start counts
// as the single instant of the start. False when either end is missing.
bool isBetween(basis::Date date, std::optional<basis::Date> startDate,
               std::optional<basis::Date> endDate);
// Whether two closed ranges share at least one instant (touching ends intersect); each
// end earlier than its start is raised to the start.
bool rangeIntersects(basis::Date startDate1, basis::Date endDate1, basis::Date startDate2,
                     basis::Date endDate2);

// For the i-th character (grapheme) of `from`, in order, every occurrence in the evolving
// result is replaced by the i-th character of `to`; later steps see earlier results.
// Characters of `from` without a counterpart in a shorter `to` are left alone.
QString tr(QStringView text, QStringView from, QStringView to);

// Whether the text reads as an emoji by its first and last scalars: the first is in the
// fixed emoji code-point set and the last is not U+FE0E, or the text ends in a keycap
// U+20E3 and holds U+FE0F somewhere. An emoji in the middle alone does not count.
bool readsAsEmoji(QStringView text);
// The text without every character (grapheme) that the character emoji rule of the
// string helpers marks as emoji; flags and joined sequences go whole.
QString removingEmoji(QStringView text);

// How many scalars the fixed emoji code-point set holds (1,200).
qsizetype emojiCodePointCount();

} // namespace zentact
