#pragma once
// os::Geocoder: turns an address (free text or a structured dictionary) into placemarks.
//
// CityGeocoder, the process's geocoder, knows the cities of Debian's libgeonames: a text
// that names a known city (optionally with its state or country) gives city-level
// placemarks (locality, state, ISO country code, the country's name in the preferred or
// current locale, coordinates), never a street or a postcode. FakeGeocoder serves tests.
//
// Errors have the domain kGeocoderErrorDomain with the codes of GeocoderError: a text
// that finds no place ends with geocodeFoundNoResult, a cancelled request with
// geocodeCanceled.
//
// Contract: every request calls its completion exactly once, with placemarks and no
// error or with an error (and no placemarks), on a thread of the geocoder's choosing
// (never inside the geocode call). cancelGeocode() ends every request of this geocoder
// that has not completed yet with geocodeCanceled; requests made after it run normally.
// Any thread may call any member.

#include "basis/core/Error.h"
#include "basis/values/Value.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace os {

inline const QString kGeocoderErrorDomain = QStringLiteral("kCLErrorDomain");

enum class GeocoderError : int {
  denied = 1,                    // the service refused (e.g. rate limiting)
  network = 2,                   // the service could not be reached
  geocodeFoundNoResult = 8,      // no place for the address
  geocodeFoundPartialResult = 9, // only part of the address was found
  geocodeCanceled = 10,          // the request was cancelled
};

basis::Error makeGeocoderError(GeocoderError code);

struct GeoCoordinate {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const GeoCoordinate&) const = default;
};

// A postal address as the geocoder knows it; empty texts for what it does not know.
struct GeoPostalAddress {
  QString street;
  QString city;
  QString state;
  QString subAdministrativeArea;
  QString postalCode;
  QString country;
  QString isoCountryCode;
  bool operator==(const GeoPostalAddress&) const = default;
};

struct Placemark {
  std::optional<GeoCoordinate> location;
  std::optional<GeoPostalAddress> postalAddress;
  std::optional<QString> name;
  std::optional<QString> subThoroughfare; // the house number
  std::optional<QString> thoroughfare;    // the street
  std::optional<QString> subLocality;
  std::optional<QString> locality;
  std::optional<QString> subAdministrativeArea;
  std::optional<QString> administrativeArea;
  std::optional<QString> postalCode;
  std::optional<QString> country;
  std::optional<QString> isoCountryCode;
  bool operator==(const Placemark&) const = default;
};

class Geocoder {
public:
  using Completion =
      std::function<void(QList<Placemark> placemarks, std::optional<basis::Error> error)>;

  virtual ~Geocoder() = default;
  // `preferredLocale` (an ICU locale identifier) names countries; none: the current locale.
  virtual void geocodeAddressString(const QString& address,
                                    const std::optional<QString>& preferredLocale,
                                    Completion completion) = 0;
  // Keys "Street", "City", "State", "ZIP", "Country", "CountryCode" (texts).
  virtual void geocodeAddressDictionary(const basis::Value::Dictionary& address,
                                        Completion completion) = 0;
  virtual void cancelGeocode() = 0;
};

// A new geocoder of the kind the process uses: a CityGeocoder unless a test installed a
// factory (none restores the default).
std::shared_ptr<Geocoder> makeGeocoder();
void installGeocoderFactory(std::function<std::shared_ptr<Geocoder>()> factory);

// The text a structured address stands for: its values joined by ", " in the order
// street, city, state, ZIP, country.
QString addressTextFromDictionary(const basis::Value::Dictionary& address);

} // namespace os
