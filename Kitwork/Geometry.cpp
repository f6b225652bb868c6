#include "Kitwork/Geometry.h"

namespace zentact {

QPointF offsetWhenCompletelyInside(const QRectF& rect, const QRectF& container) {
  double dx = 0;
  if (rect.left() < container.left()) {
    dx = container.left() - rect.left();
  } else if (rect.right() > container.right()) {
    double over = rect.right() - container.right();
    if (rect.left() < over) over = rect.left();
    dx = -over;
  }
  // y grows upwards here, so QRectF's top() is the minimum y and bottom() the maximum.
  double dy = 0;
  if (rect.top() < container.top()) {
    dy = container.top() - rect.top();
  } else if (rect.bottom() > container.bottom()) {
    double over = rect.bottom() - container.bottom();
    if (rect.top() - over < container.top()) over = rect.top();
    dy = -over;
  }
  return {dx, dy};
}

namespace {

// A quarter arc around a right-angled corner, from the current point (radius away from
// the corner along the incoming edge) to `to` (radius away along the outgoing edge).
void arcAround(QPainterPath& path, const QPointF& corner, const QPointF& to) {
  // The control-point distance that makes a cubic match a quarter circle.
  constexpr double kKappa = 0.5522847498;
  const QPointF from = path.currentPosition();
  path.cubicTo(from + (corner - from) * kKappa, to + (corner - to) * kKappa, to);
}

} // namespace

QPainterPath roundedCornersPath(const QRectF& rect, unsigned corners, double radius) {
  QPainterPath path;
  if (corners == 0) {
    path.addRect(rect);
    return path;
  }
  const double minX = rect.left(), maxX = rect.right();
  const double minY = rect.top(), maxY = rect.bottom();
  const double r = radius;
  path.moveTo(maxX - r, maxY);
  if (corners & kRectMaxXMaxY)
    arcAround(path, {maxX, maxY}, {maxX, maxY - r});
  else
    path.lineTo(maxX, maxY);
  if (corners & kRectMaxXMinY) {
    path.lineTo(maxX, minY + r);
    arcAround(path, {maxX, minY}, {maxX - r, minY});
  } else {
    path.lineTo(maxX, minY);
  }
  if (corners & kRectMinXMinY) {
    path.lineTo(minX + r, minY);
    arcAround(path, {minX, minY}, {minX, minY + r});
  } else {
    path.lineTo(minX, minY);
  }
  if (corners & kRectMinXMaxY) {
    path.lineTo(minX, maxY - r);
    arcAround(path, {minX, maxY}, {minX + r, maxY});
  } else {
    path.lineTo(minX, maxY);
  }
  path.closeSubpath();
  return path;
}

} // namespace zentact
