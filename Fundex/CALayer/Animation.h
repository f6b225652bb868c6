#pragma once
// Animations of the layer model: a basic animation moves one key from a value to
// another, a keyframe animation through a list of values, a spring animation like a
// damped spring. Each has a duration, a begin time (0: when it is added to a layer),
// a timing function, a repeat count, whether it is removed when it ends and a
// completion called once when it ends (finished) or is removed early (not finished).
// Values interpolate per kind: numbers, points, sizes, rectangles and transforms
// component by component, colours per RGBA channel.
//
// Plain objects; an animation added to a layer belongs to that layer's thread.

#include "Fundex/CALayer/Layer.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentact {

// A cubic Bézier from (0, 0) to (1, 1) through two control points, mapping the
// fraction of time gone to the fraction of the change shown.
class TimingFunction {
public:
  TimingFunction(double x1, double y1, double x2, double y2);
  static TimingFunction linear();
  static TimingFunction easeIn();
  static TimingFunction easeOut();
  static TimingFunction easeInEaseOut();
  // The system's default curve for implicit and window animations.
  static TimingFunction defaultCurve();

  double valueAt(double fraction) const;
  // The control points x1, y1, x2, y2.
  std::vector<double> controlPoints() const { return {x1_, y1_, x2_, y2_}; }
  bool operator==(const TimingFunction&) const = default;

private:
  double x1_, y1_, x2_, y2_;
};

// Linear interpolation between two values of one kind; from when the kinds differ.
LayerValue interpolate(const LayerValue& from, const LayerValue& to, double fraction);

class Animation {
public:
  virtual ~Animation() = default;
  virtual std::shared_ptr<Animation> copy() const = 0;

  QString keyPath;
  double duration = 0.25;
  // Media time at which it starts; 0 means when it is added.
  double beginTime = 0;
  std::optional<TimingFunction> timingFunction;
  double repeatCount = 0;
  bool autoreverses = false;
  bool isRemovedOnCompletion = true;
  // Whether the animation shows before it begins (backwards) and after it ends
  // (forwards, while it stays on the layer); otherwise the model value shows then.
  enum class FillMode { removed, forwards, backwards, both };
  FillMode fillMode = FillMode::removed;
  // Called once: true when it ran to its end, false when removed before.
  std::function<void(bool finished)> completion;

  // The whole active time (repeats and reversal included).
  double activeDuration() const;
  // The eased progress at a local time since the start (clamped to the end).
  double progressAt(double localTime) const;
  bool isFinishedAt(double localTime) const;
  // The time whose value shows at a local time, by the fill mode; none when the model
  // value shows.
  std::optional<double> shownTime(double localTime) const;
  // The value shown at a local time, given the model value of the key.
  virtual LayerValue valueAt(double localTime, const LayerValue& modelValue) const = 0;
};

class BasicAnimation : public Animation {
public:
  // Either missing: the model value (to) or the value before the change (from).
  std::optional<LayerValue> fromValue;
  std::optional<LayerValue> toValue;
  std::shared_ptr<Animation> copy() const override;
  LayerValue valueAt(double localTime, const LayerValue& modelValue) const override;
};

class KeyframeAnimation : public Animation {
public:
  std::vector<LayerValue> values;
  // Fractions 0 … 1, one per value; empty spreads the values evenly.
  std::vector<double> keyTimes;
  std::shared_ptr<Animation> copy() const override;
  LayerValue valueAt(double localTime, const LayerValue& modelValue) const override;
};

// A damped spring from fromValue to toValue; its duration is what the caller sets
// (settlingDuration() is the time it needs to come to rest).
class SpringAnimation : public BasicAnimation {
public:
  double mass = 1;
  double stiffness = 100;
  double damping = 10;
  double initialVelocity = 0;
  double settlingDuration() const;
  std::shared_ptr<Animation> copy() const override;
  LayerValue valueAt(double localTime, const LayerValue& modelValue) const override;
  // The spring's fraction of the way at a time (may overshoot 1).
  double springFraction(double time) const;
};

} // namespace zentact
