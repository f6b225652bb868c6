#include "VantoCore/TimeZones/SunriseSunset.h"

#include "VantoCore/TimeZones/TimeZoneDisplay.h"
#include "VantoCore/Utilities/DateUtilities.h"
#include "VantoCore/Utilities/SolarCalculations.h"

#include <cmath>

namespace zentact {

namespace {

enum class SunEvent { Rise, Set };

double eventSeconds(SunEvent event, basis::Date date, LocationCoordinate2D coords,
                    const basis::TimeZone& zone) {
  if (!isValidCoordinate(coords)) return -1;
  const double julianDay = julianDate(date);
  // The solar calculator counts longitude positive to the west.
  const double minutes = event == SunEvent::Rise
                             ? calcSunriseUTC(julianDay, coords.latitude, -coords.longitude)
                             : calcSunsetUTC(julianDay, coords.latitude, -coords.longitude);
  if (!std::isnan(minutes)) return zone.secondsFromGMT(date) + minutes * 60.0;
  return eternalSunshineForDate(date, zone, coords.latitude) ? 0 : 1;
}

} // namespace

double sunriseSeconds(basis::Date date, LocationCoordinate2D coords, const basis::TimeZone& zone) {
  return eventSeconds(SunEvent::Rise, date, coords, zone);
}

double sunsetSeconds(basis::Date date, LocationCoordinate2D coords, const basis::TimeZone& zone) {
  return eventSeconds(SunEvent::Set, date, coords, zone);
}

std::optional<TZSunriseSunsetInfo> sunriseInfo(basis::Date date, LocationCoordinate2D coords,
                                               const basis::TimeZone& zone) {
  if (!isValidCoordinate(coords)) return std::nullopt;
  const double rise = sunriseSeconds(date, coords, zone);
  const double set = sunsetSeconds(date, coords, zone);
  if (std::isnan(rise) || std::isnan(set) || rise < 0 || set < 0) return std::nullopt;
  return TZSunriseSunsetInfo(rise, set);
}

double sunriseSeconds(const basis::TimeZone& zone, basis::Date date) {
  return sunriseSeconds(date, timezones::coordinate(zone), zone);
}

double sunsetSeconds(const basis::TimeZone& zone, basis::Date date) {
  return sunsetSeconds(date, timezones::coordinate(zone), zone);
}

std::optional<TZSunriseSunsetInfo> sunriseInfo(const basis::TimeZone& zone, basis::Date date) {
  return sunriseInfo(date, timezones::coordinate(zone), zone);
}

} // namespace zentact
