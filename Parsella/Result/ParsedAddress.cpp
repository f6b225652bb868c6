#include "Parsella/Result/ParsedAddress.h"

#include "Parsella/Result/DisplayFormatter.h"
#include "Parsella/Text/TextTools.h"

#include "basis/text/Normalization.h"

#include <QStringList>

namespace zentact {

namespace {

bool componentsEqual(const std::optional<QString>& a, const std::optional<QString>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || basis::canonicallyEqual(*a, *b);
}

} // namespace

QString ParsedAddress::localizedString(AddressFormattingStyle style) const {
  if (style == AddressFormattingStyle::multiLine) {
    display::AddressParts parts;
    parts.street = street_.value_or(QString());
    parts.subLocality = subLocality_.value_or(QString());
    parts.city = city_.value_or(QString());
    parts.state = state_.value_or(QString());
    parts.postalCode = postalCode_.value_or(QString());
    parts.country = country_.value_or(QString());
    return display::postalAddressLines(parts).replace(QStringLiteral(",, "), QStringLiteral(", "));
  }
  QStringList region;
  if (state_) region.append(*state_);
  if (postalCode_) region.append(*postalCode_);
  const QString regionPart = region.join(u' ');
  QStringList kept;
  for (const QString* part :
       {street_ ? &*street_ : nullptr, subLocality_ ? &*subLocality_ : nullptr,
        city_ ? &*city_ : nullptr, &regionPart, country_ ? &*country_ : nullptr})
    if (part && !part->isEmpty()) kept.append(*part);
  return kept.join(QStringLiteral(", ")).replace(QStringLiteral(",, "), QStringLiteral(", "));
}

ParsedAddress::Component ParsedAddress::mergedComponent(const Component& a, const Component& b) {
  const Component ta = a ? Component(text::trimmedWhitespaceAndNewlines(*a)) : std::nullopt;
  const Component tb = b ? Component(text::trimmedWhitespaceAndNewlines(*b)) : std::nullopt;
  if (ta && !ta->isEmpty()) {
    if (!tb || tb->isEmpty()) return ta;
    const QString locale = text::currentLocaleIdentifier();
    if (text::find(*ta, *tb, text::CaseInsensitive, 0, -1, locale).isFound()) return ta;
    if (text::find(*tb, *ta, text::CaseInsensitive, 0, -1, locale).isFound()) return tb;
    return text::characterCount(*tb) > text::characterCount(*ta) ? tb : ta;
  }
  if (tb && !tb->isEmpty()) return tb;
  return std::nullopt;
}

ParsedAddress ParsedAddress::merged(const ParsedAddress& other) const {
  return ParsedAddress(
      mergedComponent(street_, other.street_), mergedComponent(subLocality_, other.subLocality_),
      mergedComponent(city_, other.city_), mergedComponent(state_, other.state_),
      mergedComponent(postalCode_, other.postalCode_), mergedComponent(country_, other.country_));
}

bool ParsedAddress::operator==(const ParsedAddress& other) const {
  return componentsEqual(street_, other.street_) &&
         componentsEqual(subLocality_, other.subLocality_) && componentsEqual(city_, other.city_) &&
         componentsEqual(state_, other.state_) && componentsEqual(postalCode_, other.postalCode_) &&
         componentsEqual(country_, other.country_);
}

} // namespace zentact
