#pragma once
// ui::Switch: an on/off switch. A click (or an accessibility press) turns it over and
// sends the action; its size is fixed per control size.
//
// Threads: main thread only.

#include "ui/accessibility/Accessibility.h"
#include "ui/controls/Control.h"

namespace ui {

class Switch : public Control, public Accessible {
public:
  using State = Button::State;
  using Control::Control;
  QString className() const override { return QStringLiteral("NSSwitch"); }

  // On or off; a mixed state counts as on.
  State state() const { return state_; }
  void setState(State state);
  // Turns the switch over and sends the action (nothing when disabled).
  void performClick();

  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  QSizeF intrinsicContentSize() const override { return cellSizeForBounds({}); }
  void mouseDown(const Event& event) override;
  void draw(const QRectF& dirtyRect) override;

  QString accessibilityRole() const override { return QLatin1String(kAccessibilityCheckBoxRole); }
  QString accessibilityValue() const override {
    return state_ == State::on ? QStringLiteral("1") : QStringLiteral("0");
  }
  bool isAccessibilityElement() const override { return true; }
  bool accessibilityPerformPress() override;

private:
  State state_ = State::off;
};

} // namespace ui
