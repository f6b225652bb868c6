#include "basis/dispatch/TimerService.h"

#include "basis/time/Clock.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>
#include <tuple>

namespace basis::detail {

namespace {
struct Timer {
  std::shared_ptr<QueueImpl> queue;
  Job job;
  bool isDead() const { return job.item && job.item->isDone(); }
};
// Ordered by deadline, then by the order the timers were set.
using Timers = std::map<std::pair<double, std::uint64_t>, Timer>;

struct VirtualTimers {
  std::weak_ptr<Clock> clock;
  int listener = 0;
  Timers timers;
};
} // namespace

struct TimerService::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t nextSequence = 0;
  Timers system;
  bool threadStarted = false;
  std::map<const Clock*, VirtualTimers> virtuals;

  // Removes and returns the timers of `timers` due at `now`, in order.
  static std::vector<Timer> takeDue(Timers& timers, double now) {
    std::vector<Timer> due;
    while (!timers.empty() && timers.begin()->first.first <= now) {
      due.push_back(std::move(timers.begin()->second));
      timers.erase(timers.begin());
    }
    return due;
  }
  static void fire(std::vector<Timer>& due) {
    for (auto& timer : due)
      if (!timer.isDead()) timer.queue->enqueue(std::move(timer.job));
  }

  void fireVirtual(const Clock* clock) {
    std::vector<Timer> due;
    {
      std::lock_guard lock(mutex);
      auto it = virtuals.find(clock);
      if (it == virtuals.end()) return;
      due = takeDue(it->second.timers, clock->monotonicNow());
    }
    fire(due);
  }

  void runSystemThread() {
    SystemClock clock;
    std::unique_lock lock(mutex);
    for (;;) {
      if (system.empty()) {
        changed.wait(lock);
        continue;
      }
      const double deadline = system.begin()->first.first;
      if (deadline > clock.monotonicNow()) {
        changed.wait_until(lock, SystemClock::steadyTimePoint(deadline));
        continue;
      }
      auto due = takeDue(system, clock.monotonicNow());
      lock.unlock();
      fire(due);
      due.clear(); // jobs released outside the lock
      lock.lock();
    }
  }
};

TimerService& TimerService::shared() {
  static TimerService* service = new TimerService; // the timer thread outlives statics
  return *service;
}

TimerService::TimerService() : state_(new State) {}

void TimerService::schedule(double seconds, std::shared_ptr<QueueImpl> queue, Job job) {
  auto clock = Clock::currentShared();
  const double deadline = clock->monotonicNow() + seconds;
  State& s = *state_;
  auto* testClock = clock->isVirtual() ? dynamic_cast<TestClock*>(clock.get()) : nullptr;
  if (!testClock) {
    bool startThread = false;
    {
      std::lock_guard lock(s.mutex);
      const bool earliest = s.system.empty() || deadline < s.system.begin()->first.first;
      s.system.emplace(std::pair(deadline, s.nextSequence++),
                       Timer{std::move(queue), std::move(job)});
      startThread = !s.threadStarted;
      s.threadStarted = true;
      if (!earliest) return;
    }
    if (startThread) {
      std::thread([&s] { s.runSystemThread(); }).detach();
    } else {
      s.changed.notify_all();
    }
    return;
  }
  std::lock_guard lock(s.mutex);
  auto it = s.virtuals.find(clock.get());
  // A clock at the address of one that has gone is a new clock: its old timers can
  // never fire and are dropped.
  if (it != s.virtuals.end() && it->second.clock.lock() != clock) {
    s.virtuals.erase(it);
    it = s.virtuals.end();
  }
  for (auto stale = s.virtuals.begin(); stale != s.virtuals.end();)
    stale = stale->second.clock.expired() ? s.virtuals.erase(stale) : std::next(stale);
  if (it == s.virtuals.end()) {
    // Listening under our lock is safe: the clock calls listeners without its own.
    const Clock* key = clock.get();
    const int token = testClock->addAdvanceListener([&s, key] { s.fireVirtual(key); });
    it = s.virtuals.emplace(key, VirtualTimers{clock, token, {}}).first;
  }
  it->second.timers.emplace(std::pair(deadline, s.nextSequence++),
                            Timer{std::move(queue), std::move(job)});
}

std::optional<double> TimerService::nextDeadline(const Clock& clock) {
  std::vector<Timer> dropped;
  std::lock_guard lock(state_->mutex);
  auto it = state_->virtuals.find(&clock);
  if (it == state_->virtuals.end()) return std::nullopt;
  auto& timers = it->second.timers;
  // Cancelled timers would make a pumping loop stop at deadlines where nothing runs.
  while (!timers.empty() && timers.begin()->second.isDead()) {
    dropped.push_back(std::move(timers.begin()->second));
    timers.erase(timers.begin());
  }
  if (timers.empty()) return std::nullopt;
  return timers.begin()->first.first;
}

} // namespace basis::detail
