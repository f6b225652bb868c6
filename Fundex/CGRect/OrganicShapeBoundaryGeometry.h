#pragma once
// The fixed parameters and arithmetic of the organic outlines (scalloped, curly,
// scribbled, cloud) that shape views draw around text: one straight edge is divided
// into a whole number of equal scallops whose width comes as close as possible to a
// preferred width, never more than maximumEdgeSegmentCount of them. Pure arithmetic,
// constant time, no allocation; any thread.

#include "Fundex/CGRect/RoundingRule.h"

#include <QSizeF>

#include <cstdint>

namespace zentact::geometry {

struct OrganicShapeBoundaryGeometry {
  OrganicShapeBoundaryGeometry() = delete;

  static constexpr double standardScallopWidth = 18;
  static constexpr double groupScallopBumpAmplitude = 4;
  static constexpr double curlyLoopWidth = 22;
  static constexpr double curlyLoopHeight = 7;
  static constexpr double curlyDepthFactor = 0.6;
  static constexpr double curlyDepthVariation = 0.3;
  static constexpr double curlyBumpAmplitude = 7.896875;
  static constexpr double scribbleMaximumJitter = 2.5;
  static constexpr double scribblePreviewJitter = 1.5;
  static constexpr double cloudHorizontalMarginRatio = 0.015;
  static constexpr double cloudVerticalMarginRatio = 0.11;
  static constexpr double cloudPreviewHorizontalMarginRatio = 0.02;
  static constexpr double cloudPreviewVerticalMarginRatio = 0.05;
  static constexpr std::int64_t maximumEdgeSegmentCount = 65536;

  struct ScallopMetrics {
    // At least 1.
    std::int64_t count = 1;
    // Along the edge.
    double width = 0;
    // width × 0.45
    double controlDepth = 0;
    // controlDepth × 0.5
    double bumpAmplitude = 0;
    bool operator==(const ScallopMetrics&) const = default;
  };

  struct EdgeSegments {
    std::int64_t count = 1;
    bool exceedsLimit = false;
    bool operator==(const EdgeSegments&) const = default;
  };

  // length ÷ preferred width made integral by the rule, at least 1, at most the limit
  // (exceedsLimit when the rounded value is above it); (1, false) for a length or width
  // that is not above 0 and for an infinite width.
  static EdgeSegments edgeSegments(double edgeLength, double preferredWidth, RoundingRule rounding);
  // The scallops of an edge (rounded to nearest, halves away from zero); the preferred
  // width itself when the limit was exceeded; (1, 0, 0, 0) for unusable arguments.
  static ScallopMetrics scallopMetrics(double edgeLength, double preferredWidth);
  // The bump of the standard scalloped outline on the edge; 0 for a length not above 0.
  static double scallopBumpAmplitude(double edgeLength);
  // The outline size less 8 (twice groupScallopBumpAmplitude) each way, not clamped.
  static QSizeF scallopBaselineSize(const QSizeF& outlineSize);
};

} // namespace zentact::geometry
