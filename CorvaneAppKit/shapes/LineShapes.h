#pragma once
// The underline shapes: one rule (line) or two parallel rules (double line) along the
// bottom of the node, with the text above the height they reserve. The rules' stroke
// ends exactly at the bottom edge; a stroke thinner than 1 point counts as 1.

#include "CorvaneAppKit/shapes/ShapeModel.h"

#include <vector>

namespace zentact::shapes {

class UnderlineShapeGeometry {
public:
  enum class Style { single, doubleRule };

  struct Segment {
    QPointF start;
    QPointF end;
    bool operator==(const Segment&) const = default;
  };

  UnderlineShapeGeometry(const QRectF& rect, Style style, double strokeWidth);

  double effectiveStrokeWidth() const { return effectiveStrokeWidth_; }
  // The height at the bottom of the rectangle that the strokes cover.
  double bottomReserve() const { return bottomReserve_; }
  // The bottom rule first.
  const std::vector<Segment>& segments() const { return segments_; }
  const Segment& bottommostSegment() const { return segments_.front(); }
  // One open move-and-line subpath per segment.
  BezierPath path() const;

private:
  double effectiveStrokeWidth_ = 1;
  double bottomReserve_ = 0;
  std::vector<Segment> segments_;
};

template <typename Derived, UnderlineShapeGeometry::Style kStyle>
class UnderlineShapeModel : public BasicShapeModel<Derived> {
public:
  using BasicShapeModel<Derived>::BasicShapeModel;
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override {
    return UnderlineShapeGeometry(rect, kStyle, options.strokeWidth).path();
  }
  EdgeInsets paintOverflow(const QRectF&, double) const override { return {}; }
  EdgeInsets textPaddingInsets(const QSizeF& size) const override {
    return textPaddingInsetsForStroke(size, 1);
  }
  EdgeInsets textPaddingInsetsForStroke(const QSizeF& size, double strokeWidth) const override {
    return {0, 0, UnderlineShapeGeometry({{0, 0}, size}, kStyle, strokeWidth).bottomReserve(), 0};
  }
  bool consumesStrokeAwarePadding() const override { return true; }
  FlowMode textFlowStyle() const override { return FlowMode::insetRectangular; }
};

class LineShapeModel
    : public UnderlineShapeModel<LineShapeModel, UnderlineShapeGeometry::Style::single> {
public:
  LineShapeModel() : UnderlineShapeModel(ShapeType::line) {}
};

class DoubleLineShapeModel
    : public UnderlineShapeModel<DoubleLineShapeModel, UnderlineShapeGeometry::Style::doubleRule> {
public:
  DoubleLineShapeModel() : UnderlineShapeModel(ShapeType::doubleLine) {}
};

} // namespace zentact::shapes
