#include "CorvaneAppKit/shapes/FlowchartShapes.h"

#include "CorvaneAppKit/shapes/ShapeGeometry.h"

#include <algorithm>
#include <cmath>

namespace zentact::shapes {

namespace {

// The quarter-arc handle of the cylinder's ellipses, to four places.
constexpr double kArcHandle = 0.5523;

// Below the upper bound, then at least the lower bound; NaN takes the upper bound.
double clamp(double x, double lo, double hi) {
  const double capped = x < hi ? x : hi;
  return capped > lo ? capped : lo;
}

double databaseCapDepth(double h) {
  return std::min(0.15 * h, 12.0);
}

double processBarInset(double w) {
  return clamp(0.1 * w, 6, 14);
}

} // namespace

OptionalPath DatabaseShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  BezierPath path;
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return path;
  }
  const double c = databaseCapDepth(r.height());
  const double kx = 0.5 * r.width() * kArcHandle;
  const double ky = kArcHandle * c;
  const double midX = r.center().x();
  const double top = r.top() + c;
  const double bottom = r.bottom() - c;
  path.moveTo({r.left(), top});
  path.curveTo({midX, r.top()}, {r.left(), top - ky}, {midX - kx, r.top()});
  path.curveTo({r.right(), top}, {midX + kx, r.top()}, {r.right(), top - ky});
  path.lineTo({r.right(), bottom});
  path.curveTo({midX, r.bottom()}, {r.right(), bottom + ky}, {midX + kx, r.bottom()});
  path.curveTo({r.left(), bottom}, {midX - kx, r.bottom()}, {r.left(), bottom + ky});
  path.lineTo({r.left(), top});
  path.close();
  return path;
}

OptionalPath DatabaseShapeModel::decorationPath(const QRectF& rect, const QString&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return std::nullopt;
  }
  const double c = databaseCapDepth(r.height());
  const double kx = 0.5 * r.width() * kArcHandle;
  const double ky = kArcHandle * c;
  const double midX = r.center().x();
  const double rim = r.top() + c;
  BezierPath path;
  path.moveTo({r.left(), rim});
  path.curveTo({midX, r.top() + 2 * c}, {r.left(), rim + ky}, {midX - kx, r.top() + 2 * c});
  path.curveTo({r.right(), rim}, {midX + kx, r.top() + 2 * c}, {r.right(), rim + ky});
  return path;
}

OptionalPath DatabaseShapeModel::textFlowPath(const QRectF& rect) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return std::nullopt;
  }
  const double c = databaseCapDepth(r.height());
  const double top = r.top() + 2 * c + 4;
  const double bottom = r.bottom() - c;
  if (!(top < bottom)) {
    return std::nullopt;
  }
  return BezierPath::rect({r.left(), top, r.width(), bottom - top});
}

EdgeInsets DatabaseShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  return {0.26 * s.height(), 0.03 * s.width(), 0.14 * s.height(), 0.03 * s.width()};
}

OptionalPath DocumentShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  BezierPath path;
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return path;
  }
  const double w = r.width();
  const double a = std::min(0.15 * r.height(), 14.0);
  const double q = w / 6;
  const double wave = r.bottom() - a;
  path.moveTo(r.topLeft());
  path.lineTo({r.right(), r.top()});
  path.lineTo({r.right(), wave});
  path.curveTo({r.center().x(), wave}, {r.right() - q, r.bottom()},
               {r.left() + 0.5 * w + q, r.bottom()});
  path.curveTo({r.left(), wave}, {r.left() + 0.5 * w - q, r.bottom() - 2 * a},
               {r.left() + q, r.bottom() - 2 * a});
  path.close();
  return path;
}

EdgeInsets DocumentShapeModel::textPaddingInsets(const QSizeF& size) const {
  return {0, 0, 0.18 * normalizedSize(size).height(), 0};
}

OptionalPath ManualInputShapeModel::createPath(const QRectF& rect,
                                               const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  const double s = std::min(0.28 * r.height(), 18.0);
  return closedPolyline(
      {{r.left(), r.top() + s}, {r.right(), r.top()}, r.bottomRight(), r.bottomLeft()});
}

EdgeInsets ManualInputShapeModel::textPaddingInsets(const QSizeF& size) const {
  return {0.24 * normalizedSize(size).height(), 0, 0, 0};
}

OptionalPath PredefinedProcessShapeModel::createPath(const QRectF& rect,
                                                     const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  return BezierPath::rect(r);
}

OptionalPath PredefinedProcessShapeModel::decorationPath(const QRectF& rect, const QString&) const {
  const QRectF r = rect.normalized();
  const double b = processBarInset(r.width());
  if (!isDrawable(r) || !(r.width() >= 4 * b)) {
    return std::nullopt;
  }
  BezierPath path;
  path.moveTo({r.left() + b, r.top()});
  path.lineTo({r.left() + b, r.bottom()});
  path.moveTo({r.right() - b, r.top()});
  path.lineTo({r.right() - b, r.bottom()});
  return path;
}

OptionalPath PredefinedProcessShapeModel::textFlowPath(const QRectF& rect) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return std::nullopt;
  }
  const double b = processBarInset(r.width());
  if (!(r.width() >= 4 * b)) {
    return BezierPath::rect(r);
  }
  return BezierPath::rect(r.adjusted(b + 4, 0, -(b + 4), 0));
}

EdgeInsets PredefinedProcessShapeModel::textPaddingInsets(const QSizeF& size) const {
  const double side = processBarInset(normalizedSize(size).width()) + 4;
  return {0, side, 0, side};
}

OptionalPath PreparationShapeModel::createPath(const QRectF& rect,
                                               const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  const double c = std::min(0.85 * r.height(), 0.2 * r.width());
  const double midY = r.center().y();
  return closedPolyline({{r.left() + c, r.top()},
                         {r.right() - c, r.top()},
                         {r.right(), midY},
                         {r.right() - c, r.bottom()},
                         {r.left() + c, r.bottom()},
                         {r.left(), midY}});
}

EdgeInsets PreparationShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  return {0.08 * s.height(), 0.15 * s.width(), 0.08 * s.height(), 0.15 * s.width()};
}

OptionalPath FolderShapeModel::createPath(const QRectF& rect,
                                          const ShapeDrawingOptions& options) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  const double fx = options.isPreview ? 0.48 : 0.05;
  const double fy = options.isPreview ? 0.48 : 0.04;
  const QRectF b = r.adjusted(fx * r.width(), fy * r.height(), -fx * r.width(), -fy * r.height());
  const double bw = b.width();
  const double bh = b.height();
  double f1 = 0.375;
  double f2 = 0.5625;
  if (!options.isPreview) {
    const double tab = clamp(0.3 * bw, 8, 25);
    const double slope = clamp(0.15 * bw, 4, 12);
    f1 = tab / bw;
    f2 = (tab + slope) / bw;
    if (f1 < 0 || f1 > 0.45 || f2 < f1 || f2 > 0.6) {
      return BezierPath::rect(b);
    }
  }
  if (!(bw > bw * f2)) {
    return BezierPath::rect(b);
  }
  const double t = options.isPreview ? 0.4 * bh : clamp(0.7 * bh, 2, 18);
  return closedPolyline({b.topLeft(),
                         {b.left() + bw * f1, b.top()},
                         {b.left() + bw * f2, b.top() + t},
                         {b.right(), b.top() + t},
                         b.bottomRight(),
                         b.bottomLeft()});
}

EdgeInsets FolderShapeModel::textPaddingInsets(const QSizeF& size) const {
  return {24, 10 + 0.3 * std::min(40.0, 0.375 * normalizedSize(size).width()), 8, 10};
}

ShapeSizingPolicy FolderShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::aspectLocked(1.6, {88, 48});
}

} // namespace zentact::shapes
