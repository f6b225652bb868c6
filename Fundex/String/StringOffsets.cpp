#include "Fundex/String/StringOffsets.h"

#include "Fundex/String/Characters.h"
#include "Fundex/String/StringBasics.h"

#include "basis/text/Graphemes.h"

namespace zentact::strings {
namespace {

// The UTF-16 index of the character offset (the end of the text for offset == count);
// none when the offset lies outside 0...count.
std::optional<qsizetype> indexOfOffset(QStringView text, qsizetype offset) {
  if (offset < 0) return std::nullopt;
  return basis::utf16IndexFromGrapheme(text, offset);
}

QStringView checkedCharacters(QStringView text, qsizetype lower, qsizetype upper) {
  const auto start = indexOfOffset(text, lower);
  const auto end = indexOfOffset(text, upper);
  if (!start || !end || *end < *start) {
    throw StringRangeError(QStringLiteral("Character offsets %1..<%2 lie outside %3")
                               .arg(lower)
                               .arg(upper)
                               .arg(text.toString()));
  }
  return text.mid(*start, *end - *start);
}

QString filler(QStringView text, qsizetype length, QStringView fill) {
  const qsizetype count = basis::graphemeCount(text);
  if (count >= length || fill.isEmpty()) return QString();
  const qsizetype needed = length - count;
  QString cycle = fill.toString();
  while (basis::graphemeCount(cycle) < needed) cycle += cycle;
  return cycle.left(detail::endOfCharacters(cycle, needed));
}

} // namespace

QStringView characterAt(QStringView text, qsizetype offset) {
  return checkedCharacters(text, offset, offset + 1);
}

QStringView charactersInRange(QStringView text, qsizetype lower, qsizetype upper) {
  return checkedCharacters(text, lower, upper);
}

QStringView charactersInClosedRange(QStringView text, qsizetype lower, qsizetype upper) {
  return checkedCharacters(text, lower, upper + 1);
}

QStringView charactersFrom(QStringView text, qsizetype lower) {
  return checkedCharacters(text, lower, basis::graphemeCount(text));
}

QStringView charactersThrough(QStringView text, qsizetype upper) {
  return checkedCharacters(text, 0, upper + 1);
}

QStringView charactersUpTo(QStringView text, qsizetype upper) {
  return checkedCharacters(text, 0, upper);
}

std::optional<QString> safeCharacterAt(QStringView text, qsizetype offset) {
  return safeCharacters(text, offset, offset + 1);
}

std::optional<QString> safeCharacters(QStringView text, qsizetype lower, qsizetype upper) {
  if (lower < 0 || upper < lower) return std::nullopt;
  const auto start = indexOfOffset(text, lower);
  const auto end = indexOfOffset(text, upper);
  if (!start || !end) return std::nullopt;
  return text.mid(*start, *end - *start).toString();
}

std::optional<QString> safeCharactersClosed(QStringView text, qsizetype lower, qsizetype upper) {
  return safeCharacters(text, lower, upper + 1);
}

std::optional<QString> slicing(QStringView text, qsizetype start, qsizetype length) {
  const qsizetype count = basis::graphemeCount(text);
  if (start < 0 || length < 0 || start >= count) return std::nullopt;
  return safeCharacters(text, start, std::min(count, start + length));
}

QString& slice(QString& text, qsizetype start, qsizetype length) {
  if (auto piece = slicing(text, start, length)) text = *piece;
  return text;
}

QString& sliceFromTo(QString& text, qsizetype start, qsizetype end) {
  if (end >= start) {
    if (auto piece = safeCharacters(text, start, end)) text = *piece;
  }
  return text;
}

QString& sliceAt(QString& text, qsizetype start) {
  const qsizetype count = basis::graphemeCount(text);
  if (start < count) {
    if (auto piece = safeCharacters(text, start, count)) text = *piece;
  }
  return text;
}

QString paddingStart(QStringView text, qsizetype length, QStringView fill) {
  return filler(text, length, fill) + text.toString();
}

QString& padStart(QString& text, qsizetype length, QStringView fill) {
  text = paddingStart(text, length, fill);
  return text;
}

QString paddingEnd(QStringView text, qsizetype length, QStringView fill) {
  return text.toString() + filler(text, length, fill);
}

QString& padEnd(QString& text, qsizetype length, QStringView fill) {
  text = paddingEnd(text, length, fill);
  return text;
}

QString removingPrefix(QStringView text, QStringView prefix) {
  if (!startsWith(text, prefix)) return text.toString();
  return text.mid(detail::endOfCharacters(text, basis::graphemeCount(prefix))).toString();
}

QString removingSuffix(QStringView text, QStringView suffix) {
  if (!endsWith(text, suffix)) return text.toString();
  const qsizetype keep = basis::graphemeCount(text) - basis::graphemeCount(suffix);
  return text.left(detail::endOfCharacters(text, keep)).toString();
}

QString withPrefix(QStringView text, QStringView prefix) {
  if (startsWith(text, prefix)) return text.toString();
  return prefix.toString() + text.toString();
}

QString repeated(QStringView text, qsizetype count) {
  return count <= 0 ? QString() : text.toString().repeated(count);
}

QString& reverse(QString& text) {
  const auto characters = detail::characterViews(text);
  QString reversed;
  reversed.reserve(text.size());
  for (auto it = characters.rbegin(); it != characters.rend(); ++it) reversed += *it;
  text = reversed;
  return text;
}

} // namespace zentact::strings
