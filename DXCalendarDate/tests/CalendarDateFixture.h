#pragma once
// The fixture of the calendar date tests: the default zone is New York and the clock
// stands at 2024-03-05T14:07:09Z (09:07:09 local, a Tuesday).

#include "DXCalendarDate/DXCalendarDate.h"

#include "basis/time/Clock.h"

#include <gtest/gtest.h>

namespace zentact::testing {

inline basis::TimeZone zone(const char* name) {
  return *basis::TimeZone::withIdentifier(QString::fromLatin1(name));
}

inline constexpr double kMarch5 = 731340429.0;

class CalendarDateTest : public ::testing::Test {
protected:
  void SetUp() override { basis::TimeZone::setDefaultZone(newYork); }
  void TearDown() override { basis::TimeZone::resetDefaultZone(); }
  basis::ScopedTestClock clock{basis::Date(kMarch5)};
  const basis::TimeZone newYork = zone("America/New_York");
};

} // namespace zentact::testing
