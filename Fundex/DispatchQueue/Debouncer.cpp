#include "Fundex/DispatchQueue/Debouncer.h"

#include "basis/dispatch/DispatchWorkItem.h"
#include "basis/tasks/TaskHandle.h"

#include <cmath>

namespace zentact {

// Everything below is read and written only in blocks on `queue`.
struct Debouncer::State {
  explicit State(double seconds) : interval(seconds) {}

  basis::DispatchQueue queue{QStringLiteral("com.ostrel.debouncer.state")};
  const double interval;
  // The latest plain request's item; stays after it has run, until replaced or cleared.
  basis::WorkItemPtr workItem;
  // The latest asynchronous request's task; stays after it has ended, until replaced
  // or cleared.
  std::optional<basis::TaskHandle<void>> task;
  std::int64_t debounceCount = 0;

  // The body of an asynchronous request's task; it holds the state until it ends.
  static basis::Task<void> runAsynchronousRequest(std::shared_ptr<State> state, bool supersedes,
                                                  double delay,
                                                  std::function<basis::Task<void>()> action);

  void cancelStoredWork() {
    if (workItem) {
      ++debounceCount;
      workItem->cancel();
    }
    workItem.reset();
  }
};

Debouncer::Debouncer(double seconds) : state_(std::make_shared<State>(seconds)) {}

Debouncer::~Debouncer() {
  // No queued block holds the debouncer, so this never runs on the state queue. A
  // waiting asynchronous request holds the state and runs on; only the handle goes.
  state_->queue.sync([state = state_.get()] {
    state->cancelStoredWork();
    state->task.reset();
  });
}

basis::Task<void> Debouncer::State::runAsynchronousRequest(
    std::shared_ptr<State> state, bool supersedes, double delay,
    std::function<basis::Task<void>()> action) {
  if (supersedes) state->queue.sync([&] { ++state->debounceCount; });
  try {
    co_await basis::sleepFor(std::isfinite(delay) ? std::trunc(delay * 1e9) / 1e9 : delay);
  } catch (const basis::CancellationError&) {
    // A newer request or reset() took over; the check below ends the task.
  }
  if (co_await basis::isCancelled()) co_return;
  co_await action();
  state->queue.sync([&] { state->debounceCount = 0; });
}

void Debouncer::debounce(const basis::DispatchQueue& queue, std::function<void()> action) {
  debounce(queue, std::optional<double>(), std::move(action));
}

void Debouncer::debounce(const basis::DispatchQueue& queue, double afterDelay,
                         std::function<void()> action) {
  debounce(queue, std::optional<double>(afterDelay), std::move(action));
}

void Debouncer::debounce(const basis::DispatchQueue& queue, std::optional<double> overrideInterval,
                         std::function<void()> action) {
  State* state = state_.get();
  std::weak_ptr<State> weakState = state_;
  state->queue.sync([&] {
    if (state->workItem) {
      ++state->debounceCount;
      state->workItem->cancel();
    }
    state->workItem =
        std::make_shared<basis::DispatchWorkItem>([weakState, action = std::move(action)] {
          action();
          // The count returns to 0 after the run, on the state queue, unless the
          // debouncer is gone by then.
          if (const auto alive = weakState.lock()) {
            alive->queue.async([weakState] {
              if (const auto stillAlive = weakState.lock()) stillAlive->debounceCount = 0;
            });
          }
        });
    queue.asyncAfter(overrideInterval.value_or(state->interval), state->workItem);
  });
}

void Debouncer::debounce(std::optional<double> overrideInterval,
                         std::function<basis::Task<void>()> action) {
  std::shared_ptr<State> state = state_;
  state->queue.sync([&] {
    const bool supersedes = state->task.has_value();
    if (supersedes) state->task->cancel();
    const double delay = overrideInterval.value_or(state->interval);
    state->task =
        basis::detach(State::runAsynchronousRequest(state, supersedes, delay, std::move(action)));
  });
}

void Debouncer::cancelWork() {
  state_->queue.sync([state = state_.get()] { state->cancelStoredWork(); });
}

void Debouncer::reset() {
  state_->queue.sync([state = state_.get()] {
    if (state->workItem) state->workItem->cancel();
    state->workItem.reset();
    state->debounceCount = 0;
    if (state->task) state->task->cancel();
    state->task.reset();
  });
}

std::int64_t Debouncer::debounceCount() const {
  return state_->queue.sync([state = state_.get()] { return state->debounceCount; });
}

} // namespace zentact
