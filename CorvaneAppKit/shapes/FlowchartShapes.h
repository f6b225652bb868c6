#pragma once
// The flowchart shapes (database cylinder, document, manual input, predefined process,
// preparation) and the folder with its tab. All let text follow their contour; the
// database and the predefined process flow text inside their own bands and draw a
// decoration (the cylinder's front rim, the side bars).

#include "CorvaneAppKit/shapes/Polygons.h"

namespace zentact::shapes {

class DatabaseShapeModel : public ContourShapeModel<DatabaseShapeModel> {
public:
  DatabaseShapeModel() : ContourShapeModel(ShapeType::database) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  OptionalPath decorationPath(const QRectF& rect, const QString& nodeIdentifier) const override;
  OptionalPath textFlowPath(const QRectF& rect) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
};

class DocumentShapeModel : public ContourShapeModel<DocumentShapeModel> {
public:
  DocumentShapeModel() : ContourShapeModel(ShapeType::document) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
};

class ManualInputShapeModel : public ContourShapeModel<ManualInputShapeModel> {
public:
  ManualInputShapeModel() : ContourShapeModel(ShapeType::manualInput) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
};

class PredefinedProcessShapeModel : public ContourShapeModel<PredefinedProcessShapeModel> {
public:
  PredefinedProcessShapeModel() : ContourShapeModel(ShapeType::predefinedProcess) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  OptionalPath decorationPath(const QRectF& rect, const QString& nodeIdentifier) const override;
  OptionalPath textFlowPath(const QRectF& rect) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
};

class PreparationShapeModel : public ContourShapeModel<PreparationShapeModel> {
public:
  PreparationShapeModel() : ContourShapeModel(ShapeType::preparation) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
};

class FolderShapeModel : public ContourShapeModel<FolderShapeModel> {
public:
  FolderShapeModel() : ContourShapeModel(ShapeType::folder) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override;
  EdgeInsets textPaddingInsets(const QSizeF& size) const override;
  ShapeSizingPolicy sizingPolicy() const override;
};

} // namespace zentact::shapes
