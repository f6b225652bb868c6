#pragma once
// The block arrows and the communication bubbles. The bubbles (a chamfered comic
// bubble and an oval speech bubble, each with a tail at the lower right) also give
// their body alone, without the tail, fitted to a whole rectangle.

#include "CorvaneAppKit/shapes/Polygons.h"

namespace zentact::shapes {

// What a bubble gives of its body without the tail. Implemented by shape models only.
class TaillessCommunicationBubbleBodyModel {
public:
  virtual ~TaillessCommunicationBubbleBodyModel() = default;
  // None for a rectangle without area or with an infinite extent.
  virtual OptionalPath taillessBodyPath(const QRectF& rect) const = 0;
  virtual ShapeTextInteriorRegion taillessBodyTextInteriorRegion(const QRectF& rect) const = 0;
  virtual EdgeInsets taillessBodyTextPaddingInsets(const QSizeF& size) const = 0;
};

class ArrowLeftShapeModel : public ContourShapeModel<ArrowLeftShapeModel> {
public:
  ArrowLeftShapeModel() : ContourShapeModel(ShapeType::arrowLeft) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
};

class ArrowRightShapeModel : public ContourShapeModel<ArrowRightShapeModel> {
public:
  ArrowRightShapeModel() : ContourShapeModel(ShapeType::arrowRight) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
};

class ComicBubbleShapeModel : public ContourShapeModel<ComicBubbleShapeModel>,
                              public TaillessCommunicationBubbleBodyModel {
public:
  ComicBubbleShapeModel() : ContourShapeModel(ShapeType::comicBubble) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  OptionalPath textFlowPath(const QRectF& rect) const override;
  ShapeTextInteriorRegion textInteriorRegion(const QRectF& rect, const QString& nodeIdentifier,
                                             double strokeWidth) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
  OptionalPath taillessBodyPath(const QRectF& rect) const override;
  ShapeTextInteriorRegion taillessBodyTextInteriorRegion(const QRectF& rect) const override;
  EdgeInsets taillessBodyTextPaddingInsets(const QSizeF& size) const override;
};

class SpeechBubbleShapeModel : public ContourShapeModel<SpeechBubbleShapeModel>,
                               public TaillessCommunicationBubbleBodyModel {
public:
  SpeechBubbleShapeModel() : ContourShapeModel(ShapeType::speechBubble) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  OptionalPath textFlowPath(const QRectF& rect) const override;
  ShapeTextInteriorRegion textInteriorRegion(const QRectF& rect, const QString& nodeIdentifier,
                                             double strokeWidth) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
  OptionalPath taillessBodyPath(const QRectF& rect) const override;
  ShapeTextInteriorRegion taillessBodyTextInteriorRegion(const QRectF& rect) const override;
  EdgeInsets taillessBodyTextPaddingInsets(const QSizeF& size) const override;
};

} // namespace zentact::shapes
