#include "basis/dispatch/TestLoop.h"

#include "basis/dispatch/DispatchInternal.h"
#include "basis/dispatch/MainLoop.h"
#include "basis/dispatch/ThreadPool.h"
#include "basis/dispatch/TimerService.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace basis {

class TestLoop::Impl final : public MainLoop {
public:
  Impl() : thread_(std::this_thread::get_id()) {}
  // Drops what was posted and what waits on the main queue: it belongs to the test
  // that queued it, whose objects are gone (or, at the start, to an earlier test).
  void discard() {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      dropped.swap(posted_);
    }
    detail::mainQueueImpl()->discardPending();
  }

  void post(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
  }
  bool isMainThread() const override { return std::this_thread::get_id() == thread_; }
  void runBriefly(double seconds) override {
    checkThread("runBriefly");
    if (runFor_) runFor_(seconds);
  }
  // Moves the loop's clock (set by the TestLoop that owns this side).
  void setRunFor(std::function<void(double)> runFor) { runFor_ = std::move(runFor); }

  // Runs what was posted, including what those blocks post; false when nothing was.
  bool runPosted() {
    bool ran = false;
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return ran;
        fn = std::move(posted_.front());
        posted_.pop_front();
      }
      fn();
      ran = true;
    }
  }
  bool idle() {
    std::lock_guard lock(mutex_);
    return posted_.empty();
  }
  void checkThread(const char* what) const {
    if (!isMainThread()) {
      std::fprintf(stderr, "basis: TestLoop::%s called off the thread that created the loop\n",
                   what);
      std::abort();
    }
  }

private:
  const std::thread::id thread_;
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  std::function<void(double)> runFor_;
};

TestLoop::TestLoop() : TestLoop(std::make_shared<TestClock>()) {
  previousClock_ = Clock::currentShared();
  Clock::setCurrent(clock_);
  installedClock_ = true;
}

TestLoop::TestLoop(std::shared_ptr<TestClock> clock)
    : clock_(std::move(clock)), impl_(std::make_shared<Impl>()) {
  detail::activity::setObserved(true);
  // A brief nested run is virtual time passing, as advance() makes it pass.
  impl_->setRunFor([this](double seconds) { advance(seconds); });
  MainLoop::install(impl_);
  impl_->discard();
}

TestLoop::~TestLoop() {
  impl_->setRunFor(nullptr);
  // Uninstalled before it discards: a drain posted after the discard would never run,
  // and the main queue would wait for it for ever. Blocks given from now on wait for
  // the next loop.
  MainLoop::install(nullptr);
  impl_->discard();
  impl_.reset();
  if (installedClock_) Clock::setCurrent(previousClock_);
  detail::activity::setObserved(false);
}

void TestLoop::drain() {
  impl_->checkThread("drain");
  auto& pool = detail::ThreadPool::shared();
  for (;;) {
    const auto generation = detail::activity::generation();
    if (impl_->runPosted()) continue;
    if (pool.busyCount() == 0 && impl_->idle()) return;
    detail::activity::waitForChange(generation);
  }
}

void TestLoop::advanceTo(double target) {
  auto& timers = detail::TimerService::shared();
  drain();
  while (auto next = timers.nextDeadline(*clock_)) {
    if (*next > target) break;
    clock_->advanceTo(*next);
    drain();
  }
  clock_->advanceTo(target);
  drain();
}

void TestLoop::advance(double seconds) {
  impl_->checkThread("advance");
  advanceTo(clock_->monotonicNow() + std::max(0.0, seconds));
}

bool TestLoop::runUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
  impl_->checkThread("runUntil");
  auto& timers = detail::TimerService::shared();
  const double end = clock_->monotonicNow() + std::max(0.0, timeoutSeconds);
  drain();
  while (!predicate()) {
    auto next = timers.nextDeadline(*clock_);
    if (!next || *next > end) {
      advanceTo(end);
      return predicate();
    }
    clock_->advanceTo(*next);
    drain();
  }
  return true;
}

bool TestLoop::pumpUntil(const std::function<bool()>& predicate, double realTimeoutSeconds) {
  impl_->checkThread("pumpUntil");
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(std::max(0.0, realTimeoutSeconds)));
  for (;;) {
    const auto generation = detail::activity::generation();
    impl_->runPosted();
    if (predicate()) return true;
    if (!detail::activity::waitForChangeUntil(generation, end)) return predicate();
  }
}

} // namespace basis
