#pragma once
// What the kit's read-only labels share: a label never edits, a change of background
// redraws it whole, and unless it is selectable it neither takes clicks (they reach the
// view behind it) nor becomes first responder. Main thread only.

#include "ui/controls/TextField.h"

namespace zentact {

class ReadOnlyTextField : public ui::TextField {
public:
  using ui::TextField::TextField;

  void setEditable(bool editable) override {
    (void)editable;
    ui::TextField::setEditable(false);
  }
  void setDrawsBackground(bool draws) override {
    ui::TextField::setDrawsBackground(draws);
    setNeedsDisplay();
  }
  // Translucent material may show through a label without a background of its own.
  bool allowsVibrancy() const { return !drawsBackground(); }
  ui::View* hitTest(const QPointF& pointInSuperview) override {
    if (!isSelectable()) return nullptr;
    return ui::TextField::hitTest(pointInSuperview);
  }
  bool acceptsFirstResponder() const override {
    return isSelectable() && ui::TextField::acceptsFirstResponder();
  }
};

} // namespace zentact
