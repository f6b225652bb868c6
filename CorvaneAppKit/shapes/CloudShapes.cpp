#include "CorvaneAppKit/shapes/CloudShapes.h"

#include "CorvaneAppKit/shapes/EdgeWalk.h"
#include "CorvaneAppKit/shapes/ShapeGeometry.h"

#include "Fundex/String/StringBasics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentact::shapes {

namespace {

// The largest number of bubbles one outline may draw; the smallest step keeps an
// outline well below it.
constexpr int kMaximumBubbleCount = 4096;
constexpr double kBubbleCountScale = 4096;

bool allFinite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

BezierPath cloudOutlinePath(const QRectF& rect, bool isPreview) {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  const double mx = isPreview ? 0.02 : 0.015;
  const double my = isPreview ? 0.05 : 0.11;
  const double w = r.width();
  const double h = r.height();
  const QRectF box(r.left() + mx * w, r.top() + my * h, w - 2 * mx * w, h - 2 * my * h);
  BezierPath path = fractionPath(
      box, {moveStep(0.72084, 0.2095), curveStep(0.46875, 0, 0.67497, 0.08554, 0.57947, 0),
            curveStep(0.18853, 0.34771, 0.32034, 0, 0.19906, 0.15342),
            curveStep(0, 0.66667, 0.07944, 0.38917, 0, 0.51625),
            curveStep(0.25, 1, 0, 0.84417, 0.11063, 0.98979), lineStep(0.71875, 1),
            curveStep(1, 0.60417, 0.87394, 1, 1, 0.82279),
            curveStep(0.72084, 0.2095, 1, 0.3935, 0.87653, 0.22179), closeStep()});
  path.setWindingRule(geometry::WindingRule::evenOdd);
  return path;
}

std::optional<BubblyCloudMetrics> bubblyCloudMetrics(const QRectF& rect, bool isPreview) {
  const QRectF r = rect.normalized();
  const double w = r.width();
  const double h = r.height();
  if (!(w > 2) || !(h > 2) || !allFinite({r.left(), r.top(), r.right(), r.bottom()})) {
    return std::nullopt;
  }
  const double stepVariation = isPreview ? 0.5 : 0.7;
  const double perimeter = 2 * w + 2 * h;
  if (!std::isfinite(perimeter) || !(1 - stepVariation > 0)) {
    return std::nullopt;
  }
  const double step =
      std::max(perimeter / ((1 - stepVariation) * kBubbleCountScale), isPreview ? 8.0 : 32.0);
  if (!std::isfinite(step)) {
    return std::nullopt;
  }
  const double corner = std::min({0.3 * w, 0.3 * h, 1.2 * step});
  if (!std::isfinite(2 * std::max(w - 2 * corner, 0.0) + 2 * std::max(h - 2 * corner, 0.0))) {
    return std::nullopt;
  }
  return BubblyCloudMetrics{step, stepVariation, isPreview ? 0.45 : 0.4, isPreview ? 0.4 : 0.6,
                            corner};
}

BezierPath bubblyCloudOutlinePath(const QRectF& rect, bool isPreview,
                                  const QString& nodeIdentifier) {
  BezierPath path;
  DeterministicRandom random(strings::simpleHash(nodeIdentifier));
  const std::optional<BubblyCloudMetrics> metrics = bubblyCloudMetrics(rect, isPreview);
  if (!metrics) {
    return path;
  }
  const double sv = metrics->stepVariation;
  const double bulge = metrics->bulgeRatio;
  const double variation = metrics->bulgeVariation;
  const double step = metrics->baseStep;
  const double c = metrics->cornerInset;
  const QRectF r = rect.normalized();
  const double minX = r.left();
  const double minY = r.top();
  const double maxX = r.right();
  const double maxY = r.bottom();

  struct Corner {
    QPointF end;
    QPointF control1;
    QPointF control2;
  };
  struct Edge {
    QPointF start;
    QPointF end;
    QPointF normal;
  };
  const Edge edges[] = {{{minX + c, minY}, {maxX - c, minY}, {0, -1}},
                        {{maxX, minY + c}, {maxX, maxY - c}, {1, 0}},
                        {{maxX - c, maxY}, {minX + c, maxY}, {0, 1}},
                        {{minX, maxY - c}, {minX, minY + c}, {-1, 0}}};
  // The corner after each edge, its control points pushed out by the swelling k.
  auto corner = [&](int index, double k) -> Corner {
    switch (index) {
      case 0:
        return {{maxX, minY + c}, {maxX - c / 2, minY - k}, {maxX + k, minY + c / 2}};
      case 1:
        return {{maxX - c, maxY}, {maxX + k, maxY - c / 2}, {maxX - c / 2, maxY + k}};
      case 2:
        return {{minX, maxY - c}, {minX + c / 2, maxY + k}, {minX - k, maxY - c / 2}};
      default:
        return {{minX + c, minY}, {minX - k, minY + c / 2}, {minX + c / 2, minY - k}};
    }
  };

  int bubbles = 0;
  path.moveTo(edges[0].start);
  for (int index = 0; index < 4; ++index) {
    const Edge& edge = edges[index];
    const QPointF d = edge.end - edge.start;
    const double length = std::hypot(d.x(), d.y());
    if (length > 0) {
      path.lineTo(edge.start);
      if (length > step) {
        double travelled = 0;
        do {
          if (bubbles == kMaximumBubbleCount) {
            path.removeAllPoints();
            return path;
          }
          const double s = random.next(step * (1 - sv), step * (1 + sv));
          const double a = random.next(1 - variation, 1 + variation);
          travelled += s;
          const QPointF q = edge.start + d * std::min(travelled / length, 1.0);
          const double b = a * (bulge * s);
          const QPointF apex = (*path.currentPoint() + q) * 0.5 + edge.normal * b;
          path.quadCurveTo(q, apex);
          ++bubbles;
        } while (length - travelled > step);
      }
      if (!samePoint(*path.currentPoint(), edge.end)) {
        path.lineTo(edge.end);
      }
    }
    const double k = (random.next() * variation + 1) * (bulge * c);
    const Corner next = corner(index, k);
    path.curveTo(next.end, next.control1, next.control2);
  }
  path.close();
  return path;
}

double cubicBezierMaximum(double p0, double p1, double p2, double p3) {
  double candidates[4] = {0, 1, -1, -1};
  int count = 2;
  const double a = (p1 - p0) - 2 * (p2 - p1) + (p3 - p2);
  const double b = 2 * ((p2 - p1) - (p1 - p0));
  const double k = p1 - p0;
  if (std::abs(a) < 1e-12) {
    if (std::abs(b) > 1e-12) {
      candidates[count++] = -k / b;
    }
  } else if (const double discriminant = b * b - 4 * a * k; discriminant >= 0) {
    const double root = std::sqrt(discriminant);
    candidates[count++] = (root - b) / (2 * a);
    candidates[count++] = (-b - root) / (2 * a);
  }
  double best = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < count; ++i) {
    const double t = candidates[i];
    if (!(t >= 0 && t <= 1)) {
      continue;
    }
    const double u = 1 - t;
    best =
        std::max(best, u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
  }
  return best;
}

OptionalPath CloudShapeModel::createPath(const QRectF& rect,
                                         const ShapeDrawingOptions& options) const {
  return cloudOutlinePath(rect, options.isPreview);
}

EdgeInsets CloudShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  const double inset = 0.15 * std::min(s.width(), s.height());
  return {inset, inset, inset, inset};
}

ShapeSizingPolicy CloudShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::aspectLocked(1.4, {84, 48});
}

OptionalPath BubblyCloudShapeModel::createPath(const QRectF& rect,
                                               const ShapeDrawingOptions& options) const {
  return bubblyCloudOutlinePath(rect, options.isPreview, options.nodeIdentifier);
}

EdgeInsets BubblyCloudShapeModel::paintOverflow(const QRectF& rect, double) const {
  const std::optional<BubblyCloudMetrics> m = bubblyCloudMetrics(rect, false);
  if (!m) {
    return {};
  }
  const double c = m->cornerInset;
  const double step = m->baseStep;
  const double side = (m->stepVariation + 1) * step * m->bulgeRatio * (m->bulgeVariation + 1) * 0.5;
  const double corner =
      std::max(0.0, cubicBezierMaximum(-c, -c / 2, m->bulgeRatio * c * (1 + m->bulgeVariation), 0));
  const QRectF r = rect.normalized();
  const double horizontal = step < r.width() - 2 * c ? std::max(corner, side) : corner;
  const double vertical = step < r.height() - 2 * c ? std::max(corner, side) : corner;
  return {horizontal, vertical, horizontal, vertical};
}

OptionalPath BubblyCloudShapeModel::textFlowPathForNode(const QRectF& rect,
                                                        const QString& nodeIdentifier) const {
  return bubblyCloudOutlinePath(rect, false, nodeIdentifier);
}

EdgeInsets BubblyCloudShapeModel::textPaddingInsets(const QSizeF& size) const {
  const QSizeF s = normalizedSize(size);
  return {0.18 * s.height(), 0.18 * s.width(), 0.18 * s.height(), 0.18 * s.width()};
}

ShapeSizingPolicy BubblyCloudShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::aspectLocked(1.3333333333333333, {88, 56});
}

} // namespace zentact::shapes
