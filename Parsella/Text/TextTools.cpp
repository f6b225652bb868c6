#include "Parsella/Text/TextTools.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Graphemes.h"
#include "basis/text/Regex.h"
#include "basis/time/Locale.h"

#include <QHash>

#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

namespace zentact::text {

QString trimmedWhitespaceAndNewlines(QStringView text) {
  return basis::trimmed(text, basis::CharacterSet::whitespaceAndNewlines());
}

QString trimmedSpacesAndTabs(QStringView text) {
  return basis::trimmed(text, basis::CharacterSet::whitespace());
}

QString currentLocaleIdentifier() {
  return basis::Locale::current().identifier();
}

QString foldedLower(QStringView text) {
  return basis::toLower(
      basis::folded(text, basis::FoldCase | basis::FoldDiacritics, currentLocaleIdentifier()));
}

void forEachCharacter(QStringView text, const std::function<bool(QStringView)>& visit) {
  basis::forEachGrapheme(text,
                         [&](basis::TextRange r) { return visit(text.mid(r.location, r.length)); });
}

qsizetype characterCount(QStringView text) {
  return basis::graphemeCount(text);
}

QStringView firstCharacter(QStringView text) {
  const auto r = basis::graphemeRangeAt(text, 0);
  return r ? text.mid(r->location, r->length) : QStringView();
}

QStringView lastCharacter(QStringView text) {
  if (text.isEmpty()) return QStringView();
  const auto r = basis::graphemeRangeAt(text, text.size() - 1);
  return r ? text.mid(r->location, r->length) : text.right(1);
}

QStringList characters(QStringView text) {
  QStringList out;
  forEachCharacter(text, [&](QStringView c) {
    out.append(c.toString());
    return true;
  });
  return out;
}

namespace {

char32_t firstScalar(QStringView character) {
  if (character.isEmpty()) return 0;
  if (character.size() >= 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
    return QChar::surrogateToUcs4(character[0], character[1]);
  return character[0].unicode();
}

} // namespace

bool isLetterCharacter(QStringView character) {
  return !character.isEmpty() && QChar::isLetter(firstScalar(character));
}

bool isNumberCharacter(QStringView character) {
  return !character.isEmpty() && QChar::isNumber(firstScalar(character));
}

bool isAlphanumericCharacter(QStringView character) {
  return !character.isEmpty() &&
         basis::CharacterSet::alphanumerics().contains(firstScalar(character));
}

bool isWhitespaceCharacter(QStringView character) {
  return !character.isEmpty() &&
         u_hasBinaryProperty(static_cast<UChar32>(firstScalar(character)), UCHAR_WHITE_SPACE);
}

bool isNewlineCharacter(QStringView character) {
  return !character.isEmpty() && basis::CharacterSet::newlines().contains(firstScalar(character));
}

bool isCasedCharacter(QStringView character) {
  if (character.isEmpty()) return false;
  const char32_t c = firstScalar(character);
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASED)) return true;
  return basis::toUpper(character) != character || basis::toLower(character) != character;
}

bool isUppercaseCharacter(QStringView character) {
  if (character.isEmpty()) return false;
  const char32_t c = firstScalar(character);
  const bool single = character.size() == QChar::requiresSurrogates(c) + 1;
  if (single && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE)) return true;
  return basis::toUpper(character) == character && isCasedCharacter(character);
}

bool isLowercaseCharacter(QStringView character) {
  if (character.isEmpty()) return false;
  const char32_t c = firstScalar(character);
  const bool single = character.size() == QChar::requiresSurrogates(c) + 1;
  if (single && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE)) return true;
  return basis::toLower(character) == character && isCasedCharacter(character);
}

bool containsNumberCharacter(QStringView text) {
  bool found = false;
  forEachCharacter(text, [&](QStringView c) {
    found = isNumberCharacter(c);
    return !found;
  });
  return found;
}

bool allCharacters(QStringView text, const std::function<bool(QStringView)>& test) {
  bool all = true;
  forEachCharacter(text, [&](QStringView c) {
    all = test(c);
    return all;
  });
  return all;
}

bool isLabelCharacter(QStringView character) {
  return isLetterCharacter(character) || isNumberCharacter(character) || character == u"-";
}

QStringList runsOfCharacters(QStringView text, const std::function<bool(QStringView)>& keep) {
  QStringList runs;
  QString current;
  forEachCharacter(text, [&](QStringView c) {
    if (keep(c)) {
      current += c;
    } else if (!current.isEmpty()) {
      runs.append(current);
      current.clear();
    }
    return true;
  });
  if (!current.isEmpty()) runs.append(current);
  return runs;
}

bool containsLetterCharacter(QStringView text) {
  bool found = false;
  forEachCharacter(text, [&](QStringView c) {
    found = isLetterCharacter(c);
    return !found;
  });
  return found;
}

QString capitalizedFirstCharacter(QStringView text) {
  if (text.isEmpty()) return QString();
  const auto first = basis::graphemeRangeAt(text, 0);
  const qsizetype n = first ? first->length : 1;
  return basis::toUpper(text.left(n)) + text.mid(n).toString();
}

std::optional<qsizetype> indexAfterCharacters(QStringView text, qsizetype from, qsizetype count) {
  if (from < 0 || from > text.size() || count < 0) return std::nullopt;
  qsizetype index = from;
  for (qsizetype i = 0; i < count; ++i) {
    if (index >= text.size()) return std::nullopt;
    const auto r = basis::graphemeRangeAt(text, index);
    index = r ? r->end() : index + 1;
  }
  return index;
}

qsizetype charactersBetween(QStringView text, qsizetype from, qsizetype to) {
  if (from < 0) from = 0;
  if (to > text.size()) to = text.size();
  if (to <= from) return 0;
  return basis::graphemeCount(text.mid(from, to - from));
}

namespace {

QString foldCharacter(QStringView c, basis::FoldOptions options, QStringView locale,
                      QHash<QString, QString>& memo) {
  if (c.size() == 1 && c[0].unicode() < 0x80) {
    if ((options & basis::FoldCase) != 0) return QString(QChar(c[0].toLower()));
    return c.toString();
  }
  const QString key = c.toString();
  auto it = memo.constFind(key);
  if (it != memo.constEnd()) return *it;
  const QString value = basis::folded(c, options, locale);
  memo.insert(key, value);
  return value;
}

basis::FoldOptions foldOptionsFor(SearchOptions options) {
  basis::FoldOptions fold = 0;
  if ((options & CaseInsensitive) != 0) fold |= basis::FoldCase;
  if ((options & DiacriticInsensitive) != 0) fold |= basis::FoldDiacritics;
  return fold;
}

// The index of the character that starts exactly at `index`; none when none does.
std::optional<size_t> characterStartingAt(const std::vector<qsizetype>& starts, qsizetype index) {
  const auto it = std::lower_bound(starts.begin(), starts.end(), index);
  if (it == starts.end() || *it != index) return std::nullopt;
  return static_cast<size_t>(it - starts.begin());
}

// The index of the first character that starts at or after `index`.
size_t characterFrom(const std::vector<qsizetype>& starts, qsizetype index) {
  return static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), index) -
                             starts.begin());
}

} // namespace

FoldedSearch::FoldedSearch(QStringView text, SearchOptions options, QStringView locale)
    : fold_(foldOptionsFor(options)), locale_(locale.toString()) {
  folded_.reserve(text.size());
  QHash<QString, QString> memo;
  basis::forEachGrapheme(text, [&](basis::TextRange r) {
    foldedStarts_.push_back(folded_.size());
    originalStarts_.push_back(r.location);
    folded_ += foldCharacter(text.mid(r.location, r.length), fold_, locale_, memo);
    return true;
  });
  foldedStarts_.push_back(folded_.size());
  originalStarts_.push_back(text.size());
}

basis::TextRange FoldedSearch::find(QStringView needle, qsizetype from, qsizetype to) const {
  const qsizetype size = originalStarts_.back();
  if (to < 0 || to > size) to = size;
  if (from < 0) from = 0;
  if (needle.isEmpty() || from >= to) return {};
  const QString foldedNeedle = basis::folded(needle, fold_, locale_);
  if (foldedNeedle.isEmpty()) return {};
  const qsizetype foldedFrom = foldedStarts_[characterFrom(originalStarts_, from)];
  const qsizetype foldedTo = foldedStarts_[characterFrom(originalStarts_, to)];
  qsizetype at = folded_.indexOf(foldedNeedle, foldedFrom);
  while (at >= 0 && at + foldedNeedle.size() <= foldedTo) {
    const auto first = characterStartingAt(foldedStarts_, at);
    const auto last = characterStartingAt(foldedStarts_, at + foldedNeedle.size());
    if (first && last) {
      const qsizetype start = originalStarts_[*first];
      return {start, originalStarts_[*last] - start};
    }
    at = folded_.indexOf(foldedNeedle, at + 1);
  }
  return {};
}

basis::TextRange find(QStringView text, QStringView needle, SearchOptions options, qsizetype from,
                      qsizetype to, QStringView locale) {
  if (to < 0 || to > text.size()) to = text.size();
  if (from < 0) from = 0;
  if (needle.isEmpty() || from >= to) return {};
  const QStringView slice = text.mid(from, to - from);
  if (options == 0) {
    const qsizetype at = slice.indexOf(needle);
    if (at < 0) return {};
    return {from + at, needle.size()};
  }
  // Only the slice is folded: a single search never pays for the rest of the text.
  const basis::TextRange found = FoldedSearch(slice, options, locale).find(needle);
  if (!found.isFound()) return {};
  return {from + found.location, found.length};
}

QString collapsedWhitespace(QStringView text) {
  static const basis::Regex whitespaceRun(u"\\s+");
  return whitespaceRun.replacing(text, u" ");
}

basis::TextRange findLast(QStringView text, QStringView needle, SearchOptions options,
                          qsizetype from, qsizetype to) {
  const FoldedSearch search(text, options);
  basis::TextRange last;
  for (basis::TextRange found = search.find(needle, from, to); found.isFound();
       found = search.find(needle, found.location + 1, to))
    last = found;
  return last;
}

qsizetype positionBeforeBlanks(QStringView text, qsizetype end, qsizetype floor) {
  while (end > floor) {
    const QStringView c = lastCharacter(text.left(end));
    if (!isWhitespaceCharacter(c) && !isNewlineCharacter(c)) break;
    end -= c.size();
  }
  return end;
}

basis::TextRange widenedRange(QStringView text, basis::TextRange range,
                              const std::function<bool(QStringView)>& stops) {
  qsizetype start = range.location;
  while (start > 0) {
    const auto previous = basis::graphemeRangeAt(text, start - 1);
    if (!previous || stops(text.mid(previous->location, previous->length))) break;
    start = previous->location;
  }
  qsizetype end = range.end();
  while (end < text.size()) {
    const auto next = basis::graphemeRangeAt(text, end);
    if (!next || stops(text.mid(next->location, next->length))) break;
    end = next->end();
  }
  return {start, end - start};
}

QString capitalizedWords(QStringView text) {
  QString out = text.toString().toLower();
  bool wordStart = true;
  for (qsizetype i = 0; i < out.size(); ++i) {
    if (out[i].isLetterOrNumber()) {
      if (wordStart) out[i] = out[i].toUpper();
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return out;
}

} // namespace zentact::text
