#include "CorvaneAppKit/shapes/EdgeWalk.h"

#include "CorvaneAppKit/shapes/ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentact::shapes {

namespace {

double midpointOf(double a, double b) {
  const double sum = a + b;
  return std::isfinite(sum) ? sum * 0.5 : a * 0.5 + b * 0.5;
}

} // namespace

bool edgeWalkAccepts(const QRectF& rect, double minimumSize) {
  if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
      !std::isfinite(rect.height())) {
    return false;
  }
  return std::abs(rect.width()) > minimumSize && std::abs(rect.height()) > minimumSize;
}

void walkEdges(geometry::BezierPath& path, const QRectF& rect, double minimumSize,
               const std::function<void(geometry::BezierPath&, const WalkEdge&)>& pattern) {
  if (!edgeWalkAccepts(rect, minimumSize)) {
    return;
  }
  constexpr double kLargest = std::numeric_limits<double>::max();
  const QRectF r = rect.normalized();
  const double left = std::max(r.left(), -kLargest);
  const double top = std::max(r.top(), -kLargest);
  const double right = std::min(r.left() + r.width(), kLargest);
  const double bottom = std::min(r.top() + r.height(), kLargest);
  const QPointF topLeft(left, top);
  const QPointF topRight(right, top);
  const QPointF bottomRight(right, bottom);
  const QPointF bottomLeft(left, bottom);
  const WalkEdge edges[] = {{topLeft, topRight, {0, -1}, {}, 0},
                            {topRight, bottomRight, {1, 0}, {}, 0},
                            {bottomRight, bottomLeft, {0, 1}, {}, 0},
                            {bottomLeft, topLeft, {-1, 0}, {}, 0}};
  path.moveTo(topLeft);
  for (WalkEdge edge : edges) {
    edge.delta = edge.end - edge.start;
    edge.length = std::sqrt(edge.delta.x() * edge.delta.x() + edge.delta.y() * edge.delta.y());
    if (edge.length > 0 && std::isfinite(edge.length)) {
      pattern(path, edge);
    } else if (!samePoint(edge.end, edge.start)) {
      path.lineTo(edge.end);
    }
  }
  path.close();
}

QPointF overflowSafeMidpoint(const QPointF& a, const QPointF& b) {
  return {midpointOf(a.x(), b.x()), midpointOf(a.y(), b.y())};
}

} // namespace zentact::shapes
