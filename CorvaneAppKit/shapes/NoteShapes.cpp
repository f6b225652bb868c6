#include "CorvaneAppKit/shapes/NoteShapes.h"

#include "CorvaneAppKit/shapes/ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace zentact::shapes {

namespace {

constexpr double kTapeClearance = 4;

struct StickyFold {
  QPointF flapTop;
  QPointF flapCorner;
  QPointF flapSide;
  QPointF clearanceTop;
  QPointF clearanceSide;
  QPointF clearanceCorner;
};

StickyFold stickyFold(const QRectF& r) {
  const double f = 0.2 * std::min(r.width(), r.height());
  const double a = std::min(r.height() - f, 4.0);
  const double b = std::min(r.width() - f, 4.0);
  return {{r.right() - f, r.top()},     {r.right() - f, r.top() + f},
          {r.right(), r.top() + f},     {r.right() - f - b, r.top()},
          {r.right(), r.top() + f + a}, {r.right() - f - b, r.top() + f + a}};
}

QRectF grown(const QRectF& r, double g) {
  return r.adjusted(-g, -g, g, g);
}

double tapeLength(double width) {
  const double l = 0.3 * width;
  return l <= 24 ? 24 : std::min(l, 44.0);
}

double cornerTapeLength(const QRectF& r) {
  const double s = 0.42 * std::min(r.width(), r.height());
  return s <= 28 ? 28 : std::min(s, 52.0);
}

std::optional<Polygon> tapePolygon(const QRectF& r) {
  if (!isDrawable(r)) {
    return std::nullopt;
  }
  Polygon clipped = clipPolygon(
      tapeStrip({r.center().x(), r.top() + 1}, {1, 0}, tapeLength(r.width()), 9, 2), grown(r, 8));
  if (clipped.size() < 3) {
    return std::nullopt;
  }
  return clipped;
}

std::vector<Polygon> cornerTapePolygons(const QRectF& r) {
  std::vector<Polygon> tapes;
  if (!isDrawable(r)) {
    return tapes;
  }
  for (const QPointF& corner : {r.topLeft(), r.bottomRight()}) {
    Polygon clipped =
        clipPolygon(tapeStrip(corner, {1, -1}, cornerTapeLength(r), 8, 0), grown(r, 6));
    if (clipped.size() > 2) {
      tapes.push_back(std::move(clipped));
    }
  }
  return tapes;
}

OptionalPath tapesPath(const std::vector<Polygon>& tapes) {
  if (tapes.empty()) {
    return std::nullopt;
  }
  BezierPath path;
  for (const Polygon& tape : tapes) {
    appendPolygon(tape, path);
  }
  return path;
}

// The sheet with the clearance of each tape cut out under the even-odd rule.
OptionalPath sheetAroundTapes(const QRectF& r, const std::vector<Polygon>& tapes) {
  if (tapes.empty()) {
    return std::nullopt;
  }
  BezierPath path = BezierPath::rect(r);
  path.setWindingRule(geometry::WindingRule::evenOdd);
  for (const Polygon& tape : tapes) {
    appendPolygon(clearancePolygon(tape, r, kTapeClearance), path);
  }
  return path;
}

double unlessNaN(double value) {
  return std::isnan(value) ? 0 : value;
}

QPointF unit(const QPointF& from, const QPointF& to) {
  const QPointF d = to - from;
  const double length = std::hypot(d.x(), d.y());
  return length > 0 ? d / length : QPointF(0, 0);
}

QPointF normal(const QPointF& u) {
  return {u.y(), -u.x()};
}

} // namespace

Polygon removingRepeatedVertices(const Polygon& polygon) {
  Polygon kept;
  for (const QPointF& p : polygon) {
    if (kept.empty() || !(kept.back().x() == p.x() && kept.back().y() == p.y())) {
      kept.push_back(p);
    }
  }
  if (kept.size() >= 2 && kept.back().x() == kept.front().x() &&
      kept.back().y() == kept.front().y()) {
    kept.pop_back();
  }
  return kept;
}

Polygon clipPolygon(const Polygon& polygon, const QRectF& rect) {
  const QRectF r = rect.normalized();
  if (polygon.size() < 3 || !isDrawable(r)) {
    return {};
  }
  struct Boundary {
    std::function<bool(const QPointF&)> inside;
    std::function<QPointF(const QPointF&, const QPointF&)> crossing;
  };
  auto vertical = [](double x) {
    return [x](const QPointF& p, const QPointF& q) {
      return QPointF(x, p.y() + (q.y() - p.y()) * (x - p.x()) / (q.x() - p.x()));
    };
  };
  auto horizontal = [](double y) {
    return [y](const QPointF& p, const QPointF& q) {
      return QPointF(p.x() + (q.x() - p.x()) * (y - p.y()) / (q.y() - p.y()), y);
    };
  };
  const double minX = r.left();
  const double maxX = r.right();
  const double minY = r.top();
  const double maxY = r.bottom();
  const Boundary boundaries[] = {
      {[minX](const QPointF& p) { return p.x() >= minX; }, vertical(minX)},
      {[maxX](const QPointF& p) { return p.x() <= maxX; }, vertical(maxX)},
      {[minY](const QPointF& p) { return p.y() >= minY; }, horizontal(minY)},
      {[maxY](const QPointF& p) { return p.y() <= maxY; }, horizontal(maxY)},
  };
  Polygon current = polygon;
  for (const Boundary& boundary : boundaries) {
    Polygon output;
    for (size_t i = 0; i < current.size(); ++i) {
      const QPointF& previous = current[(i + current.size() - 1) % current.size()];
      const QPointF& point = current[i];
      const bool in = boundary.inside(point);
      if (in != boundary.inside(previous)) {
        output.push_back(boundary.crossing(previous, point));
      }
      if (in) {
        output.push_back(point);
      }
    }
    current = std::move(output);
  }
  return removingRepeatedVertices(current);
}

double signedArea(const Polygon& polygon) {
  double sum = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const QPointF& p = polygon[i];
    const QPointF& q = polygon[(i + 1) % polygon.size()];
    sum += p.x() * q.y() - q.x() * p.y();
  }
  return sum / 2;
}

Polygon offsetPolygon(const Polygon& polygon, double distance) {
  if (polygon.size() < 3 || !(distance > 0)) {
    return polygon;
  }
  Polygon points = polygon;
  if (!(signedArea(points) >= 0)) {
    std::reverse(points.begin(), points.end());
  }
  const size_t n = points.size();
  Polygon result;
  for (size_t i = 0; i < n; ++i) {
    const QPointF& previous = points[(i + n - 1) % n];
    const QPointF& p = points[i];
    const QPointF& next = points[(i + 1) % n];
    const QPointF u1 = unit(previous, p);
    const QPointF u2 = unit(p, next);
    const QPointF a = p + distance * normal(u1);
    const double d = u1.x() * u2.y() - u1.y() * u2.x();
    if (std::abs(d) > 1e-6) {
      const QPointF w = distance * (normal(u2) - normal(u1));
      const double s = (w.x() * u2.y() - w.y() * u2.x()) / d;
      result.push_back(a + s * u1);
    } else {
      result.push_back(a);
    }
  }
  return result;
}

Polygon clearancePolygon(const Polygon& polygon, const QRectF& rect, double distance) {
  if (!(distance >= 0) || std::isinf(distance)) {
    return {};
  }
  const Polygon inside = clipPolygon(polygon, rect);
  if (inside.size() < 3) {
    return {};
  }
  return clipPolygon(offsetPolygon(inside, distance), rect);
}

void appendPolygon(const Polygon& polygon, BezierPath& path) {
  if (polygon.size() <= 2) {
    return;
  }
  path.moveTo(polygon.front());
  for (size_t i = 1; i < polygon.size(); ++i) {
    path.lineTo(polygon[i]);
  }
  path.close();
}

Polygon tapeStrip(const QPointF& center, const QPointF& direction, double length,
                  double halfThickness, double skew) {
  const double norm = std::hypot(direction.x(), direction.y());
  if (!std::isfinite(center.x()) || !std::isfinite(center.y()) || !(length > 0) ||
      !std::isfinite(length) || !(norm > 0) || !std::isfinite(norm)) {
    return {};
  }
  const QPointF d = direction / norm;
  const QPointF n(d.y(), -d.x());
  const double h = length / 2;
  const double t = halfThickness;
  const double k = skew;
  return {center + t * n - k * d - h * d, center + t * n - k * d + h * d,
          center - t * n + k * d + h * d, center - t * n + k * d - h * d};
}

OptionalPath StickyShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return BezierPath();
  }
  const StickyFold fold = stickyFold(r);
  return closedPolyline(
      {r.topLeft(), fold.flapTop, fold.flapSide, r.bottomRight(), r.bottomLeft()});
}

OptionalPath StickyShapeModel::decorationPath(const QRectF& rect, const QString&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return std::nullopt;
  }
  const StickyFold fold = stickyFold(r);
  BezierPath path;
  path.moveTo(fold.flapTop);
  path.lineTo(fold.flapCorner);
  path.lineTo(fold.flapSide);
  return path;
}

OptionalPath StickyShapeModel::textFlowPath(const QRectF& rect) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return std::nullopt;
  }
  const StickyFold fold = stickyFold(r);
  BezierPath path;
  path.setWindingRule(geometry::WindingRule::evenOdd);
  appendPolygon({r.topLeft(), fold.flapTop, fold.flapSide, r.bottomRight(), r.bottomLeft()}, path);
  appendPolygon(
      {fold.clearanceTop, fold.flapTop, fold.flapSide, fold.clearanceSide, fold.clearanceCorner},
      path);
  return path;
}

EdgeInsets StickyShapeModel::textPaddingInsets(const QSizeF&) const {
  return {8, 0, 0, 8};
}

ShapeSizingPolicy StickyShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::aspectLocked(1.0, {64, 56});
}

OptionalPath TapedNoteShapeModel::createPath(const QRectF& rect, const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  return isDrawable(r) ? BezierPath::rect(r) : BezierPath();
}

OptionalPath TapedNoteShapeModel::accentPath(const QRectF& rect, const QString&) const {
  const std::optional<Polygon> tape = tapePolygon(rect.normalized());
  return tape ? tapesPath({*tape}) : std::nullopt;
}

EdgeInsets TapedNoteShapeModel::paintOverflow(const QRectF& rect, double) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return {};
  }
  const double s = tapeLength(r.width()) / 2 + 2;
  const double side = std::min(unlessNaN(std::max(s - r.width() / 2, 0.0)), 8.0);
  const double bottom = std::min(unlessNaN(std::max(10 - r.height(), 0.0)), 8.0);
  return {8, side, bottom, side};
}

OptionalPath TapedNoteShapeModel::textFlowPath(const QRectF& rect) const {
  const QRectF r = rect.normalized();
  const std::optional<Polygon> tape = tapePolygon(r);
  return tape ? sheetAroundTapes(r, {*tape}) : std::nullopt;
}

EdgeInsets TapedNoteShapeModel::textPaddingInsets(const QSizeF&) const {
  return {16, 6, 6, 6};
}

ShapeSizingPolicy TapedNoteShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::snug({72, 56});
}

OptionalPath TapedNoteCornersShapeModel::createPath(const QRectF& rect,
                                                    const ShapeDrawingOptions&) const {
  const QRectF r = rect.normalized();
  return isDrawable(r) ? BezierPath::rect(r) : BezierPath();
}

OptionalPath TapedNoteCornersShapeModel::accentPath(const QRectF& rect, const QString&) const {
  return tapesPath(cornerTapePolygons(rect.normalized()));
}

EdgeInsets TapedNoteCornersShapeModel::paintOverflow(const QRectF& rect, double) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return {};
  }
  const double inset = std::min((cornerTapeLength(r) / 2 + 8) / std::sqrt(2.0), 6.0);
  return {inset, inset, inset, inset};
}

OptionalPath TapedNoteCornersShapeModel::textFlowPath(const QRectF& rect) const {
  const QRectF r = rect.normalized();
  return sheetAroundTapes(r, cornerTapePolygons(r));
}

EdgeInsets TapedNoteCornersShapeModel::textPaddingInsets(const QSizeF&) const {
  return {12, 12, 12, 12};
}

ShapeSizingPolicy TapedNoteCornersShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::snug({76, 60});
}

} // namespace zentact::shapes
