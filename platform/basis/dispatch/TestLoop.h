#pragma once
// basis::TestLoop: the main loop of tests and headless programs, pumped by hand on a
// virtual clock.
//
// Creating a TestLoop installs it as the main loop (the creating thread becomes the
// main thread) and, unless a clock is given, installs a fresh TestClock; destroying
// it restores both. Timed behaviour is then tested without real waiting: advance(5)
// moves the clock 5 seconds, stopping at each timer deadline on the way, and runs
// whatever became due, on the main queue (here, on this thread) and on every other
// queue (waiting until the pool has settled).
//
// Each test starts with an empty main queue: creating the loop discards main-queue
// blocks left from before, and destroying it discards those it did not run (they
// refer to the test's objects, which are gone by then). Other queues are not
// touched; a test drains what it started.
//
// A brief nested run of the main loop (MainLoop::runBriefly) advances the clock as
// advance() does.
//
// Thread-safety: the pumping members (drain, advance, runUntil, pumpUntil) only on
// the thread that created the loop; the rest is used by the runtime from any thread.

#include "basis/time/Clock.h"

#include <functional>
#include <memory>

namespace basis {

class TestLoop {
public:
  TestLoop();
  // Pumps on an existing clock, which the caller has installed.
  explicit TestLoop(std::shared_ptr<TestClock> clock);
  ~TestLoop();
  TestLoop(const TestLoop&) = delete;
  TestLoop& operator=(const TestLoop&) = delete;

  TestClock& clock() { return *clock_; }

  // Runs the main queue's blocks and waits for the other queues, until nothing is
  // left to run without moving the clock. Work parked in a wait (a semaphore, a
  // sleep) does not count as left to run.
  void drain();
  // Moves the clock forward by seconds, stopping at each timer deadline on the way
  // and draining there, so a block that sets a timer within the span sees it fire.
  void advance(double seconds);
  // Drains and moves the clock from deadline to deadline until predicate (called on
  // this thread) holds or timeoutSeconds of virtual time have passed. Returns the
  // predicate's last answer.
  bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds);
  // For events from outside the process (files, sockets, child processes): runs the
  // main queue as work arrives until predicate holds or realTimeoutSeconds of real
  // time have passed, without moving the virtual clock. Returns the predicate's answer.
  bool pumpUntil(const std::function<bool()>& predicate, double realTimeoutSeconds);

  // The loop's main-thread side, installed as the MainLoop.
  class Impl;

private:
  void advanceTo(double monotonicTarget);
  std::shared_ptr<TestClock> clock_;
  std::shared_ptr<Clock> previousClock_;
  bool installedClock_ = false;
  std::shared_ptr<Impl> impl_;
};

} // namespace basis
