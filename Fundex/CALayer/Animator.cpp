#include "Fundex/CALayer/Animator.h"

#include "Fundex/CALayer/FrameTicker.h"

#include <cmath>

namespace zentact {

struct Animator::State {
  double value = 0;
  double velocity = 0;
  SpringFunction spring;
  std::function<void(CompletionReason)> completion;
  // Each run's frames carry its number; a frame of an older run ends itself.
  long long run = 0;
  bool running = false;
  Animator* owner = nullptr;
};

Animator::Animator(double initialValue) : state_(std::make_shared<State>()) {
  state_->value = initialValue;
  state_->owner = this;
}

Animator::~Animator() {
  ++state_->run;
  state_->running = false;
  state_->owner = nullptr;
}

double Animator::value() const {
  return state_->value;
}

bool Animator::isRunning() const {
  return state_->running;
}

void Animator::stop() {
  if (!state_->running) return;
  ++state_->run;
  state_->running = false;
  state_->velocity = 0;
  if (auto completion = std::move(state_->completion)) completion(CompletionReason::interrupted);
}

void Animator::simulate(const SpringFunction& spring,
                        std::function<void(CompletionReason)> completion) {
  stop();
  State& s = *state_;
  s.spring = spring;
  s.completion = std::move(completion);
  s.running = true;
  const long long run = ++s.run;
  std::weak_ptr<State> weak = state_;
  FrameTicker::shared().add([weak, run](double) {
    auto state = weak.lock();
    if (!state || state->run != run || !state->running || !state->owner) return false;
    const SpringFunction& f = state->spring;
    constexpr double dt = FrameTicker::kFrameInterval;
    // Semi-implicit Euler: stable for the stiff springs the interface uses.
    const double force = -f.tension * (state->value - f.target) - f.damping * state->velocity;
    state->velocity += force * dt;
    state->value += state->velocity * dt;
    const bool settled = std::abs(state->value - f.target) < f.threshold &&
                         std::abs(state->velocity) < f.threshold;
    if (settled || !std::isfinite(state->value)) {
      state->value = f.target;
      state->velocity = 0;
    }
    if (state->owner && state->owner->onChange) state->owner->onChange(state->value);
    if (state->run != run) return false; // onChange started another run
    if (!settled && std::isfinite(state->value)) return true;
    state->running = false;
    if (auto done = std::move(state->completion)) done(CompletionReason::finished);
    return false;
  });
}

} // namespace zentact
