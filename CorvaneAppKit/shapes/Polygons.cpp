#include "CorvaneAppKit/shapes/Polygons.h"

#include "CorvaneAppKit/shapes/ShapeGeometry.h"

#include <algorithm>
#include <cmath>

namespace zentact::shapes {

namespace {

EdgeInsets fractionInsets(const QSizeF& size, double vertical, double horizontal) {
  const QSizeF s = normalizedSize(size);
  return {vertical * s.height(), horizontal * s.width(), vertical * s.height(),
          horizontal * s.width()};
}

// A width-dependent inset: base grows with the logarithm of the width beyond 200
// points and stays between 15 and the cap (and below 0.35 of the width while that is
// under the cap).
double slowlyGrowingInset(double width, double base, double growth, double cap) {
  const double k = base * (1 + growth * std::log(std::max(width / 200, 1.0)));
  if (0.35 * width < cap) {
    return std::max(15.0, std::min(0.35 * width, k));
  }
  return k > cap ? cap : std::max(15.0, k);
}

} // namespace

double hexagonAspectRatio() {
  static const double ratio = std::sqrt(3.0) / 2;
  return ratio;
}

double parallelogramSlant(double width, bool isPreview) {
  return slowlyGrowingInset(width, isPreview ? 25 : 55, 0.2, 80);
}

double trapezoidTopInset(double width, bool isPreview) {
  return slowlyGrowingInset(width, isPreview ? 15 : 36, 0.3, 60);
}

OptionalPath DiamondShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  return fractionPath(r, {moveStep(0.809, 0), lineStep(0.19095, 0), lineStep(0, 0.35165),
                          lineStep(0.5, 1), lineStep(1, 0.33911), lineStep(0.809, 0), closeStep()});
}

EdgeInsets DiamondShapeModel::textPaddingInsets(const QSizeF& size) const {
  return fractionInsets(size, 0.25, 0.25);
}

OptionalPath LozengeShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  return fractionPath(
      r, {moveStep(0.5, 0), lineStep(1, 0.5), lineStep(0.5, 1), lineStep(0, 0.5), closeStep()});
}

EdgeInsets LozengeShapeModel::textPaddingInsets(const QSizeF& size) const {
  return fractionInsets(size, 0.15, 0.2);
}

OptionalPath HexagonShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  BezierPath path;
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return path;
  }
  const double radius = std::min(0.5 * r.height(), r.width() / std::sqrt(3.0));
  const QPointF c = r.center();
  for (int k = 0; k < 6; ++k) {
    const double theta = (-90.0 + 60.0 * k) * M_PI / 180.0;
    const QPointF vertex(c.x() + radius * std::cos(theta), c.y() + radius * std::sin(theta));
    k == 0 ? path.moveTo(vertex) : path.lineTo(vertex);
  }
  path.close();
  return path;
}

EdgeInsets HexagonShapeModel::textPaddingInsets(const QSizeF& size) const {
  return fractionInsets(size, 0, 0.15);
}

OptionalPath OctagonShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  return fractionPath(
      r,
      {moveStep(0.13893, 0.15769), curveStep(0.15769, 0.13893, 0.14245, 0.1492, 0.1492, 0.14245),
       lineStep(0.48673, 0.00264),
       curveStep(0.51327, 0.00264, 0.49523, -0.00088, 0.50477, -0.00088),
       lineStep(0.84231, 0.13893), curveStep(0.86107, 0.15769, 0.8508, 0.14245, 0.85755, 0.1492),
       lineStep(0.99736, 0.48673), curveStep(0.99736, 0.51327, 1.00088, 0.49523, 1.00088, 0.50477),
       lineStep(0.86107, 0.84231), curveStep(0.84231, 0.86107, 0.85755, 0.8508, 0.8508, 0.85755),
       lineStep(0.51327, 0.99736), curveStep(0.48673, 0.99736, 0.50477, 1.00088, 0.49523, 1.00088),
       lineStep(0.15769, 0.86107), curveStep(0.13893, 0.84231, 0.1492, 0.85755, 0.14245, 0.8508),
       lineStep(0.00264, 0.51327),
       curveStep(0.00264, 0.48673, -0.00088, 0.50477, -0.00088, 0.49523),
       lineStep(0.13893, 0.15769), closeStep()});
}

EdgeInsets OctagonShapeModel::textPaddingInsets(const QSizeF& size) const {
  return fractionInsets(size, 0.12, 0.12);
}

OptionalPath StarShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  const QRectF b = QRectF(r.left() + 2, r.top() + 2, r.width() - 4, r.height() - 4).normalized();
  return fractionPath(b, {moveStep(0.99838, 0.37937),
                          curveStep(0.97346, 0.35838, 0.99467, 0.36826, 0.98504, 0.36016),
                          lineStep(0.66604, 0.31141),
                          lineStep(0.5283, 0.01797),
                          curveStep(0.5, 0, 0.52314, 0.007, 0.51211, 0),
                          curveStep(0.4717, 0.01797, 0.48789, 0, 0.47688, 0.007),
                          lineStep(0.33396, 0.31141),
                          lineStep(0.02654, 0.3584),
                          curveStep(0.00162, 0.37939, 0.01496, 0.36016, 0.00535, 0.36827),
                          curveStep(0.00889, 0.41112, -0.0021, 0.39048, 0.0007, 0.40273),
                          lineStep(0.23224, 0.64016),
                          lineStep(0.17946, 0.9637),
                          curveStep(0.1923, 0.99428, 0.17752, 0.97551, 0.1825, 0.9874),
                          curveStep(0.21029, 1, 0.19768, 0.99808, 0.20397, 1),
                          curveStep(0.22541, 0.99609, 0.21547, 1, 0.22069, 0.99869),
                          lineStep(0.49999, 0.84422),
                          lineStep(0.77456, 0.99609),
                          curveStep(0.78969, 1, 0.77928, 0.99869, 0.7845, 1),
                          curveStep(0.80767, 0.99428, 0.796, 1, 0.80231, 0.99808),
                          curveStep(0.82052, 0.9637, 0.81747, 0.9874, 0.82245, 0.97551),
                          lineStep(0.76773, 0.64016),
                          lineStep(0.99109, 0.41112),
                          curveStep(0.99838, 0.37937, 0.99929, 0.40272, 1.0021, 0.39046),
                          closeStep()});
}

EdgeInsets StarShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  const double inset = 0.3 * std::min(s.width(), s.height());
  return {inset, inset, inset, inset};
}

OptionalPath TriangleShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  const double w = r.width();
  const double h = r.height();
  const QRectF t(r.left() + 0.05 * w, r.top() + 0.045 * h, w - 0.1 * w, h - 0.09 * h);
  return fractionPath(
      t, {moveStep(1, 1), lineStep(0, 1), lineStep(0.5, 0), lineStep(1, 1), closeStep()});
}

EdgeInsets TriangleShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  return {0.35 * s.height(), 0.25 * s.width(), 0.1 * s.height(), 0.25 * s.width()};
}

OptionalPath HexagonStraightShapeModel::createPath(const QRectF& rect,
                                                   const ShapeDrawingOptions& options) const {
  BezierPath path;
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return path;
  }
  const double m = std::min(r.width(), r.height());
  const double d = (options.isPreview ? 0.65 : 0.025) * m;
  const QRectF b =
      QRectF(r.left() + d, r.top() + d, r.width() - 2 * d, r.height() - 2 * d).normalized();
  double c = 0.3;
  if (!options.isPreview) {
    const double e = std::clamp(0.4 * b.width(), 5.0, 25.0);
    c = e / b.width();
    if (!(c >= 0) || c > 0.45) {
      path.appendRect(b);
      return path;
    }
  }
  if (!(b.width() > 2 * c * b.width())) {
    path.appendRect(b);
    return path;
  }
  return fractionPath(b, {moveStep(0.00011, 0.5), curveStep(c, 0, 0.00011, 0.5, 0.95 * c, 0),
                          lineStep(1 - c, 0), curveStep(0.9999, 0.5, 1 - 0.95 * c, 0, 0.9999, 0.5),
                          curveStep(1 - c, 1, 1.00612, 0.51232, 1 - c, 1), lineStep(c, 1),
                          curveStep(0.00011, 0.5, 0.95 * c, 1, -0.00611, 0.51232), closeStep()});
}

EdgeInsets HexagonStraightShapeModel::textPaddingInsets(const QSizeF& size) const {
  return fractionInsets(size, 0.08, 0.12);
}

OptionalPath OctagonStraightShapeModel::createPath(const QRectF& rect,
                                                   const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  constexpr double a = 0.29688;
  constexpr double b = 0.70312;
  return fractionPath(
      r, {moveStep(a, 1), lineStep(0, b), lineStep(0, a), lineStep(a, 0), lineStep(b, 0),
          lineStep(1, a), lineStep(1, b), lineStep(b, 1), lineStep(a, 1), closeStep()});
}

EdgeInsets OctagonStraightShapeModel::textPaddingInsets(const QSizeF& size) const {
  return fractionInsets(size, 0.12, 0.12);
}

OptionalPath ParallelogramShapeModel::createPath(const QRectF& rect,
                                                 const ShapeDrawingOptions& options) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  const double w = r.width();
  const double s = parallelogramSlant(w, options.isPreview);
  return closedPolyline({{r.left() + s, r.top()},
                         {r.left(), r.bottom()},
                         {r.left() + w * (1 - s / w), r.bottom()},
                         {r.right(), r.top()},
                         {r.left() + s, r.top()}});
}

EdgeInsets ParallelogramShapeModel::textPaddingInsets(const QSizeF& size) const {
  return fractionInsets(size, 0, 0.15);
}

OptionalPath TrapezoidShapeModel::createPath(const QRectF& rect,
                                             const ShapeDrawingOptions& options) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  const double w = r.width();
  const double t = trapezoidTopInset(w, options.isPreview) / w;
  return closedPolyline({{r.left() + t * w, r.top()},
                         {r.left(), r.bottom()},
                         {r.right(), r.bottom()},
                         {r.left() + (1 - t) * w, r.top()},
                         {r.left() + t * w, r.top()}});
}

EdgeInsets TrapezoidShapeModel::textPaddingInsets(const QSizeF& size) const {
  return fractionInsets(size, 0.1, 0.2);
}

} // namespace zentact::shapes
