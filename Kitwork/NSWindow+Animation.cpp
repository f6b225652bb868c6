#include "Kitwork/NSWindow+Animation.h"

#include "basis/dispatch/DispatchQueue.h"
#include "ui/animation/AnimationContext.h"
#include "ui/window/Window.h"

#include <QPointer>
#include <QWidget>

#include <cmath>

namespace zentact {
namespace {

constexpr int kNoAnimationBehavior = 0;
constexpr double kShakeDistancePerVigour = 350;
constexpr double kDefaultFadeDuration = 0.25;

// A window lives as long as its host widget, which it deletes on destruction.
QPointer<QWidget> guardOf(ui::Window& window) {
  return QPointer<QWidget>(window.widget());
}

} // namespace

void run(PresentationFunction function, ui::Window& window) {
  switch (function) {
    case PresentationFunction::makeKey:
      window.makeKeyWindow();
      break;
    case PresentationFunction::makeKeyAndOrderFront:
      window.makeKeyAndOrderFront();
      break;
    case PresentationFunction::orderFront:
      window.orderFront();
      break;
    case PresentationFunction::orderFrontRegardless:
      window.orderFrontRegardless();
      break;
  }
}

void run(CloseFunction function, ui::Window& window) {
  switch (function) {
    case CloseFunction::orderOut:
      window.orderOut();
      break;
    case CloseFunction::close:
      window.close();
      break;
    case CloseFunction::performClose:
      window.performClose();
      break;
  }
}

void withAnimationDisabled(ui::Window& window, const std::function<void()>& block) {
  const int remembered = window.animationBehavior();
  window.setAnimationBehavior(kNoAnimationBehavior);
  block();
  ui::Window* target = &window;
  basis::DispatchQueue::main().async([target, guard = guardOf(window), remembered] {
    if (guard) target->setAnimationBehavior(remembered);
  });
}

void shake(ui::Window& window, int numberOfShakes, double duration, double vigour) {
  const QPointF origin = window.frame().topLeft();
  const double d = kShakeDistancePerVigour * vigour;
  // The path's corners, passed through at even intervals.
  std::vector<QPointF> points{origin};
  for (int i = 0; i < numberOfShakes; ++i) {
    points.emplace_back(origin.x() - d, origin.y());
    points.emplace_back(origin.x() + d, origin.y());
  }
  points.push_back(origin);
  const double segments = double(points.size() - 1);
  ui::Window* target = &window;
  ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
    context.setDuration(duration);
    context.setTimingFunction(TimingFunction::linear());
    ui::AnimationContext::animate(
        target, QStringLiteral("frameOrigin"), 0.0, segments,
        [target, points](const LayerValue& value) {
          const double at = std::get<double>(value);
          const std::size_t i = std::min(points.size() - 2, std::size_t(std::floor(at)));
          const double fraction = at - double(i);
          target->setFrameOrigin(points[i] + (points[i + 1] - points[i]) * fraction);
        });
  });
}

void fadeIn(ui::Window& window, double duration, std::optional<TimingFunction> timingFunction,
            double startingAlpha, double targetAlpha, PresentationFunction presentation,
            std::function<void()> completionHandler) {
  window.setAlphaValue(startingAlpha);
  run(presentation, window);
  ui::AnimationContext::runAnimationGroup(
      [&](ui::AnimationContext& context) {
        context.setDuration(duration);
        context.setTimingFunction(timingFunction);
        window.animator().setAlphaValue(targetAlpha);
      },
      [guard = guardOf(window), completionHandler] {
        if (guard && completionHandler) completionHandler();
      });
}

void fadeIn(ui::Window& window) {
  fadeIn(window, kDefaultFadeDuration, TimingFunction::defaultCurve(), 0.0, 1.0,
         PresentationFunction::makeKeyAndOrderFront);
}

void fadeOut(ui::Window& window, double duration, std::optional<TimingFunction> timingFunction,
             double targetAlpha, bool resetAlphaAfterAnimation, CloseFunction close,
             std::function<void()> completionHandler) {
  const double remembered = window.alphaValue();
  ui::Window* target = &window;
  ui::AnimationContext::runAnimationGroup(
      [&](ui::AnimationContext& context) {
        context.setDuration(duration);
        context.setTimingFunction(timingFunction);
        window.animator().setAlphaValue(targetAlpha);
      },
      [target, guard = guardOf(window), remembered, resetAlphaAfterAnimation, close,
       completionHandler] {
        if (!guard) return;
        run(close, *target);
        // Closing may have released the window.
        if (guard && resetAlphaAfterAnimation) target->setAlphaValue(remembered);
        if (completionHandler) completionHandler();
      });
}

void fadeOut(ui::Window& window) {
  fadeOut(window, kDefaultFadeDuration, TimingFunction::defaultCurve(), 0.0, true,
          CloseFunction::orderOut);
}

} // namespace zentact
