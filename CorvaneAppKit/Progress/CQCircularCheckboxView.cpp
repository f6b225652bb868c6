#include "CorvaneAppKit/Progress/CQCircularCheckboxView.h"

#include "ui/view/ViewHost.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zentact {

void CQCircularCheckboxView::setChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  setNeedsDisplay(true);
}

void CQCircularCheckboxView::setTintColor(const QColor& color) {
  tintColor_ = color;
  setNeedsDisplay(true);
}

void CQCircularCheckboxView::draw(const QRectF&) {
  QPainter* painter = ui::currentPainter();
  if (!painter) return;
  const QRectF b = bounds();
  const double side = std::min(b.width(), b.height()) - 2;
  if (side <= 0) return;
  const QRectF circle(b.center().x() - side / 2, b.center().y() - side / 2, side, side);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (!checked_) {
    painter->setPen(QPen(tintColor_, 1.5));
    painter->drawEllipse(circle);
  } else {
    painter->setPen(Qt::NoPen);
    painter->setBrush(tintColor_);
    painter->drawEllipse(circle);
    // The mark in view coordinates: y grows upwards unless the view is flipped.
    const double dir = isFlipped() ? 1 : -1;
    const QPointF c = circle.center();
    QPainterPath mark;
    mark.moveTo(c.x() - side * 0.22, c.y());
    mark.lineTo(c.x() - side * 0.05, c.y() + dir * side * 0.17);
    mark.lineTo(c.x() + side * 0.24, c.y() - dir * side * 0.18);
    painter->setPen(
        QPen(Qt::white, std::max(1.5, side * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(mark);
  }
  painter->restore();
}

} // namespace zentact
