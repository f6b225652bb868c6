#pragma once
// The shapes that repeat an ornament along every edge of the rectangle: curls,
// scallops, zigzag teeth, heartbeat traces and wave arches. Curls, scallops, beats and
// waves divide each edge into segments of about a preferred width, so a larger node
// gets more of them rather than wider ones; the zigzag always has the same number of
// teeth per edge. None is random: the outline depends on the rectangle and on whether
// it is drawn as a preview.

#include "CorvaneAppKit/shapes/ShapeModel.h"

#include <optional>

namespace zentact::shapes {

// Each adds the closed outline to the path, or nothing when the rectangle is not
// finite or not above minimumSide each way.
void appendCurlyOutline(BezierPath& path, const QRectF& rect, double minimumSide,
                        double preferredWidth, double curlAmplitude);
// Without a fixed amplitude, a scallop's height follows its width.
void appendScallopedOutline(BezierPath& path, const QRectF& rect, double minimumSide,
                            double preferredWidth, std::optional<double> bumpAmplitude);

struct ScallopedShapePathBuilder {
  ScallopedShapePathBuilder() = delete;
  // Scallops of about 18 points that peak exactly 4 points outside every edge.
  static BezierPath path(const QRectF& rect);
};

// The uniform padding of the scalloped shape: the taller scallop of the two edge
// lengths plus 2.
double scallopPaddingInset(const QSizeF& size);

class CurlyShapeModel : public BasicShapeModel<CurlyShapeModel> {
public:
  CurlyShapeModel() : BasicShapeModel(ShapeType::curly) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
  bool textFlowPathWorkScalesWithBoundsLength() const override { return true; }
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
  FlowMode textFlowStyle() const override { return FlowMode::insetRectangular; }
};

class ScallopedShapeModel : public BasicShapeModel<ScallopedShapeModel> {
public:
  ScallopedShapeModel() : BasicShapeModel(ShapeType::scalloped) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
  bool textFlowPathWorkScalesWithBoundsLength() const override { return true; }
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
  FlowMode textFlowStyle() const override { return FlowMode::insetRectangular; }
};

class ZigzagShapeModel : public BasicShapeModel<ZigzagShapeModel> {
public:
  ZigzagShapeModel() : BasicShapeModel(ShapeType::zigzag) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
};

class ECGShapeModel : public BasicShapeModel<ECGShapeModel> {
public:
  ECGShapeModel() : BasicShapeModel(ShapeType::ecg) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
  bool textFlowPathWorkScalesWithBoundsLength() const override { return true; }
};

class OceanWavesShapeModel : public BasicShapeModel<OceanWavesShapeModel> {
public:
  OceanWavesShapeModel() : BasicShapeModel(ShapeType::oceanWaves) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const override;
  bool textFlowPathWorkScalesWithBoundsLength() const override { return true; }
};

} // namespace zentact::shapes
