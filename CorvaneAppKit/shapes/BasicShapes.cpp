#include "CorvaneAppKit/shapes/BasicShapes.h"

#include "CorvaneAppKit/shapes/ShapeGeometry.h"

#include <algorithm>
#include <cmath>

namespace zentact::shapes {

namespace {

constexpr double kRoundedRadiusFraction = 0.08;
// (1 − 1/√2) / 2: the padded core's corners then lie on the ellipse.
constexpr double kEllipsePaddingFraction = 0.14644660940672627;
constexpr double kPillSidePadding = 4;
// A quarter circle drawn as one cubic curve, as the arch draws it.
constexpr double kArchHandle = 0.5523;

double pillRadius(double w, double h) {
  return std::min(0.3 * w, 0.5 * h);
}

} // namespace

OptionalPath RectangleShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  return BezierPath::rect(rect);
}

EdgeInsets RectangleShapeModel::paintOverflow(const QRectF&, double) const {
  return {};
}

OptionalPath RoundedShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  const double radius = kRoundedRadiusFraction * std::min(r.width(), r.height());
  return BezierPath::roundedRect(rect, radius, radius);
}

EdgeInsets RoundedShapeModel::paintOverflow(const QRectF&, double) const {
  return {};
}

EdgeInsets RoundedShapeModel::textPaddingInsets(const QSizeF&) const {
  return {};
}

double AuthoredRoundedShapeModel::radius(const QSizeF& size) const {
  return std::min(0.5 * std::min(size.width(), size.height()), cornerRadius_);
}

OptionalPath AuthoredRoundedShapeModel::createPath(const QRectF& rect,
                                                   const ShapeDrawingOptions&) const {
  const double rho = radius(rect.normalized().size());
  return BezierPath::roundedRect(rect, rho, rho);
}

EdgeInsets AuthoredRoundedShapeModel::paintOverflow(const QRectF&, double) const {
  return {};
}

EdgeInsets AuthoredRoundedShapeModel::textPaddingInsets(const QSizeF& size) const {
  const double inset = roundedCornerInsetFraction() * radius(normalizedSize(size));
  return {inset, inset, inset, inset};
}

FlowMode AuthoredRoundedShapeModel::textFlowStyle() const {
  return cornerRadius_ != 0 ? FlowMode::insetRectangular : FlowMode::rectangular;
}

OptionalPath PillShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  const double p = pillRadius(r.width(), r.height());
  return BezierPath::roundedRect(rect, p, p);
}

EdgeInsets PillShapeModel::paintOverflow(const QRectF&, double) const {
  return {};
}

EdgeInsets PillShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  const double side = pillRadius(s.width(), s.height()) + kPillSidePadding;
  return {0, side, 0, side};
}

EdgeInsets PillShapeModel::contourAlignmentSizingInsets() const {
  return {0, kPillSidePadding, 0, kPillSidePadding};
}

std::optional<double> PillShapeModel::contourAdmissionTransitionHeight(const QSizeF& size) const {
  return std::max(0.0, 0.6 * std::abs(size.width()));
}

OptionalPath EllipseShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  return BezierPath::oval(rect);
}

EdgeInsets EllipseShapeModel::paintOverflow(const QRectF&, double) const {
  return {};
}

EdgeInsets EllipseShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  const double v = kEllipsePaddingFraction * s.height();
  const double h = kEllipsePaddingFraction * s.width();
  return {v, h, v, h};
}

ShapeSizingPolicy EllipseShapeModel::sizingPolicy() const {
  return type() == ShapeType::circle ? ShapeSizingPolicy::aspectLocked(1.0, {0, 0})
                                     : ShapeSizingPolicy::snug({0, 0});
}

OptionalPath ArchShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  BezierPath path;
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return path;
  }
  const double w = r.width();
  const double h = r.height();
  const double a = std::min(0.42 * h, 0.5 * w);
  const double s = r.top() + a;
  const double cx = 0.5 * w * kArchHandle;
  const double cy = a * kArchHandle;
  const double midX = r.center().x();
  path.moveTo({r.left(), r.bottom()});
  path.lineTo({r.left(), s});
  path.curveTo({midX, r.top()}, {r.left(), s - cy}, {midX - cx, r.top()});
  path.curveTo({r.right(), s}, {midX + cx, r.top()}, {r.right(), s - cy});
  path.lineTo({r.right(), r.bottom()});
  path.lineTo({r.left(), r.bottom()});
  path.close();
  return path;
}

EdgeInsets ArchShapeModel::paintOverflow(const QRectF&, double) const {
  return {};
}

EdgeInsets ArchShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  return {0.3 * s.height(), 0.08 * s.width(), 0.06 * s.height(), 0.08 * s.width()};
}

ShapeSizingPolicy ArchShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::snug({72, 64});
}

} // namespace zentact::shapes
