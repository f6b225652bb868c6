#pragma once
// basis::detail::ThreadPool: the worker threads under every dispatch queue.
//
// Serial queues hand their drains here and the global queue hands its blocks here.
// The pool keeps about one thread per core busy. A worker that blocks in a
// synchronous wait (sync, semaphore, work-item wait, task bridge) says so through
// BlockingScope, and the pool starts a stand-in thread when work is waiting and no
// worker is idle: otherwise a handful of workers waiting on queues whose drains sit
// behind them in the pool would starve it.
//
// Thread-safety: every member may be called from any thread. The pool lives for
// the whole process (it is never destroyed, so late blocks at exit stay safe).

#include <chrono>
#include <cstddef>
#include <functional>

namespace basis::detail {

class ThreadPool {
public:
  static ThreadPool& shared();

  // Runs job on some worker, after jobs submitted before it have been taken.
  void submit(std::function<void()> job);

  // Jobs queued or running and not parked in a synchronous wait (tests use it to
  // know when everything dispatched has settled).
  std::size_t busyCount() const;
  // True on a thread the pool started.
  static bool isWorkerThread();

  // While a worker waits synchronously it does not count as busy, and the pool may
  // start another thread to take its place. willBlock returns whether the caller is
  // a worker (and was counted). The thread that ends the wait calls didUnblock for
  // each counted waiter it releases, while it still holds the lock of what they
  // wait on: the waiter counts as busy again from the moment it may run, so a test
  // loop never sees everything idle while a released waiter has yet to wake.
  bool willBlock();
  void didUnblock();

  struct State;

private:
  ThreadPool();
  State* state_;
};

// Called whenever dispatch work settles or main-queue work arrives, so a pumping
// test loop can re-check whether everything has run. Cheap when nobody listens.
namespace activity {
void setObserved(bool observed);
void bump();
// Blocks until bump() has been called since `generation` was read.
unsigned long long generation();
void waitForChange(unsigned long long generation);
// As waitForChange, giving up at deadline; false when it gave up.
bool waitForChangeUntil(unsigned long long generation,
                        std::chrono::steady_clock::time_point deadline);
} // namespace activity

} // namespace basis::detail
