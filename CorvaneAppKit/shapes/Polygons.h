#pragma once
// The polygonal shapes and the star. Every outline is a new path, empty for a
// rectangle without area or with an infinite extent; all let text follow the contour.
// The parallelogram, trapezoid and straight hexagon draw a different outline as a
// preview, while text keeps flowing along the full one.

#include "CorvaneAppKit/shapes/ShapeModel.h"

namespace zentact::shapes {

// The shared answers of the models that paint within their rectangle and let text
// follow their contour.
template <typename Derived>
class ContourShapeModel : public BasicShapeModel<Derived> {
public:
  using BasicShapeModel<Derived>::BasicShapeModel;
  EdgeInsets paintOverflow(const QRectF&, double) const override { return {}; }
  FlowMode textFlowStyle() const override { return FlowMode::contour; }
};

#define ZENTACT_POLYGON_MODEL(Name, shapeType, lockedRatio)                     \
  class Name : public ContourShapeModel<Name> {                                 \
  public:                                                                       \
    Name() : ContourShapeModel(ShapeType::shapeType) {}                         \
    OptionalPath createPath(const QRectF& rect,                                 \
                            const ShapeDrawingOptions& options) const override; \
    EdgeInsets textPaddingInsets(const QSizeF& size) const override;            \
    ShapeSizingPolicy sizingPolicy() const override { return lockedRatio; }     \
  };

// The aspect ratio of the hexagon standing on a vertex: √3 / 2.
double hexagonAspectRatio();

// A cut gem: flat top, two shoulders, a point at the bottom middle.
ZENTACT_POLYGON_MODEL(DiamondShapeModel, diamond, ShapeSizingPolicy::aspectLocked(1.0, {0, 0}))
// The rhombus through the side midpoints, 1.6 times as wide as high.
ZENTACT_POLYGON_MODEL(LozengeShapeModel, lozenge, ShapeSizingPolicy::aspectLocked(1.6, {0, 0}))
ZENTACT_POLYGON_MODEL(HexagonShapeModel, hexagon,
                      ShapeSizingPolicy::aspectLocked(hexagonAspectRatio(), {0, 0}))
// The regular octagon standing on a vertex, corners slightly rounded.
ZENTACT_POLYGON_MODEL(OctagonShapeModel, octagon, ShapeSizingPolicy::aspectLocked(1.0, {0, 0}))
// Five points, point up, rounded tips, 2 points inside the rectangle.
ZENTACT_POLYGON_MODEL(StarShapeModel, star, ShapeSizingPolicy::aspectLocked(1.0, {0, 0}))
ZENTACT_POLYGON_MODEL(TriangleShapeModel, triangle, ShapeSizingPolicy::snug({0, 0}))
// Flat top and bottom, ends between 5 and 25 points wide.
ZENTACT_POLYGON_MODEL(HexagonStraightShapeModel, hexagonStraight, ShapeSizingPolicy::snug({0, 0}))
// The rectangle with its corners cut at 0.29688 of each side.
ZENTACT_POLYGON_MODEL(OctagonStraightShapeModel, octagonStraight, ShapeSizingPolicy::snug({0, 0}))
// The top edge shifted right by a slant of 15 to 80 points.
ZENTACT_POLYGON_MODEL(ParallelogramShapeModel, parallelogram, ShapeSizingPolicy::snug({0, 0}))

#undef ZENTACT_POLYGON_MODEL

// A top edge inset at both ends by 15 to 60 points, worked out from the width;
// topInsetRatio is kept as made (0.18, the inset of a 200-point node) and not read.
class TrapezoidShapeModel : public ContourShapeModel<TrapezoidShapeModel> {
public:
  explicit TrapezoidShapeModel(double topInsetRatio = 0.18)
      : ContourShapeModel(ShapeType::trapezoid), topInsetRatio_(topInsetRatio) {}
  double topInsetRatio() const { return topInsetRatio_; }
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;

private:
  double topInsetRatio_;
};

// The slant of the parallelogram and the top inset of the trapezoid for a width.
double parallelogramSlant(double width, bool isPreview);
double trapezoidTopInset(double width, bool isPreview);

} // namespace zentact::shapes
