#pragma once
// basis::DispatchSemaphore: a counting semaphore whose waits follow the wait rule.
//
// wait() takes one unit, blocking while there is none; signal() gives one back and
// wakes the longest waiting waiter. In debug builds and tests the semaphore is a node of the wait
// record: a wait adds "waiter -> semaphore", a signal adds "semaphore -> signaller",
// so a semaphore that a queue waits on but only that queue (or something waiting on
// it) can signal is reported as a cycle.
//
// Thread-safety: any thread.

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace basis {

namespace detail {
struct ParkedWait;
}

class DispatchSemaphore {
public:
  explicit DispatchSemaphore(long value = 0, const QString& label = QStringLiteral("semaphore"));
  ~DispatchSemaphore();
  DispatchSemaphore(const DispatchSemaphore&) = delete;
  DispatchSemaphore& operator=(const DispatchSemaphore&) = delete;

  void wait();
  void signal();

private:
  std::mutex mutex_;
  std::condition_variable available_;
  long value_;
  std::deque<detail::ParkedWait*> waiters_; // parked waits, oldest first
  const std::uint64_t node_;
};

} // namespace basis
