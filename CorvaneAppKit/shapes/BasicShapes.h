#pragma once
// The plain shapes: rectangle, rounded rectangle (scaled or authored radius), pill,
// ellipse and circle, and the arch (a rectangle with a rounded top).

#include "CorvaneAppKit/shapes/ShapeModel.h"

namespace zentact::shapes {

class RectangleShapeModel : public BasicShapeModel<RectangleShapeModel> {
public:
  RectangleShapeModel() : BasicShapeModel(ShapeType::rectangle) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
};

// Corner radius 0.08 of the shorter side.
class RoundedShapeModel : public BasicShapeModel<RoundedShapeModel> {
public:
  RoundedShapeModel() : BasicShapeModel(ShapeType::rounded) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
};

// The radius the author chose, lowered to half the shorter side.
class AuthoredRoundedShapeModel : public BasicShapeModel<AuthoredRoundedShapeModel> {
public:
  explicit AuthoredRoundedShapeModel(double cornerRadius)
      : BasicShapeModel(ShapeType::rounded), cornerRadius_(cornerRadius) {}
  double cornerRadius() const { return cornerRadius_; }
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  FlowMode textFlowStyle() const override;

private:
  double radius(const QSizeF& size) const;
  double cornerRadius_;
};

class PillShapeModel : public BasicShapeModel<PillShapeModel> {
public:
  PillShapeModel() : BasicShapeModel(ShapeType::pill) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  EdgeInsets contourAlignmentSizingInsets() const override;
  std::optional<double> contourAdmissionTransitionHeight(const QSizeF& size) const override;
  FlowMode textFlowStyle() const override { return FlowMode::contour; }
};

// Serves ellipse and circle; only the circle is aspect-locked.
class EllipseShapeModel : public BasicShapeModel<EllipseShapeModel> {
public:
  explicit EllipseShapeModel(ShapeType type = ShapeType::ellipse) : BasicShapeModel(type) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
  FlowMode textFlowStyle() const override { return FlowMode::contour; }
};

class ArchShapeModel : public BasicShapeModel<ArchShapeModel> {
public:
  ArchShapeModel() : BasicShapeModel(ShapeType::arch) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
  FlowMode textFlowStyle() const override { return FlowMode::contour; }
};

} // namespace zentact::shapes
