#include "ui/controls/ColorWell.h"

#include "ui/panels/ColorPanel.h"
#include "ui/view/ViewHost.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>

namespace ui {

namespace {
constexpr double kSwatchInset = 5;
constexpr double kCheckerSide = 4;
} // namespace

ColorWell::ColorWell(const QRectF& frame) : Control(frame) {}

ColorWell::~ColorWell() {
  if (active_) ColorPanel::shared().wellDeactivated(*this);
}

void ColorWell::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  setNeedsDisplay();
}

void ColorWell::setBordered(bool bordered) {
  bordered_ = bordered;
  setNeedsDisplay();
}

void ColorWell::activate(bool exclusive) {
  if (!isEnabled()) return;
  active_ = true;
  ColorPanel& panel = ColorPanel::shared();
  panel.wellActivated(*this, exclusive);
  panel.orderFront();
  setNeedsDisplay();
}

void ColorWell::deactivate() {
  if (!active_) return;
  active_ = false;
  ColorPanel::shared().wellDeactivated(*this);
  setNeedsDisplay();
}

void ColorWell::takeColorFromPanel(const QColor& color) {
  if (!active_) return;
  setColor(color);
  sendAction();
}

bool ColorWell::accessibilityPerformPress() {
  if (!isEnabled()) return false;
  if (active_)
    deactivate();
  else
    activate(true);
  return true;
}

QSizeF ColorWell::cellSizeForBounds(const QRectF& bounds) const {
  (void)bounds;
  return {44, 23};
}

void ColorWell::mouseDown(const Event& event) {
  (void)event;
  accessibilityPerformPress();
}

void ColorWell::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  QPainter* painter = currentPainter();
  if (!painter) return;
  painter->save();
  QRectF swatch = bounds();
  if (bordered_) {
    QStyleOptionButton bezel;
    bezel.rect = bounds().toRect();
    bezel.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    if (active_) bezel.state |= QStyle::State_Sunken | QStyle::State_On;
    QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &bezel, painter);
    swatch = swatch.adjusted(kSwatchInset, kSwatchInset, -kSwatchInset, -kSwatchInset);
  }
  // A see-through colour shows over a checkerboard.
  if (color_.alpha() < 255) {
    painter->fillRect(swatch, Qt::white);
    for (double y = swatch.top(); y < swatch.bottom(); y += kCheckerSide)
      for (double x = swatch.left(); x < swatch.right(); x += kCheckerSide)
        if (int((x - swatch.left()) / kCheckerSide + (y - swatch.top()) / kCheckerSide) % 2)
          painter->fillRect(QRectF(x, y, kCheckerSide, kCheckerSide) & swatch, Qt::lightGray);
  }
  painter->fillRect(swatch, color_);
  painter->setPen(QApplication::palette().color(QPalette::Mid));
  painter->drawRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5));
  painter->restore();
}

} // namespace ui
