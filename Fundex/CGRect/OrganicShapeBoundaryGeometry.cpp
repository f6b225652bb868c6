#include "Fundex/CGRect/OrganicShapeBoundaryGeometry.h"

#include <algorithm>
#include <cmath>

namespace zentact::geometry {

using Geometry = OrganicShapeBoundaryGeometry;

Geometry::EdgeSegments Geometry::edgeSegments(double edgeLength, double preferredWidth,
                                              RoundingRule rounding) {
  // Written as !(x > 0) so that NaN counts as unusable too.
  if (!(edgeLength > 0) || !(preferredWidth > 0) || std::isinf(preferredWidth)) return {1, false};
  const double segments = rounded(edgeLength / preferredWidth, rounding);
  if (segments > static_cast<double>(maximumEdgeSegmentCount))
    return {maximumEdgeSegmentCount, true};
  return {static_cast<std::int64_t>(std::max(segments, 1.0)), false};
}

Geometry::ScallopMetrics Geometry::scallopMetrics(double edgeLength, double preferredWidth) {
  if (!(edgeLength > 0) || !(preferredWidth > 0) || std::isinf(preferredWidth)) return {1, 0, 0, 0};
  const EdgeSegments segments =
      edgeSegments(edgeLength, preferredWidth, RoundingRule::toNearestOrAwayFromZero);
  const double width =
      segments.exceedsLimit ? preferredWidth : edgeLength / static_cast<double>(segments.count);
  return {segments.count, width, width * 0.45, (width * 0.45) * 0.5};
}

double Geometry::scallopBumpAmplitude(double edgeLength) {
  if (!(edgeLength > 0)) return 0;
  const EdgeSegments segments =
      edgeSegments(edgeLength, standardScallopWidth, RoundingRule::toNearestOrAwayFromZero);
  if (segments.exceedsLimit) return 4.05;
  return (edgeLength / static_cast<double>(segments.count)) * 0.45 * 0.5;
}

QSizeF Geometry::scallopBaselineSize(const QSizeF& outlineSize) {
  return QSizeF(outlineSize.width() - 8, outlineSize.height() - 8);
}

} // namespace zentact::geometry
