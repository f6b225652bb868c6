#pragma once
// Diacritics, slugs, Arabic script, the prominent language of a text, and splitting text
// into words.
//
// Language detection runs the compact language detector (CLD2) over the text's first
// sentence; word tokens come from ICU's word breaks. Language codes are ISO 639 codes
// ("en", "ar"); "und" stands for a text whose language cannot be told. Pure functions;
// any thread.

#include "basis/time/Locale.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>

namespace zentact::strings {

// Decomposed, every combining mark removed, recomposed ("Crème Brûlée" -> "Creme Brulee").
QString stripAllDiacritics(QStringView text);
// Only the eight Arabic marks fatha, kasra, shadda, sukun, damma, dammatan, fathatan and
// kasratan, and only where one stands as a character of its own (at the start or after a
// line break); a mark on a letter belongs to the letter's character and stays.
QString stripKnownDiacriticsOnly(QStringView text);
// Folded diacritic-insensitively under the locale.
QString latinized(QStringView text, const basis::Locale& locale = basis::Locale::current());
QString& latinize(QString& text, const basis::Locale& locale = basis::Locale::current());
// Lower-case words joined by hyphens: "Crème & Brûlée" -> "creme-&-brulee".
QString toSlug(QStringView text, const basis::Locale& locale = basis::Locale::current());
// Whether the text holds a character of the Arabic script.
bool isArabic(QStringView text);
// The language of the text's first sentence, by the rules users of right-to-left scripts
// expect: Persian and Urdu read as "ar" (unless that is the user's own language), and a
// language the detector cannot tell falls back to "ar" for Arabic script, else to the
// user's language (the locale's language, "en" when it has none).
QString prominentLanguage(QStringView text, const basis::Locale& locale = basis::Locale::current());
// The language CLD2 finds in the whole text; none when it cannot tell.
std::optional<QString> dominantLanguage(QStringView text);
// Whether prominentLanguage() begins with the code; false for the empty text.
bool isProminentLanguage(QStringView text, QStringView code,
                         const basis::Locale& locale = basis::Locale::current());
// The word-break tokens of the text without white space, and without punctuation when
// omittingPunctuation is true.
QStringList tokenizeIntoWords(QStringView text, bool omittingPunctuation);
// Names and other words. A text of more than 6 characters without a space is one other
// word. Anything else needs a name tagger, which this platform lacks: that path throws
// basis::Exception rather than guessing.
std::pair<QStringList, QStringList> tokenizeIntoHumanNames(QStringView text);
// The pieces between white space, line breaks and punctuation; empty pieces dropped.
QStringList words(QStringView text);
qsizetype wordCount(QStringView text);
// The most frequent character once spaces and line feeds are removed (canonically
// equivalent characters count together); none when nothing is left. Of several equally
// frequent characters, the one that reached that count first.
std::optional<QString> mostCommonCharacter(QStringView text);

} // namespace zentact::strings
