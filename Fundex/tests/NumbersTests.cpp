#include "Fundex/Numbers/Numbers.h"

#include "basis/core/Error.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zentact;

namespace {

TEST(Numbers, ConversionsAndHalfSteps) {
  EXPECT_EQ(boolString(true), "true");
  EXPECT_EQ(boolInt(false), 0);
  EXPECT_EQ(swi(-2.7), -2);
  EXPECT_EQ(swi(2.7), 2);
  EXPECT_THROW(swi(std::numeric_limits<double>::quiet_NaN()), basis::Exception);
  EXPECT_THROW(swi(1e19), basis::Exception);
  EXPECT_EQ(roundedToHalf(2.0), 2.5);
  EXPECT_EQ(roundedToHalf(2.2), 2.5);
  EXPECT_EQ(roundedToHalf(2.5), 3.0);
  EXPECT_EQ(roundedToHalf(-0.2), 0.0);
}

TEST(Numbers, DecimalPlacesAndMultiples) {
  const struct {
    double value;
    int places;
    double expected;
    const char* proves;
  } places[] = {
      {2.675, 2, 2.68, "2.675 x 100 is exactly 267.5: the half goes up"},
      {1.005, 2, 1.0, "1.005 x 100 is just below 100.5"},
      {-1.25, 1, -1.3, "halves go away from zero"},
      {1234.5678, -2, 1200, "negative places work on hundreds"},
  };
  for (const auto& row : places)
    EXPECT_EQ(rounded(row.value, row.places), row.expected) << row.proves;

  using Fn = double (*)(double, double);
  const struct {
    Fn fn;
    double value;
    double expected;
    const char* proves;
  } multiples[] = {
      {roundedToNearest, 15, 20, "ties go to the even multiple"},
      {roundedToNearest, 25, 20, "ties go to the even multiple"},
      {roundedToNearest, 14, 10, "nearest"},
      {roundedTowardZero, -15, -10, "toward zero"},
      {roundedDown, -15, -20, "down"},
      {roundedDown, 15, 10, "down, positive"},
      {roundedUp, 15, 20, "up"},
      {roundedUp, 20, 20, "an exact multiple stays"},
      {roundedUp, -15, -10, "up, negative"},
      {roundedDown, -20, -20, "an exact negative multiple stays"},
      {roundedAwayFromZero, -15, -20, "away from zero, negative"},
      {roundedAwayFromZero, 15, 20, "away from zero, positive"},
      {roundedAwayFromZero, 0, 0, "zero stays"},
  };
  for (const auto& row : multiples)
    EXPECT_EQ(row.fn(row.value, 10), row.expected) << row.proves << " (" << row.value << ")";
}

TEST(Numbers, TimeUnitsOfFixedLength) {
  EXPECT_EQ(minutesToSeconds(std::int64_t{2}), 120);
  EXPECT_EQ(hoursToSeconds(std::int64_t{1}), 3600);
  EXPECT_EQ(weeksToSeconds(std::int64_t{1}), 604800);
  EXPECT_EQ(monthToSeconds(std::int64_t{1}), 2419200);
  EXPECT_EQ(yearToSeconds(std::int64_t{1}), 29030400) << "twelve 4-week months, not 365 days";
  EXPECT_EQ(daysToSeconds(1.5), 129600.0);
  EXPECT_THROW(yearToSeconds(std::numeric_limits<std::int64_t>::max() / 1000), basis::Exception);
  EXPECT_EQ(yearToSeconds(1e308), std::numeric_limits<double>::infinity());
}

} // namespace
