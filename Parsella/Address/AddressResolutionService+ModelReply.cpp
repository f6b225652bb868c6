// The language model's reply: cutting out its JSON object, cleaning its fields, and
// deciding whether what it found is grounded enough in the user's text to be used.

#include "Parsella/Address/AddressResolutionService.h"

#include "Parsella/Address/AddressText.h"

#include "basis/values/JsonCoding.h"

namespace zentact {

using namespace address;

namespace {

const QString kFence = QStringLiteral("```");

bool isPresent(const AddressComponents& components, const QString& key) {
  return !isBlank(value(components, key));
}

QString groundingKey(const QString& text) {
  return foldedKey(text);
}

bool isGrounded(const AddressComponents& components, const QString& key, const QString& textKey) {
  if (!isPresent(components, key)) return false;
  const QString k = groundingKey(components.value(key));
  return !k.isEmpty() && textKey.contains(k);
}

bool isGroundedApartFromStreet(const AddressComponents& components, const QString& key,
                               const QString& textKey, const QString& streetKey) {
  return isGrounded(components, key, textKey) &&
         !streetKey.contains(groundingKey(components.value(key)));
}

bool hasGroundedCityOrState(const AddressComponents& components, const QString& textKey,
                            const QString& streetKey) {
  return isGroundedApartFromStreet(components, CONTACT_ADDRESS_CITY, textKey, streetKey) ||
         isGroundedApartFromStreet(components, CONTACT_ADDRESS_STATE, textKey, streetKey);
}

bool streetEchoesPostalCode(const AddressComponents& components) {
  if (!components.contains(CONTACT_ADDRESS_STREET) ||
      !components.contains(CONTACT_ADDRESS_POSTAL_CODE))
    return false;
  const QString ks = groundingKey(components.value(CONTACT_ADDRESS_STREET));
  const QString kz = groundingKey(components.value(CONTACT_ADDRESS_POSTAL_CODE));
  if (ks.isEmpty() || kz.isEmpty()) return false;
  if (kz == ks) return true;
  if (!hasLetter(ks)) return ks.contains(kz) || kz.contains(ks);
  return ks.size() >= 4 && kz.contains(ks);
}

bool hasAnchoredLocality(const AddressComponents& components, const QString& textKey,
                         const QString& streetKey) {
  if (!isGrounded(components, CONTACT_ADDRESS_POSTAL_CODE, textKey)) return false;
  if (!hasGroundedCityOrState(components, textKey, streetKey)) return false;
  const QString zipKey = groundingKey(components.value(CONTACT_ADDRESS_POSTAL_CODE));
  if (zipKey.size() <= 2 || !containsAny(zipKey, basis::CharacterSet::numerics())) return false;
  return !streetEchoesPostalCode(components);
}

int ungroundedComponentCount(const AddressComponents& components, const QStringList& keys,
                             const QString& textKey) {
  int count = 0;
  for (const QString& key : keys)
    if (isPresent(components, key) && !isGrounded(components, key, textKey)) ++count;
  return count;
}

} // namespace

std::optional<QString> AddressResolutionService::extractedJSONObjectText(const QString& reply) {
  QString text = trimmed(reply);
  if (text.isEmpty()) return std::nullopt;
  if (text.startsWith(kFence)) {
    text = text.mid(kFence.size());
    if (const qsizetype lineEnd = text.indexOf(QLatin1Char('\n')); lineEnd >= 0)
      text = text.mid(lineEnd + 1);
    if (const qsizetype closing = text.lastIndexOf(kFence); closing >= 0)
      text.remove(closing, kFence.size());
  }
  const qsizetype open = text.indexOf(QLatin1Char('{'));
  const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
  if (open < 0 || close < 0 || close < open) return std::nullopt;
  return text.mid(open, close - open + 1);
}

FoundationModelAddressPayload AddressResolutionService::decodeFoundationModelPayload(
    const QByteArray& utf8) {
  FoundationModelAddressPayload payload;
  try {
    const basis::Json json = basis::parseJson(utf8);
    if (!json.is_object())
      throw basis::CodingException(QString(), QStringLiteral("expected an object"));
    const basis::JsonDecoder in(json);
    payload.street = in.getIfPresent<QString>("street");
    payload.city = in.getIfPresent<QString>("city");
    payload.state = in.getIfPresent<QString>("state");
    payload.zip = in.getIfPresent<QString>("zip");
    payload.country = in.getIfPresent<QString>("country");
  } catch (const basis::Exception& e) {
    throw decodingFailure(e.message());
  }
  return payload;
}

std::optional<QString> AddressResolutionService::cleanedPayloadValue(
    const std::optional<QString>& field) {
  if (!field) return std::nullopt;
  QString v = trimmed(*field);
  if (v.isEmpty()) return std::nullopt;
  const QString null = QStringLiteral("null");
  if (equalIgnoringCase(v, null)) return std::nullopt;
  if (v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) {
    v.remove(0, 1);
    if (!v.isEmpty()) v.chop(1);
    v = trimmed(v);
    if (equalIgnoringCase(v, null)) return std::nullopt;
  }
  if (v.contains(QLatin1Char('~'))) v = trimmed(v.remove(QLatin1Char('~')));
  if (v.isEmpty()) return std::nullopt;
  return v;
}

AddressComponents AddressResolutionService::componentsDictionary(
    const FoundationModelAddressPayload& payload) {
  AddressComponents components;
  const std::pair<const std::optional<QString>*, const QString*> fields[] = {
      {&payload.street, &CONTACT_ADDRESS_STREET},
      {&payload.city, &CONTACT_ADDRESS_CITY},
      {&payload.state, &CONTACT_ADDRESS_STATE},
      {&payload.zip, &CONTACT_ADDRESS_POSTAL_CODE},
      {&payload.country, &CONTACT_ADDRESS_COUNTRY}};
  for (const auto& [field, key] : fields)
    if (const auto cleaned = cleanedPayloadValue(*field)) components.insert(*key, *cleaned);
  return components;
}

bool AddressResolutionService::shouldDeferFoundationModelComponents(
    const AddressComponents& c, const QString& addressText, const std::optional<QString>& keyHint) {
  const bool street = isPresent(c, CONTACT_ADDRESS_STREET);
  const bool city = isPresent(c, CONTACT_ADDRESS_CITY);
  const bool state = isPresent(c, CONTACT_ADDRESS_STATE);
  const bool zip = isPresent(c, CONTACT_ADDRESS_POSTAL_CODE);
  const bool country = isPresent(c, CONTACT_ADDRESS_COUNTRY);
  const bool anyLocality = city || state || zip || country;

  if (keyHint == CONTACT_ADDRESS_STREET && !street && anyLocality) return true;
  if (street && !city && !state && !zip) return true; // {street} or {street, country}

  const QString textKey = groundingKey(addressText);
  if (textKey.isEmpty()) return false;
  const int ungrounded = ungroundedComponentCount(
      c, {CONTACT_ADDRESS_CITY, CONTACT_ADDRESS_STATE, CONTACT_ADDRESS_POSTAL_CODE}, textKey);
  if (!street) return ungrounded > 0;
  if (!anyLocality) return false;

  const QString streetKey = groundingKey(trimmed(c.value(CONTACT_ADDRESS_STREET)));
  if (streetKey == textKey) return true;
  const bool multiLine =
      addressText.contains(QLatin1Char(',')) || addressText.contains(QLatin1Char('\n'));
  const bool streetHasLetter = hasLetter(streetKey);
  if (!city && !state && !zip) return multiLine && !streetHasLetter;
  if (ungrounded == 0) {
    if (multiLine) return !streetHasLetter || !hasGroundedCityOrState(c, textKey, streetKey);
    return !hasAnchoredLocality(c, textKey, streetKey);
  }
  if (!multiLine) return true;
  if (keyHint == CONTACT_ADDRESS_STREET) return true;
  return ungrounded > 1 || !streetHasLetter;
}

} // namespace zentact
