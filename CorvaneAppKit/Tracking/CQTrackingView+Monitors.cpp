#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "CorvaneAppKit/Tracking/KitSystem.h"

#include "Fundex/DispatchQueue/Debouncer.h"
#include "ui/menus/Menu.h"
#include "ui/window/Window.h"

#include "basis/dispatch/DispatchQueue.h"

namespace zentact {

namespace {

constexpr unsigned long long bits(std::initializer_list<int> types) {
  unsigned long long mask = 0;
  for (int t : types) mask |= 1ull << t;
  return mask;
}

// What the monitors watch: every mouse event a pointer over the view can see; the
// entered monitor leaves out the secondary mouse-downs it never intercepts.
constexpr unsigned long long kMouseDownMonitorMask =
    bits({1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 17, 19, 20, 22, 25, 31});
constexpr unsigned long long kMouseEnteredMonitorMask =
    bits({1, 2, 4, 5, 6, 7, 8, 9, 12, 17, 19, 20, 22, 31});

QString flagText(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void CQTrackingView::setMousePressed(bool pressed) {
  if (pressed == isMousePressed_) return;
  isMousePressed_ = pressed;
  if (!superview()) return;
  mouseDebug(debugMouseEvents || debugMouseClicks || debugMouseDraggingEvents,
             QStringLiteral("pressed: ") + flagText(pressed));
  isContextMenuShowing_ = false;
  const auto event = currentEventOrWindowEvent();
  const unsigned flags = event ? event->modifierFlags : 0;
  commandKeyIsPressed_ = flags & ui::Event::kCommand;
  shiftKeyIsPressed_ = flags & ui::Event::kShift;
  updateBackgroundLayers();
  updateTrackingAreas();
  postMouseStateChange(MouseStateChangeType::pressedState);
  if (pressed) {
    mouseLongPressRepeatDidFire_ = false;
    startLongPressTimer();
    startMouseLongPressRepeatDelayTimer();
  } else {
    frameChangedWhileMouseWasDown_ = false;
    stopLongPressTimer();
    stopMouseLongPressRepeatTimers();
  }
}

void CQTrackingView::setMouseOver(bool over) {
  if (over == isMouseOver_) return;
  isMouseOver_ = over;
  if (!superview()) return;
  mouseDebug(debugMouseEvents, QStringLiteral("over: ") + flagText(over));
  updateBackgroundLayers();
  postMouseStateChange(MouseStateChangeType::overOrNot);
  if (over) {
    if (mouseDownMonitor_) return;
    mouseDebug(debugMouseEvents, QStringLiteral("EVENT MONITOR: Installed"));
    mouseDownMonitor_ = ui::EventMonitor::addLocalMonitor(
        kMouseDownMonitorMask,
        [weak = weakSelf()](const ui::Event& event) -> std::optional<ui::Event> {
          CQTrackingView* view = weak.get();
          if (!view || !view->inputEventAdmission.allowsHardwareEvents) return event;
          auto passed = view->withCurrentMouseTrackingEvent(
              event, [&] { return view->handleMouseDownMonitorEvent(event, true, true); });
          // A consumed event still goes on: the menu it opened has run by now.
          return passed ? passed : event;
        });
    return;
  }
  if (mouseDownMonitor_) {
    mouseDebug(debugMouseEvents, QStringLiteral("EVENT MONITOR: Removed mouse over"));
    removeLocalMouseDownEventMonitor();
  }
  // A press whose release never arrived ends when the pointer leaves.
  if (isMousePressed_ && !isMouseDownHandling_ && pressedMouseButtons() == 0)
    setMousePressed(false);
}

void CQTrackingView::setMouseEntered(bool entered) {
  if (entered == isMouseEntered_) return;
  isMouseEntered_ = entered;
  if (!superview()) return;
  mouseDebug(debugMouseEvents, QStringLiteral("entered: ") + flagText(entered));
  updateBackgroundLayers();
  if (!entered) {
    if (enteredMonitor_) {
      mouseDebug(debugMouseEvents, QStringLiteral("EVENT ENTERED MONITOR: Removed mouse entered"));
      removeLocalMouseEnteredEventMonitor();
    }
    return;
  }
  if (enteredMonitor_ || !alwaysTrackMouseEvenWhenDisabled) return;
  mouseDebug(debugMouseEvents, QStringLiteral("EVENT ENTERED MONITOR: Installed"));
  enteredMonitor_ = ui::EventMonitor::addLocalMonitor(
      kMouseEnteredMonitorMask,
      [weak = weakSelf()](const ui::Event& event) -> std::optional<ui::Event> {
        CQTrackingView* view = weak.get();
        if (!view || !view->inputEventAdmission.allowsHardwareEvents) return event;
        view->withCurrentMouseTrackingEvent(event, [&] {
          view->mouseDebug(view->debugMouseEvents, QStringLiteral("EVENT MONITOR: Checking..."));
          const HoverResolution r = view->resolveMouseOver(event.locationInWindow, false);
          view->setMouseEntered(r.entered);
          view->setMouseOver(r.over);
        });
        return event;
      });
}

std::optional<ui::Event> CQTrackingView::handleMouseDownMonitorEvent(
    const ui::Event& event, bool allowsSecondaryClickInterception,
    bool defersDuringViewportInteraction) {
  mouseDebug(debugMouseEvents, QStringLiteral("EVENT MONITOR: Checking..."));
  if (defersDuringViewportInteraction && isViewportInteractionActive()) {
    hasDeferredViewportWork_ = true;
  } else {
    const HoverResolution r = resolveMouseOver(event.locationInWindow, false);
    setMouseEntered(r.entered);
    setMouseOver(r.over);
  }
  if (!kitSystemIsAtLeast26() || !allowsSecondaryClickInterception ||
      !interceptSecondaryClickWithLocalMonitor)
    return event;
  using Type = ui::Event::Type;
  const bool secondary =
      event.type == Type::rightMouseDown ||
      (event.type == Type::otherMouseDown && event.buttonNumber == 2) ||
      (event.type == Type::leftMouseDown && (event.modifierFlags & ui::Event::kControl));
  if (!secondary) return event;
  if (!bounds().contains(convertPointFrom(event.locationInWindow, nullptr))) return event;
  if (!contextMenuRequestedCallback) return event;
  auto callback = contextMenuRequestedCallback;
  const std::optional<ContextMenu> answer = callback(*this, false, false);
  if (!answer || !answer->menu) return event;
  requestedMenu_ = answer->menu;
  stopLongPressTimer();
  setMousePressed(true);
  presentContextMenu(answer->menu.get(), event, answer->pointToShow, answer->selectedItem);
  return std::nullopt;
}

void CQTrackingView::installLocalOptionKeyEventMonitor() {
  optionSubscription_.cancel();
  optionDebouncer_.reset();
  if (!optionKeyCanRefreshView_) {
    const bool was = optionKeyFlag_;
    optionKeyFlag_ = false;
    if (was) optionStateDidChange();
    return;
  }
  // Only a value that stands for 0.1 s reaches the view.
  optionDebouncer_ = std::make_unique<Debouncer>(0.1);
  CQModifierKeyListener& listener = CQModifierKeyListener::shared();
  optionSubscription_ = listener.publisher().subscribe([weak = weakSelf()](const bool& pressed) {
    CQTrackingView* view = weak.get();
    if (!view || !view->optionDebouncer_) return;
    view->optionDebouncer_->debounce(basis::DispatchQueue::main(), [weak, pressed] {
      CQTrackingView* view = weak.get();
      if (!view) return;
      view->mouseDebug(view->debugMouseEvents, QStringLiteral("Option Key: ") + flagText(pressed));
      const bool changed = pressed != view->optionKeyFlag_;
      view->optionKeyFlag_ = pressed;
      if (changed) view->optionStateDidChange();
    });
  });
  listener.startMonitoring(true);
  const bool pressed = listener.optionKeyIsPressed();
  const bool changed = pressed != optionKeyFlag_;
  optionKeyFlag_ = pressed;
  if (changed) optionStateDidChange();
}

} // namespace zentact
