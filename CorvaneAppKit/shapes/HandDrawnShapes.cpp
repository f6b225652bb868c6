#include "CorvaneAppKit/shapes/HandDrawnShapes.h"

#include "CorvaneAppKit/shapes/EdgeWalk.h"
#include "CorvaneAppKit/shapes/ShapeGeometry.h"

#include "Fundex/CGRect/OrganicShapeBoundaryGeometry.h"
#include "Fundex/String/StringBasics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace zentact::shapes {

namespace {

constexpr double kScribbleJitter = 2.5;
constexpr double kScribblePreviewJitter = 1.5;
constexpr double kCornerTickReach = 5;
constexpr double kTornMinimumSide = 4;
constexpr double kTornOverflow = 4;

// A coordinate in thousandths of a point, or its bit pattern where that is out of range.
std::uint64_t seedPart(double v) {
  const double t = std::trunc(v * 1000);
  if (t >= 0 && t < 18446744073709551616.0) {
    return static_cast<std::uint64_t>(t);
  }
  return std::bit_cast<std::uint64_t>(v);
}

std::uint64_t scribbleSeed(const QRectF& rect, std::optional<std::uint32_t> semanticSeed) {
  const std::uint64_t semantic =
      semanticSeed ? std::uint64_t(*semanticSeed) * 0x9e3779b97f4a7c15ull : 0;
  return (seedPart(rect.x()) * 0x9e3779b1ull) ^ (seedPart(rect.y()) * 0xa9f05273ull) ^
         (seedPart(std::abs(rect.width())) * 0xb4e41f67ull) ^
         (seedPart(std::abs(rect.height())) * 0xc0cfd797ull) ^ semantic;
}

BezierPath scribbleLoops(const QRectF& rect, int loops, std::optional<std::uint32_t> semanticSeed,
                         double jitter) {
  BezierPath path;
  if (!isDrawable(rect.normalized())) {
    return path;
  }
  DeterministicRandom random(scribbleSeed(rect, semanticSeed));
  constexpr double kLargest = std::numeric_limits<double>::max();
  const double x = std::isfinite(rect.x()) ? rect.x() : 0;
  const double y = std::isfinite(rect.y()) ? rect.y() : 0;
  const QRectF r = QRectF(x, y, rect.width(), rect.height()).normalized();
  const double left = std::max(r.left(), -kLargest);
  const double right = std::min(r.left() + r.width(), kLargest);
  const double top = std::max(r.top(), -kLargest);
  const double bottom = std::min(r.top() + r.height(), kLargest);
  for (int loop = 0; loop < loops; ++loop) {
    double d[8];
    for (double& value : d) {
      value = random.next(-jitter, jitter);
    }
    path.moveTo({left + d[0], top + d[1]});
    path.lineTo({right + d[2], top + d[3]});
    path.lineTo({right + d[4], bottom + d[5]});
    path.lineTo({left + d[6], bottom + d[7]});
    path.close();
  }
  return path;
}

} // namespace

BezierPath ScribbledShapePathBuilder::path(const QRectF& rect, bool isPreview,
                                           std::optional<std::uint32_t> semanticSeed) {
  return isPreview ? scribbleLoops(rect, 1, semanticSeed, kScribblePreviewJitter)
                   : scribbleLoops(rect, 2, semanticSeed, kScribbleJitter);
}

BezierPath ScribbledShapePathBuilder::fillPath(const QRectF& rect, bool isPreview,
                                               std::optional<std::uint32_t> semanticSeed) {
  return scribbleLoops(rect, 1, semanticSeed, isPreview ? kScribblePreviewJitter : kScribbleJitter);
}

OptionalPath ScribbledShapeModel::createPath(const QRectF& rect,
                                             const ShapeDrawingOptions& options) const {
  return ScribbledShapePathBuilder::path(rect, options.isPreview);
}

OptionalPath ScribbledShapeModel::createFillPath(const QRectF& rect,
                                                 const ShapeDrawingOptions& options) const {
  return ScribbledShapePathBuilder::fillPath(rect, options.isPreview);
}

OptionalPath ScribbledShapeModel::decorationPath(const QRectF& rect, const QString&) const {
  const QRectF r = rect.normalized();
  if (!isDrawable(r)) {
    return std::nullopt;
  }
  constexpr double t = kCornerTickReach;
  BezierPath path;
  path.moveTo({r.left() - t, r.top() - t});
  path.lineTo({r.left() + t, r.top() + t});
  path.moveTo({r.right() + t, r.top() - t});
  path.lineTo({r.right() - t, r.top() + t});
  path.moveTo({r.right() + t, r.bottom() + t});
  path.lineTo({r.right() - t, r.bottom() - t});
  path.moveTo({r.left() - t, r.bottom() + t});
  path.lineTo({r.left() + t, r.bottom() - t});
  return path;
}

EdgeInsets ScribbledShapeModel::paintOverflow(const QRectF& rect, double) const {
  if (!isDrawable(rect.normalized())) {
    return {};
  }
  constexpr double t = kCornerTickReach;
  return {t, t, t, t};
}

OptionalPath TornPaperShapeModel::createPath(const QRectF& rect,
                                             const ShapeDrawingOptions& options) const {
  using geometry::OrganicShapeBoundaryGeometry;
  const double segment = options.isPreview ? 12 : 8;
  const double amplitude = options.isPreview ? 3 : 4;
  DeterministicRandom random(strings::simpleHash(options.nodeIdentifier));
  BezierPath path;
  // One generator runs on from edge to edge; each tear costs an advance, then an offset.
  walkEdges(path, rect, kTornMinimumSide, [&](BezierPath& p, const WalkEdge& edge) {
    const auto segments = OrganicShapeBoundaryGeometry::edgeSegments(edge.length, segment * 0.5,
                                                                     geometry::RoundingRule::up);
    const double step = segments.exceedsLimit ? 2 * edge.length / segments.count : segment;
    double travelled = 0;
    for (std::int64_t i = 0; i < segments.count; ++i) {
      if (edge.length - travelled <= step) {
        break;
      }
      travelled += random.next(0.5 * step, 1.5 * step);
      if (travelled > edge.length) {
        break;
      }
      const double offset = random.next(-amplitude, amplitude);
      p.lineTo(edge.start + edge.delta * (travelled / edge.length) + edge.normal * offset);
    }
    p.lineTo(edge.end);
  });
  return path;
}

EdgeInsets TornPaperShapeModel::paintOverflow(const QRectF& rect, double) const {
  if (!edgeWalkAccepts(rect, kTornMinimumSide)) {
    return {};
  }
  return {kTornOverflow, kTornOverflow, kTornOverflow, kTornOverflow};
}

} // namespace zentact::shapes
