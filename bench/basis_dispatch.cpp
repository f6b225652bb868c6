// Dispatch overhead against a plain std::mutex + std::condition_variable queue.
//
// Round trip: hand a block to a serial queue and wait until it has run (the waiting
// is the same mutex + condition variable in both, so the difference is the queue).
// Main-queue post: hand a block to the main queue and run it through the test loop,
// against pushing and popping a function on a locked deque on one thread.

#include "basis/dispatch/DispatchQueue.h"
#include "basis/dispatch/TestLoop.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// The caller's side of a round trip: the block sets `done`, the caller waits for it.
struct Rendezvous {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  void signal() {
    std::lock_guard lock(mutex);
    done = true;
    cv.notify_one();
  }
  void wait() {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return done; });
    done = false;
  }
};

// The baseline: one thread draining a locked deque.
class PlainQueue {
public:
  PlainQueue() : worker_([this] { run(); }) {}
  ~PlainQueue() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_one();
    worker_.join();
  }
  void post(std::function<void()> fn) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(fn));
    }
    cv_.notify_one();
  }

private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      auto fn = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      fn();
      lock.lock();
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::thread worker_;
};

void BM_SerialQueueAsyncRoundTrip(benchmark::State& state) {
  basis::DispatchQueue queue(QStringLiteral("bench.serial"));
  Rendezvous back;
  for (auto _ : state) {
    queue.async([&] { back.signal(); });
    back.wait();
  }
}
BENCHMARK(BM_SerialQueueAsyncRoundTrip);

void BM_PlainQueueRoundTrip(benchmark::State& state) {
  PlainQueue queue;
  Rendezvous back;
  for (auto _ : state) {
    queue.post([&] { back.signal(); });
    back.wait();
  }
}
BENCHMARK(BM_PlainQueueRoundTrip);

// sync onto an idle queue runs the block on the calling thread.
void BM_SerialQueueSyncIdle(benchmark::State& state) {
  basis::DispatchQueue queue(QStringLiteral("bench.sync"));
  int value = 0;
  for (auto _ : state) queue.sync([&] { benchmark::DoNotOptimize(++value); });
}
BENCHMARK(BM_SerialQueueSyncIdle);

void BM_PlainMutexCriticalSection(benchmark::State& state) {
  std::mutex mutex;
  int value = 0;
  for (auto _ : state) {
    std::lock_guard lock(mutex);
    benchmark::DoNotOptimize(++value);
  }
}
BENCHMARK(BM_PlainMutexCriticalSection);

void BM_MainQueuePost(benchmark::State& state) {
  basis::TestLoop loop;
  const auto main = basis::DispatchQueue::main();
  int ran = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) main.async([&] { ++ran; });
    loop.drain();
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_MainQueuePost);

void BM_PlainDequePost(benchmark::State& state) {
  std::mutex mutex;
  std::deque<std::function<void()>> posted;
  int ran = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      std::lock_guard lock(mutex);
      posted.push_back([&] { ++ran; });
    }
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard lock(mutex);
        if (posted.empty()) break;
        fn = std::move(posted.front());
        posted.pop_front();
      }
      fn();
    }
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_PlainDequePost);

} // namespace
