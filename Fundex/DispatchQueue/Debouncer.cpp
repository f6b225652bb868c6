#include "Fundex/DispatchQueue/Debouncer.h"

#include "basis/dispatch/DispatchWorkItem.h"

namespace zentact {

// Everything below is read and written only in blocks on `queue`.
struct Debouncer::State {
  explicit State(double seconds) : interval(seconds) {}

  basis::DispatchQueue queue{QStringLiteral("com.ostrel.debouncer.state")};
  const double interval;
  // The latest plain request's item; stays after it has run, until replaced or cleared.
  basis::WorkItemPtr workItem;
  std::int64_t debounceCount = 0;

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
  // Scheduled work holds the state only weakly, so this never runs on the state queue.
  state_->queue.sync([state = state_.get()] { state->cancelStoredWork(); });
}

void Debouncer::debounce(const basis::DispatchQueue& queue, std::function<void()> action) {
  debounce(queue, std::optional<double>(), std::move(action));
}

void Debouncer::debounce(const basis::DispatchQueue& queue, double afterDelay, std::function<void()> action) {
  debounce(queue, std::optional<double>(afterDelay), std::move(action));
}

void Debouncer::debounce(const basis::DispatchQueue& queue, std::optional<double> overrideInterval, std::function<void()> action) {
  State* state = state_.get();
  std::weak_ptr<State> weakState = state_;
  state->queue.sync([&] {
    if (state->workItem) {
      ++state->debounceCount;
      state->workItem->cancel();
    }
    state->workItem = std::make_shared<basis::DispatchWorkItem>([weakState, action = std::move(action)] {
      action();
      // The count returns to 0 after the run, on the state queue, unless the
      // debouncer is gone by then.
      if (const auto alive = weakState.lock()) {
        alive->queue.async([weakState] {
          if (const auto stillAlive = weakState.lock())
            stillAlive->debounceCount = 0;
        });
      }
    });
    queue.asyncAfter(overrideInterval.value_or(state->interval), state->workItem);
  });
}

void Debouncer::cancelWork() {
  state_->queue.sync([state = state_.get()] { state->cancelStoredWork(); });
}

void Debouncer::reset() {
  state_->queue.sync([state = state_.get()] {
    if (state->workItem)
      state->workItem->cancel();
    state->workItem.reset();
    state->debounceCount = 0;
  });
}

std::int64_t Debouncer::debounceCount() const {
  return state_->queue.sync([state = state_.get()] { return state->debounceCount; });
}

} // namespace zentact
