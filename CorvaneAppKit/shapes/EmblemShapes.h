#pragma once
// The emblem shapes: heart, quatrefoil (four lobes round the centre) and shield. Each
// scales one fixed outline to its rectangle, keeps its aspect ratio and lets text
// follow the contour. The shield sits further inside its rectangle as a preview.

#include "CorvaneAppKit/shapes/Polygons.h"

namespace zentact::shapes {

class HeartShapeModel : public ContourShapeModel<HeartShapeModel> {
public:
  HeartShapeModel() : ContourShapeModel(ShapeType::heart) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
};

class QuatrefoilShapeModel : public ContourShapeModel<QuatrefoilShapeModel> {
public:
  QuatrefoilShapeModel() : ContourShapeModel(ShapeType::quatrefoil) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
};

class ShieldShapeModel : public ContourShapeModel<ShieldShapeModel> {
public:
  ShieldShapeModel() : ContourShapeModel(ShapeType::shield) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
};

} // namespace zentact::shapes
