#include "CorvaneAppKit/shapes/ShapeGeometry.h"

namespace zentact::shapes {

geometry::BezierPath closedPolyline(std::initializer_list<QPointF> points) {
  geometry::BezierPath path;
  for (const QPointF& p : points) {
    path.isEmpty() ? path.moveTo(p) : path.lineTo(p);
  }
  path.close();
  return path;
}

geometry::BezierPath fractionPath(const QRectF& r, std::initializer_list<FractionStep> steps) {
  return fractionPath(r, std::vector<FractionStep>(steps));
}

geometry::BezierPath fractionPath(const QRectF& r, const std::vector<FractionStep>& steps) {
  geometry::BezierPath path;
  auto at = [&r](const QPointF& f) { return fractionPoint(r, f.x(), f.y()); };
  for (const FractionStep& step : steps) {
    switch (step.kind) {
      case FractionStep::Kind::move:
        path.moveTo(at(step.end));
        break;
      case FractionStep::Kind::line:
        path.lineTo(at(step.end));
        break;
      case FractionStep::Kind::curve:
        path.curveTo(at(step.end), at(step.control1), at(step.control2));
        break;
      case FractionStep::Kind::close:
        path.close();
        break;
    }
  }
  return path;
}

} // namespace zentact::shapes
