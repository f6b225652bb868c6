#pragma once
// A node's shape: its type, an authored corner radius (rounded nodes only) and the
// model that answers for it. Geometry questions go to the model, except the padding of
// ornament nodes, the padding around an authored rounded node's content, the node size
// under the sizing policy and the underline geometry. A plain value that owns a copy of
// its model; any thread.

#include "CorvaneAppKit/shapes/LineShapes.h"
#include "CorvaneAppKit/shapes/ShapeModel.h"
#include "CorvaneAppKit/shapes/WidthIntent.h"

#include <memory>
#include <optional>

namespace zentact::shapes {

// A new model for the type. Throws basis::Exception for the outline families that
// have no model yet (cloud, bubbly cloud, scribbled, torn paper, curly, scalloped,
// zigzag, heartbeat and ocean waves).
std::unique_ptr<ShapeModel> makeShapeModel(ShapeType type);

class ShapeRepresentation {
public:
  explicit ShapeRepresentation(ShapeType type);
  // The radius is kept, unchecked, for rounded only; other types drop it.
  ShapeRepresentation(ShapeType type, std::optional<double> roundedCornerRadius);
  ShapeRepresentation(const ShapeRepresentation& other);
  ShapeRepresentation& operator=(const ShapeRepresentation& other);
  ShapeRepresentation(ShapeRepresentation&&) noexcept = default;
  ShapeRepresentation& operator=(ShapeRepresentation&&) noexcept = default;

  ShapeType shapeType() const { return type_; }
  std::optional<double> roundedCornerRadius() const { return radius_; }
  const ShapeModel& model() const { return *model_; }

  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const;
  OptionalPath createFillPath(const QRectF& rect, const ShapeDrawingOptions& options) const;
  OptionalPath decorationPath(const QRectF& rect, const QString& nodeIdentifier) const;
  OptionalPath accentPath(const QRectF& rect, const QString& nodeIdentifier) const;
  ShapeAccentPaint accentPaint() const;
  EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const;
  ShapeSizingPolicy sizingPolicy() const;

  // The text padding: the marks' padding for ornament types, the model's otherwise.
  EdgeInsets paddingInsets(const QSizeF& size, double strokeWidth) const;
  // For an authored rounded node, the clearance of its corners around content of the
  // size grown by the base padding; otherwise paddingInsets().
  EdgeInsets enclosingPaddingInsets(const QSizeF& size, double basePadding,
                                    std::optional<double> minimumOuterWidth,
                                    double strokeWidth) const;
  // The proposed size raised to what the sizing policy and the width intent demand;
  // never smaller, and unchanged when not finite or negative.
  QSizeF constrainedNodeSize(const QSizeF& proposed, const WidthIntent& widthIntent) const;
  std::optional<UnderlineShapeGeometry> underlineGeometry(const QRectF& rect,
                                                          double strokeWidth) const;
  OptionalPath createTaillessCommunicationBubbleBodyPath(const QRectF& rect) const;
  std::optional<ShapeTextInteriorRegion> taillessCommunicationBubbleTextInteriorRegion(
      const QRectF& rect) const;
  std::optional<EdgeInsets> taillessCommunicationBubbleTextPaddingInsets(const QSizeF& size) const;

private:
  ShapeType type_;
  std::optional<double> radius_;
  std::unique_ptr<ShapeModel> model_;
};

} // namespace zentact::shapes
