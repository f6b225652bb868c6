#pragma once
// Small helpers the shape families share: the normalised extents of a node rectangle
// and the test for a rectangle a shape can draw. Any thread.

#include "Fundex/CGRect/BezierPath.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace zentact::shapes {

// Width and height above 0 and finite.
inline bool isDrawable(const QRectF& normalized) {
  return normalized.width() > 0 && normalized.height() > 0 && std::isfinite(normalized.width()) &&
         std::isfinite(normalized.height());
}

// Exact comparison (QPointF's own operator compares fuzzily).
inline bool samePoint(const QPointF& a, const QPointF& b) {
  return a.x() == b.x() && a.y() == b.y();
}

// A size measured by the magnitude of each extent.
inline QSizeF normalizedSize(const QSizeF& size) {
  return {std::abs(size.width()), std::abs(size.height())};
}

// The point at fractions (fx, fy) of the rectangle.
inline QPointF fractionPoint(const QRectF& r, double fx, double fy) {
  return {r.left() + fx * r.width(), r.top() + fy * r.height()};
}

// One step of a fixed outline, its points given as fractions of a reference rectangle.
struct FractionStep {
  enum class Kind { move, line, curve, close };
  Kind kind = Kind::close;
  QPointF end;
  QPointF control1;
  QPointF control2;
};

inline FractionStep moveStep(double fx, double fy) {
  return {FractionStep::Kind::move, {fx, fy}, {}, {}};
}
inline FractionStep lineStep(double fx, double fy) {
  return {FractionStep::Kind::line, {fx, fy}, {}, {}};
}
// Curve to (fx, fy) with the two control points.
inline FractionStep curveStep(double fx, double fy, double c1x, double c1y, double c2x,
                              double c2y) {
  return {FractionStep::Kind::curve, {fx, fy}, {c1x, c1y}, {c2x, c2y}};
}
inline FractionStep closeStep() {
  return {};
}

// Lines through the points, closed.
geometry::BezierPath closedPolyline(std::initializer_list<QPointF> points);

// The outline of the steps laid over the rectangle.
geometry::BezierPath fractionPath(const QRectF& r, std::initializer_list<FractionStep> steps);
geometry::BezierPath fractionPath(const QRectF& r, const std::vector<FractionStep>& steps);

} // namespace zentact::shapes
