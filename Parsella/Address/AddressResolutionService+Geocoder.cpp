// The platform geocoder step: picks the placemark that best matches the text, maps its
// postal address, lets what the user typed fill gaps or win where the geocoder is less
// specific, and normalises the result. A cancelled lookup ends silently.

#include "Parsella/Address/AddressResolutionService.h"

#include "Parsella/Address/AddressText.h"

#include "os/Geocoder.h"

#include "basis/tasks/CheckedContinuation.h"
#include "basis/tasks/TaskHandle.h"

#include <limits>

namespace zentact {

using namespace address;

namespace {

struct GeocodeOutcome {
  QList<os::Placemark> placemarks;
  std::optional<basis::Error> error;
};

const QString& geocoderFailedLine() {
  static const QString line = QStringLiteral("MapKit geocoder failed: ");
  return line;
}

std::optional<QString> nonEmpty(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

} // namespace

basis::Task<QList<os::Placemark>> AddressResolutionService::geocodeAddress(
    QString text, std::shared_ptr<os::Geocoder> geocoder, std::optional<basis::Locale> locale) {
  std::optional<QString> preferred;
  if (locale) preferred = locale->identifier();
  auto start = [geocoder, text, preferred](basis::CheckedContinuation<GeocodeOutcome> c) {
    geocoder->geocodeAddressString(text, preferred,
                                   [c](QList<os::Placemark> p, std::optional<basis::Error> e) {
                                     c.resume(GeocodeOutcome{std::move(p), std::move(e)});
                                   });
  };
  GeocodeOutcome outcome =
      co_await basis::withCheckedContinuation<GeocodeOutcome>(std::move(start));
  if (outcome.error) throw basis::ErrorException(*outcome.error);
  co_return std::move(outcome.placemarks);
}

AddressComponents AddressResolutionService::mapPostalAddress(
    const os::GeoPostalAddress& address, const std::optional<QString>&,
    const std::optional<QString>& countryCodeHint) {
  AddressComponents components;
  const auto isoCode = nonEmpty(address.isoCountryCode);
  const auto country = nonEmpty(address.country);
  if (const QString street = trimmed(address.street); !street.isEmpty())
    components.insert(CONTACT_ADDRESS_STREET,
                      reorderedStreetIfNeeded(street, isoCode, country, countryCodeHint));
  if (const QString city = trimmed(address.city); !city.isEmpty())
    components.insert(CONTACT_ADDRESS_CITY, city);
  if (const auto region = postalRegion(address.state, address.subAdministrativeArea, isoCode,
                                       country, countryCodeHint))
    components.insert(CONTACT_ADDRESS_STATE, *region);
  if (const QString zip = trimmed(address.postalCode); !zip.isEmpty())
    components.insert(CONTACT_ADDRESS_POSTAL_CODE, zip);
  if (const QString code = trimmed(address.isoCountryCode); !code.isEmpty()) {
    const QString name =
        basis::Locale::current().localizedStringForRegionCode(code).value_or(address.country);
    if (!name.isEmpty())
      components.insert(CONTACT_ADDRESS_COUNTRY, name);
    else if (!address.country.isEmpty())
      components.insert(CONTACT_ADDRESS_COUNTRY, address.country);
  } else if (!address.country.isEmpty()) {
    components.insert(CONTACT_ADDRESS_COUNTRY, address.country);
  }
  return components;
}

AddressResolutionService::TokenSet AddressResolutionService::placemarkTokenSet(
    const os::Placemark& placemark) {
  TokenSet tokens;
  if (placemark.postalAddress)
    for (const QString& v : mapPostalAddress(*placemark.postalAddress, std::nullopt, std::nullopt))
      tokens.unite(tokenSet(v));
  for (const auto* field : {&placemark.name, &placemark.subThoroughfare, &placemark.thoroughfare,
                            &placemark.subLocality, &placemark.locality,
                            &placemark.subAdministrativeArea, &placemark.administrativeArea,
                            &placemark.postalCode, &placemark.country, &placemark.isoCountryCode})
    if (*field) tokens.unite(tokenSet(**field));
  tokens.remove(QString());
  return tokens;
}

std::optional<os::Placemark> AddressResolutionService::bestPlacemark(
    const QList<os::Placemark>& placemarks, const QString& originalText) {
  if (placemarks.isEmpty()) return std::nullopt;
  const TokenSet query = tokenSet(originalText);
  if (query.isEmpty()) return placemarks.first();
  double best = std::numeric_limits<double>::min();
  std::optional<os::Placemark> chosen;
  for (const os::Placemark& placemark : placemarks) {
    const TokenSet words = placemarkTokenSet(placemark);
    if (words.isEmpty()) continue;
    const double score = similarityScore(query, words);
    if (score > best) {
      best = score;
      chosen = placemark;
    }
  }
  if (!chosen) return placemarks.first();
  return chosen;
}

basis::Task<std::optional<AddressComponents>> AddressResolutionService::resolveUsingMapKit(
    QString text, std::shared_ptr<os::Geocoder> geocoder, std::optional<QString> keyHint,
    std::optional<QString> countryCodeHint, std::optional<basis::Locale> locale) {
  if (!geocoder) co_return std::nullopt;
  QList<os::Placemark> placemarks;
  try {
    placemarks = co_await geocodeAddress(text, geocoder, locale);
  } catch (const basis::ErrorException& e) {
    const basis::Error& error = e.error();
    const bool cancelled = error.domain() == os::kGeocoderErrorDomain &&
                           error.code() == static_cast<int>(os::GeocoderError::geocodeCanceled);
    if (!cancelled)
      logAsync(geocoderFailedLine() + error.localizedDescription(), Logwell::LogType::error);
    co_return std::nullopt;
  }
  QList<os::Placemark> withAddress;
  for (const os::Placemark& placemark : placemarks)
    if (placemark.postalAddress) withAddress.append(placemark);
  const auto chosen = bestPlacemark(withAddress, text);
  if (!chosen) co_return std::nullopt;

  AddressComponents mapped = mapPostalAddress(*chosen->postalAddress, keyHint, countryCodeHint);
  const auto authoritativeStreet = value(mapped, CONTACT_ADDRESS_STREET);
  const AddressComponents user =
      userAuthoredComponents(text, countryCodeHint, value(mapped, CONTACT_ADDRESS_COUNTRY));
  fillBlanks(mapped, user);
  applyUserStreetPreference(mapped, user);
  applyUserPostalPreference(mapped, user);
  co_return normalizedComponents(text, mapped, keyHint, countryCodeHint, authoritativeStreet, false,
                                 QStringList{chosen->postalAddress->state});
}

void AddressResolutionService::resolveUsingMapKit(
    const QString& text, std::shared_ptr<os::Geocoder> geocoder,
    const std::optional<QString>& keyHint, const std::optional<QString>& countryCodeHint,
    const std::optional<basis::Locale>& locale,
    std::function<void(std::optional<AddressComponents>)> completion) {
  auto run =
      [](std::shared_ptr<AddressResolutionService> self, QString text,
         std::shared_ptr<os::Geocoder> geocoder, std::optional<QString> keyHint,
         std::optional<QString> countryCodeHint, std::optional<basis::Locale> locale,
         std::function<void(std::optional<AddressComponents>)> completion) -> basis::Task<void> {
    auto result =
        co_await self->resolveUsingMapKit(std::move(text), std::move(geocoder), std::move(keyHint),
                                          std::move(countryCodeHint), std::move(locale));
    completion(std::move(result));
  };
  basis::detach(run(shared_from_this(), text, std::move(geocoder), keyHint, countryCodeHint, locale,
                    std::move(completion)));
}

} // namespace zentact
