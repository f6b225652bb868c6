#include "basis/time/Clock.h"

#include <gtest/gtest.h>

using basis::Clock;
using basis::Date;

TEST(Clock, TestClockMovesWallAndMonotonicTogetherAndNotifies) {
  basis::ScopedTestClock scoped(Date(100));
  auto& clock = scoped.clock();
  int calls = 0;
  const int token = clock.addAdvanceListener([&] { ++calls; });
  const double mono = Clock::current().monotonicNow();
  scoped.advance(2.5);
  EXPECT_EQ(Date::now(), Date(102.5));
  EXPECT_DOUBLE_EQ(Clock::current().monotonicNow(), mono + 2.5);
  EXPECT_EQ(calls, 1);
  clock.setWallTime(Date(0)); // the user sets the clock back: monotonic time stays
  EXPECT_EQ(Date::now(), Date(0));
  EXPECT_DOUBLE_EQ(Clock::current().monotonicNow(), mono + 2.5);
  clock.removeAdvanceListener(token);
  scoped.advance(1);
  EXPECT_EQ(calls, 1);
}

TEST(Clock, SystemClockIsRestoredAndReferenceDateOffsetHolds) {
  { basis::ScopedTestClock scoped(Date(5)); }
  EXPECT_FALSE(Clock::current().isVirtual());
  EXPECT_GT(Date::now().unixTime(), 1.7e9);
  EXPECT_EQ(Date::fromUnix(978307200.0), Date(0));
}

TEST(Clock, AdvanceToLandsExactlyOnTheTargetAndNeverGoesBack) {
  basis::ScopedTestClock scoped(Date(0));
  auto& clock = scoped.clock();
  int calls = 0;
  clock.addAdvanceListener([&] { ++calls; });
  const double start = clock.monotonicNow();
  // Repeated differences drift (0.1 + 0.2 != 0.3); advancing to a deadline must not.
  const double deadline = start + 0.1 + 0.2;
  clock.advance(0.1);
  clock.advanceTo(deadline);
  EXPECT_EQ(clock.monotonicNow(), deadline);
  EXPECT_NEAR(clock.now().secondsSinceReferenceDate(), 0.3, 1e-9); // wall time follows
  clock.advanceTo(start); // earlier: time stays, listeners still hear of it
  EXPECT_EQ(clock.monotonicNow(), deadline);
  EXPECT_EQ(calls, 3);
}
