// glib first: its headers use names that Qt's keywords would replace.
#include <geonames.h>

#include "os/GeonamesCities.h"

namespace os::detail {

const std::vector<GeonamesCity>& geonamesCities() {
  // Never destroyed: lookups may still run on pool threads while the process exits.
  static const std::vector<GeonamesCity>* const cities = [] {
    auto* list = new std::vector<GeonamesCity>;
    const gint count = geonames_get_n_cities();
    list->reserve(count > 0 ? static_cast<size_t>(count) : 0);
    const auto text = [](const gchar* value) { return value ? std::string(value) : std::string(); };
    for (gint i = 0; i < count; ++i) {
      GeonamesCity city;
      ::GeonamesCity* entry = geonames_get_city(i);
      if (!entry) continue;
      city.name = text(geonames_city_get_name(entry));
      city.state = text(geonames_city_get_state(entry));
      city.country = text(geonames_city_get_country(entry));
      city.countryCode = text(geonames_city_get_country_code(entry));
      city.latitude = geonames_city_get_latitude(entry);
      city.longitude = geonames_city_get_longitude(entry);
      city.population = geonames_city_get_population(entry);
      geonames_city_free(entry);
      list->push_back(std::move(city));
    }
    return list;
  }();
  return *cities;
}

} // namespace os::detail
