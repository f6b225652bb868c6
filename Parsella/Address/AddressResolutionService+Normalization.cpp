// Repairing a resolver's components against the address text: postcodes that merely
// repeat the street, the user's own street line and components, locality words at the
// end of the street, street-number order and the user's spelling of the street.

#include "Parsella/Address/AddressResolutionService.h"

#include "Parsella/Address/AddressStreets.h"
#include "Parsella/Address/AddressText.h"

#include "basis/text/CaseMapping.h"

namespace zentact {

using namespace address;

namespace {

struct LocalityTerms {
  QStringList terms;
  QStringList keys;
  void add(const std::optional<QString>& candidate) {
    if (!candidate) return;
    const QString t = trimmed(*candidate);
    if (t.isEmpty()) return;
    terms.append(t);
    keys.append(tokenKey(t));
  }
};

const QHash<QString, QStringList>& countryCodeAbbreviations() {
  static const QHash<QString, QStringList> table = [] {
    QHash<QString, QStringList> t;
    // Code, then its abbreviations, separated by blanks.
    for (const char* row :
         {"US USA", "GB UK",      "AE UAE", "KR ROK", "RU RUS", "CN PRC", "ZA RSA",
          "VN VNM", "DE GER DEU", "FR FRA", "ES ESP", "IT ITA", "CA CAN", "AU AUS",
          "NZ NZL", "JP JPN",     "BR BRA", "IN IND", "MX MEX", "IE IRL", "SE SWE",
          "NO NOR", "DK DNK",     "FI FIN", "CH CHE", "NL NLD", "BE BEL", "LU LUX"}) {
      QStringList words = QString::fromLatin1(row).split(QLatin1Char(' '));
      const QString code = words.takeFirst();
      t.insert(code, words);
    }
    return t;
  }();
  return table;
}

AddressComponents droppingPostcodeDuplicatingStreet(AddressComponents components) {
  const auto street = value(components, CONTACT_ADDRESS_STREET);
  const auto zip = value(components, CONTACT_ADDRESS_POSTAL_CODE);
  if (isBlank(street) || isBlank(zip)) return components;
  const QString s = foldedKey(trimmed(*street));
  const QString z = foldedKey(trimmed(*zip));
  if (s.isEmpty() || z.isEmpty()) return components;
  if (z == s || (s.size() >= 4 && hasLetter(s) && z.contains(s)))
    components.remove(CONTACT_ADDRESS_POSTAL_CODE);
  return components;
}

LocalityTerms localityTerms(const AddressComponents& components,
                            const std::optional<QString>& countryCodeHint,
                            const QStringList& administrativeRegionNames) {
  LocalityTerms terms;
  terms.add(value(components, CONTACT_ADDRESS_CITY));
  terms.add(value(components, CONTACT_ADDRESS_STATE));
  for (const QString& name : administrativeRegionNames) terms.add(name);
  const auto country = value(components, CONTACT_ADDRESS_COUNTRY);
  terms.add(country);
  if (!isBlank(country)) {
    const QString countryKey = tokenKey(trimmed(*country));
    const auto& synonyms = AddressResolutionService::countrySynonymMap();
    for (auto it = synonyms.constBegin(); it != synonyms.constEnd(); ++it)
      if (tokenKey(it.value()) == countryKey) terms.add(it.key());
  }
  const auto zip = value(components, CONTACT_ADDRESS_POSTAL_CODE);
  if (!isBlank(zip)) {
    const QString z = trimmed(*zip);
    terms.add(z);
    if (const QString compact = QString(z).remove(QLatin1Char(' ')); compact != z)
      terms.add(compact);
    if (const QStringList parts = splitAtAny(z, QStringLiteral("-")); parts.size() >= 2)
      terms.add(parts.first());
    if (const QStringList parts = splitAtAny(z, QStringLiteral(" \t")); parts.size() >= 2)
      terms.add(parts.first());
  }
  if (!isBlank(countryCodeHint)) {
    const QString h = trimmed(*countryCodeHint);
    const QString upper = basis::toUpper(h);
    for (const QString& abbreviation : countryCodeAbbreviations().value(upper))
      terms.add(abbreviation);
    terms.add(upper);
    terms.add(basis::toLower(h));
  }
  return terms;
}

QString removingKeys(QString key, const QStringList& keys) {
  for (const QString& k : keys)
    if (!k.isEmpty()) key.remove(k);
  return key;
}

std::optional<QString> streetFromText(const QString& text, const LocalityTerms& terms) {
  const QString t = trimmed(text);
  if (t.isEmpty()) return std::nullopt;
  QStringList lines;
  for (const QString& line : splitAt(t, basis::CharacterSet::newlines()))
    if (const QString l = trimmed(line); !l.isEmpty()) lines.append(l);
  if (lines.size() < 2) {
    lines.clear();
    for (const QString& part : t.split(QLatin1Char(',')))
      if (const QString p = trimmed(part); !p.isEmpty()) lines.append(p);
    if (lines.isEmpty()) lines.append(t);
  }
  QStringList kept;
  for (const QString& line : lines) {
    const QString key = tokenKey(line);
    if (!key.isEmpty() && !removingKeys(key, terms.keys).isEmpty()) kept.append(line);
  }
  if (kept.isEmpty()) {
    QString rest = t;
    for (const QString& term : terms.terms)
      if (!term.isEmpty()) rest.remove(term, Qt::CaseInsensitive);
    rest.replace(QLatin1Char(','), QLatin1Char(' '));
    const QString joined =
        trimmed(splitAt(rest, basis::CharacterSet::whitespaceAndNewlines()).join(QLatin1Char(' ')));
    if (!joined.isEmpty()) kept.append(joined);
  }
  const QString joined = trimmed(
      kept.join(text.contains(QLatin1Char('\n')) ? QStringLiteral("\n") : QStringLiteral(", ")));
  if (joined.isEmpty()) return std::nullopt;
  return joined;
}

bool shouldPreferTextStreet(const std::optional<QString>& textStreet,
                            const std::optional<QString>& existing, const QString& text) {
  if (isAbsentOrEmpty(textStreet)) return false;
  if (isAbsentOrEmpty(existing)) return true;
  const QString& s = *textStreet;
  const QString& e = *existing;
  if (equalIgnoringCase(s, e)) return false;
  if (text.contains(QLatin1Char('\n')) && !e.contains(QLatin1Char('\n')) &&
      s.contains(QLatin1Char('\n')))
    return true;
  if (e.size() >= s.size()) return false;
  return basis::toLower(text).contains(basis::toLower(e));
}

QString trimmingTrailingLocalitySegments(const QString& street, const QStringList& keys,
                                         const AddressComponents& components,
                                         const std::optional<QString>& countryCodeHint,
                                         const std::optional<QString>& authoritativeStreet,
                                         const QStringList& administrativeRegionNames) {
  QStringList segments;
  for (const QString& piece :
       splitAt(street, basis::CharacterSet::newlines().united(
                           basis::CharacterSet::fromCharacters(QStringLiteral(",")))))
    if (const QString t = trimmed(piece); !t.isEmpty()) segments.append(t);
  if (segments.isEmpty()) return trimmed(street);
  QSet<QString> valueKeys;
  for (const QString& v : components)
    if (const QString k = tokenKey(v); !k.isEmpty()) valueKeys.insert(k);
  while (!segments.isEmpty()) {
    const QString last = segments.last();
    const QString k = tokenKey(last);
    if (isBlank(last) || k.isEmpty()) {
      segments.removeLast();
      continue;
    }
    if (removingKeys(k, keys).isEmpty()) {
      segments.removeLast();
      continue;
    }
    const QString prefix = authoritativeStreetPrefix(
        last, components, countryCodeHint, authoritativeStreet, administrativeRegionNames);
    if (prefix != last) {
      if (!prefix.isEmpty()) {
        segments.last() = prefix;
        break;
      }
      segments.removeLast();
      continue;
    }
    if (keys.contains(k) || valueKeys.contains(k)) {
      segments.removeLast();
      continue;
    }
    break;
  }
  if (segments.isEmpty()) return trimmed(street);
  return segments.join(street.contains(QLatin1Char('\n')) ? QStringLiteral("\n")
                                                          : QStringLiteral(", "));
}

} // namespace

AddressComponents AddressResolutionService::normalizedComponents(
    const QString& text, const AddressComponents& components, const std::optional<QString>&,
    const std::optional<QString>& countryCodeHint,
    const std::optional<QString>& authoritativeStreet, bool treatExistingStreetAsAuthoritative,
    const QStringList& administrativeRegionNames) {
  AddressComponents c = droppingPostcodeDuplicatingStreet(components);
  if (treatExistingStreetAsAuthoritative && !isBlank(value(c, CONTACT_ADDRESS_STREET))) {
    c.insert(CONTACT_ADDRESS_STREET, trimmed(c.value(CONTACT_ADDRESS_STREET)));
    return c;
  }
  const QString t = trimmed(text);
  if (t.isEmpty()) return c;

  const AddressComponents user =
      userAuthoredComponents(t, countryCodeHint, value(c, CONTACT_ADDRESS_COUNTRY));
  for (auto it = user.constBegin(); it != user.constEnd(); ++it)
    if (isBlank(value(c, it.key()))) c.insert(it.key(), it.value());
  c = droppingPostcodeDuplicatingStreet(c);

  const LocalityTerms terms = localityTerms(c, countryCodeHint, administrativeRegionNames);
  std::optional<QString> existing;
  if (const auto street = value(c, CONTACT_ADDRESS_STREET)) existing = trimmed(*street);
  const auto fromText = streetFromText(t, terms);
  if (shouldPreferTextStreet(fromText, existing, t))
    c.insert(CONTACT_ADDRESS_STREET, *fromText);
  else if (!isAbsentOrEmpty(existing))
    c.insert(CONTACT_ADDRESS_STREET, *existing);
  else if (!isAbsentOrEmpty(fromText))
    c.insert(CONTACT_ADDRESS_STREET, *fromText);
  else
    c.insert(CONTACT_ADDRESS_STREET, t);

  if (!containsAny(t, basis::CharacterSet::newlines())) {
    const QString prefix = authoritativeStreetPrefix(t, c, countryCodeHint, authoritativeStreet,
                                                     administrativeRegionNames);
    if (prefix != t) c.insert(CONTACT_ADDRESS_STREET, prefix);
  }
  if (c.contains(CONTACT_ADDRESS_STREET))
    c.insert(CONTACT_ADDRESS_STREET,
             trimmingTrailingLocalitySegments(c.value(CONTACT_ADDRESS_STREET), terms.keys, c,
                                              countryCodeHint, authoritativeStreet,
                                              administrativeRegionNames));
  if (c.contains(CONTACT_ADDRESS_STREET)) {
    const auto country = value(c, CONTACT_ADDRESS_COUNTRY);
    c.insert(CONTACT_ADDRESS_STREET, reorderedStreetIfNeeded(c.value(CONTACT_ADDRESS_STREET),
                                                             country, country, countryCodeHint));
  }
  return restoringAuthoritativeStreetCasing(c, authoritativeStreet, countryCodeHint);
}

} // namespace zentact
