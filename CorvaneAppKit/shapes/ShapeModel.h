#pragma once
// The contract every node shape answers: a shape model turns the node's rectangle into
// the outline that is stroked, the fill, decoration and accent paths, the outline text
// flows along, the interior text may occupy, padding, paint overflow, a sizing policy
// and a flow style. Models are small immutable values held polymorphically (clone());
// every path is a new value owned by the caller. Any thread.
//
// Rectangles are in flipped coordinates (y grows downward) and measured normalised: a
// negative width or height counts by its magnitude.

#include "CorvaneAppKit/shapes/ShapeType.h"

#include "Fundex/CGRect/BezierPath.h"
#include "Fundex/CGRect/EdgeInsets.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace zentact::shapes {

using geometry::BezierPath;
using geometry::EdgeInsets;
using OptionalPath = std::optional<BezierPath>;

// How text flows inside a shape.
enum class FlowMode { rectangular, insetRectangular, contour };

// How a node's size follows its text.
class ShapeSizingPolicy {
public:
  static ShapeSizingPolicy snug(const QSizeF& minimumSize) { return {std::nullopt, minimumSize}; }
  // ratio is width divided by height.
  static ShapeSizingPolicy aspectLocked(double ratio, const QSizeF& minimumSize) {
    return {ratio, minimumSize};
  }

  bool isAspectLocked() const { return ratio_.has_value(); }
  QSizeF minimumSize() const { return minimumSize_; }
  std::optional<double> aspectRatio() const { return ratio_; }

  // Floating-point comparison of every number: a NaN is never equal, not even to itself.
  bool operator==(const ShapeSizingPolicy& other) const;

private:
  ShapeSizingPolicy(std::optional<double> ratio, const QSizeF& minimumSize)
      : ratio_(ratio), minimumSize_(minimumSize) {}

  std::optional<double> ratio_;
  QSizeF minimumSize_;
};

// How an accent path is painted; clients turn it into colours.
struct ShapeAccentPaint {
  enum class Kind { borderTint, fillShade };
  Kind kind = Kind::borderTint;
  // The opacity of a border tint or the blend of a fill shade.
  double amount = 0;

  static ShapeAccentPaint borderTint(double opacity) { return {Kind::borderTint, opacity}; }
  static ShapeAccentPaint fillShade(double blend) { return {Kind::fillShade, blend}; }
  bool operator==(const ShapeAccentPaint&) const = default;
};

// Where text may go, and a rectangle the layout may treat as wholly inside it.
struct ShapeTextInteriorRegion {
  OptionalPath interiorPath;
  QRectF guaranteedInnerCore;
};

// Facts about the node that a shape uses only where it says so. The defaults are those
// the text flow path is built with.
struct ShapeDrawingOptions {
  bool isPreview = false;
  QString nodeIdentifier;
  bool isHorizontalLayout = true;
  bool isRootNode = false;
  double strokeWidth = 1.0;
};

// 1 − √0.5: how far inside a rectangle's corner the 45-degree point of a quarter-circle
// corner of radius r lies along each axis, as a fraction of r.
double roundedCornerInsetFraction();

class ShapeModel {
public:
  virtual ~ShapeModel() = default;

  virtual std::unique_ptr<ShapeModel> clone() const = 0;
  virtual ShapeType type() const = 0;

  virtual OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const = 0;
  // Default: the outline.
  virtual OptionalPath createFillPath(const QRectF& rect, const ShapeDrawingOptions& options) const;
  // Default: none.
  virtual OptionalPath decorationPath(const QRectF& rect, const QString& nodeIdentifier) const;
  virtual OptionalPath accentPath(const QRectF& rect, const QString& nodeIdentifier) const;
  // Default: border tint at 0.35.
  virtual ShapeAccentPaint accentPaint() const;
  virtual EdgeInsets paintOverflow(const QRectF& rect, double strokeWidth) const = 0;
  // Default: the outline drawn with the default options.
  virtual OptionalPath textFlowPath(const QRectF& rect) const;
  virtual bool textFlowPathWorkScalesWithBoundsLength() const;
  // Default: the flow path without the identifier.
  virtual OptionalPath textFlowPathForNode(const QRectF& rect, const QString& nodeIdentifier) const;
  // Default: the padded core, fitted into the flow path for aspect-locked contour shapes.
  virtual ShapeTextInteriorRegion textInteriorRegion(const QRectF& rect,
                                                     const QString& nodeIdentifier,
                                                     double strokeWidth) const;
  // Default: no padding.
  virtual EdgeInsets textPaddingInsets(const QSizeF& size) const;
  // Default: the padding without the stroke width.
  virtual EdgeInsets textPaddingInsetsForStroke(const QSizeF& size, double strokeWidth) const;
  // Must be true when textPaddingInsetsForStroke() reads the stroke width.
  virtual bool consumesStrokeAwarePadding() const;
  virtual EdgeInsets contourAlignmentSizingInsets() const;
  virtual std::optional<double> contourAdmissionTransitionHeight(const QSizeF& size) const;
  // Default: snug with a zero minimum.
  virtual ShapeSizingPolicy sizingPolicy() const;
  // Default: rectangular.
  virtual FlowMode textFlowStyle() const;
};

// Whether the path contains the eight probe points of the rectangle (corners, then
// edge midpoints), stopping at the first point outside.
bool pathContainsProbePoints(const BezierPath& path, const QRectF& rect);

// The common base of the models: the stored type and the clone.
template <typename Derived>
class BasicShapeModel : public ShapeModel {
public:
  explicit BasicShapeModel(ShapeType type) : type_(type) {}
  std::unique_ptr<ShapeModel> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  ShapeType type() const override { return type_; }

private:
  ShapeType type_;
};

} // namespace zentact::shapes
