#pragma once
// Small value helpers on points, sizes and rectangles, a clamp for any ordered value,
// and a rectangle path with a chosen set of rounded corners. Pure; any thread.
//
// Qt's own operators cover the rest: point + point, point + QPointF(size.width(),
// size.height()), point * factor, -point, QRectF::translated.

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <limits>

namespace zentact {

inline constexpr QSizeF kUnitSize{1, 1};
inline constexpr QSizeF kInfiniteSize{std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::max()};

inline QPointF offsetBy(const QPointF& point, const QSizeF& size) {
  return {point.x() + size.width(), point.y() + size.height()};
}
inline QSizeF negated(const QSizeF& size) {
  return {-size.width(), -size.height()};
}
inline QPointF mid(const QRectF& rect) {
  return rect.center();
}
inline QRectF offsetBy(const QRectF& rect, const QSizeF& size) {
  return rect.translated(size.width(), size.height());
}
inline QRectF offsetBy(const QRectF& rect, const QPointF& offset) {
  return rect.translated(offset);
}
// Shrinks (grows for negative values) the rectangle by dx on the left and right and dy
// at the bottom and top.
inline QRectF insetBy(const QRectF& rect, double dx, double dy) {
  return rect.adjusted(dx, dy, -dx, -dy);
}
inline QRectF insetBy(const QRectF& rect, const QSizeF& size) {
  return insetBy(rect, size.width(), size.height());
}
inline QRectF insetBy(const QRectF& rect, const QPointF& point) {
  return insetBy(rect, point.x(), point.y());
}

// How far to move the rectangle to lie inside the container; when it does not fit, the
// move stops with its minimum edge at 0 (for containers at the origin: at their edge).
QPointF offsetWhenCompletelyInside(const QRectF& rect, const QRectF& container);

// The larger of the lower bound and the smaller of value and upper bound (the lower
// bound wins for an empty range).
template <typename T>
T clamped(const T& value, const T& lower, const T& upper) {
  return std::max(lower, std::min(value, upper));
}
template <typename T>
void clamp(T& value, const T& lower, const T& upper) {
  value = clamped(value, lower, upper);
}

// Corners of roundedCornersPath, by their place in y-up coordinates (the layer's
// corner mask values).
enum RectCorner : unsigned {
  kRectMinXMinY = 1,
  kRectMaxXMinY = 2,
  kRectMinXMaxY = 4,
  kRectMaxXMaxY = 8,
};

// The rectangle's outline with the corners of the set rounded by the radius (not
// limited to half the sides); no corners gives the plain rectangle. The outline runs
// along the top edge to the right, down, left along the bottom and up (y up).
QPainterPath roundedCornersPath(const QRectF& rect, unsigned corners, double radius);

} // namespace zentact
