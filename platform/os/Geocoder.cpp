#include "os/Geocoder.h"

#include "os/CityGeocoder.h"

#include <mutex>

namespace os {

namespace {
std::mutex g_factoryMutex;
std::function<std::shared_ptr<Geocoder>()> g_factory;
} // namespace

basis::Error makeGeocoderError(GeocoderError code) {
  QString description;
  switch (code) {
    case GeocoderError::denied:
      description = QStringLiteral("The geocoding service refused the request.");
      break;
    case GeocoderError::network:
      description = QStringLiteral("The geocoding service could not be reached.");
      break;
    case GeocoderError::geocodeFoundNoResult:
      description = QStringLiteral("No place was found for the address.");
      break;
    case GeocoderError::geocodeFoundPartialResult:
      description = QStringLiteral("Only part of the address was found.");
      break;
    case GeocoderError::geocodeCanceled:
      description = QStringLiteral("The geocoding request was cancelled.");
      break;
  }
  return basis::Error::withDescription(kGeocoderErrorDomain, static_cast<int>(code), description);
}

std::shared_ptr<Geocoder> makeGeocoder() {
  std::function<std::shared_ptr<Geocoder>()> factory;
  {
    std::lock_guard lock(g_factoryMutex);
    factory = g_factory;
  }
  if (factory) return factory();
  return std::make_shared<CityGeocoder>();
}

void installGeocoderFactory(std::function<std::shared_ptr<Geocoder>()> factory) {
  std::lock_guard lock(g_factoryMutex);
  g_factory = std::move(factory);
}

QString addressTextFromDictionary(const basis::Value::Dictionary& address) {
  QStringList parts;
  for (const char* key : {"Street", "City", "State", "ZIP", "Country"}) {
    const auto value = address.constFind(QLatin1String(key));
    if (value == address.constEnd()) continue;
    if (const QString* text = value->stringIf(); text && !text->trimmed().isEmpty())
      parts.append(text->trimmed());
  }
  return parts.join(QStringLiteral(", "));
}

} // namespace os
