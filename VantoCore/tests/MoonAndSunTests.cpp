#include "VantoCore/Utilities/MoonPhaseCalculator.h"
#include "VantoCore/Utilities/SolarCalculations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zentact;
namespace moon = zentact::MoonPhaseCalculator;

TEST(MoonPhases, CivilDatesOfJulianDays) {
  const struct {
    double julianDay;
    long year;
    int month, day;
  } rows[] = {{2451545.0, 2000, 1, 1},
              {2440587.5, 1970, 1, 1},
              {2460310.5, 2024, 1, 1},
              {2460369.5, 2024, 2, 29}};
  for (const auto& row : rows) {
    long year = 0;
    int month = 0, day = 0;
    moon::jyear(row.julianDay, &year, &month, &day);
    EXPECT_EQ(year, row.year) << row.julianDay;
    EXPECT_EQ(month, row.month) << row.julianDay;
    EXPECT_EQ(day, row.day) << row.julianDay;
  }
}

TEST(MoonPhases, OneYearOfPhasesInOrder) {
  // 2023: the full moons of 1 and 31 August share a month.
  const double start = 2459945.5, end = 2460310.5;
  std::vector<std::pair<int, double>> phases;
  moon::foreachMoon(start, end, [&](int code, double day) { phases.emplace_back(code, day); });
  EXPECT_GE(phases.size(), 49u);
  EXPECT_LE(phases.size(), 50u);
  int secondFullMoons = 0;
  for (size_t i = 0; i < phases.size(); ++i) {
    EXPECT_GE(phases[i].second, start);
    EXPECT_LE(phases[i].second, end);
    if (i > 0) {
      EXPECT_GT(phases[i].second, phases[i - 1].second);
    }
    if (phases[i].first == moon::secondFullMoonInMonth) {
      ++secondFullMoons;
      long year = 0;
      int month = 0;
      moon::jyear(phases[i].second, &year, &month, nullptr);
      EXPECT_EQ(month, 8);
    }
  }
  EXPECT_EQ(secondFullMoons, 1);
  // Lunation 1522 began with the new moon of 21 January 2023, 20:53 UTC.
  EXPECT_NEAR(moon::truephase(1522, 0), 2459966.37, 0.05);
}

TEST(MoonPhases, OtherPhaseValuesAreUncorrected) {
  const double k = 1500, kp = k + 0.1, t = kp / 1236.85;
  const double mean =
      2415020.75933 + 29.53058868 * kp + 0.0001178 * t * t - 0.000000155 * t * t * t +
      0.00033 * std::sin((166.56 + 132.87 * t - 0.009173 * t * t) * 0.017453292519943295);
  EXPECT_DOUBLE_EQ(moon::truephase(k, 0.1), mean);
  EXPECT_NE(moon::truephase(k, 0.0), moon::meanphase(0, k));
}

TEST(SolarTimes, SunriseSunsetAndPolarDay) {
  const double june21 = 2460482.5; // 2024-06-21 00:00 UT
  // Greenwich: sunrise about 03:43 UTC, sunset about 20:21 UTC, noon about 12:02.
  EXPECT_NEAR(calcSunriseUTC(june21, 51.4769, 0), 223, 3);
  EXPECT_NEAR(calcSunsetUTC(june21, 51.4769, 0), 1221, 3);
  EXPECT_NEAR(calcSolNoonUTC(june21, 0), 722, 2);
  // West is positive: New York's noon comes about 296 minutes later.
  EXPECT_NEAR(calcSolNoonUTC(june21, 74.006) - calcSolNoonUTC(june21, 0), 296, 1);
  EXPECT_TRUE(std::isnan(calcSunriseUTC(june21, 80, 0)));
  EXPECT_DOUBLE_EQ(calcHourAngleSunset(40, 10), -calcHourAngleSunrise(40, 10));
  EXPECT_NEAR(calcSunDeclination(calcTimeJulianCent(june21)), 23.44, 0.05);
}
