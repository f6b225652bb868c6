#pragma once
// The shapes that imitate hand work: `scribbled` draws its rectangle as one or two
// wobbly pen loops with tick marks crossing the corners, `tornPaper` a sheet with
// ragged edges. Both look random but repeat exactly for the same inputs: the scribble
// is seeded from the rectangle itself (optionally mixed with a caller's seed), the
// torn edge from the node's identifier.

#include "CorvaneAppKit/shapes/ShapeModel.h"

#include <cstdint>
#include <optional>

namespace zentact::shapes {

struct ScribbledShapePathBuilder {
  ScribbledShapePathBuilder() = delete;

  // Two loops with corners wandering within ±2.5 points (one within ±1.5 as a
  // preview); empty for a rectangle without area or with a non-finite extent.
  static BezierPath path(const QRectF& rect, bool isPreview,
                         std::optional<std::uint32_t> semanticSeed = std::nullopt);
  // The first loop of path() for the same arguments.
  static BezierPath fillPath(const QRectF& rect, bool isPreview,
                             std::optional<std::uint32_t> semanticSeed = std::nullopt);
};

class ScribbledShapeModel : public BasicShapeModel<ScribbledShapeModel> {
public:
  ScribbledShapeModel() : BasicShapeModel(ShapeType::scribbled) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  OptionalPath createFillPath(const QRectF& rect,
                              const ShapeDrawingOptions& options) const override;
  // Four ticks crossing the corners diagonally; none for a rectangle without area.
  OptionalPath decorationPath(const QRectF& rect, const QString& nodeIdentifier) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
};

class TornPaperShapeModel : public BasicShapeModel<TornPaperShapeModel> {
public:
  TornPaperShapeModel() : BasicShapeModel(ShapeType::tornPaper) {}
  // Empty unless the rectangle is finite and more than 4 points each way.
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
  bool textFlowPathWorkScalesWithBoundsLength() const override { return true; }
};

} // namespace zentact::shapes
