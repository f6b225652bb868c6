#include "basis/tasks/Task.h"

#include "basis/tasks/CheckedContinuation.h"
#include "basis/tasks/TaskHandle.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

namespace basis {

CancellationError::CancellationError() : Exception(QStringLiteral("The task was cancelled.")) {}

struct Sleep::State {
  std::mutex mutex;
  std::atomic<bool> resumed{false};
  bool cancelled = false; // written before the resume is queued, read after it
  std::coroutine_handle<> handle;
  std::optional<DispatchQueue> executor;
  WorkItemPtr timer;
  std::unique_ptr<std::stop_callback<std::function<void()>>> onStop;

  // Runs on the thread that requested stop (possibly inside start()).
  void cancel() {
    if (resumed.exchange(true)) return;
    cancelled = true;
    timer->cancel();
    executor->async([h = handle] { h.resume(); });
  }
};

Sleep::Sleep(double seconds) : seconds_(seconds), state_(std::make_shared<State>()) {}
Sleep::Sleep(Sleep&&) noexcept = default;
Sleep::~Sleep() = default;

bool Sleep::start(std::coroutine_handle<> h, const detail::TaskContext& context) {
  // Copies first: once the timer or the stop callback is armed the task may resume
  // elsewhere, and neither *this nor the context may be touched after that.
  const auto token = context.stopToken;
  const auto executor = context.executor;
  const double seconds = seconds_;
  auto state = state_;
  if (token.stop_requested()) {
    state->cancelled = true;
    return false;
  }
  if (!(seconds > 0)) return false;
  state->handle = h;
  state->executor = executor;
  state->timer = std::make_shared<DispatchWorkItem>([state] {
    if (!state->resumed.exchange(true)) state->handle.resume();
  });
  {
    std::lock_guard lock(state->mutex);
    if (token.stop_possible()) {
      State* raw = state.get(); // the callback is destroyed before the state
      state->onStop = std::make_unique<std::stop_callback<std::function<void()>>>(
          token, std::function<void()>([raw] { raw->cancel(); }));
    }
  }
  executor.asyncAfter(seconds, state->timer);
  return true;
}

void Sleep::await_resume() {
  std::unique_ptr<std::stop_callback<std::function<void()>>> onStop;
  {
    std::lock_guard lock(state_->mutex);
    onStop = std::move(state_->onStop);
  }
  onStop.reset(); // outside the lock: it waits for a callback still running elsewhere
  if (state_->cancelled) throw CancellationError();
}

} // namespace basis

namespace basis::detail {

void checkMayBlockOnTask() {
  if (DispatchQueue::isMainThread()) {
    std::fprintf(stderr,
                 "basis: blocking the main thread on a task: its work may need the main queue\n");
    std::abort();
  }
}

} // namespace basis::detail

namespace basis::detail {

void continuationResumedTwice() {
  std::fprintf(stderr, "basis: a checked continuation was resumed more than once\n");
  std::abort();
}

void continuationLeaked() {
  std::fprintf(
      stderr,
      "basis: a checked continuation was dropped without being resumed; its task waits for ever\n");
}

} // namespace basis::detail
