#pragma once
// ui::ColorWell: shows a colour; a click makes it the active well and brings the colour
// panel up with its colour, a second click lets go. While active it takes every colour
// picked in the panel and sends its action. Only one well is active unless a well is
// activated without exclusivity.
//
// Threads: main thread only.

#include "ui/accessibility/Accessibility.h"
#include "ui/controls/Control.h"

#include <QColor>

namespace ui {

class ColorWell : public Control, public Accessible {
public:
  explicit ColorWell(const QRectF& frame = QRectF());
  ~ColorWell() override;
  QString className() const override { return QStringLiteral("NSColorWell"); }

  QColor color() const { return color_; }
  // Sets the colour without sending the action (the panel follows while active).
  void setColor(const QColor& color);
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered);
  bool isActive() const { return active_; }
  // Makes the well active (exclusive: the only one) and shows the panel.
  void activate(bool exclusive);
  void deactivate();
  // A colour picked in the panel while the well is active.
  void takeColorFromPanel(const QColor& color);

  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  QSizeF intrinsicContentSize() const override { return cellSizeForBounds({}); }
  void mouseDown(const Event& event) override;
  void draw(const QRectF& dirtyRect) override;

  QString accessibilityRole() const override { return QLatin1String(kAccessibilityColorWellRole); }
  QString accessibilityValue() const override { return color_.name(QColor::HexArgb); }
  bool isAccessibilityElement() const override { return true; }
  bool accessibilityPerformPress() override;

private:
  QColor color_{Qt::white};
  bool bordered_ = true;
  bool active_ = false;
};

} // namespace ui
