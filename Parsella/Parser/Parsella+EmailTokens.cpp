// E-mail tokens around a find ("Work#" glued before an address, the piece after the
// hyphen of a local part) and the small character and number tests of the data-detector
// pass.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

bool isTokenSeparator(QStringView c) {
  static const QString separators = QStringLiteral("<>;,|:\"'()[]{}");
  return text::isWhitespaceCharacter(c) || text::isNewlineCharacter(c) ||
         (c.size() == 1 && separators.contains(c[0]));
}

// The range widened at both ends over characters outside the separator set.
basis::TextRange tokenAround(qsizetype lower, qsizetype upper, QStringView text) {
  while (lower > 0 && !isTokenSeparator(text::lastCharacter(text.left(lower))))
    lower -= text::lastCharacter(text.left(lower)).size();
  while (upper < text.size() && !isTokenSeparator(text::firstCharacter(text.mid(upper))))
    upper += text::firstCharacter(text.mid(upper)).size();
  return {lower, upper - lower};
}

bool isNumeric(QStringView c) {
  return text::isNumberCharacter(c);
}

} // namespace

std::optional<std::pair<QString, basis::TextRange>> Parsella::hashLabelledEmailToken(
    qsizetype lower, qsizetype upper, const QString& text) const {
  if (upper < lower || lower < 0 || upper > text.size()) return std::nullopt;
  const basis::TextRange token = tokenAround(lower, upper, text);
  const QStringView tokenText = QStringView(text).mid(token.location, token.length);
  const qsizetype hash = tokenText.indexOf(u'#');
  if (hash < 0) return std::nullopt;
  qsizetype after = hash;
  while (after < tokenText.size() && tokenText[after] == u'#') ++after;
  const QString label = tokenText.left(hash).toString();
  const QString address = tokenText.mid(after).toString();
  if (label.isEmpty() || !emailKeyValueLabelAllowsHashSeparator(label)) return std::nullopt;
  if (visibleEmailEvidenceTokenIsURLPathPayload(address)) return std::nullopt;
  const auto cleaned = sanitizedVisibleEmailEvidenceIgnoringURLPath(address);
  if (!cleaned) return std::nullopt;
  return std::pair{*cleaned, basis::TextRange{token.location + after, token.length - after}};
}

std::optional<QString> Parsella::hyphenExtendedEmailToken(qsizetype lower, qsizetype upper,
                                                          const QString& text) const {
  if (lower <= 0 || lower > text.size() || text[lower - 1] != u'-') return std::nullopt;
  if (upper < lower || upper > text.size()) return std::nullopt;
  const basis::TextRange token = tokenAround(lower, upper, text);
  return sanitizedVisibleEmailEvidenceIgnoringURLPath(text.mid(token.location, token.length));
}

bool Parsella::containsMatchingNumber(const QStringList& numbers, const QString& digits) {
  for (const QString& number : numbers) {
    if (!digits.isEmpty() && number.contains(digits)) return true;
    const QString numberDigits = digitsOnly(number);
    if (!numberDigits.isEmpty() && digits.contains(numberDigits)) return true;
  }
  return false;
}

bool Parsella::rangeOverlapsAny(const std::vector<basis::TextRange>& ranges, qsizetype lower,
                                qsizetype upper) {
  if (upper <= lower) return false;
  for (const basis::TextRange& r : ranges)
    if (r.length > 0 && r.location < upper && lower < r.end()) return true;
  return false;
}

QString Parsella::digitsOnly(const QString& text) {
  QString digits;
  text::forEachCharacter(text, [&](QStringView c) {
    if (isNumeric(c)) digits += c;
    return true;
  });
  return digits;
}

QStringList Parsella::linkTypes(const LinkSet& links) {
  QStringList types;
  for (const ParsedLink& link : links) types.append(link.type());
  return types;
}

bool Parsella::isAllDigits(const QString& text) {
  return text::allCharacters(text, isNumeric);
}

bool Parsella::isDigitsPunctuationAndSpaces(const QString& text) {
  return text::allCharacters(text, [](QStringView c) {
    return isNumeric(c) || text::isWhitespaceCharacter(c) ||
           basis::CharacterSet::punctuation().containsScalarAt(c, 0);
  });
}

} // namespace zentact
