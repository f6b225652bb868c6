#include "ui/controls/Switch.h"

#include "ui/view/ViewHost.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace ui {

void Switch::setState(State state) {
  if (state == State::mixed) state = State::on;
  if (state == state_) return;
  state_ = state;
  setNeedsDisplay();
}

void Switch::performClick() {
  if (!isEnabled()) return;
  setState(state_ == State::on ? State::off : State::on);
  sendAction();
}

bool Switch::accessibilityPerformPress() {
  if (!isEnabled()) return false;
  performClick();
  return true;
}

QSizeF Switch::cellSizeForBounds(const QRectF& bounds) const {
  (void)bounds;
  switch (controlSize()) {
    case ControlSize::mini:
      return {26, 15};
    case ControlSize::small:
      return {32, 18};
    case ControlSize::large:
      return {44, 26};
    case ControlSize::regular:
      break;
  }
  return {38, 22};
}

void Switch::mouseDown(const Event& event) {
  (void)event;
  performClick();
}

void Switch::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  QPainter* painter = currentPainter();
  if (!painter) return;
  const QSizeF size = cellSizeForBounds({});
  QRectF track(QPointF(), size);
  track.moveCenter(bounds().center());
  const double radius = track.height() / 2;
  const bool on = state_ == State::on;
  const QPalette palette = QApplication::palette();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter->setOpacity(0.5);
  QPainterPath path;
  path.addRoundedRect(track, radius, radius);
  painter->fillPath(path, on ? palette.color(QPalette::Highlight) : palette.color(QPalette::Mid));
  // The knob sits at the leading end when off and the trailing end when on; the
  // geometry is symmetric top to bottom, so flipping does not matter.
  const double inset = 2;
  const double side = track.height() - 2 * inset;
  const double x = on ? track.right() - inset - side : track.left() + inset;
  painter->setBrush(palette.color(QPalette::Base));
  painter->setPen(Qt::NoPen);
  painter->drawEllipse(QRectF(x, track.top() + inset, side, side));
  painter->restore();
}

} // namespace ui
