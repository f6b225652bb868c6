#include "CompactDisplayTextFormatter.h"

#include "VantoCore/Utilities/MiscCategories+HTML.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Graphemes.h"

#include <QStringList>

namespace zentact::CompactDisplayTextFormatter {

namespace {

const basis::CharacterSet& blanks() {
  return basis::CharacterSet::whitespaceAndNewlines();
}

// The pieces of the text between characters of the set, without empty ones.
QStringList split(const QString& text, const basis::CharacterSet& separators) {
  QStringList pieces;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    if (separators.containsScalarAt(text, i)) {
      if (i > start) pieces.append(text.mid(start, i - start));
      start = i + width;
    }
    i += width;
  }
  if (start < text.size()) pieces.append(text.mid(start));
  return pieces;
}

} // namespace

std::optional<QString> singleLineText(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString trimmed = basis::trimmed(*text, blanks());
  if (trimmed.isEmpty()) return std::nullopt;
  return split(trimmed, blanks()).join(u' ');
}

std::optional<QString> singleLineText(const std::optional<QString>& text, qsizetype maximumLength) {
  auto line = singleLineText(text);
  if (!line) return std::nullopt;
  if (maximumLength <= 0) return QString();
  if (maximumLength >= line->size() || basis::isGraphemeBoundary(*line, maximumLength))
    return line->left(maximumLength);
  const auto range = basis::graphemeRangeAt(*line, maximumLength);
  return line->left(range ? range->location + range->length : maximumLength);
}

std::optional<QString> singleLineLocation(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString plain = *text;
  if (containsHTML(plain)) plain = basis::trimmed(stringByRemovingHTML(plain), blanks());
  plain = basis::trimmed(plain, blanks());
  if (plain.isEmpty()) return std::nullopt;
  QStringList lines;
  for (const QString& line : split(plain, basis::CharacterSet::newlines())) {
    const QString trimmed = basis::trimmed(line, blanks());
    if (!trimmed.isEmpty()) lines.append(trimmed);
  }
  return lines.join(QStringLiteral(", "));
}

} // namespace zentact::CompactDisplayTextFormatter
