#pragma once
// How a node's text is laid out inside its shape: the shape, the flow mode, content
// and chrome insets, the narrowest band, line fragment padding, a reserved leading
// column, the node identifier and the stroke width. A plain value; any thread.

#include "CorvaneAppKit/shapes/ShapeRepresentation.h"

#include <optional>

namespace zentact::shapes {

class ShapeTextLayoutConfiguration {
public:
  ShapeTextLayoutConfiguration(ShapeType shapeType, std::optional<double> roundedCornerRadius,
                               FlowMode flowMode, const EdgeInsets& contentInsets,
                               const EdgeInsets& chromeInsets, double minimumBandWidth,
                               double lineFragmentPadding, double reservedLeadingColumnWidth,
                               QString nodeIdentifier, double strokeWidth);

  // The flow mode a shape calls for: rectangular for content other than text, the
  // authored rounded style for a rounded node with a radius, the model's otherwise.
  static FlowMode resolvedFlowMode(ShapeType type, std::optional<double> roundedCornerRadius,
                                   bool hasNonTextContent);
  // The height allowance node sizing gives contour shapes; none for the others.
  static std::optional<double> contourHeightFactor(ShapeType type);

  const ShapeRepresentation& shapeRepresentation() const { return shapeRepresentation_; }
  ShapeType shapeType() const { return shapeRepresentation_.shapeType(); }
  // A different type replaces the representation (dropping any radius); the same type
  // keeps it.
  void setShapeType(ShapeType type);

  FlowMode flowMode = FlowMode::rectangular;
  EdgeInsets contentInsets;
  EdgeInsets chromeInsets;
  double minimumBandWidth = 0;
  double lineFragmentPadding = 0;
  double reservedLeadingColumnWidth = 0;
  QString nodeIdentifier;
  double strokeWidth = 0;

  // The rectangle of the node (0, 0, width, height) where vertically centred text must
  // stay; the zero rectangle for a node without area or a core outside it.
  QRectF centeredTextCore(double width, double height, const EdgeInsets& insets) const;

  // Stroke widths count only for shapes whose padding depends on them.
  bool operator==(const ShapeTextLayoutConfiguration& other) const;

private:
  ShapeRepresentation shapeRepresentation_;
};

} // namespace zentact::shapes
