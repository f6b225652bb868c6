#pragma once
// The city list of Debian's libgeonames, read once per process. Internal to
// CityGeocoder; kept apart because glib's headers and Qt's keywords do not mix.

#include <string>
#include <vector>

namespace os::detail {

struct GeonamesCity {
  std::string name;
  std::string state;
  std::string country;
  std::string countryCode;
  double latitude = 0;
  double longitude = 0;
  unsigned population = 0;
};

// Thread-safe; the list lives for the process.
const std::vector<GeonamesCity>& geonamesCities();

} // namespace os::detail
