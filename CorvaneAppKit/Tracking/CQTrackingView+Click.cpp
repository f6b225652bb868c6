#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/time/Clock.h"

#include <cmath>

namespace zentact {

namespace {

double monotonicNow() {
  return basis::Clock::current().monotonicNow();
}

QPointF absoluteVelocity(const QPointF& movement, double elapsed) {
  return QPointF(std::abs(movement.x()) / elapsed, std::abs(movement.y()) / elapsed);
}

QString dragStateText(std::optional<CQTrackingView::DragState> state) {
  if (!state) return QStringLiteral("none");
  switch (*state) {
    case CQTrackingView::DragState::started:
      return QStringLiteral("started");
    case CQTrackingView::DragState::ended:
      return QStringLiteral("ended");
    case CQTrackingView::DragState::cancelled:
      return QStringLiteral("cancelled");
  }
  return {};
}

// The click-gate tolerance after the view's frame changed during the press.
constexpr double kFrameChangeTolerance = 1.5;

} // namespace

void CQTrackingView::mouseDraggedImpl(const ui::Event& x) {
  const double elapsed = monotonicNow() - draggedLastTimeStamp_;
  const QPointF p = dragView()->convertPointFrom(x.locationInWindow, nullptr);
  const QPointF movement = p - draggedPoint;
  const QPointF distance = p - draggedStartPoint;
  const double length = std::hypot(std::abs(distance.x()), std::abs(distance.y()));
  if (!draggingState_ && !(length >= mouseDragMinMovementThreshold)) return;
  const bool justStarted = !draggingState_;
  draggingState_ = DragState::started;
  const QPointF velocity = absoluteVelocity(movement, elapsed);
  mouseDebug(debugMouseEvents || debugMouseDraggingEvents,
             QStringLiteral("Dragging -> ") + pointText(p) + QStringLiteral(", distance: ") +
                 QString::number(length) + QStringLiteral(" ") + pointText(distance));
  draggedLastTimeStamp_ = monotonicNow();
  draggedPoint = p;
  draggedLastVelocity_ = velocity;
  withCurrentMouseTrackingEvent(x, [&] {
    if (auto callback = mouseDraggingUpdateCallback)
      callback(*this, DragState::started, justStarted, distance, movement, velocity);
    mouseDidDrag(*this, justStarted, distance, velocity, x);
  });
}

void CQTrackingView::mouseUpImpl(const ui::Event& r) {
  mouseDebug(debugMouseEvents || debugMouseClicks || debugMouseDraggingEvents,
             QStringLiteral("mouseUp Impl"));
  const bool wasPressed = isMousePressed_;
  const bool repeatFired = mouseLongPressRepeatDidFire_;
  const bool frameChanged = frameChangedWhileMouseWasDown_;
  const QPointF releasePoint = dragView()->convertPointFrom(r.locationInWindow, nullptr);
  const QPointF totalDistance = draggedPoint - draggedStartPoint;
  const QPointF movement = releasePoint - draggedPoint;
  const double elapsed = monotonicNow() - draggedLastTimeStamp_;
  setMousePressed(false);

  bool passes = wasPressed && isMouseOver_;
  if (passes && frameChanged &&
      (draggingState_ == DragState::started || draggingState_ == DragState::cancelled))
    passes = std::abs(totalDistance.x()) <= kFrameChangeTolerance &&
             std::abs(totalDistance.y()) <= kFrameChangeTolerance;
  const bool decides = passes && isUserInteractionEnabled();

  enum class Delivery { none, single, doubleClick };
  Delivery delivery = Delivery::none;
  if (decides) {
    // A release that is no mouse event (Escape ending a drag) has no click count of its
    // own: it is no click.
    const bool isMouseRelease = r.type == ui::Event::Type::leftMouseUp ||
                                r.type == ui::Event::Type::rightMouseUp ||
                                r.type == ui::Event::Type::otherMouseUp;
    if (!isMouseRelease) {
      passes = false;
    } else {
      const bool isDouble =
          previousMouseUpEventTimestamp_ && r.clickCount == 2 &&
          r.timestamp - *previousMouseUpEventTimestamp_ >= 0 &&
          r.timestamp - *previousMouseUpEventTimestamp_ <= ui::Event::doubleClickInterval();
      if (mouseDoubleClickedCallback) {
        delivery = isDouble ? Delivery::doubleClick : Delivery::single;
      } else if (isDouble) {
        delivery = withCurrentMouseTrackingEvent(r, [&] { return mouseDidDoubleClick(*this); })
                       ? Delivery::none
                       : Delivery::single;
      } else {
        delivery = Delivery::single;
      }
    }
  }

  bool consumed = false;
  if (draggingState_) {
    const DragState reported =
        *draggingState_ == DragState::cancelled ? DragState::cancelled : DragState::ended;
    withCurrentMouseTrackingEvent(r, [&] {
      if (auto callback = mouseDraggingUpdateCallback)
        callback(*this, reported, false, totalDistance, movement,
                 absoluteVelocity(movement, elapsed));
      consumed = mouseDidEndDrag(*this, totalDistance, draggedLastVelocity_);
    });
  }
  if (!consumed) {
    if (wasPressed && !decides) {
      logwell.warnLog([&] {
        return QStringLiteral("Mouse") + logLabel() +
               QStringLiteral(": Click gate rejected release. isMouseOver: ") +
               (isMouseOver_ ? QStringLiteral("true") : QStringLiteral("false")) +
               QStringLiteral(". draggingState: ") + dragStateText(draggingState_) +
               QStringLiteral(". Total drag distance: ") + pointText(totalDistance) +
               QStringLiteral(". Event window location: ") + pointText(r.locationInWindow);
      });
    }
    if (!repeatFired && passes) {
      withCurrentMouseTrackingEvent(r, [&] {
        if (delivery == Delivery::doubleClick) {
          if (auto callback = mouseDoubleClickedCallback) callback(*this);
          mouseDidDoubleClick(*this);
        } else if (delivery == Delivery::single) {
          if (auto callback = mouseClickedCallback) callback(*this);
          mouseDidClick(*this);
          clickPublisher_.send(this);
        }
      });
    }
  }
  draggedPoint = QPointF();
  draggedLastVelocity_ = QPointF();
  draggingState_.reset();
  mouseLongPressRepeatDidFire_ = false;
  previousMouseUpEventTimestamp_ = r.timestamp;
}

void CQTrackingView::performSimulatedClick() {
  if (!isUserInteractionEnabled()) return;
  performingSimulatedClick_ = true;
  updateBackgroundLayers();
  basis::DispatchQueue::main().asyncAfter(0.1, [weak = weakSelf()] {
    CQTrackingView* view = weak.get();
    if (!view) return;
    view->performingSimulatedClick_ = false;
    view->updateBackgroundLayers();
    view->accessibilityPerformPress();
  });
}

} // namespace zentact
