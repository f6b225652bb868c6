#pragma once
// The kit's circular check box: a ring, filled with a check mark while checked.
// Main thread only.

#include "ui/view/View.h"

#include <QColor>

namespace zentact {

class CQCircularCheckboxView : public ui::View {
public:
  explicit CQCircularCheckboxView(const QRectF& frame = QRectF()) : ui::View(frame) {}
  QString className() const override { return QStringLiteral("CQCircularCheckboxView"); }

  bool isChecked() const { return checked_; }
  void setChecked(bool checked);
  QColor tintColor() const { return tintColor_; }
  void setTintColor(const QColor& color);

  void draw(const QRectF& dirtyRect) override;

private:
  bool checked_ = false;
  QColor tintColor_{0, 122, 255};
};

} // namespace zentact
