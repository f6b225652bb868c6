// Address line classification: whether a line belongs to a postal address, judged
// without geocoding from its structure, its tokens and its neighbour lines.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

namespace {

const QSet<QString>& streetTypeWords() {
  static const QSet<QString> words = {
      QStringLiteral("street"),    QStringLiteral("st"),    QStringLiteral("avenue"),
      QStringLiteral("ave"),       QStringLiteral("road"),  QStringLiteral("rd"),
      QStringLiteral("boulevard"), QStringLiteral("blvd"),  QStringLiteral("drive"),
      QStringLiteral("dr"),        QStringLiteral("lane"),  QStringLiteral("ln"),
      QStringLiteral("way"),       QStringLiteral("place"), QStringLiteral("pl")};
  return words;
}

const QSet<QString>& leadingStreetWords() {
  static const QSet<QString> words = {QStringLiteral("rue"), QStringLiteral("rua"),
                                      QStringLiteral("calle"), QStringLiteral("via"),
                                      QStringLiteral("viale")};
  return words;
}

bool endsWithStreetNameSuffix(const QString& token) {
  static const QStringList suffixes = {QStringLiteral("str"),       QStringLiteral("strasse"),
                                       QString::fromUtf8("straße"), QStringLiteral("platz"),
                                       QStringLiteral("gasse"),     QStringLiteral("weg"),
                                       QStringLiteral("allee")};
  for (const QString& suffix : suffixes)
    if (token.endsWith(suffix)) return true;
  return false;
}

qsizetype letterTokenCount(const QStringList& tokens) {
  qsizetype count = 0;
  for (const QString& token : tokens)
    if (text::containsLetterCharacter(token)) ++count;
  return count;
}

const basis::Regex& houseNumberFirst() {
  static const basis::Regex regex(uR"re(^\d+[A-Za-z]?(?:-\d+[A-Za-z]?)?\s+\S)re");
  return regex;
}

bool startsWithWebPrefix(const QString& trimmed) {
  return Parsella::looksLikeURLLine(trimmed);
}

} // namespace

QStringList Parsella::normalizedAddressTokens(const QString& text) {
  return letterDigitRuns(text::foldedLower(text));
}

bool Parsella::looksLikeStreetStructuredAddressLine(const QString& line,
                                                    const QStringList& tokens) {
  if (tokens.isEmpty()) return false;
  bool streetWord = false;
  bool leadingWord = false;
  for (const QString& token : tokens) {
    if (streetTypeWords().contains(token) || endsWithStreetNameSuffix(token)) streetWord = true;
    if (leadingStreetWords().contains(token)) leadingWord = true;
  }
  if (houseNumberFirst().hasMatch(line)) return streetWord || leadingWord;
  static const basis::Regex houseNumberLast(uR"re(\b\d+[A-Za-z]?$)re");
  if (houseNumberLast.hasMatch(line))
    return streetWord || (leadingStreetWords().contains(tokens.first()) && tokens.size() >= 3);
  return false;
}

bool Parsella::hasInlinePostalAddressContext(const QString& line, const QStringList& tokens) {
  static const basis::Regex postcodeFirst(uR"re(^\d{5,7}\b)re");
  static const basis::Regex spacedDash(uR"re(\s-\s)re");
  static const basis::Regex longPostcodeLast(uR"re(\b\d{5,7}\b$)re");
  static const basis::Regex fourDigitLast(uR"re(\b\d{4}\b$)re");
  static const basis::Regex stateAndZIP(uR"re(\b[A-Za-z]{2}\s+\d{5}(?:-\d{4})?\b)re");
  if (postcodeFirst.hasMatch(line)) return true;
  if (spacedDash.hasMatch(line) || line.contains(u',')) return true;
  const qsizetype letters = letterTokenCount(tokens);
  if (longPostcodeLast.hasMatch(line) && letters > 1) return true;
  if (fourDigitLast.hasMatch(line) && letters >= 3) return true;
  return stateAndZIP.hasMatch(line);
}

bool Parsella::hasPostcodeHit(const QString& trimmed) const {
  if (safeNumberOfMatches(softPostalCodeMatchRegexp(), trimmed, fullRange(trimmed)) >= 1)
    return true;
  static const basis::Regex fourDigits(uR"re(\b\d{4}\b)re");
  return fourDigits.hasMatch(trimmed);
}

bool Parsella::looksLikeAdjacentAddressContextLine(const QString& line) const {
  const QString trimmed = text::trimmedWhitespaceAndNewlines(line);
  if (trimmed.isEmpty() || looksLikePhoneLine(trimmed) || startsWithWebPrefix(trimmed))
    return false;
  const QStringList tokens = normalizedAddressTokens(trimmed);
  if (looksLikeStreetStructuredAddressLine(trimmed, tokens)) return true;
  if (hasPostcodeHit(trimmed) && hasInlinePostalAddressContext(trimmed, tokens)) return true;
  return isValidCountry(trimmed);
}

bool Parsella::looksLikeSingleWordLocalityLine(const QString& line) const {
  const QString trimmed = text::trimmedWhitespaceAndNewlines(line);
  if (trimmed.isEmpty() || looksLikePhoneLine(trimmed) || startsWithWebPrefix(trimmed))
    return false;
  if (lineContainsJobTitleKeyword(trimmed) || isValidCountry(trimmed)) return false;
  if (text::containsNumberCharacter(trimmed)) return false;
  if (trimmed.contains(u',') || trimmed.contains(u':') || trimmed.contains(u'|')) return false;
  if (cachedFirstMatch(companyNameIdentifierRegexp(), trimmed, fullRange(trimmed))) return false;
  const QStringList tokens = normalizedAddressTokens(trimmed);
  return tokens.size() == 1 && text::characterCount(tokens.first()) >= 3 &&
         text::containsLetterCharacter(tokens.first());
}

bool Parsella::looksLikeTrailingNumberStreetLine(const QString& line, const QStringList& tokens,
                                                 bool hasAdjacentAddressContext) {
  static const QSet<QString> articles = {
      QStringLiteral("de"),  QStringLiteral("del"), QStringLiteral("den"), QStringLiteral("der"),
      QStringLiteral("des"), QStringLiteral("la"),  QStringLiteral("le")};
  static const basis::Regex numberOrRangeLast(uR"re(\b\d+[A-Za-z]?(?:-\d+[A-Za-z]?)?$)re");
  if (!hasAdjacentAddressContext || houseNumberFirst().hasMatch(line)) return false;
  if (!numberOrRangeLast.hasMatch(line)) return false;
  QStringList letterTokens;
  for (const QString& token : tokens)
    if (text::containsLetterCharacter(token)) letterTokens.append(token);
  if (letterTokens.size() >= 3) return true;
  if (letterTokens.size() == 2)
    return articles.contains(letterTokens[0]) || articles.contains(letterTokens[1]);
  return false;
}

bool Parsella::looksLikeAddressComponent(const QString& line,
                                         const QStringList& adjacentLines) const {
  const QString trimmed = text::trimmedWhitespaceAndNewlines(line);
  if (looksLikePhoneLine(trimmed) || startsWithWebPrefix(trimmed)) return false;
  const QString folded = text::foldedLower(trimmed);
  const QStringList tokens = normalizedAddressTokens(trimmed);
  static const basis::Regex unitLine(
      uR"re(^(?:apt\.?|suite|apartment)\s+(?:#?\d[\da-z-]{0,7}|[a-z]{1,2})$)re");
  const bool isUnit = unitLine.hasMatch(folded);
  bool neighbourContext = false;
  for (const QString& neighbour : adjacentLines) {
    if (looksLikeAdjacentAddressContextLine(neighbour)) {
      neighbourContext = true;
      break;
    }
  }
  bool neighbourLocality = false;
  for (const QString& neighbour : adjacentLines) {
    if (looksLikeSingleWordLocalityLine(neighbour)) {
      neighbourLocality = true;
      break;
    }
  }
  if (isUnit) return neighbourContext;
  if (!text::containsNumberCharacter(trimmed)) return false;
  if (hasPostcodeHit(trimmed)) {
    if (hasInlinePostalAddressContext(trimmed, tokens)) return true;
    if (neighbourContext) return true;
  }
  if (looksLikeStreetStructuredAddressLine(trimmed, tokens)) return true;
  return looksLikeTrailingNumberStreetLine(trimmed, tokens, neighbourContext || neighbourLocality);
}

} // namespace zentact
