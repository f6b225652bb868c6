#include "Fundex/CALayer/FrameTicker.h"

#include "Fundex/CALayer/Layer.h"
#include "basis/dispatch/DispatchQueue.h"

#include <vector>

namespace zentact {

struct FrameTicker::State {
  std::vector<Callback> callbacks;
  bool scheduled = false;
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
  if (s.scheduled || s.callbacks.empty()) return;
  s.scheduled = true;
  basis::DispatchQueue::main().asyncAfter(kFrameInterval, [this] { tick(); });
}

void FrameTicker::tick() {
  State& s = state();
  s.scheduled = false;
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
