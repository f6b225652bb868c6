#include "CorvaneAppKit/Controls/CQDisableableButton.h"

#include "ui/events/Event.h"
#include "ui/responder/Responder.h"
#include "ui/window/Window.h"

namespace zentact {

void CQDisableableButton::setCanBecomeFirstResponder(bool can) {
  canBecomeFirstResponder_ = can;
  if (!can && isFirstResponder_ && window()) window()->makeFirstResponder(nullptr);
}

void CQDisableableButton::setUserInteractionEnabled(bool enabled) {
  userInteractionEnabled_ = enabled;
  setNeedsDisplay();
}

bool CQDisableableButton::focusAllowed() const {
  return canBecomeFirstResponder_ && (!becomeKeyOnlyWhenKeyboardIsFullAccess ||
                                      ui::ApplicationResponder::isFullKeyboardAccessEnabled());
}

bool CQDisableableButton::acceptsFirstResponder() const {
  if (isHidden() || !userInteractionEnabled_) return false;
  // As a platform button's cell answers: an enabled control takes the focus.
  return isEnabled();
}

ui::View* CQDisableableButton::hitTest(const QPointF& pointInSuperview) {
  if (!userInteractionEnabled_ || isHidden()) return nullptr;
  return Button::hitTest(pointInSuperview);
}

bool CQDisableableButton::canBecomeKeyView() const {
  if (!focusAllowed() || isHidden() || alphaValue() == 0 || !userInteractionEnabled_) return false;
  // A key view is about to show its focus state.
  const_cast<CQDisableableButton*>(this)->setNeedsDisplay();
  return true;
}

bool CQDisableableButton::becomeFirstResponder() {
  if (!focusAllowed()) return false;
  if (!mouseDownCanSetAsFirstResponder) {
    const ui::Event* event = window() ? window()->currentEvent() : nullptr;
    if (!event || event->type != ui::Event::Type::keyDown) return false;
  }
  isFirstResponder_ = true;
  setNeedsDisplay();
  return true;
}

bool CQDisableableButton::resignFirstResponder() {
  if (focusAllowed() || isFirstResponder_) {
    isFirstResponder_ = false;
    setNeedsDisplay();
    return true;
  }
  return Button::resignFirstResponder();
}

} // namespace zentact
