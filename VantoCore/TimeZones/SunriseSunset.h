#pragma once
// Sunrise and sunset for a date and a place, as seconds after the local midnight of
// that day in a given zone. Stateless; any thread.
//
// Result encoding of the seconds functions:
//   -1  the coordinate is not a valid coordinate;
//    0  no sunrise/sunset that day and the date lies in polar day (sun always up);
//    1  no sunrise/sunset that day and not polar day (the sun stays down);
//   otherwise the event's time in seconds after local midnight (the zone's offset
//   from GMT included; it can fall below zero or beyond 86,400).

#include "VantoCore/Location/Coordinate.h"
#include "basis/time/Date.h"
#include "basis/time/TimeZone.h"

#include <optional>

namespace zentact {

class TZSunriseSunsetInfo {
public:
  TZSunriseSunsetInfo(double sunriseTimeSeconds, double sunsetTimeSeconds)
      : sunriseTimeSeconds_(sunriseTimeSeconds), sunsetTimeSeconds_(sunsetTimeSeconds) {}
  double sunriseTimeSeconds() const { return sunriseTimeSeconds_; }
  double sunsetTimeSeconds() const { return sunsetTimeSeconds_; }

private:
  double sunriseTimeSeconds_;
  double sunsetTimeSeconds_;
};

double sunriseSeconds(basis::Date date, LocationCoordinate2D coords, const basis::TimeZone& zone);
double sunsetSeconds(basis::Date date, LocationCoordinate2D coords, const basis::TimeZone& zone);
// Both times, or none for an invalid coordinate or a negative or not-a-number time
// (the polar codes 0 and 1 come back as a record).
std::optional<TZSunriseSunsetInfo> sunriseInfo(basis::Date date, LocationCoordinate2D coords,
                                               const basis::TimeZone& zone);

// The same for the zone's reference place (none for a zone without one: -1 / none).
double sunriseSeconds(const basis::TimeZone& zone, basis::Date date);
double sunsetSeconds(const basis::TimeZone& zone, basis::Date date);
std::optional<TZSunriseSunsetInfo> sunriseInfo(const basis::TimeZone& zone, basis::Date date);

} // namespace zentact
