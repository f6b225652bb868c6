#include "CorvaneAppKit/FastScroll/CQFastScrollIndexView.h"

#include "CorvaneAppKit/Tracking/KitTimer.h"

#include <algorithm>
#include <cmath>

namespace zentact {

namespace {
constexpr double kFrame = 1.0 / 60;
constexpr double kRevealFadeDuration = 0.22;
constexpr double kRangeFadeInDuration = 0.15;
constexpr double kRangeFadeOutDuration = 0.2;
constexpr double kCurrentTransitionDuration = 0.16;
constexpr double kSelectedTransitionDuration = 0.12;

double easeOutCubic(double t) {
  return 1 - std::pow(1 - t, 3);
}
} // namespace

void CQFastScrollIndexView::stopRun(AnimationRun& run) {
  ++run.generation;
  if (run.timer) run.timer->invalidate();
  run.timer.reset();
}

void CQFastScrollIndexView::startRun(AnimationRun& run, double duration,
                                     std::function<void(double)> step, std::function<void()> end) {
  const long long generation = run.generation;
  std::weak_ptr<ui::View> weak = weak_from_this();
  // Frames are counted, not clocked: a late firing does not skip ahead.
  auto elapsed = std::make_shared<double>(0);
  AnimationRun* target = &run;
  run.timer = KitTimer::scheduled(
      kFrame, true,
      [weak, target, generation, elapsed, duration, step = std::move(step), end = std::move(end)] {
        auto self = std::static_pointer_cast<CQFastScrollIndexView>(weak.lock());
        if (!self || target->generation != generation || !target->timer) return;
        *elapsed += kFrame;
        const double t = std::min(*elapsed / duration, 1.0);
        step(t);
        self->setNeedsDisplay(true);
        if (t >= 1) {
          target->timer->invalidate();
          target->timer.reset();
          end();
        }
      });
}

void CQFastScrollIndexView::beginRevealFadeOut() {
  stopRun(revealFade_);
  revealFadeOpacity_ = 1;
  startRun(
      revealFade_, kRevealFadeDuration, [this](double t) { revealFadeOpacity_ = 1 - t * t; },
      [this] {
        interactionRevealCenterY_.reset();
        revealFadeOpacity_ = 1;
        setNeedsDisplay(true);
      });
}

void CQFastScrollIndexView::beginItemRangeBackgroundFadeIn() {
  // Stops a running fade-out even when nothing new starts.
  stopRun(itemRangeBackgroundFade_);
  const double from = itemRangeBackgroundOpacity_;
  if (from >= 1) return;
  startRun(
      itemRangeBackgroundFade_, kRangeFadeInDuration,
      [this, from](double t) {
        itemRangeBackgroundOpacity_ = from + (1 - from) * (1 - (1 - t) * (1 - t));
      },
      [this] {
        itemRangeBackgroundOpacity_ = 1;
        setNeedsDisplay(true);
      });
}

void CQFastScrollIndexView::beginItemRangeBackgroundFadeOut() {
  stopRun(itemRangeBackgroundFade_);
  const double from = itemRangeBackgroundOpacity_;
  if (from <= 0) return;
  startRun(
      itemRangeBackgroundFade_, kRangeFadeOutDuration,
      [this, from](double t) { itemRangeBackgroundOpacity_ = from * (1 - t) * (1 - t); },
      [this] {
        itemRangeBackgroundOpacity_ = 0;
        setNeedsDisplay(true);
      });
}

void CQFastScrollIndexView::beginCurrentIndexTransition(std::optional<int> from) {
  stopRun(currentIndexTransition_);
  previousCurrentIndex_ = from;
  currentIndexTransitionProgress_ = 0;
  setNeedsDisplay(true);
  startRun(
      currentIndexTransition_, kCurrentTransitionDuration,
      [this](double t) {
        currentIndexTransitionProgress_ = easeOutCubic(t);
        invalidateContentLayerCache();
      },
      [this] {
        previousCurrentIndex_.reset();
        currentIndexTransitionProgress_ = 1;
      });
}

void CQFastScrollIndexView::beginSelectedIndexTransition(std::optional<int> from) {
  stopRun(selectedIndexTransition_);
  previousSelectedIndex_ = from;
  selectedIndexTransitionProgress_ = 0;
  invalidateContentLayerCache();
  invalidateGlyphMaskCache();
  setNeedsDisplay(true);
  startRun(
      selectedIndexTransition_, kSelectedTransitionDuration,
      [this](double t) {
        selectedIndexTransitionProgress_ = easeOutCubic(t);
        invalidateContentLayerCache();
        invalidateGlyphMaskCache();
      },
      [this] {
        previousSelectedIndex_.reset();
        selectedIndexTransitionProgress_ = 1;
      });
}

void CQFastScrollIndexView::invalidateAnimationTimers() {
  stopRun(revealFade_);
  stopRun(itemRangeBackgroundFade_);
  stopRun(currentIndexTransition_);
  stopRun(selectedIndexTransition_);
}

} // namespace zentact
