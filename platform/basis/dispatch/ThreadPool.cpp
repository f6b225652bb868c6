#include "basis/dispatch/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace basis::detail {

namespace {
thread_local bool t_isWorker = false;
// Hard ceiling on stand-in threads: far above any sane nesting of waits, low enough
// that a runaway wait loop shows up as a stall rather than exhausting the system.
constexpr int kMaxThreads = 512;
} // namespace

struct ThreadPool::State {
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  int threads = 0;
  int idle = 0;
  int blocked = 0;
  int target = 4;
  std::atomic<std::size_t> pending{0}; // queued + running
  std::atomic<std::size_t> blockedNow{0};
};

namespace {
// The caller has already counted the thread in s.threads.
void startWorker(ThreadPool::State& s) {
  std::thread([&s] {
    t_isWorker = true;
    std::unique_lock lock(s.mutex);
    for (;;) {
      if (s.jobs.empty()) {
        // Stand-ins started for blocked workers go away once those are back.
        if (s.threads > s.target + s.blocked) break;
        ++s.idle;
        s.wake.wait(lock);
        --s.idle;
        continue;
      }
      auto job = std::move(s.jobs.front());
      s.jobs.pop_front();
      lock.unlock();
      job();
      job = nullptr; // captures die before the job counts as done
      s.pending.fetch_sub(1);
      activity::bump();
      lock.lock();
    }
    --s.threads;
  }).detach();
}
} // namespace

ThreadPool& ThreadPool::shared() {
  // Leaked on purpose: workers may still run blocks while statics are destroyed.
  static ThreadPool* pool = new ThreadPool;
  return *pool;
}

ThreadPool::ThreadPool() : state_(new State) {
  state_->target = std::max(4, static_cast<int>(std::thread::hardware_concurrency()));
}

bool ThreadPool::isWorkerThread() {
  return t_isWorker;
}

std::size_t ThreadPool::busyCount() const {
  const std::size_t pending = state_->pending.load();
  const std::size_t blocked = state_->blockedNow.load();
  return pending > blocked ? pending - blocked : 0;
}

void ThreadPool::submit(std::function<void()> job) {
  State& s = *state_;
  s.pending.fetch_add(1);
  bool spawn = false;
  {
    std::lock_guard lock(s.mutex);
    s.jobs.push_back(std::move(job));
    if (s.idle > 0) {
      s.wake.notify_one();
    } else if (s.threads < std::min(kMaxThreads, s.target + s.blocked)) {
      ++s.threads;
      spawn = true;
    }
  }
  if (spawn) startWorker(s);
}

bool ThreadPool::willBlock() {
  if (!t_isWorker) return false;
  State& s = *state_;
  s.blockedNow.fetch_add(1);
  bool spawn = false;
  {
    std::lock_guard lock(s.mutex);
    ++s.blocked;
    spawn =
        !s.jobs.empty() && s.idle == 0 && s.threads < std::min(kMaxThreads, s.target + s.blocked);
  }
  if (spawn) {
    {
      std::lock_guard lock(s.mutex);
      ++s.threads;
    }
    startWorker(s);
  }
  activity::bump();
  return true;
}

void ThreadPool::didUnblock() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    --s.blocked;
  }
  s.blockedNow.fetch_sub(1);
  activity::bump();
}

namespace activity {
namespace {
std::atomic<int> g_observers{0};

struct Monitor {
  std::mutex mutex;
  std::condition_variable changed;
  unsigned long long generation = 0;
};
// Leaked: workers may bump it while statics are destroyed at exit.
Monitor& monitor() {
  static Monitor* m = new Monitor;
  return *m;
}
} // namespace

void setObserved(bool observed) {
  g_observers.fetch_add(observed ? 1 : -1);
}

void bump() {
  if (g_observers.load() == 0) return;
  Monitor& m = monitor();
  {
    std::lock_guard lock(m.mutex);
    ++m.generation;
  }
  m.changed.notify_all();
}

unsigned long long generation() {
  Monitor& m = monitor();
  std::lock_guard lock(m.mutex);
  return m.generation;
}

void waitForChange(unsigned long long seen) {
  Monitor& m = monitor();
  std::unique_lock lock(m.mutex);
  m.changed.wait(lock, [&] { return m.generation != seen; });
}

bool waitForChangeUntil(unsigned long long seen, std::chrono::steady_clock::time_point deadline) {
  Monitor& m = monitor();
  std::unique_lock lock(m.mutex);
  return m.changed.wait_until(lock, deadline, [&] { return m.generation != seen; });
}
} // namespace activity

} // namespace basis::detail
