#pragma once
// The 60 Hz frame ticker that steps every running animation of the interface: layer
// animations and the animator proxies of views and windows. It runs on the main
// queue's timers (basis::DispatchQueue::main().asyncAfter), so under a TestClock each
// advance of the clock delivers the frames that fall in it, and no frame is scheduled
// while nothing animates.
//
// Main thread only.

#include <functional>

namespace zentact {

class FrameTicker {
public:
  static constexpr double kFrameInterval = 1.0 / 60;

  // The ticker of the main thread.
  static FrameTicker& shared();

  // Called on each frame with the current media time until it answers false. The first
  // call comes one frame after this one.
  using Callback = std::function<bool(double mediaTime)>;
  void add(Callback callback);
  // How many callbacks are waiting for frames.
  int activeCount() const;

private:
  FrameTicker() = default;
  void schedule();
  void tick();
  struct State;
  State& state() const;
};

} // namespace zentact
