// Address word lists and line lookups: country names and street indicators matched
// against text, the United States "City, ST 12345" line, and the data detector's
// address components.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CaseMapping.h"

#include <QHash>

namespace zentact {

namespace {

QSet<QString> wordSetAtSpacesAndTabs(const QString& text) {
  QSet<QString> words;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\t' &&
        QChar::category(text[i].unicode()) != QChar::Separator_Space)
      continue;
    words.insert(text.mid(start, i - start));
    start = i + 1;
  }
  return words;
}

} // namespace

const QStringList& Parsella::usStateCodes() {
  static const QStringList codes = {
      "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL",
      "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT",
      "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI",
      "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "DC"};
  return codes;
}

bool Parsella::isValidCountry(const QString& text) {
  const QString trimmed = text::trimmedSpacesAndTabs(text);
  if (trimmed.isEmpty()) return false;
  const QSet<QString> names = countryNamesSnapshot(std::nullopt);
  const QString locale = text::currentLocaleIdentifier();
  const QString folded = basis::folded(trimmed, basis::FoldCase, locale);
  // Folding every name on every call would dominate the address tests; names fold once
  // per thread and locale.
  thread_local QHash<QString, QString> foldedNames;
  thread_local QString foldedLocale;
  if (foldedLocale != locale) {
    foldedNames.clear();
    foldedLocale = locale;
  }
  for (const QString& name : names) {
    auto it = foldedNames.constFind(name);
    if (it == foldedNames.constEnd())
      it = foldedNames.insert(name, basis::folded(name, basis::FoldCase, locale));
    if (*it == folded) return true;
  }
  const QSet<QString> words = wordSetAtSpacesAndTabs(trimmed);
  if (words.size() > 3) return false;
  for (const QString& name : names)
    if (wordSetAtSpacesAndTabs(name) == words) return true;
  return false;
}

bool Parsella::containsStreetIndicator(const QString& text) {
  const QStringList words = text::runsOfCharacters(text, text::isAlphanumericCharacter);
  if (words.isEmpty()) return false;
  const QSet<QString> indicators = streetIndicatorsSnapshot(std::nullopt);
  for (const QString& word : words) {
    const QString lower = basis::toLower(word);
    if (indicators.contains(word) || indicators.contains(lower) ||
        indicators.contains(text::capitalizedFirstCharacter(lower)))
      return true;
  }
  return false;
}

std::optional<Parsella::CityStateZIP> Parsella::usCityStateZIP(const QString& line) {
  static const basis::Regex cityLine(
      uR"re(^(.+?)(?:,\s*|\s+)([A-Za-z]{2})(?:\s+(\d{5}(?:-\d{4})?))?$)re");
  const auto match = cityLine.firstMatch(line);
  if (!match) return std::nullopt;
  const QString state = match->captured(line, 2).toUpper();
  if (!usStateCodes().contains(state)) return std::nullopt;
  CityStateZIP result;
  result.city = text::trimmedSpacesAndTabs(match->captured(line, 1));
  result.state = state;
  if (match->range(3).isFound()) result.zip = match->captured(line, 3);
  return result;
}

void Parsella::lookupAndAssign(const QString& key, std::optional<QString>& target,
                               const AddressComponents& dictionary) const {
  const auto it = dictionary.constFind(key);
  if (it == dictionary.constEnd()) return;
  target = *it;
  debugLog("lookupAndAssign(key:to:in:)", [&] {
    return QStringLiteral(" Found value for key ") + key + QStringLiteral(": ") + *it;
  });
}

} // namespace zentact
