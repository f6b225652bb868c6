#pragma once
// The paper notes: a sticky note with its top-right corner folded down, a note held
// by a strip of tape across its top edge, and a note held by two diagonal strips over
// opposite corners. Text flows along the sheet minus a clearance around the fold or
// the tape; tapes are accent paths that may paint beyond the rectangle.

#include "CorvaneAppKit/shapes/Polygons.h"

#include <vector>

namespace zentact::shapes {

// A polygon closed implicitly from its last point to its first.
using Polygon = std::vector<QPointF>;

// The polygon clipped to the rectangle (empty when less than a triangle remains).
Polygon clipPolygon(const Polygon& polygon, const QRectF& rect);
// Repeated neighbours dropped, and a last point equal to the first.
Polygon removingRepeatedVertices(const Polygon& polygon);
double signedArea(const Polygon& polygon);
// Every edge moved outward by the distance, corners mitred.
Polygon offsetPolygon(const Polygon& polygon, double distance);
// The part of the polygon inside the rectangle, grown by the distance and clipped again.
Polygon clearancePolygon(const Polygon& polygon, const QRectF& rect, double distance);
// A closed subpath through the points; nothing for fewer than three.
void appendPolygon(const Polygon& polygon, BezierPath& path);
// A strip of tape round a centre along a direction, leaned by the skew; empty when
// the arguments cannot make one.
Polygon tapeStrip(const QPointF& center, const QPointF& direction, double length,
                  double halfThickness, double skew);

class StickyShapeModel : public ContourShapeModel<StickyShapeModel> {
public:
  StickyShapeModel() : ContourShapeModel(ShapeType::sticky) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  OptionalPath decorationPath(const QRectF& rect, const QString& nodeIdentifier) const override;
  OptionalPath textFlowPath(const QRectF& rect) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
};

class TapedNoteShapeModel : public BasicShapeModel<TapedNoteShapeModel> {
public:
  TapedNoteShapeModel() : BasicShapeModel(ShapeType::tapedNote) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  OptionalPath accentPath(const QRectF& rect, const QString& nodeIdentifier) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
  OptionalPath textFlowPath(const QRectF& rect) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
  FlowMode textFlowStyle() const override { return FlowMode::contour; }
};

class TapedNoteCornersShapeModel : public BasicShapeModel<TapedNoteCornersShapeModel> {
public:
  TapedNoteCornersShapeModel() : BasicShapeModel(ShapeType::tapedNoteCorners) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  OptionalPath accentPath(const QRectF& rect, const QString& nodeIdentifier) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
  OptionalPath textFlowPath(const QRectF& rect) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
  FlowMode textFlowStyle() const override { return FlowMode::contour; }
};

} // namespace zentact::shapes
