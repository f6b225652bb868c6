#pragma once
// Small helpers the shape families share: the normalised extents of a node rectangle
// and the test for a rectangle a shape can draw. Any thread.

#include <QPointF>
#include <QRectF>

#include <cmath>

namespace zentact::shapes {

// Width and height above 0 and finite.
inline bool isDrawable(const QRectF& normalized) {
  return normalized.width() > 0 && normalized.height() > 0 && std::isfinite(normalized.width()) &&
         std::isfinite(normalized.height());
}

// The point at fractions (fx, fy) of the rectangle.
inline QPointF fractionPoint(const QRectF& r, double fx, double fy) {
  return {r.left() + fx * r.width(), r.top() + fy * r.height()};
}

} // namespace zentact::shapes
