#pragma once
// Helpers of the flow geometry tests: outlines from points and from flattened curves.

#include "Fundex/CGRect/BezierPath.h"

#include <initializer_list>

namespace flowtest {

// Lines through the points, closed.
inline zentact::geometry::BezierPath polygon(std::initializer_list<QPointF> points) {
  zentact::geometry::BezierPath path;
  for (const QPointF& p : points) {
    path.isEmpty() ? path.moveTo(p) : path.lineTo(p);
  }
  path.close();
  return path;
}

// The path's flattened polygons as lines.
inline zentact::geometry::BezierPath flattenedPath(const zentact::geometry::BezierPath& curves) {
  zentact::geometry::BezierPath path;
  for (const QPolygonF& polygon : curves.flattened()) {
    for (qsizetype i = 0; i < polygon.size(); ++i) {
      i == 0 ? path.moveTo(polygon[i]) : path.lineTo(polygon[i]);
    }
    path.close();
  }
  return path;
}

} // namespace flowtest
