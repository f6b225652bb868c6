#pragma once
// The kit's rich text view. Formatting, lists and named undo steps grow here; for now it
// is the platform text view under the kit's name, made plainly or over a caller's text
// container. Main thread only.

#include "ui/text/TextView.h"

namespace zentact {

class CQTextView : public ui::TextView {
public:
  explicit CQTextView(const QRectF& frame = QRectF()) : ui::TextView(frame) {}
  CQTextView(const QRectF& frame, std::shared_ptr<ui::TextContainer> container)
      : ui::TextView(frame, std::move(container)) {}
  QString className() const override { return QStringLiteral("CorvaneAppKit.CQTextView"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == className() || ui::TextView::isKindOfClassNamed(name);
  }
};

} // namespace zentact
