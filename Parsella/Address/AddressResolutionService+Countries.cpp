// Country questions the resolvers share: the two-letter code of an address, whether its
// country writes the house number after the street name, which text fills the region
// line, and how United Kingdom addresses are finished.

#include "Parsella/Address/AddressResolutionService.h"

#include "Parsella/Address/AddressText.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/Regex.h"

#include <mutex>

namespace zentact {

using namespace address;

namespace {

const QStringList& ukNationCodes() {
  static const QStringList codes = {QStringLiteral("eng"), QStringLiteral("sct"),
                                    QStringLiteral("wls"), QStringLiteral("nir")};
  return codes;
}

const basis::Regex& ukPostcodePattern() {
  static const basis::Regex pattern(
      QStringLiteral("^(?:[a-z]{1,2}[0-9][a-z0-9]?[0-9][a-z]{2}|gir0aa)$"));
  return pattern;
}

const std::optional<basis::Regex>& streetNumberPattern() {
  static const std::optional<basis::Regex> pattern =
      basis::Regex::tryCompile(QStringLiteral("^\\s*([0-9]+[0-9A-Za-z\\-\\/]*)(\\s+)(.+)$"));
  return pattern;
}

// Country names in the current locale, English, German, French and Spanish, folded,
// to the first region code (in ICU's order) that bears one of them. Built once per
// current locale: a lookup by walking every code's five names costs milliseconds.
std::optional<QString> countryCodeForRegionName(const QString& name) {
  const QString t = trimmed(name);
  if (t.isEmpty()) return std::nullopt;
  static std::mutex mutex;
  static QString builtFor;
  static QHash<QString, QString> codes;
  const basis::Locale current = basis::Locale::current();
  std::lock_guard lock(mutex);
  if (codes.isEmpty() || builtFor != current.identifier()) {
    codes.clear();
    builtFor = current.identifier();
    const basis::Locale locales[] = {
        current, basis::Locale(QStringLiteral("en")), basis::Locale(QStringLiteral("de")),
        basis::Locale(QStringLiteral("fr")), basis::Locale(QStringLiteral("es"))};
    for (const QString& code : basis::Locale::isoRegionCodes())
      for (const basis::Locale& locale : locales)
        if (const auto localized = locale.localizedStringForRegionCode(code)) {
          const QString key = basis::folded(*localized, basis::FoldCase);
          if (!codes.contains(key)) codes.insert(key, code);
        }
  }
  const auto it = codes.constFind(basis::folded(t, basis::FoldCase));
  if (it == codes.constEnd()) return std::nullopt;
  return *it;
}

} // namespace

std::optional<QString> AddressResolutionService::resolvedCountryCode(
    const std::optional<QString>& shortName, const std::optional<QString>& longName,
    const std::optional<QString>& hint) {
  for (const auto* candidate : {&shortName, &longName, &hint}) {
    if (!*candidate) continue;
    const QString t = trimmed(**candidate);
    if (t.isEmpty()) continue;
    if (t.size() == 2) return basis::toUpper(t);
    const auto& synonyms = countrySynonymMap();
    if (const auto it = synonyms.constFind(basis::toLower(t)); it != synonyms.constEnd()) {
      if (it->size() == 2) return basis::toUpper(*it);
      if (const auto code = countryCodeForRegionName(*it)) return code;
    }
    if (const auto code = countryCodeForRegionName(t)) return code;
  }
  return std::nullopt;
}

const QSet<QString>& AddressResolutionService::numberAfterStreetCountryCodes() {
  static const QSet<QString> codes = [] {
    QSet<QString> set;
    for (const char* code :
         {"DE", "AT", "CH", "LI", "IT", "ES", "PT", "AD", "DK", "SE", "NO", "FI", "IS",
          "NL", "BE", "LU", "PL", "CZ", "SK", "HU", "RO", "BG", "SI", "HR", "BA", "RS",
          "ME", "MK", "GR", "TR", "CY", "RU", "UA", "BY", "EE", "LV", "LT", "MD", "BR",
          "MX", "AR", "CL", "CO", "PE", "VE", "UY", "PY", "BO", "EC"})
      set.insert(QString::fromLatin1(code));
    return set;
  }();
  return codes;
}

bool AddressResolutionService::shouldPlaceStreetNumberSuffix(
    const std::optional<QString>& countryShort, const std::optional<QString>& countryLong,
    const std::optional<QString>& countryCodeHint) {
  const auto code = resolvedCountryCode(countryShort, countryLong, countryCodeHint);
  return code && numberAfterStreetCountryCodes().contains(*code);
}

QString AddressResolutionService::reorderedStreetIfNeeded(
    const QString& street, const std::optional<QString>& countryShort,
    const std::optional<QString>& countryLong, const std::optional<QString>& countryCodeHint) {
  if (!shouldPlaceStreetNumberSuffix(countryShort, countryLong, countryCodeHint)) return street;
  const QString t = trimmed(street);
  if (t.isEmpty()) return street;
  qsizetype split = t.size();
  for (qsizetype i = 0; i < t.size(); ++i) {
    const char32_t c = t[i].unicode();
    if (c == u',' || basis::CharacterSet::newlines().contains(c)) {
      split = i;
      break;
    }
  }
  const QString head = t.left(split);
  const QString rest = t.mid(split);
  const auto& pattern = streetNumberPattern();
  if (!pattern) return street;
  const auto match = pattern->firstMatch(head);
  if (!match || match->numberOfRanges() != 4) return street;
  return trimmed(trimmed(match->captured(head, 3)) + QLatin1Char(' ') + match->captured(head, 1) +
                 rest);
}

std::optional<QString> AddressResolutionService::postalRegion(
    const std::optional<QString>& state, const std::optional<QString>& county,
    const std::optional<QString>& countryCode, const std::optional<QString>& countryName,
    const std::optional<QString>& countryCodeHint) {
  const QString s = state ? trimmed(*state) : QString();
  const auto code = resolvedCountryCode(countryCode, countryName, countryCodeHint);
  if (code == QStringLiteral("GB") || code == QStringLiteral("UK")) {
    if (!isBlank(county)) return trimmed(*county);
    if (s.isEmpty()) return std::nullopt;
    const QString lower = basis::toLower(s);
    if (ukNationNames().contains(lower) || ukNationCodes().contains(lower)) return std::nullopt;
    return s;
  }
  if (s.isEmpty()) return std::nullopt;
  return s;
}

AddressComponents AddressResolutionService::finalizedPostalComponents(
    AddressComponents components, const std::optional<QString>& countryCodeHint) {
  if (const auto country = value(components, CONTACT_ADDRESS_COUNTRY)) {
    const QString t = trimmed(*country);
    const QString upper = basis::toUpper(t);
    const auto isAsciiLetter = [](QChar c) {
      return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    };
    if (ukNationNames().contains(basis::toLower(t)))
      components.insert(CONTACT_ADDRESS_COUNTRY, QStringLiteral("United Kingdom"));
    else if (upper.size() == 2 && isAsciiLetter(upper[0]) && isAsciiLetter(upper[1]))
      components.insert(CONTACT_ADDRESS_COUNTRY, upper);
  }

  const auto region =
      postalRegion(value(components, CONTACT_ADDRESS_STATE), std::nullopt, std::nullopt,
                   value(components, CONTACT_ADDRESS_COUNTRY), countryCodeHint);
  if (region)
    components.insert(CONTACT_ADDRESS_STATE, *region);
  else
    components.remove(CONTACT_ADDRESS_STATE);

  const auto state = value(components, CONTACT_ADDRESS_STATE);
  const auto code = resolvedCountryCode(std::nullopt, value(components, CONTACT_ADDRESS_COUNTRY),
                                        countryCodeHint);
  if (state && (code == QStringLiteral("GB") || code == QStringLiteral("UK"))) {
    const QString s = normalizedPostalCode(*state);
    if (ukPostcodePattern().hasMatch(s)) {
      if (isBlank(value(components, CONTACT_ADDRESS_POSTAL_CODE)))
        components.insert(CONTACT_ADDRESS_POSTAL_CODE, *state);
      components.remove(CONTACT_ADDRESS_STATE);
    } else if (const auto zip = value(components, CONTACT_ADDRESS_POSTAL_CODE)) {
      const QString z = normalizedPostalCode(*zip);
      if (ukPostcodePattern().hasMatch(z)) {
        qsizetype end = 0;
        while (end < z.size() && z[end].isLetter()) ++end;
        if (s == z.left(end)) components.remove(CONTACT_ADDRESS_STATE);
      }
    }
  }
  return components;
}

const QSet<QString>& AddressResolutionService::ukNationNames() {
  static const QSet<QString> names = {QStringLiteral("england"), QStringLiteral("scotland"),
                                      QStringLiteral("wales"), QStringLiteral("northern ireland")};
  return names;
}

} // namespace zentact
