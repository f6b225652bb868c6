#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "Kitwork/NSView+Hierarchy.h"
#include "ui/application/Application.h"
#include "ui/window/Window.h"

#include "basis/notify/NotificationCenter.h"
#include "basis/time/Clock.h"

#include <QApplication>

#include <cmath>
#include <limits>

namespace zentact {

namespace {

using Type = ui::Event::Type;
constexpr unsigned long long mask(Type type) {
  return ui::Event::maskOf(type);
}
// Left up, right up, left dragged, key down.
constexpr unsigned long long kStandardLoopMask = 0x454;
// Left up, right down and up, left and right dragged, key down, other down, up, dragged.
constexpr unsigned long long kPhysicalLoopMask = 0xE0004DC;

double monotonicNow() {
  return basis::Clock::current().monotonicNow();
}

} // namespace

void CQTrackingView::mouseDown(const ui::Event& e) {
  if (!isUserInteractionEnabled()) return;
  if (ignoreMouseClicksOnSelf) {
    View::mouseDown(e);
    return;
  }
  const HoverResolution strict = resolveMouseOver(e.locationInWindow, true);
  if (!strict.over) {
    logwell.warnLog([&] {
      ui::View& ancestor = farthestAncestor(*this);
      const QPointF p = ancestor.superview()
                            ? ancestor.superview()->convertPointFrom(e.locationInWindow, nullptr)
                            : e.locationInWindow;
      ui::View* winner = ancestor.hitTest(p);
      return QStringLiteral("Mouse") + logLabel() +
             QStringLiteral(
                 ": Admission rejected. Gate: strict hit-test confirmation. Event window "
                 "location: ") +
             pointText(e.locationInWindow) + QStringLiteral(". Strict hit-test winner class: ") +
             (winner ? winner->className() : QStringLiteral("nil"));
    });
  }
  if (mouseDownWillBeginCallback) {
    auto callback = mouseDownWillBeginCallback;
    if (!withCurrentMouseTrackingEvent(e, [&] { return callback(*this); })) return;
  }
  if (strict.over) reportPressBoundaryDidBegin(e);
  isMouseDownHandling_ = true;
  beginDragSession(e);
  withCurrentMouseTrackingEvent(e, [&] {
    setMouseEntered(strict.entered);
    setMouseOver(strict.over);
    setMousePressed(isMouseOver_);
  });
  draggedStartPoint = dragView()->convertPointFrom(e.locationInWindow, nullptr);
  draggedPoint = draggedStartPoint;
  draggingState_.reset();
  draggedLastVelocity_ = QPointF();
  frameChangedWhileMouseWasDown_ = false;
  wasSelectedBeforeMouseDown_ = isSelected_;
  mouseDebug(debugMouseEvents || debugMouseDraggingEvents,
             QStringLiteral("down. Drag start point: ") + pointText(draggedStartPoint));
  withCurrentMouseTrackingEvent(e, [&] { mouseDownImpl(e); });

  bool handled = false;
  std::optional<ui::Event> finalEvent;
  ui::Event lastSeen = e;
  const auto finish = [&] {
    isMouseDownHandling_ = false;
    endDragSession();
    if (auto callback = mouseDownTrackingDidEndCallback)
      withCurrentMouseTrackingEvent(lastSeen, [&] { callback(*this); });
  };
  if (!isMousePressed_) {
    finish();
    return;
  }
  mouseDebug(debugMouseEvents || debugMouseDraggingEvents,
             QStringLiteral("Drag started monitoring at: ") + pointText(draggedStartPoint));
  draggedLastTimeStamp_ = monotonicNow();
  withCurrentMouseTrackingEvent(e, [&] {
    if (auto callback = mousePressedDownCallback) callback(*this);
    mouseDidPressDown(*this);
  });

  // A menu at once: on a view without a click handler, or for a press without Option,
  // Command or Control.
  bool menuShown = false;
  const bool mayOpenMenuAtOnce =
      (!mouseClickedCallback && !assumeMouseClickCallbackIsAssigned) ||
      !(e.modifierFlags & (ui::Event::kOption | ui::Event::kCommand | ui::Event::kControl));
  if (contextMenuRequestedCallback) {
    auto callback = contextMenuRequestedCallback;
    const std::optional<ContextMenu> answer =
        withCurrentMouseTrackingEvent(e, [&] { return callback(*this, true, false); });
    if (answer && mayOpenMenuAtOnce && e.type == Type::leftMouseDown && answer->menu) {
      mouseDebug(debugMouseEvents || debugMouseClicks, QStringLiteral("mousedown - Show MENU"));
      requestedMenu_ = answer->menu;
      withCurrentMouseTrackingEvent(e, [&] {
        presentContextMenu(answer->menu.get(), e, answer->pointToShow, answer->selectedItem);
      });
      menuShown = true;
      handled = true;
    }
  }

  if (!menuShown && e.type != Type::leftMouseUp) {
    int emptyPolls = 0;
    bool keyCancelled = false;
    bool loggedOnce = false;
    std::optional<Type> previousType;
    const auto cancelDrag = [&] {
      draggingState_ = DragState::cancelled;
      stopLongPressTimer();
    };
    for (;;) {
      const bool physical = dragPolicy_ == MouseDragTerminalPolicy::physicalLeftButtonReleaseOnly;
      if (!physical && previousType == Type::rightMouseUp) break;
      if (dragCancellationRequested_) {
        cancelDrag();
        break;
      }
      ui::Window* loopWindow = physical ? dragTrackingWindow_ : window();
      if (!loopWindow) {
        if (physical) draggingState_ = DragState::cancelled;
        break;
      }
      if (!loggedOnce) mouseDebug(debugMouseClicks, QStringLiteral("..... mouse down.."));
      loggedOnce = true;
      mouseDebug(debugMouseEvents, QStringLiteral("..... mouse down looping"));
      unsigned long long eventMask = physical ? kPhysicalLoopMask : kStandardLoopMask;
      if (receivesModifierFlagChangesWhileDragging()) eventMask |= mask(Type::flagsChanged);
      const bool polls = physical || longPressMenuIsPossible() || repeatIsPossible();
      const double deadline =
          polls ? monotonicNow() + 0.02 : std::numeric_limits<double>::infinity();
      const QString mode = QLatin1String(ui::kEventTrackingRunLoopMode);
      std::optional<ui::Event> x =
          mouseTrackingEventProvider
              ? mouseTrackingEventProvider(*loopWindow, eventMask, deadline, mode)
              : loopWindow->nextEvent(eventMask, deadline, mode, true);
      if (x) lastSeen = *x;
      if (dragCancellationRequested_) {
        cancelDrag();
        finalEvent = x;
        break;
      }
      const bool nowPhysical =
          dragPolicy_ == MouseDragTerminalPolicy::physicalLeftButtonReleaseOnly;
      if (nowPhysical) {
        if (x) {
          emptyPolls = 0;
        } else if (pressedMouseButtons() & 1u) {
          emptyPolls = 0;
        } else if (++emptyPolls > 2) {
          if (isMouseDownHandling_ && draggingState_) dragCancellationRequested_ = true;
          if (dragCancellationRequested_) {
            cancelDrag();
            break;
          }
        }
      } else if (isContextMenuShowing_ || !isMousePressed_) {
        // Something took the press over (a menu, or the pressed state was ended).
        std::optional<ui::Event> f = x;
        if (!f)
          if (const ui::Event* current = loopWindow->currentEvent()) f = *current;
        if (f) {
          finalEvent = f;
          withCurrentMouseTrackingEvent(*f, [&] {
            const HoverResolution r = resolveMouseOver(f->locationInWindow, false);
            setMouseEntered(r.entered);
            setMouseOver(r.over);
          });
        }
        handled = true;
        break;
      }
      // A wait without a deadline that comes back empty (a virtual clock giving up) means
      // no event will come: the press ends as not handled.
      if (!x && !polls) break;
      if (!x) continue;
      previousType = x->type;
      mouseDebug(debugMouseEvents, QStringLiteral("..... verifying mouse pos in loop"));
      if (x->type != Type::keyDown && x->type != Type::flagsChanged)
        withCurrentMouseTrackingEvent(*x, [&] {
          const HoverResolution r = resolveMouseOver(x->locationInWindow, false);
          setMouseEntered(r.entered);
          setMouseOver(r.over);
        });
      if (!nowPhysical && isContextMenuShowing_) {
        mouseDebug(debugMouseEvents || debugMouseClicks,
                   QStringLiteral("mousedown - context menu showing, stop looping"));
        finalEvent = x;
        break;
      }
      if (x->type == Type::leftMouseUp) {
        stopLongPressTimer();
        withCurrentMouseTrackingEvent(*x, [&] {
          rescueReleaseWithPhysicalPointer(*x);
          reportPressBoundaryDidEnd(x->timestamp);
          if (keyCancelled)
            setMousePressed(false);
          else
            mouseUpImpl(*x);
        });
        finalEvent = x;
        handled = true;
        break;
      }
      if (x->type == Type::rightMouseUp) {
        if (nowPhysical) continue;
        stopLongPressTimer();
        finalEvent = x;
        break;
      }
      if (x->type == Type::leftMouseDragged) {
        const QPointF pointer =
            dragView()->convertPointFrom(pointerWindowPosition(std::nullopt), nullptr);
        if (frameChangedWhileMouseWasDown_ &&
            (std::abs(pointer.x() - draggedStartPoint.x()) > longPressMouseMovementTreshold ||
             std::abs(pointer.y() - draggedStartPoint.y()) > longPressMouseMovementTreshold))
          stopLongPressTimer();
        if (mouseDragDetectionEnabled) {
          withCurrentMouseTrackingEvent(*x, [&] { mouseDraggedImpl(*x); });
          continue;
        }
        View::mouseDown(e);
        finalEvent = x;
        break;
      }
      if (x->type == Type::keyDown) {
        if (!draggingState_ && mousePressKeyDownCancellationCallback) {
          auto callback = mousePressKeyDownCancellationCallback;
          if (callback(*this, *x)) {
            stopLongPressTimer();
            keyCancelled = true;
            continue;
          }
        }
        if (draggingState_ && x->keyCode == ui::Event::kKeyEscape) {
          if (!escapeCancelsMouseDrag) continue;
          mouseDebug(debugMouseEvents, QStringLiteral("mousedown - escape key pressed"));
          draggingState_ = DragState::cancelled;
          stopLongPressTimer();
          withCurrentMouseTrackingEvent(*x, [&] { mouseUpImpl(*x); });
          finalEvent = x;
          handled = true;
          break;
        }
        if (allowKeyEventsWhenMouseIsPressed) {
          if (ui::Responder* next = nextResponder())
            withCurrentMouseTrackingEvent(*x, [&] { next->keyDown(*x); });
        } else {
          mouseDebug(debugMouseEvents, QStringLiteral("mousedown - ignored key down"));
          QApplication::beep();
        }
        continue;
      }
      if (x->type == Type::flagsChanged) {
        withCurrentMouseTrackingEvent(*x, [&] { mouseDragModifierFlagsDidChange(*this, *x); });
        continue;
      }
    }
  }

  mouseDebug(debugMouseEvents || debugMouseClicks,
             QStringLiteral("mousedown - out of event tracking loop!"));
  if (!draggingState_) {
    if (!handled) withCurrentMouseTrackingEvent(lastSeen, [&] { setMousePressed(false); });
  } else {
    stopLongPressTimer();
    if (dragPolicy_ == MouseDragTerminalPolicy::physicalLeftButtonReleaseOnly &&
        !(finalEvent && finalEvent->type == Type::leftMouseUp))
      draggingState_ = DragState::cancelled;
    ui::Event release = e;
    if (finalEvent)
      release = *finalEvent;
    else if (window() && window()->currentEvent())
      release = *window()->currentEvent();
    withCurrentMouseTrackingEvent(release, [&] { mouseUpImpl(release); });
  }
  isMouseDownHandling_ = false;
  verifyMouseIsOver(std::nullopt, true);
  postMouseStateChange(MouseStateChangeType::pressedState);
  finish();
}

void CQTrackingView::mouseUp(const ui::Event& event) {
  reportPressBoundaryDidEnd(event.timestamp);
  View::mouseUp(event);
}

void CQTrackingView::mouseDownImpl(const ui::Event& event) {
  (void)event;
  mouseDebug(debugMouseEvents || debugMouseClicks, QStringLiteral("mousedown impl!"));
}

// --- drag session and terminal policy

void CQTrackingView::beginDragSession(const ui::Event& event) {
  dragWindowCloseObserver_.cancel();
  dragPolicy_ = MouseDragTerminalPolicy::standard;
  dragTrackingWindow_ = event.window ? event.window : window();
  dragCancellationRequested_ = false;
}

void CQTrackingView::endDragSession() {
  dragWindowCloseObserver_.cancel();
  if (dragPolicy_ == MouseDragTerminalPolicy::physicalLeftButtonReleaseOnly) {
    removeInterruptionObservers();
    isContextMenuShowing_ = false;
  }
  dragPolicy_ = MouseDragTerminalPolicy::standard;
  dragTrackingWindow_ = nullptr;
  dragCancellationRequested_ = false;
}

void CQTrackingView::setTerminalPolicyForCurrentMouseDrag(MouseDragTerminalPolicy policy) {
  if (!isMouseDownHandling_ || !draggingState_ || policy == dragPolicy_) return;
  dragWindowCloseObserver_.cancel();
  if (dragPolicy_ == MouseDragTerminalPolicy::physicalLeftButtonReleaseOnly)
    removeInterruptionObservers();
  dragPolicy_ = policy;
  if (policy != MouseDragTerminalPolicy::physicalLeftButtonReleaseOnly) return;
  stopLongPressTimer();
  if (dragTrackingWindow_)
    dragWindowCloseObserver_ = basis::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("NSWindowWillCloseNotification"), dragTrackingWindow_,
        [this](const basis::Notification& n) { currentMouseDragWindowWillClose(n.object); });
  addInterruptionObservers();
}

void CQTrackingView::addInterruptionObservers() {
  // The session and sleep notifications of the original desktop have no counterpart
  // here; losing the application's activation or the window covers what can happen.
  auto& center = basis::NotificationCenter::defaultCenter();
  interruptionObservers_.push_back(center.addObserver(
      QLatin1String(ui::kApplicationWillResignActiveNotification), nullptr,
      [this](const basis::Notification&) { currentMouseDragSessionWasInterrupted(); }));
  if (dragTrackingWindow_)
    interruptionObservers_.push_back(center.addObserver(
        QStringLiteral("NSWindowWillMiniaturizeNotification"), dragTrackingWindow_,
        [this](const basis::Notification& n) { currentMouseDragWindowWillMiniaturize(n.object); }));
}

void CQTrackingView::removeInterruptionObservers() {
  interruptionObservers_.clear();
}

void CQTrackingView::cancelCurrentMouseDragTracking() {
  if (isMouseDownHandling_ && draggingState_ &&
      dragPolicy_ == MouseDragTerminalPolicy::physicalLeftButtonReleaseOnly)
    dragCancellationRequested_ = true;
}

void CQTrackingView::currentMouseDragSessionWasInterrupted() {
  cancelCurrentMouseDragTracking();
}

void CQTrackingView::currentMouseDragWindowWillClose(const void* window) {
  if (window == dragTrackingWindow_) cancelCurrentMouseDragTracking();
}

void CQTrackingView::currentMouseDragWindowWillMiniaturize(const void* window) {
  if (window == dragTrackingWindow_) cancelCurrentMouseDragTracking();
}

// --- viewport companions

void CQTrackingView::resumeDeferredViewportWork() {
  if (!hasDeferredViewportWork_) return;
  viewportReporterNeedsRefresh_ = true;
  if (isViewportInteractionActive()) return;
  hasDeferredViewportWork_ = false;
  updateTrackingAreas();
  updateBackgroundLayers();
}

void CQTrackingView::reconcileViewportHover(bool isInHitViewHierarchy,
                                            const QPointF& windowPosition) {
  if (isInHitViewHierarchy) {
    const HoverResolution r = resolveMouseOver(windowPosition, false);
    setMouseEntered(r.entered);
    setMouseOver(r.over);
    return;
  }
  const bool wasOver = isMouseOver_;
  const bool wasEntered = isMouseEntered_;
  setMouseEntered(false);
  setMouseOver(false);
  if (wasEntered && !wasOver) postMouseStateChange(MouseStateChangeType::overOrNot);
}

} // namespace zentact
