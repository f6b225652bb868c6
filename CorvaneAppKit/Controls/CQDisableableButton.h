#pragma once
// A push button that can ignore the pointer without looking disabled, and that takes
// keyboard focus only by strict rules: never by default; when allowed, only while full
// keyboard access is on (unless told otherwise) and only through the keyboard (unless
// a click may set it too). It keeps its own isFirstResponder flag and redraws at every
// focus change, so it or a subclass can draw a focus state. Main thread only.

#include "ui/controls/Control.h"

namespace zentact {

class CQDisableableButton : public ui::Button {
public:
  explicit CQDisableableButton(const QRectF& frame = QRectF()) : Button(frame) {}
  QString className() const override { return QStringLiteral("CQDisableableButton"); }

  bool isFirstResponder() const { return isFirstResponder_; }
  bool becomeKeyOnlyWhenKeyboardIsFullAccess = true;
  // When false, focus is taken only while the window's current event is a key-down.
  bool mouseDownCanSetAsFirstResponder = false;
  bool canBecomeFirstResponder() const { return canBecomeFirstResponder_; }
  // Turning it off while focused leaves the window without a first responder.
  void setCanBecomeFirstResponder(bool can);
  // Off: no hit testing and no focus, with the enabled look kept.
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled);

  bool acceptsFirstResponder() const override;
  ui::View* hitTest(const QPointF& pointInSuperview) override;
  bool canBecomeKeyView() const override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

private:
  bool focusAllowed() const;
  bool isFirstResponder_ = false;
  bool canBecomeFirstResponder_ = false;
  bool userInteractionEnabled_ = true;
};

} // namespace zentact
