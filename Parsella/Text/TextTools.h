#pragma once
// Text helpers that the parser's detectors share: trimming, per-character tests
// (a character is an extended grapheme cluster), folding for comparison, and searches
// that ignore case and diacritics while answering in positions of the searched text.
// Pure functions; any thread.
//
// Every position and range is in UTF-16 code units of the text it belongs to, like all of
// the system's text. Folded searches fold the searched text one character at a time, so
// a match always starts and ends on character boundaries of the searched text.

#include "basis/text/TextRange.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace zentact::text {

QString trimmedWhitespaceAndNewlines(QStringView text);
// Spaces (category Zs) and tabs only; line breaks stay.
QString trimmedSpacesAndTabs(QStringView text);

// The identifier of the user's current locale, for locale-aware folding.
QString currentLocaleIdentifier();
// Case and diacritics folded under the current locale, then lower-cased.
QString foldedLower(QStringView text);

// Calls `visit` with each character (grapheme) in order until it returns false.
void forEachCharacter(QStringView text, const std::function<bool(QStringView)>& visit);
qsizetype characterCount(QStringView text);
// The first character of the text (empty for the empty text).
QStringView firstCharacter(QStringView text);
// The last character of the text (empty for the empty text).
QStringView lastCharacter(QStringView text);
// The characters of the text in order.
QStringList characters(QStringView text);

// Tests on one character, decided by its first scalar.
bool isLetterCharacter(QStringView character);       // general category L
bool isNumberCharacter(QStringView character);       // general category N
bool isAlphanumericCharacter(QStringView character); // categories L, M, N
bool isWhitespaceCharacter(QStringView character);   // White_Space property
bool isNewlineCharacter(QStringView character);      // U+000A-U+000D, U+0085, U+2028, U+2029
// Whether the character is upper case: the Uppercase property, or cased and unchanged by
// upper-casing. Letters of scripts without case are never upper case.
bool isUppercaseCharacter(QStringView character);
bool isLowercaseCharacter(QStringView character);
// Cased: the Cased property, or changed by upper- or lower-casing.
bool isCasedCharacter(QStringView character);

bool containsNumberCharacter(QStringView text);
// Whether every character passes the test (true for the empty text).
bool allCharacters(QStringView text, const std::function<bool(QStringView)>& test);
// A letter, a number or "-": the characters of a host label.
bool isLabelCharacter(QStringView character);
// The maximal runs of characters that pass the test, in text order.
QStringList runsOfCharacters(QStringView text, const std::function<bool(QStringView)>& keep);
bool containsLetterCharacter(QStringView text);

// Each word (run of letters and numbers) with its first letter upper-cased and its other
// letters lower-cased.
QString capitalizedWords(QStringView text);

// The first character upper-cased (full mapping), the rest as given.
QString capitalizedFirstCharacter(QStringView text);

// UTF-16 index `count` characters after `from`; none when the text ends first.
std::optional<qsizetype> indexAfterCharacters(QStringView text, qsizetype from, qsizetype count);
// Number of characters between two character boundaries (from <= to).
qsizetype charactersBetween(QStringView text, qsizetype from, qsizetype to);

enum SearchOption : unsigned {
  CaseInsensitive = 1u << 0,
  DiacriticInsensitive = 1u << 1,
};
using SearchOptions = unsigned;

// The first occurrence of `needle` in `text` within [from, to) (to < 0: the text's end);
// not found for an empty needle. Without options a literal search; with options both
// sides are folded (under `locale` when given, else without one).
basis::TextRange find(QStringView text, QStringView needle, SearchOptions options = 0,
                      qsizetype from = 0, qsizetype to = -1, QStringView locale = {});
// The last occurrence within [from, to), with the options of find().
basis::TextRange findLast(QStringView text, QStringView needle, SearchOptions options = 0,
                          qsizetype from = 0, qsizetype to = -1);
// The position moved back from `end` over white space and line breaks, never below
// `floor`.
qsizetype positionBeforeBlanks(QStringView text, qsizetype end, qsizetype floor);
// A text folded once, for repeated searches that ignore case or diacritics; the ranges
// found are ranges of the text given. A value; one thread at a time.
class FoldedSearch {
public:
  FoldedSearch(QStringView text, SearchOptions options, QStringView locale = {});
  // The first occurrence within [from, to) of the text (to < 0: its end).
  basis::TextRange find(QStringView needle, qsizetype from = 0, qsizetype to = -1) const;

private:
  unsigned fold_;
  QString locale_;
  QString folded_;
  std::vector<qsizetype> foldedStarts_;   // where each character starts in folded_, plus its end
  std::vector<qsizetype> originalStarts_; // where each character starts in the text, plus its end
};

inline bool contains(QStringView text, QStringView needle, SearchOptions options = 0) {
  return find(text, needle, options).isFound();
}

// The range widened backward from its start and forward from its end over whole
// characters, up to the first character on each side for which `stops` holds.
basis::TextRange widenedRange(QStringView text, basis::TextRange range,
                              const std::function<bool(QStringView)>& stops);

// Every run of white space (the expression \s+) replaced by one space.
QString collapsedWhitespace(QStringView text);

} // namespace zentact::text
