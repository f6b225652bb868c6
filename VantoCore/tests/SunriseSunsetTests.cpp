// Sunrise and sunset as seconds after local midnight, with the polar and invalid codes.
#include "VantoCore/TimeZones/SunriseSunset.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {
const basis::Date kMidsummer = basis::Date::fromUnix(1718971200); // 2024-06-21 12:00 UTC
const basis::Date kMidwinter = basis::Date::fromUnix(1734782400); // 2024-12-21 12:00 UTC
const LocationCoordinate2D kBerlin{52.52, 13.405};
const LocationCoordinate2D kTromso{69.65, 18.96};
} // namespace

TEST(SunriseSunset, LocalTimesPolarCodesAndInvalidPlaces) {
  const auto berlin = *basis::TimeZone::withIdentifier(u"Europe/Berlin"_qs);
  const auto oslo = *basis::TimeZone::withIdentifier(u"Europe/Oslo"_qs);
  struct Row {
    basis::Date date;
    LocationCoordinate2D place;
    double sunrise, sunset, tolerance;
    const char* proves;
  };
  const Row rows[] = {
      {kMidsummer, kBerlin, 4 * 3600 + 43 * 60, 21 * 3600 + 33 * 60, 600,
       "local summer time, offset included"},
      {kMidwinter, kBerlin, 8 * 3600 + 15 * 60, 15 * 3600 + 54 * 60, 600,
       "winter: standard offset"},
      {kMidsummer, kTromso, 0, 0, 0, "midnight sun: polar day code 0"},
      {kMidwinter, kTromso, 1, 1, 0, "polar night: code 1"},
      {kMidsummer, kLocationCoordinate2DInvalid, -1, -1, 0, "no place"},
      {kMidsummer, {91, 10}, -1, -1, 0, "latitude beyond the pole"},
  };
  for (const auto& row : rows) {
    const auto& zone = row.place == kTromso ? oslo : berlin;
    EXPECT_NEAR(sunriseSeconds(row.date, row.place, zone), row.sunrise, row.tolerance)
        << row.proves;
    EXPECT_NEAR(sunsetSeconds(row.date, row.place, zone), row.sunset, row.tolerance) << row.proves;
    const auto info = sunriseInfo(row.date, row.place, zone);
    EXPECT_EQ(info.has_value(), row.sunrise >= 0) << row.proves;
  }
}

TEST(SunriseSunset, ZoneFormsUseTheZoneReferencePlace) {
  const auto berlin = *basis::TimeZone::withIdentifier(u"Europe/Berlin"_qs);
  EXPECT_NEAR(sunriseSeconds(berlin, kMidsummer), sunriseSeconds(kMidsummer, kBerlin, berlin), 300);
  const auto info = sunriseInfo(berlin, kMidsummer);
  ASSERT_TRUE(info.has_value());
  EXPECT_LT(info->sunriseTimeSeconds(), info->sunsetTimeSeconds());
  const auto utc = *basis::TimeZone::withIdentifier(u"UTC"_qs);
  EXPECT_EQ(sunriseSeconds(utc, kMidsummer), -1) << "a zone without a reference place";
  EXPECT_FALSE(sunriseInfo(utc, kMidsummer).has_value());
}
