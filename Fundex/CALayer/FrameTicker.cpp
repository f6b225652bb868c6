#include "Fundex/CALayer/FrameTicker.h"

#include "Fundex/CALayer/Layer.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/time/Clock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zentact {

struct FrameTicker::State {
  std::vector<Callback> callbacks;
  bool scheduled = false;
  // Which scheduled frame is pending: a main loop that goes away (a test's) drops its
  // blocks unrun, and the dropped frame must not keep the ticker waiting for it.
  std::uint64_t pending = 0;
  std::uint64_t generation = 0;
  // The clock the pending frame waits on: a frame scheduled on a clock that was
  // replaced since (a test's TestClock) may never come.
  const basis::Clock* clock = nullptr;
  double scheduledAt = 0;
};

FrameTicker& FrameTicker::shared() {
  static FrameTicker ticker;
  return ticker;
}

FrameTicker::State& FrameTicker::state() const {
  static State state;
  return state;
}

void FrameTicker::add(Callback callback) {
  state().callbacks.push_back(std::move(callback));
  schedule();
}

int FrameTicker::activeCount() const {
  return static_cast<int>(state().callbacks.size());
}

void FrameTicker::schedule() {
  State& s = state();
  const double now = currentMediaTime();
  if (s.scheduled && (s.clock != &basis::Clock::current() || now < s.scheduledAt))
    s.scheduled = false;
  if (s.scheduled || s.callbacks.empty()) return;
  s.scheduled = true;
  s.clock = &basis::Clock::current();
  s.scheduledAt = now;
  const std::uint64_t frame = ++s.generation;
  s.pending = frame;
  // Dropped with the block, run or not; only an unrun pending frame clears the flag.
  std::shared_ptr<void> dropped(nullptr, [this, frame](void*) {
    State& st = state();
    if (st.pending == frame) st.scheduled = false;
  });
  basis::DispatchQueue::main().asyncAfter(kFrameInterval, [this, dropped] { tick(); });
}

void FrameTicker::tick() {
  State& s = state();
  s.scheduled = false;
  s.pending = 0;
  // Callbacks may add callbacks (an animation's completion starting the next one):
  // those wait for the next frame.
  std::vector<Callback> current;
  current.swap(s.callbacks);
  const double now = currentMediaTime();
  std::vector<Callback> keep;
  for (auto& callback : current) {
    if (callback(now)) keep.push_back(std::move(callback));
  }
  keep.insert(keep.end(), std::make_move_iterator(s.callbacks.begin()),
              std::make_move_iterator(s.callbacks.end()));
  s.callbacks = std::move(keep);
  schedule();
}

} // namespace zentact
