#include "ZentactModel/automation/transport/AutomationLaunchReadiness.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/time/Clock.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zentact::automation;
using Gate = AutomationLaunchReadiness;

namespace {

const basis::Error kTerminated(QStringLiteral("test.host"), 1);
const basis::Error kTimedOut(QStringLiteral("test.host"), 2);

// What one waiter ended with: nothing yet, ready (no error) or an error.
struct Outcome {
  bool finished = false;
  std::optional<basis::Error> error;
  int calls = 0;
};

class LaunchReadiness : public ::testing::Test {
protected:
  std::shared_ptr<Outcome> wait(std::optional<double> inSeconds,
                                std::optional<basis::Error> timeout = kTimedOut,
                                std::stop_token cancel = {}) {
    auto outcome = std::make_shared<Outcome>();
    std::optional<basis::Date> deadline;
    if (inSeconds)
      deadline =
          basis::Date(basis::Clock::current().now().timeIntervalSince(basis::Date(0)) + *inSeconds);
    gate->waitUntilReady(deadline, timeout, cancel, [outcome](std::optional<basis::Error> e) {
      outcome->finished = true;
      outcome->error = std::move(e);
      ++outcome->calls;
    });
    return outcome;
  }

  basis::TestLoop loop;
  std::shared_ptr<Gate> gate = Gate::create(kTerminated);
};

} // namespace

TEST_F(LaunchReadiness, ParkedRequestsPassWhenReady) {
  const auto early = wait(std::nullopt); // before prepareForLaunch
  EXPECT_EQ(gate->state(), Gate::State::Waiting);
  gate->prepareForLaunch();
  gate->prepareForLaunch();
  EXPECT_FALSE(early->finished);
  gate->markAppReady();
  EXPECT_TRUE(early->finished);
  EXPECT_FALSE(early->error);
  const auto later = wait(std::nullopt);
  EXPECT_TRUE(later->finished);
  EXPECT_FALSE(later->error);
  gate->markAppReady();
  EXPECT_EQ(early->calls, 1);
}

TEST_F(LaunchReadiness, TerminationIsFinal) {
  gate->prepareForLaunch();
  const auto parked = wait(std::nullopt);
  gate->markAppTerminated();
  EXPECT_EQ(parked->error, kTerminated);
  gate->markAppReady();
  EXPECT_EQ(gate->state(), Gate::State::Terminated);
  EXPECT_EQ(wait(5)->error, kTerminated); // the termination error, not the timeout
  auto ready = Gate::create(kTerminated);
  ready->markAppReady();
  ready->markAppTerminated();
  EXPECT_EQ(ready->state(), Gate::State::Terminated);
}

TEST_F(LaunchReadiness, DeadlinesFailOnlyTheirWaiter) {
  gate->prepareForLaunch();
  const auto shortWait = wait(1);
  const auto longWait = wait(10);
  loop.advance(1.5);
  EXPECT_EQ(shortWait->error, kTimedOut);
  EXPECT_FALSE(longWait->finished);
  EXPECT_EQ(gate->state(), Gate::State::Waiting);
  gate->markAppReady();
  EXPECT_TRUE(longWait->finished);
  EXPECT_FALSE(longWait->error);
  loop.advance(20); // the cancelled timer stays silent
  EXPECT_EQ(longWait->calls, 1);
  EXPECT_EQ(shortWait->calls, 1);
}

TEST_F(LaunchReadiness, PastDeadlinesFailEvenWhenReady) {
  gate->markAppReady();
  EXPECT_EQ(wait(-1)->error, kTimedOut);
  EXPECT_EQ(wait(0, std::nullopt)->error, kTerminated);
  EXPECT_EQ(wait(std::numeric_limits<double>::infinity())->error, kTimedOut);
  // Centuries ahead: capped, no overflow, and passes at once since the gate is ready.
  EXPECT_FALSE(wait(1e12)->error);
}

TEST_F(LaunchReadiness, FarDeadlineWaitsWithoutOverflow) {
  const auto parked = wait(1e12);
  loop.advance(3600);
  EXPECT_FALSE(parked->finished);
  gate->markAppReady();
  EXPECT_TRUE(parked->finished);
}

TEST_F(LaunchReadiness, CancellationFailsOneWaiter) {
  std::stop_source stop;
  const auto cancelled = wait(std::nullopt, kTimedOut, stop.get_token());
  const auto other = wait(std::nullopt);
  stop.request_stop();
  loop.drain();
  EXPECT_EQ(cancelled->error, Gate::cancellationError());
  EXPECT_FALSE(other->finished);
  EXPECT_EQ(gate->waiterCount(), 1u);
  // Already cancelled before asking.
  EXPECT_EQ(wait(std::nullopt, kTimedOut, stop.get_token())->error, Gate::cancellationError());
  gate->markAppReady();
  EXPECT_EQ(cancelled->calls, 1);
}

TEST_F(LaunchReadiness, TimersOutliveTheGateHarmlessly) {
  const auto parked = wait(1);
  gate.reset();
  loop.advance(2);
  EXPECT_FALSE(parked->finished);
}
