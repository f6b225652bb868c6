#include "CorvaneAppKit/shapes/EmblemShapes.h"

#include "CorvaneAppKit/shapes/ShapeGeometry.h"

namespace zentact::shapes {

namespace {

// The quatrefoil's inner corners and lobe handles, as fractions of the size.
constexpr double kQuatrefoilCornerX = 0.33;
constexpr double kQuatrefoilCornerY = 0.35;
constexpr double kQuatrefoilHandle = 0.3;

} // namespace

OptionalPath HeartShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  return fractionPath(r, {moveStep(0.14, 0.62002), curveStep(0.5, 1, 0.28139, 0.81011, 0.5, 1),
                          curveStep(0.855, 0.62002, 0.5, 1, 0.7137, 0.81381),
                          curveStep(1, 0.30504, 0.95729, 0.47972, 1, 0.41003), lineStep(1, 0.28949),
                          curveStep(0.74673, 0.00005, 1, 0.12964, 0.88661, 0.00005),
                          curveStep(0.5, 0.09005, 0.61, -0.00245, 0.5, 0.08755),
                          curveStep(0.25327, 0.00005, 0.5, 0.09005, 0.38, -0.00245),
                          curveStep(0, 0.28949, 0.11, 0.00005, 0, 0.12964), lineStep(0, 0.30308),
                          curveStep(0.14, 0.62002, 0, 0.41003, 0.0379, 0.48276), closeStep()});
}

EdgeInsets HeartShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  return {0.25 * s.height(), 0.2 * s.width(), 0.35 * s.height(), 0.2 * s.width()};
}

ShapeSizingPolicy HeartShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::aspectLocked(1.0, {72, 64});
}

OptionalPath QuatrefoilShapeModel::createPath(const QRectF& rect,
                                              const ShapeDrawingOptions&) const {
  BezierPath path;
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return path;
  }
  const double cx = r.center().x();
  const double cy = r.center().y();
  const double dx = kQuatrefoilCornerX * r.width();
  const double dy = kQuatrefoilCornerY * r.height();
  const double ex = kQuatrefoilHandle * r.width();
  const double ey = kQuatrefoilHandle * r.height();
  path.moveTo({cx - dx, cy - dy});
  path.curveTo({cx, r.top()}, {cx - dx, r.top()}, {cx - ex, r.top()});
  path.curveTo({cx + dx, cy - dy}, {cx + ex, r.top()}, {cx + dx, r.top()});
  path.curveTo({r.right(), cy}, {r.right(), cy - dy}, {r.right(), cy - ey});
  path.curveTo({cx + dx, cy + dy}, {r.right(), cy + ey}, {r.right(), cy + dy});
  path.curveTo({cx, r.bottom()}, {cx + dx, r.bottom()}, {cx + ex, r.bottom()});
  path.curveTo({cx - dx, cy + dy}, {cx - ex, r.bottom()}, {cx - dx, r.bottom()});
  path.curveTo({r.left(), cy}, {r.left(), cy + dy}, {r.left(), cy + ey});
  path.curveTo({cx - dx, cy - dy}, {r.left(), cy - ey}, {r.left(), cy - dy});
  path.close();
  return path;
}

EdgeInsets QuatrefoilShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  return {0.14 * s.height(), 0.14 * s.width(), 0.14 * s.height(), 0.14 * s.width()};
}

ShapeSizingPolicy QuatrefoilShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::aspectLocked(1.25, {90, 72});
}

OptionalPath ShieldShapeModel::createPath(const QRectF& rect,
                                          const ShapeDrawingOptions& options) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  const double kx = options.isPreview ? 0.08 : 0.06;
  const double ky = options.isPreview ? 0.15 : 0.05;
  const double w = r.width();
  const double h = r.height();
  const QRectF inner(r.left() + kx * w, r.top() + ky * h, w - 2 * kx * w, h - 2 * ky * h);
  return fractionPath(inner, {moveStep(0.5387, 0.01286),
                              curveStep(0.53883, 0.01296, 0.5387, 0.01286, 0.53873, 0.01289),
                              lineStep(0.53877, 0.01291),
                              lineStep(0.53947, 0.01343),
                              curveStep(0.54539, 0.01741, 0.54045, 0.01414, 0.54239, 0.0155),
                              curveStep(0.57719, 0.03493, 0.5514, 0.02124, 0.56171, 0.02732),
                              curveStep(0.73979, 0.09337, 0.60816, 0.05016, 0.65998, 0.07157),
                              curveStep(0.90673, 0.13174, 0.82143, 0.11566, 0.87473, 0.1265),
                              curveStep(0.93929, 0.13611, 0.92271, 0.13436, 0.93326, 0.13556),
                              curveStep(0.94499, 0.13654, 0.94231, 0.13639, 0.94417, 0.1365),
                              lineStep(0.94537, 0.13655),
                              curveStep(1, 0.18206, 0.97563, 0.13696, 1, 0.15718),
                              lineStep(1, 0.50067),
                              curveStep(0.75881, 0.86491, 1, 0.65753, 0.87324, 0.78288),
                              curveStep(0.59889, 0.9617, 0.70042, 0.90676, 0.64231, 0.93947),
                              curveStep(0.54601, 0.98729, 0.57712, 0.97285, 0.55891, 0.98143),
                              curveStep(0.51318, 0.99838, 0.53502, 0.99227, 0.52454, 0.99559),
                              curveStep(0.48679, 0.99846, 0.50458, 1.00049, 0.49539, 1.00056),
                              curveStep(0.45399, 0.98729, 0.47542, 0.9957, 0.46497, 0.99226),
                              curveStep(0.40111, 0.9617, 0.44109, 0.98143, 0.42288, 0.97285),
                              curveStep(0.24119, 0.86491, 0.3577, 0.93947, 0.29958, 0.90676),
                              curveStep(0, 0.50067, 0.12676, 0.78288, 0, 0.65753),
                              lineStep(0, 0.18206),
                              curveStep(0.05463, 0.13655, 0, 0.15718, 0.02437, 0.13696),
                              lineStep(0.05501, 0.13654),
                              curveStep(0.0607, 0.13611, 0.05583, 0.1365, 0.05769, 0.13639),
                              curveStep(0.09327, 0.13174, 0.06674, 0.13556, 0.07729, 0.13436),
                              curveStep(0.26021, 0.09337, 0.12527, 0.1265, 0.17857, 0.11566),
                              curveStep(0.42281, 0.03493, 0.34002, 0.07157, 0.39184, 0.05016),
                              curveStep(0.45461, 0.01741, 0.43829, 0.02732, 0.4486, 0.02124),
                              curveStep(0.46053, 0.01343, 0.45761, 0.0155, 0.45955, 0.01414),
                              lineStep(0.46123, 0.01291),
                              curveStep(0.53877, 0.01291, 0.48279, -0.0043, 0.51721, -0.0043),
                              lineStep(0.5387, 0.01286),
                              closeStep()});
}

EdgeInsets ShieldShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  return {0.1 * s.height(), 0.15 * s.width(), 0.25 * s.height(), 0.15 * s.width()};
}

ShapeSizingPolicy ShieldShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::aspectLocked(0.75, {60, 72});
}

} // namespace zentact::shapes
