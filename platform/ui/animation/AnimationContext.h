#pragma once
// ui::AnimationContext: how changes made through animator proxies (a view's or a
// window's animator()) animate: duration (0.25 s unless set), timing function, whether
// layer changes inside it animate implicitly, and a completion handler that runs once
// every animation started inside the group has ended.
//
// Groups nest: runAnimationGroup opens a context (and a layer Transaction with its
// duration), runs the changes, closes it. Outside any group the default context
// holds. Animator animations are stepped by Fundex's frame ticker on the main queue, so
// TestClock/TestLoop advances drive them; a new animation of the same property of the
// same object replaces the running one, which stops where it was.
//
// Main thread only.

#include "Fundex/CALayer/Animation.h"

#include <functional>
#include <optional>

namespace ui {

class AnimationContext {
public:
  // The innermost open context (the default one outside any group).
  static AnimationContext& current();

  double duration() const { return duration_; }
  void setDuration(double seconds);
  const std::optional<zentact::TimingFunction>& timingFunction() const { return timing_; }
  void setTimingFunction(std::optional<zentact::TimingFunction> timing) {
    timing_ = std::move(timing);
  }
  bool allowsImplicitAnimation() const { return allowsImplicitAnimation_; }
  void setAllowsImplicitAnimation(bool allows) { allowsImplicitAnimation_ = allows; }
  // Runs once the group's animations have ended (set inside the group).
  void setCompletionHandler(std::function<void()> handler);

  // Opens a group, runs the changes with its context, closes it; the completion runs
  // after the group's animations (at once when there were none).
  static void runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                std::function<void()> completion = {});
  static void beginGrouping();
  static void endGrouping();

  // Animates one property of an object from a value to another with the current
  // context, calling apply with each frame's value and the final value last. A
  // duration of 0 applies the final value at once.
  static void animate(const void* object, const QString& key, const zentact::LayerValue& from,
                      const zentact::LayerValue& to,
                      std::function<void(const zentact::LayerValue&)> apply);
  // Stops the running animation of the property, where it is; false when none runs.
  static bool stopAnimation(const void* object, const QString& key);
  // Stops every running animation of the object (one that goes away).
  static void stopAnimations(const void* object);
  // Whether an animator animation of the property is running.
  static bool isAnimating(const void* object, const QString& key);

  struct Group;

private:
  double duration_ = 0.25;
  std::optional<zentact::TimingFunction> timing_;
  bool allowsImplicitAnimation_ = false;
  std::shared_ptr<Group> group_;
};

} // namespace ui
