#include "CorvaneAppKit/shapes/EdgePatternShapes.h"

#include "CorvaneAppKit/shapes/EdgeWalk.h"
#include "CorvaneAppKit/shapes/ShapeGeometry.h"

#include "Fundex/CGRect/OrganicShapeBoundaryGeometry.h"

#include <algorithm>
#include <cmath>

namespace zentact::shapes {

namespace {

using geometry::OrganicShapeBoundaryGeometry;
using geometry::RoundingRule;

constexpr double kStandardScallopWidth = OrganicShapeBoundaryGeometry::standardScallopWidth;
constexpr double kScallopBuilderAmplitude = OrganicShapeBoundaryGeometry::groupScallopBumpAmplitude;
constexpr double kCurlySnugWidth = 80;
constexpr double kCurlySnugHeight = 52;

constexpr double kZigzagMinimumSide = 4;
constexpr double kZigzagDepth = 3;
constexpr double kECGMinimumSide = 20;
constexpr double kECGOverflow = 11;
constexpr double kWavesMinimumSide = 10;
constexpr double kWavesOverflow = 6;
constexpr double kWaveHandleFraction = 0.4;

EdgeInsets uniform(double inset) {
  return {inset, inset, inset, inset};
}

// The pattern of a heartbeat in normal or preview drawing.
struct Heartbeat {
  double beatWidth;
  double pWave;
  double qDepth;
  double rHeight;
  double sDepth;
  double tWave;
};

constexpr Heartbeat kHeartbeat{45, 2, 2, 11, 4, 3.5};
constexpr Heartbeat kPreviewHeartbeat{35, 1.5, 1.5, 8, 3, 2.5};

} // namespace

void appendCurlyOutline(BezierPath& path, const QRectF& rect, double minimumSide,
                        double preferredWidth, double curlAmplitude) {
  walkEdges(path, rect, minimumSide, [&](BezierPath& p, const WalkEdge& edge) {
    const auto [count, exceedsLimit] = OrganicShapeBoundaryGeometry::edgeSegments(
        edge.length, preferredWidth, RoundingRule::toNearestOrAwayFromZero);
    const QPointF v = (edge.delta / edge.length) * (edge.length / double(count));
    for (std::int64_t i = 1; i <= count; ++i) {
      const QPointF current = *p.currentPoint();
      QPointF target = current + v;
      if (exceedsLimit) {
        target = i == count ? edge.end : edge.start + edge.delta * (double(i) / double(count));
      }
      // A straight rise to a point outside the segment's quarter, then a hook over and
      // down to the segment's end.
      const QPointF rise = current + v * 0.25 + edge.normal * (0.6 * curlAmplitude);
      p.quadCurveTo(rise, rise);
      p.quadCurveTo(target, rise + edge.normal * (1.3 * curlAmplitude));
    }
  });
}

void appendScallopedOutline(BezierPath& path, const QRectF& rect, double minimumSide,
                            double preferredWidth, std::optional<double> bumpAmplitude) {
  walkEdges(path, rect, minimumSide, [&](BezierPath& p, const WalkEdge& edge) {
    const auto metrics = OrganicShapeBoundaryGeometry::scallopMetrics(edge.length, preferredWidth);
    const std::int64_t count = metrics.count;
    const double depth = bumpAmplitude ? 2 * *bumpAmplitude : metrics.controlDepth;
    const bool capped = count == OrganicShapeBoundaryGeometry::maximumEdgeSegmentCount &&
                        OrganicShapeBoundaryGeometry::edgeSegments(
                            edge.length, preferredWidth, RoundingRule::toNearestOrAwayFromZero)
                            .exceedsLimit;
    for (std::int64_t i = 0; i < count; ++i) {
      const QPointF target = i == count - 1 && capped
                                 ? edge.end
                                 : edge.start + edge.delta * (double(i + 1) / double(count));
      const QPointF control = overflowSafeMidpoint(*p.currentPoint(), target) + edge.normal * depth;
      p.quadCurveTo(target, control);
    }
  });
}

BezierPath ScallopedShapePathBuilder::path(const QRectF& rect) {
  BezierPath path;
  appendScallopedOutline(path, rect, 0, kStandardScallopWidth, kScallopBuilderAmplitude);
  return path;
}

double scallopPaddingInset(const QSizeF& size) {
  return std::max(OrganicShapeBoundaryGeometry::scallopBumpAmplitude(size.width()),
                  OrganicShapeBoundaryGeometry::scallopBumpAmplitude(size.height())) +
         2;
}

OptionalPath CurlyShapeModel::createPath(const QRectF& rect,
                                         const ShapeDrawingOptions& options) const {
  BezierPath path;
  appendCurlyOutline(path, rect, 0, options.isPreview ? 16 : 22, options.isPreview ? 5 : 7);
  return path;
}

EdgeInsets CurlyShapeModel::paintOverflow(const QRectF& rect, double) const {
  return edgeWalkAccepts(rect, 0) ? uniform(OrganicShapeBoundaryGeometry::curlyBumpAmplitude)
                                  : EdgeInsets{};
}

EdgeInsets CurlyShapeModel::textPaddingInsets(const QSizeF&) const {
  return uniform(OrganicShapeBoundaryGeometry::curlyBumpAmplitude + 2);
}

ShapeSizingPolicy CurlyShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::snug({kCurlySnugWidth, kCurlySnugHeight});
}

OptionalPath ScallopedShapeModel::createPath(const QRectF& rect,
                                             const ShapeDrawingOptions& options) const {
  BezierPath path;
  appendScallopedOutline(path, rect, 0, options.isPreview ? 14 : kStandardScallopWidth,
                         std::nullopt);
  return path;
}

EdgeInsets ScallopedShapeModel::paintOverflow(const QRectF& rect, double) const {
  if (!edgeWalkAccepts(rect, 0)) {
    return {};
  }
  const double horizontal =
      OrganicShapeBoundaryGeometry::scallopBumpAmplitude(std::abs(rect.width()));
  const double vertical =
      OrganicShapeBoundaryGeometry::scallopBumpAmplitude(std::abs(rect.height()));
  return {horizontal, vertical, horizontal, vertical};
}

EdgeInsets ScallopedShapeModel::textPaddingInsets(const QSizeF& size) const {
  return uniform(scallopPaddingInset(size));
}

ShapeSizingPolicy ScallopedShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::snug({kCurlySnugWidth, kCurlySnugHeight});
}

OptionalPath ZigzagShapeModel::createPath(const QRectF& rect,
                                          const ShapeDrawingOptions& options) const {
  BezierPath path;
  const QRectF r = rect.normalized();
  if (!(r.width() > kZigzagMinimumSide) || !(r.height() > kZigzagMinimumSide)) {
    return path;
  }
  const int teeth = options.isPreview ? 6 : 10;
  const QPointF topLeft(r.left(), r.top());
  const QPointF topRight(r.right(), r.top());
  const QPointF bottomRight(r.right(), r.bottom());
  const QPointF bottomLeft(r.left(), r.bottom());
  const WalkEdge edges[] = {{topLeft, topRight, {0, -1}, {}, 0},
                            {topRight, bottomRight, {1, 0}, {}, 0},
                            {bottomRight, bottomLeft, {0, 1}, {}, 0},
                            {bottomLeft, topLeft, {-1, 0}, {}, 0}};
  path.moveTo(topLeft);
  for (const WalkEdge& edge : edges) {
    const QPointF delta = edge.end - edge.start;
    const double squared = delta.x() * delta.x() + delta.y() * delta.y();
    if (!(squared > 0)) {
      continue;
    }
    const double length = std::sqrt(squared);
    const QPointF step = (delta / length) * (length / teeth);
    QPointF p = edge.start;
    for (int k = 0; k < teeth; ++k) {
      const QPointF next = p + step;
      const double sign = k % 2 == 0 ? 1 : -1;
      path.lineTo((p + next) * 0.5 + edge.normal * (sign * kZigzagDepth));
      path.lineTo(next);
      p = next;
    }
  }
  path.close();
  return path;
}

EdgeInsets ZigzagShapeModel::paintOverflow(const QRectF& rect, double) const {
  const QRectF r = rect.normalized();
  return r.width() > kZigzagMinimumSide && r.height() > kZigzagMinimumSide ? uniform(kZigzagDepth)
                                                                           : EdgeInsets{};
}

OptionalPath ECGShapeModel::createPath(const QRectF& rect,
                                       const ShapeDrawingOptions& options) const {
  const Heartbeat& beat = options.isPreview ? kPreviewHeartbeat : kHeartbeat;
  BezierPath path;
  walkEdges(path, rect, kECGMinimumSide, [&](BezierPath& p, const WalkEdge& edge) {
    const auto [count, exceedsLimit] =
        OrganicShapeBoundaryGeometry::edgeSegments(edge.length, beat.beatWidth, RoundingRule::down);
    const QPointF u = edge.delta / edge.length;
    const QPointF n = edge.normal;
    const double s = edge.length / double(count);
    const double q = 0.25 * s;
    for (std::int64_t i = 1; i <= count; ++i) {
      const QPointF p0 = *p.currentPoint();
      const QPointF a = p0 + u * (0.1 * s);
      p.lineTo(a);
      // The P wave, a small rounded bump.
      const QPointF b = a + u * (0.15 * s);
      const QPointF pPeak = overflowSafeMidpoint(a, b) + n * beat.pWave;
      p.curveTo(b, pPeak, pPeak);
      const QPointF d = b + u * (0.1 * s);
      p.lineTo(d);
      // The QRS complex: a small dip inward, the spike outward, a deeper dip inward.
      p.lineTo(d + u * (0.1 * q) - n * beat.qDepth);
      p.lineTo(d + u * (0.5 * q) + n * beat.rHeight);
      p.lineTo(d + u * (0.9 * q) - n * beat.sDepth);
      const QPointF e = d + u * q;
      p.lineTo(e);
      // The T wave.
      const QPointF f = e + u * q;
      const QPointF tPeak = overflowSafeMidpoint(e, f) + n * beat.tWave;
      p.curveTo(f, tPeak, tPeak);
      QPointF z = p0 + u * s;
      if (exceedsLimit) {
        z = i == count ? edge.end : edge.start + edge.delta * (double(i) / double(count));
      }
      p.lineTo(z);
    }
  });
  return path;
}

EdgeInsets ECGShapeModel::paintOverflow(const QRectF& rect, double) const {
  return edgeWalkAccepts(rect, kECGMinimumSide) ? uniform(kECGOverflow) : EdgeInsets{};
}

OptionalPath OceanWavesShapeModel::createPath(const QRectF& rect,
                                              const ShapeDrawingOptions& options) const {
  const double waveLength = options.isPreview ? 18 : 24;
  const double offset = options.isPreview ? 6 : 8;
  BezierPath path;
  walkEdges(path, rect, kWavesMinimumSide, [&](BezierPath& p, const WalkEdge& edge) {
    const auto [count, exceedsLimit] = OrganicShapeBoundaryGeometry::edgeSegments(
        edge.length, waveLength, RoundingRule::toNearestOrAwayFromZero);
    const QPointF u = edge.delta / edge.length;
    const double s = edge.length / double(count);
    const QPointF handle = u * (kWaveHandleFraction * s);
    const QPointF lift = edge.normal * offset;
    for (std::int64_t i = 1; i <= count; ++i) {
      const QPointF p0 = *p.currentPoint();
      const QPointF z = exceedsLimit && i == count ? edge.end : edge.start + u * (double(i) * s);
      p.curveTo(z, p0 + handle + lift, z - handle + lift);
    }
  });
  return path;
}

EdgeInsets OceanWavesShapeModel::paintOverflow(const QRectF& rect, double) const {
  return edgeWalkAccepts(rect, kWavesMinimumSide) ? uniform(kWavesOverflow) : EdgeInsets{};
}

} // namespace zentact::shapes
