#pragma once
// basis::ObservationToken: the one handle of every observation in the system
// (notifications, signals, preference keys, store objects). The observation lasts as
// long as the token: destroying it, or calling cancel(), ends it.
//
// Ending is synchronous: once cancel() (or the destructor) returns, the observer's
// handler is not running on any other thread and will never be called again. A
// handler may end its own observation from inside a call; that call finishes
// normally. The flip side: never end an observation while holding a lock that its
// handler takes, or the two threads wait on each other.
//
// Thread-safety: a token is owned by one thread at a time (move it to hand it over);
// the observation it ends may be delivering on any thread.

#include <functional>

namespace basis {

class ObservationToken {
public:
  ObservationToken() = default;
  // `cancel` ends the observation; it runs exactly once.
  explicit ObservationToken(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ObservationToken(ObservationToken&& other) noexcept : cancel_(std::move(other.cancel_)) {
    other.cancel_ = nullptr;
  }
  ObservationToken& operator=(ObservationToken&& other) noexcept;
  ObservationToken(const ObservationToken&) = delete;
  ObservationToken& operator=(const ObservationToken&) = delete;
  ~ObservationToken() { cancel(); }

  // Ends the observation now; later calls do nothing.
  void cancel();
  // True until cancel() or a move away.
  bool isActive() const { return static_cast<bool>(cancel_); }

private:
  std::function<void()> cancel_;
};

} // namespace basis
