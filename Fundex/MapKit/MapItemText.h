#pragma once
// The two texts of a place found on the map: the name to show for it and its postal
// address on one line.
//
// The map item and its postal address are plain values here; the address is written in
// the mailing style of formatPostalAddress(). Pure functions; any thread.

#include <QString>
#include <optional>

namespace zentact {

struct PostalAddress {
  QString street{};
  QString city{};
  QString state{};
  QString postalCode{};
  QString country{};
};

struct Placemark {
  std::optional<QString> name;
  std::optional<PostalAddress> postalAddress;
  double latitude = 0;
  double longitude = 0;
};

struct MapItem {
  // The item that stands for the user's own position.
  bool isCurrentLocation = false;
  // The item's own name (used for the current location).
  std::optional<QString> name;
  Placemark placemark;
};

// The mailing-address lines: street; city, state and postal code on one line; country.
// Empty parts and lines are left out.
QString formatPostalAddress(const PostalAddress& address);

// "Current Location" (untranslated) for a nameless current location, else the name
// trimmed; the placemark's name for other items, or the empty text.
QString getEffectiveName(const MapItem& item);
// The address on one line (", " between lines); with withMapItemName, led by the name
// unless the address already holds it (any case), or by "latitude:longitude" for a place
// without a name. Empty for the current location and for places without an address.
QString getEffectivePostalAddress(const MapItem& item, bool withMapItemName);

} // namespace zentact
