#pragma once
// Emoji in names and short texts: whether a character is an emoji, finding, stripping
// and skipping emoji, and the sort key under which a name that begins with emoji sorts
// by its first real letter.
//
// A character is an extended grapheme cluster. Two tests stay side by side and differ
// on purpose: isEmojiClusterForQuarnel() and containsEmoji() decide by the Unicode
// emoji properties of every scalar; containsEmojiCodePoint() by fixed code-point ranges (so "ℹ"
// is an emoji to the first and not to the second). Pure functions; any thread.

#include "basis/time/Locale.h"

#include <QString>
#include <QStringView>

namespace zentact::strings {

// The emoji rule for one character: Emoji_Presentation anywhere; else, with an Emoji
// scalar, a variation selector, join control, keycap, modifier or modifier base, or an
// Emoji scalar other than "#", "*" and "0"-"9". So "#" alone is no emoji, "#️⃣" is.
bool isEmojiClusterForQuarnel(QStringView character);
bool containsEmoji(QStringView text);
// The characters that are no emoji, white space (Zs and tab) trimmed from the ends; the
// text unchanged when it holds no emoji. Line breaks are not trimmed.
QString strippingEmoji(QStringView text);
bool lastCharacterIsEmoji(QStringView text);
// Whether any scalar lies in the fixed emoji code-point ranges.
bool containsEmojiCodePoint(QStringView text);
// The text without its leading run of emoji, trimmed of white space and line breaks;
// a text that does not begin with an emoji comes back unchanged ("🎂 Birthdays" ->
// "Birthdays", " Anna" -> " Anna", "🎂 🎉 Party" -> "🎉 Party").
QString sortKeyByIgnoringEmojiPrefix(QStringView text);
// The two sort keys compared under the locale's collation, ignoring case and
// diacritics: <0, 0 or >0.
int localizedCaseAndDiacriticInsensitiveCompareIgnoringEmojiPrefix(
    QStringView text, QStringView other, const basis::Locale& locale = basis::Locale::current());

} // namespace zentact::strings
