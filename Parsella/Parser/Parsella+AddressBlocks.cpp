// Address blocks around a detected line: how far up the block of a "traditional" address
// (street, town line, country) reaches, and whether a line is a town or region standing
// on its own line.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

bool Parsella::isAddressStartCandidate(const QString& line, const std::optional<QString>& nameLine,
                                       const std::optional<QString>& companyName,
                                       const LabelMap& emailAddresses,
                                       const LabelMap& phoneNumbers) {
  for (const QString& email : emailAddresses)
    if (line.contains(email)) return false;
  for (const QString& phone : phoneNumbers)
    if (line.contains(phone)) return false;
  if (nameLine && line == *nameLine) return false;
  if (companyName && line == *companyName) return false;
  return true;
}

bool Parsella::looksLikeStandaloneLocalityLine(const QString& line) const {
  const QString trimmed = text::trimmedWhitespaceAndNewlines(line);
  if (trimmed.isEmpty() || trimmed.contains(u'@')) return false;
  if (looksLikeURLLine(trimmed) || looksLikePhoneLine(trimmed)) return false;
  if (isValidCountry(trimmed) || lineContainsJobTitleKeyword(trimmed)) return false;
  if (cachedFirstMatch(companyNameIdentifierRegexp(), trimmed, fullRange(trimmed))) return false;
  if (text::containsNumberCharacter(trimmed)) return false;
  const ParsedName name = parseName(trimmed);
  if (name.firstName() && name.lastName()) return false;
  qsizetype words = 0;
  for (const QString& token : normalizedAddressTokens(trimmed))
    if (text::containsLetterCharacter(token)) ++words;
  return words >= 1 && words <= 4;
}

qsizetype Parsella::preferredTraditionalAddressStartIndexForDetectedLine(
    qsizetype index, const QStringList& lines, const QString& currentLine,
    const std::optional<QString>& nameLine, const std::optional<QString>& companyName,
    const LabelMap& emailAddresses, const LabelMap& phoneNumbers) const {
  if (index <= 0) return index;
  auto candidate = [&](const QString& line) {
    return isAddressStartCandidate(line, nameLine, companyName, emailAddresses, phoneNumbers);
  };
  const QString& above = lines.at(index - 1);
  if (candidate(above) && looksLikeAddressComponent(above, {currentLine})) return index - 1;
  if (index == 1 || !isValidCountry(currentLine)) return index;
  const QString& twoAbove = lines.at(index - 2);
  if (candidate(above) && looksLikeStandaloneLocalityLine(above) && candidate(twoAbove) &&
      looksLikeAddressComponent(twoAbove, {above, currentLine}))
    return index - 2;
  return index;
}

} // namespace zentact
