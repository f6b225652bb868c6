// The authoritative street: finding it at the start of a one-line address, and giving
// the settled street its capitalisation and spelling, word by word, in a locale chosen
// by the address's country (case rules depend on the language).

#include "Parsella/Address/AddressResolutionService.h"

#include "Parsella/Address/AddressStreets.h"
#include "Parsella/Address/AddressText.h"

#include "basis/text/CaseMapping.h"

#include <algorithm>

namespace zentact {

using namespace address;

namespace {

struct StreetWordToken {
  QString leadingPunctuation;
  QString core;
  QString trailingPunctuation;
};

struct StreetWordTokenMatch {
  StreetWordToken token;
  qsizetype location = 0;
  qsizetype length = 0;
};

bool isAlphanumericAt(const QString& text, qsizetype index) {
  return basis::CharacterSet::alphanumerics().containsScalarAt(text, index);
}

QList<StreetWordTokenMatch> streetWordMatches(const QString& text) {
  QList<StreetWordTokenMatch> matches;
  const auto& space = basis::CharacterSet::whitespaceAndNewlines();
  qsizetype i = 0;
  while (i < text.size()) {
    while (i < text.size() && space.containsScalarAt(text, i)) ++i;
    const qsizetype start = i;
    while (i < text.size() && !space.containsScalarAt(text, i)) ++i;
    if (i == start) break;
    const QString piece = text.mid(start, i - start);
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype k = 0; k < piece.size(); ++k) {
      if (piece[k].isLowSurrogate()) continue;
      if (!isAlphanumericAt(piece, k)) continue;
      if (first < 0) first = k;
      last = k + (piece[k].isHighSurrogate() ? 2 : 1);
    }
    if (first < 0) continue;
    matches.append(
        {{piece.left(first), piece.mid(first, last - first), piece.mid(last)}, start, i - start});
  }
  return matches;
}

const QHash<QString, QString>& streetWordAbbreviations() {
  static const QHash<QString, QString> table = {
      {QStringLiteral("n"), QStringLiteral("north")},
      {QStringLiteral("s"), QStringLiteral("south")},
      {QStringLiteral("e"), QStringLiteral("east")},
      {QStringLiteral("w"), QStringLiteral("west")},
      {QStringLiteral("ne"), QStringLiteral("northeast")},
      {QStringLiteral("nw"), QStringLiteral("northwest")},
      {QStringLiteral("se"), QStringLiteral("southeast")},
      {QStringLiteral("sw"), QStringLiteral("southwest")},
      {QStringLiteral("st"), QStringLiteral("street")},
      {QStringLiteral("str"), QStringLiteral("street")},
      {QStringLiteral("rd"), QStringLiteral("road")},
      {QStringLiteral("ave"), QStringLiteral("avenue")},
      {QStringLiteral("av"), QStringLiteral("avenue")},
      {QStringLiteral("blvd"), QStringLiteral("boulevard")},
      {QStringLiteral("dr"), QStringLiteral("drive")},
      {QStringLiteral("ln"), QStringLiteral("lane")},
      {QStringLiteral("ct"), QStringLiteral("court")},
      {QStringLiteral("cir"), QStringLiteral("circle")},
      {QStringLiteral("pkwy"), QStringLiteral("parkway")},
      {QStringLiteral("hwy"), QStringLiteral("highway")},
      {QStringLiteral("pl"), QStringLiteral("place")},
      {QStringLiteral("sq"), QStringLiteral("square")},
      {QStringLiteral("ter"), QStringLiteral("terrace")},
      {QStringLiteral("trl"), QStringLiteral("trail")},
  };
  return table;
}

bool isDirectionAbbreviation(const QString& key) {
  static const QSet<QString> directions = {
      QStringLiteral("n"),  QStringLiteral("s"),  QStringLiteral("e"),  QStringLiteral("w"),
      QStringLiteral("ne"), QStringLiteral("nw"), QStringLiteral("se"), QStringLiteral("sw")};
  return directions.contains(key);
}

QString canonicalStreetWord(const QString& word) {
  const QString key = tokenKey(word);
  return streetWordAbbreviations().value(key, key);
}

// Lower-cased, then the first letter of each word upper-cased, in the locale.
QString capitalized(const QString& text, const QString& locale) {
  const QString lower = basis::toLower(text, locale);
  QString out;
  bool wordStart = true;
  for (qsizetype i = 0; i < lower.size();) {
    const qsizetype length = lower[i].isHighSurrogate() && i + 1 < lower.size() ? 2 : 1;
    const QString scalar = lower.mid(i, length);
    const bool alphanumeric = isAlphanumericAt(lower, i);
    if (alphanumeric && wordStart && basis::CharacterSet::letters().containsScalarAt(lower, i))
      out.append(basis::toUpper(scalar, locale));
    else
      out.append(scalar);
    wordStart = !alphanumeric;
    i += length;
  }
  return out;
}

QString recasedStreetWord(const StreetWordToken& token, const QString& authoritativeCore,
                          const QString& locale) {
  QString core;
  if (tokenKey(token.core) == tokenKey(authoritativeCore))
    core = authoritativeCore;
  else if (isDirectionAbbreviation(tokenKey(token.core)))
    core = basis::toUpper(token.core, locale);
  else
    core = capitalized(token.core, locale);
  return token.leadingPunctuation + core + token.trailingPunctuation;
}

std::optional<QString> wordwiseAuthoritativeStreet(const QString& street,
                                                   const QString& authoritativeStreet,
                                                   const QString& locale) {
  const auto words = streetWordMatches(street);
  const auto authoritative = streetWordMatches(authoritativeStreet);
  if (words.isEmpty() || words.size() != authoritative.size()) return std::nullopt;
  for (qsizetype i = 0; i < words.size(); ++i)
    if (canonicalStreetWord(words[i].token.core) !=
        canonicalStreetWord(authoritative[i].token.core))
      return std::nullopt;
  QString out;
  qsizetype previousEnd = 0;
  for (qsizetype i = 0; i < words.size(); ++i) {
    out += street.mid(previousEnd, words[i].location - previousEnd);
    out += recasedStreetWord(words[i].token, authoritative[i].token.core, locale);
    previousEnd = words[i].location + words[i].length;
  }
  out += street.mid(previousEnd);
  return out;
}

QString collapsedWhitespace(const QString& text) {
  return splitAt(text, basis::CharacterSet::whitespaceAndNewlines()).join(QLatin1Char(' '));
}

} // namespace

namespace address {

QStringList postalCodeVariants(const QString& postalCode) {
  QStringList variants;
  const auto add = [&](const QString& candidate) {
    if (trimmed(candidate).isEmpty() || variants.contains(candidate)) return;
    variants.append(candidate);
  };
  add(postalCode);
  add(QString(postalCode).remove(QLatin1Char(' ')));
  const QStringList pieces =
      splitAt(postalCode, basis::CharacterSet::whitespaceAndNewlines().united(
                              basis::CharacterSet::fromCharacters(QStringLiteral("-"))));
  if (pieces.size() > 1) {
    add(pieces.join(QLatin1Char(' ')));
    add(pieces.join(QString()));
  }
  const QStringList dashParts = splitAtAny(postalCode, QStringLiteral("-"));
  if (!dashParts.isEmpty()) add(dashParts.first());
  const QStringList spaceParts = splitAtAny(postalCode, QStringLiteral(" \t"));
  if (!spaceParts.isEmpty()) add(spaceParts.first());
  return variants;
}

QStringList localityTails(const AddressComponents& components,
                          const QStringList& administrativeRegionNames) {
  const auto zip = value(components, CONTACT_ADDRESS_POSTAL_CODE);
  if (isBlank(zip)) return {};
  QStringList regions;
  if (const auto state = value(components, CONTACT_ADDRESS_STATE)) regions.append(*state);
  regions.append(administrativeRegionNames);
  QStringList trimmedRegions;
  for (const QString& region : regions)
    if (const QString t = trimmed(region); !t.isEmpty()) trimmedRegions.append(t);
  if (trimmedRegions.isEmpty()) return {};
  const QStringList variants = postalCodeVariants(trimmed(*zip));
  const QString city = trimmed(value(components, CONTACT_ADDRESS_CITY).value_or(QString()));
  QStringList tails;
  for (const QString& region : trimmedRegions) {
    for (const QString& z : variants) tails.append(region + QLatin1Char(' ') + z);
    if (!city.isEmpty())
      for (const QString& z : variants)
        tails.append(city + QLatin1Char(' ') + region + QLatin1Char(' ') + z);
  }
  std::stable_sort(tails.begin(), tails.end(),
                   [](const QString& a, const QString& b) { return a.size() > b.size(); });
  return tails;
}

std::optional<QString> streetPrefix(const QString& tail, const QString& text) {
  const QString t = collapsedWhitespace(tail);
  if (t.isEmpty()) return std::nullopt;
  QString y = trimmed(text);
  while (!y.isEmpty()) {
    const qsizetype lastStart =
        y.size() >= 2 && y.back().isLowSurrogate() ? y.size() - 2 : y.size() - 1;
    if (!basis::CharacterSet::punctuation().containsScalarAt(y, lastStart)) break;
    y = trimmed(y.left(lastStart));
  }
  const QString needle = QLatin1Char(' ') + t;
  const qsizetype at = y.lastIndexOf(needle, -1, Qt::CaseInsensitive);
  if (at < 0 || at + needle.size() != y.size()) return std::nullopt;
  const QString p =
      basis::trimmed(y.left(at), basis::CharacterSet::whitespaceAndNewlines().united(
                                     basis::CharacterSet::fromCharacters(QStringLiteral(","))));
  if (p.isEmpty()) return std::nullopt;
  return p;
}

QString authoritativeStreetPrefix(const QString& text, const AddressComponents& components,
                                  const std::optional<QString>& countryCodeHint,
                                  const std::optional<QString>& authoritativeStreet,
                                  const QStringList& administrativeRegionNames) {
  const QString collapsed = collapsedWhitespace(text);
  if (!hasDecimalDigit(collapsed)) return text;
  const QString a = authoritativeStreet ? trimmed(*authoritativeStreet) : QString();
  if (a.isEmpty()) return text;
  for (const QString& tail : localityTails(components, administrativeRegionNames)) {
    const auto prefix = streetPrefix(tail, collapsed);
    if (!prefix) continue;
    const QString locale = AddressResolutionService::localeForStreetComparison(
        value(components, CONTACT_ADDRESS_COUNTRY), countryCodeHint);
    if (basis::equalFolded(*prefix, a, basis::FoldCase, locale)) return *prefix;
    if (wordwiseAuthoritativeStreet(*prefix, a, locale)) return *prefix;
  }
  return text;
}

} // namespace address

QString AddressResolutionService::localeForStreetComparison(
    const std::optional<QString>& country, const std::optional<QString>& countryCodeHint) {
  static const QHash<QString, QString> locales = {
      {QStringLiteral("AU"), QStringLiteral("en_AU")},
      {QStringLiteral("AZ"), QStringLiteral("az_AZ")},
      {QStringLiteral("BR"), QStringLiteral("pt_BR")},
      {QStringLiteral("CA"), QStringLiteral("en_CA")},
      {QStringLiteral("CZ"), QStringLiteral("cs_CZ")},
      {QStringLiteral("DE"), QStringLiteral("de_DE")},
      {QStringLiteral("DK"), QStringLiteral("da_DK")},
      {QStringLiteral("ES"), QStringLiteral("es_ES")},
      {QStringLiteral("FI"), QStringLiteral("fi_FI")},
      {QStringLiteral("FR"), QStringLiteral("fr_FR")},
      {QStringLiteral("GB"), QStringLiteral("en_GB")},
      {QStringLiteral("GR"), QStringLiteral("el_GR")},
      {QStringLiteral("HU"), QStringLiteral("hu_HU")},
      {QStringLiteral("IE"), QStringLiteral("en_IE")},
      {QStringLiteral("IN"), QStringLiteral("en_IN")},
      {QStringLiteral("IS"), QStringLiteral("is_IS")},
      {QStringLiteral("IT"), QStringLiteral("it_IT")},
      {QStringLiteral("LT"), QStringLiteral("lt_LT")},
      {QStringLiteral("NL"), QStringLiteral("nl_NL")},
      {QStringLiteral("NO"), QStringLiteral("nb_NO")},
      {QStringLiteral("NZ"), QStringLiteral("en_NZ")},
      {QStringLiteral("PL"), QStringLiteral("pl_PL")},
      {QStringLiteral("PT"), QStringLiteral("pt_PT")},
      {QStringLiteral("RO"), QStringLiteral("ro_RO")},
      {QStringLiteral("SE"), QStringLiteral("sv_SE")},
      {QStringLiteral("SG"), QStringLiteral("en_SG")},
      {QStringLiteral("SK"), QStringLiteral("sk_SK")},
      {QStringLiteral("TR"), QStringLiteral("tr_TR")},
      {QStringLiteral("US"), QStringLiteral("en_US")},
  };
  const auto code = resolvedCountryCode(std::nullopt, country, countryCodeHint);
  if (!code) return basis::Locale::current().identifier();
  return locales.value(*code, QStringLiteral("en_") + *code);
}

AddressComponents AddressResolutionService::restoringAuthoritativeStreetCasing(
    AddressComponents components, const std::optional<QString>& authoritativeStreet,
    const std::optional<QString>& countryCodeHint) {
  const QString a = authoritativeStreet ? trimmed(*authoritativeStreet) : QString();
  if (a.isEmpty()) return components;
  const auto street = value(components, CONTACT_ADDRESS_STREET);
  const QString s = street ? trimmed(*street) : QString();
  if (s.isEmpty()) return components;
  const QString locale =
      localeForStreetComparison(value(components, CONTACT_ADDRESS_COUNTRY), countryCodeHint);
  if (basis::equalFolded(s, a, basis::FoldCase, locale)) {
    components.insert(CONTACT_ADDRESS_STREET, a);
  } else if (const auto recased = wordwiseAuthoritativeStreet(s, a, locale)) {
    components.insert(CONTACT_ADDRESS_STREET, *recased);
  }
  return components;
}

} // namespace zentact
