#pragma once
// The two clouds. `cloud` scales one fixed hand-drawn silhouette into the rectangle;
// `bubblyCloud` rings the rectangle with bubbles of varying size and swollen corners,
// drawn from a generator seeded with the node's identifier, so a node keeps its
// silhouette across redraws while two nodes of the same size differ. Both keep their
// aspect ratio and let text follow the contour.

#include "CorvaneAppKit/shapes/Polygons.h"

#include <optional>

namespace zentact::shapes {

// The fixed cloud; empty for a rectangle without area or with a non-finite extent.
BezierPath cloudOutlinePath(const QRectF& rect, bool isPreview);

// The measures of one bubbly cloud.
struct BubblyCloudMetrics {
  // Mean distance along an edge from one bubble's end to the next.
  double baseStep = 0;
  // Relative spread of a step.
  double stepVariation = 0;
  // Bulge control height per unit of step.
  double bulgeRatio = 0;
  // Relative spread of a bulge, and the largest extra swelling of a corner.
  double bulgeVariation = 0;
  // Distance from each corner at which the edge bubbles give way to the corner curve.
  double cornerInset = 0;
  bool operator==(const BubblyCloudMetrics&) const = default;
};

// None when the rectangle is 2 points or less in either direction or not finite.
std::optional<BubblyCloudMetrics> bubblyCloudMetrics(const QRectF& rect, bool isPreview);

// Empty when there are no metrics, and when the outline would need more than 4096
// bubbles (the node then draws nothing rather than part of a cloud).
BezierPath bubblyCloudOutlinePath(const QRectF& rect, bool isPreview,
                                  const QString& nodeIdentifier);

// The largest value a one-dimensional cubic Bézier with these control values takes
// for t in [0, 1].
double cubicBezierMaximum(double p0, double p1, double p2, double p3);

class CloudShapeModel : public ContourShapeModel<CloudShapeModel> {
public:
  CloudShapeModel() : ContourShapeModel(ShapeType::cloud) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
};

class BubblyCloudShapeModel : public ContourShapeModel<BubblyCloudShapeModel> {
public:
  BubblyCloudShapeModel() : ContourShapeModel(ShapeType::bubblyCloud) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  // The largest bubble's peak on edges that carry bubbles, at least a corner's reach.
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
  bool textFlowPathWorkScalesWithBoundsLength() const override { return true; }
  OptionalPath textFlowPathForNode(const QRectF& rect,
                                   const QString& nodeIdentifier) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
};

} // namespace zentact::shapes
