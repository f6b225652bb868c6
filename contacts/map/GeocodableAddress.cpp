#include "map/GeocodableAddress.h"

#include "basis/time/Clock.h"

namespace zentact {

GeocodableAddress::GeocodableAddress(basis::Uuid id, QString identifier,
                                     std::optional<basis::Value::Dictionary> addressDictionary,
                                     std::optional<QString> addressString, QString title,
                                     std::optional<LocationCoordinate2D> coordinates,
                                     bool geocodingAttempted, std::optional<QString> errorMessage,
                                     std::optional<basis::Date> lastAttemptedAt)
    : id_(id),
      identifier_(std::move(identifier)),
      addressDictionary_(std::move(addressDictionary)),
      addressString_(std::move(addressString)),
      title_(std::move(title)),
      coordinates_(coordinates),
      geocodingAttempted_(geocodingAttempted),
      errorMessage_(std::move(errorMessage)),
      lastAttemptedAt_(lastAttemptedAt) {}

bool GeocodableAddress::hasValidCoordinates() const {
  if (!coordinates_) return false;
  return isValidCoordinate(*coordinates_) &&
         !(coordinates_->latitude == 0.0 && coordinates_->longitude == 0.0);
}

void GeocodableAddress::updateGeocodingResult(std::optional<LocationCoordinate2D> coordinates,
                                              const std::optional<basis::Error>& error,
                                              bool attempted) {
  coordinates_ = coordinates;
  geocodingAttempted_ = attempted;
  errorMessage_ = error ? std::optional(error->localizedDescription()) : std::nullopt;
  lastAttemptedAt_ = basis::Clock::current().now();
}

size_t qHash(const GeocodableAddress& address, size_t seed) {
  return qHash(address.id(), seed);
}

} // namespace zentact
