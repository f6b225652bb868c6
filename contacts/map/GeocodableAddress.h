#pragma once
// GeocodableAddress: one address entry on its way through geocoding: a structured
// address or free text, a display title, and the geocoding state (coordinates, whether
// an attempt was made, the error of the last failure, when it was last updated).
//
// Identity is `id` alone: two values with the same id are equal whatever else they hold.
// `identifier` is the caller's stable key of the address from run to run; the geocoding
// cache is keyed by it. The geocoding state changes only through updateGeocodingResult().
//
// Thread-safety: a plain value, copied freely between threads.

#include "VantoCore/Location/Coordinate.h"
#include "basis/core/Error.h"
#include "basis/data/Uuid.h"
#include "basis/time/Date.h"
#include "basis/values/Value.h"

#include <QString>

#include <optional>

namespace zentact {

class GeocodableAddress {
public:
  GeocodableAddress(basis::Uuid id, QString identifier,
                    std::optional<basis::Value::Dictionary> addressDictionary,
                    std::optional<QString> addressString, QString title,
                    std::optional<LocationCoordinate2D> coordinates, bool geocodingAttempted,
                    std::optional<QString> errorMessage,
                    std::optional<basis::Date> lastAttemptedAt);

  const basis::Uuid& id() const { return id_; }
  const QString& identifier() const { return identifier_; }
  // Keys as the geocoder takes them ("Street", "City", "State", "ZIP", "Country").
  const std::optional<basis::Value::Dictionary>& addressDictionary() const {
    return addressDictionary_;
  }
  void setAddressDictionary(std::optional<basis::Value::Dictionary> dictionary) {
    addressDictionary_ = std::move(dictionary);
  }
  const std::optional<QString>& addressString() const { return addressString_; }
  void setAddressString(std::optional<QString> text) { addressString_ = std::move(text); }
  const QString& title() const { return title_; }
  void setTitle(QString title) { title_ = std::move(title); }

  const std::optional<LocationCoordinate2D>& coordinates() const { return coordinates_; }
  bool geocodingAttempted() const { return geocodingAttempted_; }
  const std::optional<QString>& errorMessage() const { return errorMessage_; }
  const std::optional<basis::Date>& lastAttemptedAt() const { return lastAttemptedAt_; }

  // Present, within ±90 / ±180, and not exactly (0, 0): the cache writes (0, 0) for an
  // address without coordinates.
  bool hasValidCoordinates() const;

  // Sets the coordinates (absent ones too), the attempted flag and the error's
  // description (none after a success), and stamps the time from basis::Clock.
  void updateGeocodingResult(std::optional<LocationCoordinate2D> coordinates,
                             const std::optional<basis::Error>& error, bool attempted);

  bool operator==(const GeocodableAddress& other) const { return id_ == other.id_; }

private:
  basis::Uuid id_;
  QString identifier_;
  std::optional<basis::Value::Dictionary> addressDictionary_;
  std::optional<QString> addressString_;
  QString title_;
  std::optional<LocationCoordinate2D> coordinates_;
  bool geocodingAttempted_ = false;
  std::optional<QString> errorMessage_;
  std::optional<basis::Date> lastAttemptedAt_;
};

size_t qHash(const GeocodableAddress& address, size_t seed = 0);

} // namespace zentact
