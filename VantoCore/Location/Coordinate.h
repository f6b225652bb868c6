#pragma once
// A geographic coordinate in degrees (north and east positive), and the invalid marker
// that lookups answer when they know no place.
//
// Thread-safety: a plain value.

namespace zentact {

struct LocationCoordinate2D {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const LocationCoordinate2D&) const = default;
};

// (-180, -180): no place.
inline constexpr LocationCoordinate2D kLocationCoordinate2DInvalid{-180.0, -180.0};

// Latitude within ±90 and longitude within ±180 (not-a-number fails both).
inline bool isValidCoordinate(LocationCoordinate2D c) {
  return c.latitude >= -90.0 && c.latitude <= 90.0 && c.longitude >= -180.0 && c.longitude <= 180.0;
}

} // namespace zentact
