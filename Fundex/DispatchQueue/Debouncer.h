#pragma once
// Debouncer: coalesces a burst of requests into one run of the last request's action.
// Each request cancels the one still waiting and schedules its own action to run once
// a quiet interval has passed.
//
// Counting: debounceCount() rises by one for each request (and each cancelWork())
// made while an earlier work item is stored, waiting or already run; it returns to 0
// after each completed run and on reset(). A finished item stays stored, so the first
// request after a run already counts one.
//
// Threads: every member may be called from any thread, actions included (they never
// run on the state queue). Each request, cancelWork(), reset(),
// debounceCount() and the destructor do their work in one synchronous block on the
// private serial state queue "com.ostrel.debouncer.state" and return once the state
// change is complete; no member calls an action itself. Actions run on the queue the
// request names.
//
// Ownership: the debouncer owns its state; scheduled work refers to that state only
// weakly, so dropping the debouncer while a request waits cancels the request (its
// action never runs), and no queued block ever keeps the debouncer itself alive; its
// destructor therefore never runs on its own state queue.

#include "basis/dispatch/DispatchQueue.h"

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
  void debounce(const basis::DispatchQueue& queue, std::optional<double> overrideInterval, std::function<void()> action);

  // Drops the waiting plain request without running it (counts one when an item was
  // stored).
  void cancelWork();
  // Drops every waiting request and sets the count to 0.
  void reset();

  std::int64_t debounceCount() const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

} // namespace zentact
