#include "basis/dispatch/DispatchSemaphore.h"

#include "basis/dispatch/DispatchInternal.h"
#include "basis/dispatch/WaitGraph.h"

namespace basis {

DispatchSemaphore::DispatchSemaphore(long value, const QString& label)
    : value_(value), node_(detail::waits::newNode(label)) {}

DispatchSemaphore::~DispatchSemaphore() {
  detail::waits::forget(node_);
}

void DispatchSemaphore::wait() {
  {
    std::lock_guard lock(mutex_);
    if (value_ > 0) {
      --value_;
      return;
    }
  }
  detail::recordWait({node_}, "semaphore wait");
  std::unique_lock lock(mutex_);
  if (value_ > 0) {
    --value_;
    return;
  }
  // The unit a signal hands over goes straight to the waiter it releases.
  detail::ParkedWait waiter;
  waiters_.push_back(&waiter);
  waiter.park(lock, available_);
}

void DispatchSemaphore::signal() {
  if (detail::waits::enabled()) {
    const std::uint64_t self[] = {node_};
    detail::waits::recordWait(self, detail::heldNodes(), "semaphore signal");
  }
  {
    std::lock_guard lock(mutex_);
    if (waiters_.empty()) {
      ++value_;
      return;
    }
    waiters_.front()->release();
    waiters_.pop_front();
  }
  available_.notify_all();
}

} // namespace basis
