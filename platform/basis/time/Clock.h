#pragma once
// basis::Clock: the one source of wall time and monotonic time.
//
// Every deadline, timer, asyncAfter and sleep of the system reads time through
// Clock::current(). Production uses SystemClock. A test installs a TestClock and
// moves it with advance(); listeners registered on the TestClock (the timer
// service) are told after each move so that due timers fire without real waiting.
//
// Thread-safety: current()/setCurrent() and every method of both clocks may be
// called from any thread.

#include "basis/time/Date.h"

#include <chrono>
#include <functional>
#include <memory>

namespace basis {

class Clock {
public:
  virtual ~Clock() = default;
  // Wall time ("now"); may jump when the system clock is set.
  virtual Date now() const = 0;
  // Seconds since an arbitrary fixed start; never goes backwards.
  virtual double monotonicNow() const = 0;
  // True for clocks that only move when told to (TestClock).
  virtual bool isVirtual() const { return false; }

  // The installed clock (SystemClock unless a test installed another).
  static Clock& current();
  static std::shared_ptr<Clock> currentShared();
  // Installs a clock for the whole process; nullptr restores the system clock.
  static void setCurrent(std::shared_ptr<Clock> clock);
};

class SystemClock final : public Clock {
public:
  Date now() const override;
  // std::chrono::steady_clock, in seconds since its epoch.
  double monotonicNow() const override;
  // The steady_clock instant of a monotonicNow() value (for waits on real deadlines).
  static std::chrono::steady_clock::time_point steadyTimePoint(double monotonicSeconds);
};

class TestClock final : public Clock {
public:
  explicit TestClock(Date start = Date(0), double monotonicStart = 1000.0);
  ~TestClock() override;

  Date now() const override;
  double monotonicNow() const override;
  bool isVirtual() const override { return true; }

  // Moves wall and monotonic time together, then calls every advance listener
  // (outside the clock's lock). Negative amounts are ignored.
  void advance(double seconds);
  // Advances to exactly this monotonic time (no rounding drift from repeated
  // differences); earlier times are ignored apart from calling the listeners.
  void advanceTo(double monotonicTarget);
  // Sets wall time alone (a user changing the system clock); monotonic time stays.
  void setWallTime(Date date);

  using Listener = std::function<void()>;
  // Returns a token for removeAdvanceListener.
  int addAdvanceListener(Listener listener);
  void removeAdvanceListener(int token);

private:
  // Moves monotonic (and wall) time to target(current monotonic) when that is later.
  void moveMonotonic(const std::function<double(double)>& target);
  struct State;
  std::unique_ptr<State> state_;
};

// Installs a TestClock for the lifetime of the object (tests).
class ScopedTestClock {
public:
  explicit ScopedTestClock(Date start = Date(0));
  ~ScopedTestClock();
  TestClock& clock() { return *clock_; }
  void advance(double seconds) { clock_->advance(seconds); }

private:
  std::shared_ptr<TestClock> clock_;
  std::shared_ptr<Clock> previous_;
};

} // namespace basis
