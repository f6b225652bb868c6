// The user's own words: components read straight from the address text, word sets and
// scores, and when the user's street or postcode wins over a resolved one.

#include "Parsella/Address/AddressResolutionService.h"

#include "Parsella/Address/AddressText.h"

#include "basis/text/CaseMapping.h"

#include <limits>

namespace zentact {

using namespace address;

namespace {

QStringList addressSegments(const QString& text) {
  QStringList segments;
  for (const QString& piece : splitAtAny(text, QStringLiteral(",\n"))) {
    const QString t = trimmed(piece);
    if (!t.isEmpty()) segments.append(t);
  }
  return segments;
}

const basis::CharacterSet& whitespaceAndPunctuation() {
  static const basis::CharacterSet set =
      basis::CharacterSet::whitespaceAndNewlines().united(basis::CharacterSet::punctuation());
  return set;
}

bool isShortLetterCode(const QString& text) {
  const QString upper = basis::toUpper(text);
  return upper.size() <= 3 && consistsOf(upper, basis::CharacterSet::letters());
}

std::optional<QString> userCountry(const QString& segment,
                                   const std::optional<QString>& countryCodeHint,
                                   const std::optional<QString>& existingCountry) {
  const QString t = trimmed(segment);
  if (t.isEmpty()) return std::nullopt;
  const QString lower = basis::toLower(t);
  if (hasDecimalDigit(lower)) return std::nullopt;
  const auto mutuallyContained = [&](const QString& other) {
    const QString otherLower = basis::toLower(other);
    return (!lower.isEmpty() && otherLower.contains(lower)) ||
           (!otherLower.isEmpty() && lower.contains(otherLower));
  };
  if (existingCountry && mutuallyContained(*existingCountry)) return existingCountry;
  if (!isAbsentOrEmpty(countryCodeHint) && mutuallyContained(*countryCodeHint))
    return countryCodeHint;
  const auto& synonyms = AddressResolutionService::countrySynonymMap();
  if (const auto it = synonyms.constFind(lower); it != synonyms.constEnd()) return *it;
  const auto name = basis::Locale::current().localizedStringForRegionCode(basis::toUpper(t));
  if (name && !name->isEmpty()) return name;
  return std::nullopt;
}

std::optional<std::pair<QString, QString>> regionAndPostalCode(const QString& segment) {
  const QStringList pieces = splitAtAny(segment, QStringLiteral(" \t"));
  if (pieces.size() < 2) return std::nullopt;
  const QString candidate = basis::trimmed(pieces.first(), whitespaceAndPunctuation());
  const QString rest = pieces.mid(1).join(QLatin1Char(' '));
  if (candidate.isEmpty()) return std::nullopt;
  const bool accepted =
      AddressResolutionService::ukNationNames().contains(basis::toLower(candidate)) ||
      isShortLetterCode(candidate);
  if (!accepted) return std::nullopt;
  if (!hasDecimalDigit(rest)) return std::nullopt;
  return std::make_pair(candidate, rest);
}

bool looksLikePostalCode(const QString& segment) {
  const QString t = trimmed(segment);
  if (t.isEmpty() || !hasDecimalDigit(t)) return false;
  const qsizetype keyLength = tokenKey(t).size();
  if (keyLength < 1 || keyLength > 10) return false;
  return splitAtAny(t, QStringLiteral(" -")).size() <= 2;
}

} // namespace

AddressComponents AddressResolutionService::userAuthoredComponents(
    const QString& text, const std::optional<QString>& countryCodeHint,
    const std::optional<QString>& existingCountry) {
  QStringList segments = addressSegments(text);
  AddressComponents components;
  if (segments.isEmpty()) return components;

  if (const auto country = userCountry(segments.last(), countryCodeHint, existingCountry)) {
    components.insert(CONTACT_ADDRESS_COUNTRY, *country);
    segments.removeLast();
  }

  for (qsizetype i = segments.size() - 1; i >= 0; --i) {
    if (!looksLikePostalCode(segments[i])) continue;
    const QString segment = segments.takeAt(i);
    if (const auto split = regionAndPostalCode(segment)) {
      components.insert(CONTACT_ADDRESS_STATE, split->first);
      components.insert(CONTACT_ADDRESS_POSTAL_CODE, split->second);
    } else {
      components.insert(CONTACT_ADDRESS_POSTAL_CODE, segment);
    }
    break;
  }

  if (!components.contains(CONTACT_ADDRESS_STATE) && !segments.isEmpty()) {
    const QString candidate = basis::trimmed(segments.last(), whitespaceAndPunctuation());
    if (!candidate.isEmpty() &&
        (ukNationNames().contains(basis::toLower(candidate)) || isShortLetterCode(candidate))) {
      components.insert(CONTACT_ADDRESS_STATE, candidate);
      segments.removeLast();
    }
  }

  if (segments.size() >= 2 && !segments.last().isEmpty() && !hasDecimalDigit(segments.last()))
    components.insert(CONTACT_ADDRESS_CITY, segments.takeLast());

  if (!segments.isEmpty()) {
    const QString street = segments.join(QStringLiteral(", "));
    if (!street.isEmpty()) components.insert(CONTACT_ADDRESS_STREET, street);
  }
  return components;
}

const QHash<QString, QString>& AddressResolutionService::countrySynonymMap() {
  static const QHash<QString, QString> map = {
      {QStringLiteral("uk"), QStringLiteral("United Kingdom")},
      {QStringLiteral("u.k."), QStringLiteral("United Kingdom")},
      {QStringLiteral("great britain"), QStringLiteral("United Kingdom")},
      {QStringLiteral("gb"), QStringLiteral("United Kingdom")},
      {QStringLiteral("united kingdom"), QStringLiteral("United Kingdom")},
      {QStringLiteral("usa"), QStringLiteral("United States")},
      {QStringLiteral("u.s.a"), QStringLiteral("United States")},
      {QStringLiteral("u.s."), QStringLiteral("United States")},
      {QStringLiteral("us"), QStringLiteral("United States")},
      {QStringLiteral("united states"), QStringLiteral("United States")},
  };
  return map;
}

AddressResolutionService::TokenSet AddressResolutionService::tokenSet(const QString& text) {
  TokenSet tokens;
  for (const QString& piece : splitAtAny(text, QStringLiteral(",\n")))
    for (const QString& word : splitAt(piece, basis::CharacterSet::whitespaceAndNewlines())) {
      const QString token = tokenKey(word);
      if (!token.isEmpty()) tokens.insert(token);
    }
  return tokens;
}

QString AddressResolutionService::normalizedToken(const QString& text) {
  return tokenKey(text);
}

QString AddressResolutionService::normalizedPostalCode(const QString& text) {
  return tokenKey(text);
}

double AddressResolutionService::similarityScore(const TokenSet& originalTokens,
                                                 const TokenSet& candidateTokens) {
  if (originalTokens.isEmpty() || candidateTokens.isEmpty())
    return -std::numeric_limits<double>::infinity();
  const double shared =
      static_cast<double>(TokenSet(originalTokens).intersect(candidateTokens).size());
  return 0.7 * shared / static_cast<double>(originalTokens.size()) +
         0.3 * shared / static_cast<double>(candidateTokens.size());
}

double AddressResolutionService::similarityCoverage(const TokenSet& originalTokens,
                                                    const TokenSet& candidateTokens) {
  if (originalTokens.isEmpty()) return 0;
  const double shared =
      static_cast<double>(TokenSet(originalTokens).intersect(candidateTokens).size());
  return shared / static_cast<double>(originalTokens.size());
}

bool AddressResolutionService::shouldPreferUserStreet(
    const std::optional<QString>& userStreet, const std::optional<QString>& resolvedStreet) {
  if (isAbsentOrEmpty(userStreet)) return false;
  if (isAbsentOrEmpty(resolvedStreet)) return true;
  const TokenSet user = tokenSet(*userStreet);
  if (user.isEmpty()) return false;
  return similarityCoverage(user, tokenSet(*resolvedStreet)) < 0.75;
}

bool AddressResolutionService::shouldPreferUserPostal(
    const std::optional<QString>& userPostal, const std::optional<QString>& resolvedPostal) {
  if (isAbsentOrEmpty(userPostal)) return false;
  const QString u = normalizedPostalCode(*userPostal);
  if (u.isEmpty()) return false;
  if (isAbsentOrEmpty(resolvedPostal)) return true;
  const QString r = normalizedPostalCode(*resolvedPostal);
  if (r.isEmpty()) return true;
  if (u == r) return false;
  if (u.startsWith(r) && r.size() < u.size()) return true;
  return !r.startsWith(u);
}

void AddressResolutionService::applyUserStreetPreference(AddressComponents& target,
                                                         const AddressComponents& user) {
  const auto street = value(user, CONTACT_ADDRESS_STREET);
  if (shouldPreferUserStreet(street, value(target, CONTACT_ADDRESS_STREET)))
    target.insert(CONTACT_ADDRESS_STREET, *street);
}

void AddressResolutionService::applyUserPostalPreference(AddressComponents& target,
                                                         const AddressComponents& user) {
  const auto postal = value(user, CONTACT_ADDRESS_POSTAL_CODE);
  if (shouldPreferUserPostal(postal, value(target, CONTACT_ADDRESS_POSTAL_CODE)))
    target.insert(CONTACT_ADDRESS_POSTAL_CODE, *postal);
}

void AddressResolutionService::fillBlanks(AddressComponents& target,
                                          const AddressComponents& source) {
  for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
    if (!isBlank(value(target, it.key()))) continue;
    target.insert(it.key(), it.value());
  }
}

} // namespace zentact
