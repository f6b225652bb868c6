#include "CorvaneAppKit/shapes/LineShapes.h"

namespace zentact::shapes {

UnderlineShapeGeometry::UnderlineShapeGeometry(const QRectF& rect, Style style,
                                               double strokeWidth) {
  const QRectF r = rect.normalized();
  const double e = strokeWidth < 1 ? 1 : strokeWidth;
  effectiveStrokeWidth_ = e;
  const double y = r.bottom() - e / 2;
  segments_.push_back({{r.left(), y}, {r.right(), y}});
  bottomReserve_ = e;
  if (style == Style::doubleRule) {
    // The clear gap narrows from 4 towards 2 as the stroke thickens.
    const double gap = 2 + 2 / e;
    const double upper = y - e - gap;
    segments_.push_back({{r.left(), upper}, {r.right(), upper}});
    bottomReserve_ = 2 * e + gap;
  }
}

BezierPath UnderlineShapeGeometry::path() const {
  BezierPath path;
  for (const Segment& segment : segments_) {
    path.moveTo(segment.start);
    path.lineTo(segment.end);
  }
  return path;
}

} // namespace zentact::shapes
