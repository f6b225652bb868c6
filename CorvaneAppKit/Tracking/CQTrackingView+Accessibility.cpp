#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "ui/menus/Menu.h"
#include "ui/window/Window.h"

namespace zentact {

namespace {

// The image types a services request may ask to get back.
bool isImageType(const QString& type) {
  static const QStringList kImageTypes = {
      QStringLiteral("public.image"),  QStringLiteral("public.png"),
      QStringLiteral("public.jpeg"),   QStringLiteral("public.tiff"),
      QStringLiteral("com.adobe.pdf"), QStringLiteral("public.heic"),
      QStringLiteral("com.apple.icns")};
  return kImageTypes.contains(type);
}

} // namespace

bool CQTrackingView::isAccessibilityElement() const {
  return bool(mouseClickedCallback) || assumeMouseClickCallbackIsAssigned;
}

QString CQTrackingView::accessibilityRole() const {
  return accessibilityRoleToUse.value_or(QString());
}

QString CQTrackingView::accessibilityLabel() const {
  return accessibilityTitleText.value_or(QString());
}

QString CQTrackingView::accessibilityTitle() const {
  return accessibilityTitleText.value_or(QString());
}

QString CQTrackingView::accessibilityHelp() const {
  return accessibilityHelpText.value_or(QString());
}

bool CQTrackingView::isAccessibilityFocused() const {
  return window() && window()->firstResponder() == this;
}

bool CQTrackingView::accessibilityPerformPress() {
  if (!isUserInteractionEnabled()) return false;
  if (auto callback = mouseClickedCallback) {
    callback(*this);
    mouseDidClick(*this);
  } else if (assumeMouseClickCallbackIsAssigned) {
    mouseDidClick(*this);
  }
  clickPublisher_.send(this);
  return true;
}

ui::LayerAction CQTrackingView::actionForLayer(Layer* layer, const QString& key) {
  if (disableLayerAnimations_) return ui::LayerAction::null;
  return View::actionForLayer(layer, key);
}

namespace {
bool focusConditionsHold(const CQTrackingView& view) {
  return view.canBecomeFirstResponder() &&
         (!view.becomeKeyOnlyWhenKeyboardIsFullAccess ||
          ui::ApplicationResponder::isFullKeyboardAccessEnabled());
}
} // namespace

bool CQTrackingView::acceptsFirstResponder() const {
  return focusConditionsHold(*this) && !isHidden() && alphaValue() != 0 &&
         isUserInteractionEnabled();
}

bool CQTrackingView::canBecomeKeyView() const {
  const bool eligible = acceptsFirstResponder();
  if (eligible) const_cast<CQTrackingView*>(this)->setNeedsDisplay();
  return eligible;
}

bool CQTrackingView::becomeFirstResponder() {
  const auto event = currentEventOrWindowEvent();
  if (!focusConditionsHold(*this)) return false;
  if (!mouseDownCanSetAsFirstResponder && !(event && event->type == ui::Event::Type::keyDown))
    return false;
  isFirstResponder_ = true;
  setNeedsDisplay();
  return true;
}

bool CQTrackingView::resignFirstResponder() {
  if (focusConditionsHold(*this) || isFirstResponder_) {
    isFirstResponder_ = false;
    setNeedsDisplay();
    return true;
  }
  return View::resignFirstResponder();
}

bool CQTrackingView::acceptsFirstMouse(const ui::Event* event) const {
  (void)event;
  return acceptsFirstMouseSetting;
}

ui::Menu* CQTrackingView::menuForEvent(const ui::Event& event) {
  return withCurrentMouseTrackingEvent(event, [&]() -> ui::Menu* {
    const HoverResolution r = resolveMouseOver(event.locationInWindow, true);
    setMouseEntered(r.entered);
    setMouseOver(r.over);
    if (!isMouseOver_ && isUserInteractionEnabled()) return nullptr;
    if (ui::Menu* own = menu()) return own;
    if (!contextMenuRequestedCallback) return nullptr;
    auto callback = contextMenuRequestedCallback;
    const std::optional<ContextMenu> answer = callback(*this, false, false);
    if (!answer || !answer->menu) return nullptr;
    requestedMenu_ = answer->menu;
    return requestedMenu_.get();
  });
}

bool CQTrackingView::validRequestor(const QString& sendType, const QString& returnType) const {
  (void)sendType;
  if (!returnType.isEmpty() && isImageType(returnType) && disableContinuityCameraAttachments)
    return false;
  // No view of the windowing layer serves services requests.
  return false;
}

} // namespace zentact
