#include "VantoCore/Logging/LogHub.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/time/Clock.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace zentact {

struct LogHub::State {
  std::mutex mutex;
  std::condition_variable wake;     // the writer: records queued, flush asked, or stop
  std::condition_variable progress; // flushers: the writer finished a batch
  std::deque<LogRecord> queue;
  std::vector<std::shared_ptr<LogSink>> sinks;
  // Records are numbered as they are queued; flush() waits until the writer has
  // written up to the number it saw, then until a sink flush after that has run.
  std::uint64_t submitted = 0;
  std::uint64_t written = 0;
  std::uint64_t flushRequests = 0;
  std::uint64_t flushesDone = 0;
  bool stopping = false;
  std::thread writer;

  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stopping || !queue.empty() || flushesDone < flushRequests; });
      std::deque<LogRecord> batch;
      batch.swap(queue);
      const std::uint64_t flushTarget = flushRequests;
      // Sinks are written without the lock, so a sink that is slow never blocks a
      // logging thread; the copy keeps removed sinks alive until this batch is done.
      auto targets = sinks;
      lock.unlock();
      for (const LogRecord& record : batch)
        for (const auto& sink : targets) sink->write(record);
      if (flushTarget > flushesDone)
        for (const auto& sink : targets) sink->flush();
      lock.lock();
      written += batch.size();
      flushesDone = flushTarget;
      progress.notify_all();
      if (stopping && queue.empty()) return;
    }
  }
};

LogHub::LogHub() : state_(std::make_unique<State>()) {
  state_->writer = std::thread([s = state_.get()] { s->run(); });
}

LogHub::~LogHub() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_one();
  state_->writer.join();
}

LogHub& LogHub::shared() {
  // Never destroyed: code may log from static destructors of other libraries. The
  // records still queued when the process exits are written out by the exit handler.
  static LogHub* hub = [] {
    auto* made = new LogHub;
    std::atexit([] { LogHub::shared().flush(); });
    return made;
  }();
  return *hub;
}

void LogHub::addSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(state_->mutex);
  state_->sinks.push_back(std::move(sink));
}

void LogHub::removeSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard lock(state_->mutex);
  std::erase(state_->sinks, sink);
}

void LogHub::submit(LogRecord record) {
  record.time = basis::Clock::current().now();
  record.onMainThread = basis::DispatchQueue::isMainThread();
  {
    std::lock_guard lock(state_->mutex);
    state_->queue.push_back(std::move(record));
    ++state_->submitted;
  }
  state_->wake.notify_one();
}

void LogHub::flush() {
  std::unique_lock lock(state_->mutex);
  const std::uint64_t target = state_->submitted;
  const std::uint64_t request = ++state_->flushRequests;
  state_->wake.notify_one();
  state_->progress.wait(
      lock, [&] { return state_->written >= target && state_->flushesDone >= request; });
}

} // namespace zentact
