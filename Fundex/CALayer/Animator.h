#pragma once
// A value animated frame by frame on the frame ticker: an Animator starts at rest at its
// initial value; simulate() runs a simulation from the current value, calls onChange
// with every new value and the completion once, with finished when the simulation
// settled and interrupted when another simulate() or stop() overtook it. Releasing an
// animator stops it silently (no completion). SpringFunction is a damped spring of unit
// mass towards a target, settled once both the distance and the speed are below the
// threshold.
//
// Main thread only: made, started and stepped there (the ticker runs on the main queue's
// timers, so a test clock drives it); onChange and the completion arrive there.

#include <functional>
#include <memory>

namespace zentact {

struct SpringFunction {
  double target = 0;
  double tension = 0;
  double damping = 0;
  double threshold = 0;
};

class Animator {
public:
  enum class CompletionReason { finished, interrupted };

  explicit Animator(double initialValue);
  ~Animator();
  Animator(const Animator&) = delete;
  Animator& operator=(const Animator&) = delete;

  double value() const;
  bool isRunning() const;
  std::function<void(double)> onChange;

  void simulate(const SpringFunction& spring, std::function<void(CompletionReason)> completion);
  // Interrupts a running simulation.
  void stop();

private:
  struct State;
  std::shared_ptr<State> state_;
};

} // namespace zentact
