#pragma once
// basis::detail::TimerService: the one place where deadlines wait.
//
// Every asyncAfter (and through it every task sleep and debounce) is a timer here.
// A timer belongs to the clock that was installed when it was set: timers of the
// system clock wait on a timer thread for their monotonic deadline; timers of a
// TestClock fire when that clock is advanced. Firing hands the job to its queue, in
// deadline order (ties in the order they were set).
//
// Thread-safety: every member may be called from any thread.

#include "basis/dispatch/DispatchInternal.h"

#include <optional>

namespace basis {
class Clock;
}

namespace basis::detail {

class TimerService {
public:
  static TimerService& shared();

  // Queues job on queue at the installed clock's monotonic now + seconds (> 0).
  void schedule(double seconds, std::shared_ptr<QueueImpl> queue, Job job);
  // The earliest deadline of a live timer on clock, in its monotonic seconds.
  std::optional<double> nextDeadline(const Clock& clock);

private:
  TimerService();
  struct State;
  State* state_;
};

} // namespace basis::detail
