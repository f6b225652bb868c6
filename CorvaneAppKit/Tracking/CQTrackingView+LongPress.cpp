#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "CorvaneAppKit/Tracking/KitTimer.h"

#include "ui/menus/Menu.h"
#include "ui/window/Window.h"

#include "basis/time/Clock.h"

#include <cmath>

namespace zentact {

bool CQTrackingView::longPressMenuIsPossible() const {
  return longClickCanShowContextMenu && bool(contextMenuRequestedCallback);
}

bool CQTrackingView::repeatIsPossible() const {
  return longPressRepeatEnabled_ && bool(mouseLongPressRepeatCallback) &&
         !ignoreMouseClicksOnSelf && !longPressMenuIsPossible();
}

bool CQTrackingView::hasLongPressTimer() const {
  return longPressTimer_ && longPressTimer_->isValid();
}

bool CQTrackingView::hasRepeatTimers() const {
  return (repeatDelayTimer_ && repeatDelayTimer_->isValid()) ||
         (repeatTimer_ && repeatTimer_->isValid());
}

void CQTrackingView::startLongPressTimer() {
  stopLongPressTimer();
  if (!longClickCanShowContextMenu) return;
  longPressTimer_ = KitTimer::scheduled(longClickContextMenuTimeout_, false, [weak = weakSelf()] {
    if (CQTrackingView* view = weak.get()) view->longPressTimerFired();
  });
  mouseDebug(debugMouseEvents, QStringLiteral("START LONG PRESS TIMER"));
}

void CQTrackingView::stopLongPressTimer() {
  if (longPressTimer_ && longPressTimer_->isValid()) {
    longPressTimer_->invalidate();
    mouseDebug(debugMouseEvents, QStringLiteral("STOP LONG PRESS TIMER"));
  }
  longPressTimer_.reset();
}

void CQTrackingView::longPressTimerFired() {
  mouseDebug(debugMouseEvents || debugMouseClicks, QStringLiteral("long press timer fired"));
  stopLongPressTimer();
  if (dragPolicy_ == MouseDragTerminalPolicy::physicalLeftButtonReleaseOnly) return;
  const auto event = currentEventOrWindowEvent();
  if (!event) return;
  if (event->modifierFlags != 0 || isContextMenuShowing_ || !contextMenuRequestedCallback) return;
  auto callback = contextMenuRequestedCallback;
  const std::optional<ContextMenu> answer = callback(*this, false, true);
  if (!answer || !answer->menu) return;
  mouseDebug(debugMouseEvents || debugMouseClicks, QStringLiteral("Mouse long press Menu"));
  requestedMenu_ = answer->menu;
  presentContextMenu(answer->menu.get(), *event, answer->pointToShow, answer->selectedItem);
}

void CQTrackingView::presentContextMenu(ui::Menu* menu, const ui::Event& event,
                                        std::optional<QPointF> at, ui::MenuItem* positioningItem) {
  // The windowing layer pops a menu up at a point; it has no positioning item.
  (void)positioningItem;
  if (dragPolicy_ == MouseDragTerminalPolicy::physicalLeftButtonReleaseOnly || !menu) return;
  isContextMenuShowing_ = true;
  menu->popUp(at ? *at : QPointF(0, 0), this, event.modifierFlags);
  std::optional<double> end;
  const auto after = currentEventOrWindowEvent();
  if (after && after->type == ui::Event::Type::leftMouseUp && after->window == event.window)
    end = after->timestamp;
  else if (!(pressedMouseButtons() & 1u))
    end = basis::Clock::current().monotonicNow();
  if (end) reportPressBoundaryDidEnd(*end);
  setMousePressed(false);
}

void CQTrackingView::showContextMenu(std::optional<QPointF> position) {
  if (dragPolicy_ == MouseDragTerminalPolicy::physicalLeftButtonReleaseOnly) return;
  if (const auto event = currentEventOrWindowEvent())
    if (ui::Menu* menu = menuForEvent(*event))
      presentContextMenu(menu, *event, position ? *position : QPointF(0, -8), nullptr);
  scheduleMouseOverVerificationAfterInteraction();
}

void CQTrackingView::startMouseLongPressRepeatDelayTimer() {
  stopMouseLongPressRepeatTimers();
  if (!repeatIsPossible()) return;
  const double delay =
      std::isnan(mouseLongPressRepeatDelay) ? 0.01 : std::max(mouseLongPressRepeatDelay, 0.01);
  repeatDelayTimer_ = KitTimer::scheduled(delay, false, [weak = weakSelf()] {
    if (CQTrackingView* view = weak.get()) view->mouseLongPressRepeatDelayTimerFired();
  });
}

void CQTrackingView::mouseLongPressRepeatDelayTimerFired() {
  repeatDelayTimer_.reset();
  if (!fireMouseLongPressRepeat()) {
    stopMouseLongPressRepeatTimers();
    return;
  }
  const double interval = std::isnan(mouseLongPressRepeatInterval)
                              ? 0.01
                              : std::max(mouseLongPressRepeatInterval, 0.01);
  repeatTimer_ = KitTimer::scheduled(interval, true, [weak = weakSelf()] {
    if (CQTrackingView* view = weak.get()) view->mouseLongPressRepeatTimerFired();
  });
}

void CQTrackingView::mouseLongPressRepeatTimerFired() {
  if (!fireMouseLongPressRepeat()) stopMouseLongPressRepeatTimers();
}

bool CQTrackingView::fireMouseLongPressRepeat() {
  if (!repeatIsPossible() || !isUserInteractionEnabled() || !isMousePressed_ || !isMouseOver_ ||
      draggingState_ || isContextMenuShowing_)
    return false;
  mouseLongPressRepeatDidFire_ = true;
  auto callback = mouseLongPressRepeatCallback;
  callback(*this);
  return true;
}

void CQTrackingView::stopMouseLongPressRepeatTimers() {
  if (repeatDelayTimer_) repeatDelayTimer_->invalidate();
  if (repeatTimer_) repeatTimer_->invalidate();
  repeatDelayTimer_.reset();
  repeatTimer_.reset();
}

} // namespace zentact
