#pragma once
// The gate automation requests pass before they touch the contacts: a request that
// arrives while the application is still starting waits (optionally until a deadline)
// until the application declares itself ready, and fails at once once it has terminated.
//
// Threads: every member is called on the main thread; waiters complete there. Deadline
// timers run on the main queue through basis's timer service (a TestClock in tests) and
// hold the gate weakly, as do cancellation callbacks, which may fire on any thread and
// only post to the main queue. Each waiter completes exactly once.

#include "basis/core/Error.h"
#include "basis/time/Date.h"

#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>

namespace basis {
class DispatchWorkItem;
}

namespace zentact::automation {

class AutomationLaunchReadiness : public std::enable_shared_from_this<AutomationLaunchReadiness> {
public:
  enum class State { NotStarted, Waiting, Ready, Terminated };
  // No error: the application is ready.
  using Completion = std::function<void(std::optional<basis::Error>)>;

  static std::shared_ptr<AutomationLaunchReadiness> create(basis::Error terminationError);
  ~AutomationLaunchReadiness();

  // The error a cancelled wait ends with.
  static basis::Error cancellationError();

  void prepareForLaunch();
  void markAppReady();
  void markAppTerminated();
  // `deadline` is a wall-clock date of basis::Clock; without `timeoutError` a missed
  // deadline fails with the termination error.
  void waitUntilReady(std::optional<basis::Date> deadline, std::optional<basis::Error> timeoutError,
                      std::stop_token cancellation, Completion done);

  State state() const { return state_; }
  std::size_t waiterCount() const { return waiters_.size(); }

private:
  explicit AutomationLaunchReadiness(basis::Error terminationError)
      : terminationError_(std::move(terminationError)) {}
  struct Waiter;
  void releaseAll(State newState);
  void failWaiter(const QUuid& id, const basis::Error& error);

  basis::Error terminationError_;
  State state_ = State::NotStarted;
  std::map<QUuid, std::shared_ptr<Waiter>> waiters_;
};

} // namespace zentact::automation
