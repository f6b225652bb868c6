#pragma once
// os::CityGeocoder: the Geocoder over Debian's libgeonames city list (about 24,000
// cities with state, country code and coordinates).
//
// A text matches a city when one to four consecutive words of it, compared without case
// and diacritics, are the city's name. A city whose state or country (its name or its
// two-letter code as a word) the text also names ranks higher; among equals the larger
// city first. When the text names a state or country, only cities there are answered.
// At most five placemarks; none gives geocodeFoundNoResult.
//
// Threads: the city list is read once per process, on first use, under a once-guard;
// requests run on the global queue and complete there.

#include "os/Geocoder.h"

#include <mutex>
#include <set>

namespace os {

class CityGeocoder final : public Geocoder {
public:
  CityGeocoder();
  ~CityGeocoder() override;

  void geocodeAddressString(const QString& address, const std::optional<QString>& preferredLocale,
                            Completion completion) override;
  void geocodeAddressDictionary(const basis::Value::Dictionary& address,
                                Completion completion) override;
  void cancelGeocode() override;

  // The lookup itself, synchronous: the placemarks the text names (possibly none).
  static QList<Placemark> placemarksForText(const QString& address,
                                            const std::optional<QString>& preferredLocale);

private:
  struct Request;
  void run(const QString& address, const std::optional<QString>& preferredLocale,
           Completion completion);

  std::shared_ptr<std::mutex> mutex_;
  std::shared_ptr<std::set<std::shared_ptr<Request>>> pending_;
};

} // namespace os
