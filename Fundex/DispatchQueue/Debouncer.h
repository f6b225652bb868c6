#pragma once
// Debouncer: coalesces a burst of requests into one run of the last request's action.
// Each request cancels the one still waiting and schedules its own action to run once
// a quiet interval has passed.
//
// Two families of requests share one count: plain requests run an action on a queue
// through a cancellable work item; asynchronous requests await an action in a
// cancellable task. Neither family cancels the other.
//
// Counting: debounceCount() rises by one for each plain request (and each
// cancelWork()) made while an earlier work item is stored, and for each asynchronous
// request made while an earlier task is stored, waiting or already ended; it returns
// to 0 after each completed run and on reset(). A finished item or task stays stored,
// so the first request after a run already counts one.
//
// Threads: every member may be called from any thread, actions included (they never
// run on the state queue). Each request, cancelWork(), reset(),
// debounceCount() and the destructor do their work in one synchronous block on the
// private serial state queue "com.ostrel.debouncer.state" and return once the state
// change is complete; no member calls an action itself. Actions run on the queue the
// request names.
//
// Ownership: the debouncer owns its state. Plain work refers to that state only
// weakly, so dropping the debouncer while a plain request waits cancels it (its
// action never runs). A waiting asynchronous request holds the state until its task
// ends, so it still runs after the debouncer is dropped. No queued block ever keeps
// the debouncer object itself alive; its destructor therefore never runs on its own
// state queue and never waits on itself.

#include "basis/dispatch/DispatchQueue.h"
#include "basis/tasks/Task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class Debouncer {
public:
  // `seconds`: the quiet interval of requests that give no delay of their own.
  explicit Debouncer(double seconds);
  ~Debouncer();
  Debouncer(const Debouncer&) = delete;
  Debouncer& operator=(const Debouncer&) = delete;

  // Runs `action` on `queue` once `interval` has passed without a newer request.
  void debounce(const basis::DispatchQueue& queue, std::function<void()> action);
  // The same with a delay of its own for this request only.
  void debounce(const basis::DispatchQueue& queue, double afterDelay, std::function<void()> action);
  // The general form: the delay when given, else the interval. A delay of 0 or less
  // runs the action as soon as the queue allows.
  void debounce(const basis::DispatchQueue& queue, std::optional<double> overrideInterval,
                std::function<void()> action);

  // An asynchronous request: a task (on the global queue) sleeps for the delay, or
  // the interval read now, in whole nanoseconds, and then awaits `action` unless a
  // newer asynchronous request or reset() cancelled it meanwhile. A negative or NaN
  // delay does not wait; an infinite one waits until cancelled.
  void debounce(std::optional<double> overrideInterval, std::function<basis::Task<void>()> action);

  // Drops the waiting plain request without running it (counts one when an item was
  // stored); asynchronous requests go on.
  void cancelWork();
  // Drops every waiting request, plain and asynchronous, and sets the count to 0.
  void reset();

  std::int64_t debounceCount() const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

} // namespace zentact
