#include "CorvaneAppKit/Tracking/KitTimer.h"

#include "basis/dispatch/DispatchQueue.h"

namespace zentact {

struct KitTimer::State {
  bool valid = true;
  bool repeats = false;
  double interval = 0;
  std::function<void()> block;
};

std::unique_ptr<KitTimer> KitTimer::scheduled(double interval, bool repeats,
                                              std::function<void()> block) {
  std::unique_ptr<KitTimer> timer(new KitTimer());
  timer->interval_ = interval;
  timer->state_ = std::make_shared<State>();
  timer->state_->repeats = repeats;
  timer->state_->interval = interval;
  timer->state_->block = std::move(block);
  timer->schedule();
  return timer;
}

KitTimer::~KitTimer() {
  invalidate();
}

void KitTimer::schedule() {
  // Each firing schedules the next; the shared state tells a stopped timer's pending
  // firing to do nothing.
  struct Fire {
    static void after(const std::shared_ptr<State>& state) {
      std::weak_ptr<State> weak = state;
      basis::DispatchQueue::main().asyncAfter(state->interval, [weak] {
        auto state = weak.lock();
        if (!state || !state->valid) return;
        if (!state->repeats)
          state->valid = false;
        else
          after(state);
        auto block = state->block; // the block may invalidate its own timer
        block();
      });
    }
  };
  Fire::after(state_);
}

void KitTimer::invalidate() {
  if (state_) state_->valid = false;
}

bool KitTimer::isValid() const {
  return state_ && state_->valid;
}

} // namespace zentact
