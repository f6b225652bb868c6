// The field's local event monitor and the routing of keys, clicks, force clicks and drops
// through the intercepting delegate, the owner's closures and the hooks.

#include "CorvaneAppKit/TextFields/CQTextField+Internal.h"

#include "Kitwork/NSView+FieldEditor.h"

#include "ui/scroll/ClipView.h"
#include "ui/window/Window.h"

namespace zentact {

namespace {

using Type = ui::Event::Type;

constexpr unsigned long long kMonitoredEvents =
    ui::Event::maskOf(Type::leftMouseDown) | ui::Event::maskOf(Type::leftMouseUp) |
    ui::Event::maskOf(Type::rightMouseDown) | ui::Event::maskOf(Type::rightMouseUp) |
    ui::Event::maskOf(Type::keyDown) | ui::Event::maskOf(Type::scrollWheel) |
    ui::Event::maskOf(Type::otherMouseDown) | ui::Event::maskOf(Type::otherMouseUp);
static_assert(kMonitoredEvents == 104858654);

bool isPress(Type type) {
  return type == Type::leftMouseDown || type == Type::rightMouseDown ||
         type == Type::otherMouseDown;
}

QString pointText(const QPointF& p) {
  return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1);
}

} // namespace

bool CQTextField::needsEventMonitoring() const {
  return !interceptingDelegate_.expired() || shouldInterceptKey_ || onMouseDown_ || onMouseUp_ ||
         onForceMouseDown_ || onKeyDown_ || (linkClickable_ && !linkRect_.isNull()) ||
         onAttributedLinkClicked_;
}

bool CQTextField::isVisibleForEvents() const {
  return window() && !isHiddenOrHasHiddenAncestor() && alphaValue() != 0;
}

bool CQTextField::windowIsLive() const {
  return window() && inputEnvironment_->isApplicationActive() &&
         inputEnvironment_->isKeyWindow(*window());
}

void CQTextField::updateEventMonitoring() {
  if (isDeinitializing_ || !needsEventMonitoring() || !isVisibleForEvents()) {
    stopEventMonitoring();
    return;
  }
  if (localMonitor_) return;
  stopEventMonitoring();
  logwell.debugLog("CQTextField: startMonitoring - Starting event monitoring");
  std::weak_ptr<ui::View> weak = weak_from_this();
  localMonitor_ = inputEnvironment_->addLocalMonitor(
      kMonitoredEvents, [weak](const ui::Event& event) -> std::optional<ui::Event> {
        const auto view = weak.lock();
        if (!view) return event;
        return static_cast<CQTextField&>(*view).handleMonitoredEvent(event);
      });
}

void CQTextField::stopEventMonitoring() {
  if (linkHovering_) {
    linkHovering_ = false;
    if (onLinkInteractionHoverChanged) onLinkInteractionHoverChanged(false);
    if (onLinkInteractionMouseExited) onLinkInteractionMouseExited();
  }
  clearPendingLinkPress();
  if (localMonitor_) inputEnvironment_->removeLocalMonitor(*localMonitor_);
  localMonitor_.reset();
}

void CQTextField::clearPendingLinkPress() {
  linkPressStartedInClickableRect_ = false;
  attributedLinkMouseDownLink_.reset();
  attributedLinkMouseDownCharIndex_.reset();
}

void CQTextField::clearPendingLinkPress(const ui::Event& event, bool isInsideField) {
  if (!isInsideField && (event.type == Type::leftMouseDown || event.type == Type::leftMouseUp))
    clearPendingLinkPress();
}

CQTextField::WindowHit CQTextField::classifyWindowHit(const QPointF& pointInWindow) const {
  if (!isVisibleForEvents() || !window()->contentView()) return {};
  ui::View* content = window()->contentView();
  const QPointF point = content->superview()
                            ? content->superview()->convertPointFrom(pointInWindow, nullptr)
                            : pointInWindow;
  ui::View* hit = content->hitTest(point);
  if (!hit) return {WindowHitKind::noView, nullptr};
  ui::TextView* editor = activeFieldEditor();
  if (editor && (hit == editor || hit->isDescendantOf(editor)))
    return {WindowHitKind::editorView, hit};
  if (hit == this || hit->isDescendantOf(this)) return {WindowHitKind::field, hit};
  if (editor && dynamic_cast<ui::ClipView*>(hit) &&
      (isDescendantOf(hit) || editor->isDescendantOf(hit)))
    return {WindowHitKind::enclosingClipView, hit};
  return {WindowHitKind::otherView, hit};
}

bool CQTextField::interceptKey(Editor editor, const ui::Event& event, bool log) {
  if (const auto delegate = interceptingDelegate_.lock()) {
    if (!delegate->shouldInterceptKeyEventInFieldEditor(editor, event)) return false;
    if (log) logwell.verboseLog("CQTextField: keyDown - Key event intercepted by delegate");
    return true;
  }
  if (shouldInterceptKey_) {
    if (!shouldInterceptKey_(editor, event)) return false;
    if (log) logwell.verboseLog("CQTextField: keyDown - Key event intercepted by callback");
    return true;
  }
  if (!shouldInterceptKeyEvent(editor, event)) return false;
  if (log) logwell.verboseLog("CQTextField: keyDown - Key event intercepted by subclass");
  return true;
}

std::optional<ui::Event> CQTextField::handleMonitoredEvent(const ui::Event& event) {
  if (event.window != window()) return event;
  if (event.type == Type::keyDown) {
    if (!isEditing_ && !ownsActiveFieldEditor() &&
        !(window() && window()->firstResponder() == this))
      return event;
    if (isHiddenOrHasHiddenAncestor() || alphaValue() == 0) return event;
    logwell.debugLog([&] {
      return QStringLiteral("CQTextField: keyDown - Key pressed: ") +
             event.charactersIgnoringModifiers + QStringLiteral(", keyCode: ") +
             QString::number(event.keyCode) + QStringLiteral(", modifiers: ") +
             QString::number(event.modifierFlags);
    });
    Editor editor = getFieldEditor(*this);
    if (interceptKey(editor, event, true)) return std::nullopt;
    if (onKeyDown_) {
      onKeyDown_(editor, event);
      logwell.verboseLog("CQTextField: keyDown - Called onKeyDown callback");
      onKeyPressed(editor, event);
    }
    return event;
  }
  if (event.type == Type::scrollWheel) {
    if (linkHovering_ || (linkClickable_ && !linkRect_.isNull()) || onAttributedLinkClicked_) {
      if (isVisibleForEvents() && windowIsLive())
        updateLinkInteractionHoverFromMouseLocation();
      else
        clearPendingLinkPress();
    }
    return event;
  }
  if (!isVisibleForEvents() || !windowIsLive()) {
    clearPendingLinkPress();
    return event;
  }
  if (!convertRectTo(bounds(), nullptr).contains(event.locationInWindow)) {
    clearPendingLinkPress(event, false);
    return event;
  }
  const WindowHit hit = classifyWindowHit(event.locationInWindow);
  const bool inside = hit.kind == WindowHitKind::editorView || hit.kind == WindowHitKind::field ||
                      hit.kind == WindowHitKind::enclosingClipView;
  clearPendingLinkPress(event, inside);
  if (!inside) return event;
  const char* button =
      event.type == Type::leftMouseDown || event.type == Type::leftMouseUp
          ? "left"
          : (event.type == Type::rightMouseDown || event.type == Type::rightMouseUp ? "right"
                                                                                    : "other");
  if (isPress(event.type)) {
    if (handleLinkInteractionMouseDown(event)) {
      logwell.verboseLog("CQTextField: mouseDown - Link interaction consumed event");
      return std::nullopt;
    }
    if (handleAttributedLinkMouseDown(event)) {
      logwell.verboseLog("CQTextField: mouseDown - Attributed link interaction consumed event");
      return std::nullopt;
    }
    logwell.debugLog([&] {
      return QStringLiteral("CQTextField: mouseDown - ") + QLatin1String(button) +
             QStringLiteral(" mouse button pressed at location: ") +
             pointText(event.locationInWindow);
    });
    if (isEditable() && (allowsUserInteraction || isEditing_)) activateWindowForEditing(event);
    if (routeFieldEditorMouseDown(event, "CQTextField: mouseDown - Notified delegate",
                                  "CQTextField: mouseDown - onMouseDown callback consumed event")) {
      logwell.verboseLog("CQTextField: mouseDown - Event consumed, returning nil");
      return std::nullopt;
    }
    if (event.type == Type::leftMouseDown && hit.kind == WindowHitKind::editorView) {
      logwell.debugLog(
          "CQTextField: mouseDown - Routing active field editor click "
          "through AppKit text handling");
      if (allowsUserInteraction || isEditing_) TextField::mouseDown(event);
      return std::nullopt;
    }
    if (isEditable() && !isEditing_ && postFirstResponderStatusOnMouseDown) {
      beginEditing(selectAllOnClick, !selectAllOnClick, getFieldEditor(*this) == nullptr);
      if (selectAllOnClick) {
        logwell.verboseLog("CQTextField: mouseDown - Consuming event to preserve selectAllOnClick");
        return std::nullopt;
      }
    }
    return event;
  }
  if (handleLinkInteractionMouseUp(event)) {
    logwell.verboseLog("CQTextField: mouseUp - Link interaction consumed event");
    return std::nullopt;
  }
  if (handleAttributedLinkMouseUp(event)) {
    logwell.verboseLog("CQTextField: mouseUp - Attributed link interaction consumed event");
    return std::nullopt;
  }
  logwell.debugLog([&] {
    return QStringLiteral("CQTextField: mouseUp - ") + QLatin1String(button) +
           QStringLiteral(" mouse button released at location: ") +
           pointText(event.locationInWindow);
  });
  routeFieldEditorMouseUp(event, "CQTextField: mouseUp - Notified delegate",
                          "CQTextField: mouseUp - Called onMouseUp callback");
  return event;
}

bool CQTextField::routeFieldEditorMouseDown(const ui::Event& event, const char* notifiedMessage,
                                            const char* consumedMessage) {
  bool consumed = false;
  Editor editor = getFieldEditor(*this);
  if (const auto delegate = interceptingDelegate_.lock()) {
    if (delegate->respondsToMouseDownInFieldEditor())
      delegate->mouseDownInFieldEditor(editor, event);
    logwell.verboseLog(notifiedMessage);
  } else if (onMouseDown_) {
    if (onMouseDown_(editor, event)) {
      logwell.verboseLog(consumedMessage);
      consumed = true;
    }
  }
  onMouseDown(editor, event);
  return consumed;
}

void CQTextField::routeFieldEditorMouseUp(const ui::Event& event, const char* notifiedMessage,
                                          const char* calledMessage) {
  Editor editor = getFieldEditor(*this);
  if (const auto delegate = interceptingDelegate_.lock()) {
    if (delegate->respondsToMouseUpInFieldEditor()) delegate->mouseUpInFieldEditor(editor, event);
    logwell.verboseLog(notifiedMessage);
  } else if (onMouseUp_) {
    onMouseUp_(editor, event);
    logwell.verboseLog(calledMessage);
  }
  onMouseUp(editor, event);
}

void CQTextField::mouseDown(const ui::Event& event) {
  const bool interactive = allowsUserInteraction || isEditing_;
  if (isEnabled() && isEditable() && interactive) {
    activateWindowForEditing(event);
    if (routeFieldEditorMouseDown(
            event, "CQTextField: mouseDown(with:) - Notified delegate before default handling",
            "CQTextField: mouseDown(with:) - onMouseDown callback consumed event")) {
      logwell.verboseLog("CQTextField: mouseDown(with:) - Event consumed before default handling");
      return;
    }
  }
  if (interactive) TextField::mouseDown(event);
  if (isEnabled() && isEditable() && (allowsUserInteraction || isEditing_) && selectAllOnClick)
    beginEditing(true, false, true);
}

void CQTextField::pressureChange(const ui::Event& event) {
  if (event.stage == 2) {
    Editor editor = currentEditor();
    if (onForceMouseDown_) onForceMouseDown_(editor, event);
    onForceMouseDown(editor, event);
  }
  TextField::pressureChange(event);
}

bool CQTextField::performKeyEquivalent(const ui::Event& event) {
  if (!isShowingFieldEditor(*this)) return TextField::performKeyEquivalent(event);
  Editor editor = currentEditor();
  if (interceptKey(editor, event, false)) return true;
  if (onKeyDown_) onKeyDown_(editor, event);
  onKeyPressed(editor, event);
  return TextField::performKeyEquivalent(event);
}

ui::View* CQTextField::hitTest(const QPointF& pointInSuperview) {
  if (!allowsUserInteraction && !isEditing_) return nullptr;
  return TextField::hitTest(pointInSuperview);
}

bool CQTextField::acceptsFirstMouse(const ui::Event* event) const {
  const std::optional<ui::Event> first = inputEnvironment_->eventForFirstMouse(
      event ? std::optional<ui::Event>(*event) : std::nullopt, *this);
  if (acceptsFirstMouseSetting) return true;
  if (!first) return false;
  if (first->type == Type::rightMouseDown && isEnabled() && isSelectable()) return !isEditable();
  return false;
}

// --- drops on the field itself

unsigned CQTextField::draggingEntered(ui::DraggingInfo& info) {
  if (!acceptsTextDrops_) return ui::kDragOperationNone;
  if (onDraggingEntered) {
    if (const auto answer = onDraggingEntered(info)) return *answer;
  }
  return ui::kDragOperationNone;
}

unsigned CQTextField::draggingUpdated(ui::DraggingInfo& info) {
  if (!acceptsTextDrops_) return ui::kDragOperationNone;
  if (onDraggingUpdated) {
    if (const auto answer = onDraggingUpdated(info)) return *answer;
  }
  return ui::kDragOperationNone;
}

void CQTextField::draggingExited(ui::DraggingInfo* info) {
  if (onDraggingExited) onDraggingExited(info);
}

bool CQTextField::prepareForDragOperation(ui::DraggingInfo& info) {
  if (!acceptsTextDrops_) return false;
  if (onPrepareForDragOperation) {
    if (const auto answer = onPrepareForDragOperation(info)) return *answer;
  }
  return true;
}

bool CQTextField::performDragOperation(ui::DraggingInfo& info) {
  isPerformingUserDropOperation_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{isPerformingUserDropOperation_};
  if (!acceptsTextDrops_) return false;
  if (onPerformDragOperation) {
    if (const auto answer = onPerformDragOperation(info)) return *answer;
  }
  return false;
}

void CQTextField::concludeDragOperation(ui::DraggingInfo* info) {
  if (onConcludeDragOperation) onConcludeDragOperation(info);
}

} // namespace zentact
