#pragma once
// A text field for text placed over clickable content: while it can be neither edited
// nor selected it is invisible to the mouse, so a click on its text reaches the view
// behind it. Main thread only.

#include "ui/controls/TextField.h"

namespace zentact {

class TextField : public ui::TextField {
public:
  using ui::TextField::TextField;
  QString className() const override { return QStringLiteral("TextField"); }
  ui::View* hitTest(const QPointF& pointInSuperview) override {
    if (!isEditable() && !isSelectable()) return nullptr;
    return ui::TextField::hitTest(pointInSuperview);
  }
};

} // namespace zentact
