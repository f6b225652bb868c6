#include "CorvaneAppKit/ShapeText/ShapeTextLayoutConfiguration.h"

#include "CorvaneAppKit/shapes/BasicShapes.h"

#include <algorithm>

namespace zentact::shapes {

namespace {

double atLeastZero(double value) {
  return value > 0 ? value : 0;
}

} // namespace

ShapeTextLayoutConfiguration::ShapeTextLayoutConfiguration(
    ShapeType shapeType, std::optional<double> roundedCornerRadius, FlowMode flowMode,
    const EdgeInsets& contentInsets, const EdgeInsets& chromeInsets, double minimumBandWidth,
    double lineFragmentPadding, double reservedLeadingColumnWidth, QString nodeIdentifier,
    double strokeWidth)
    : flowMode(flowMode),
      contentInsets(contentInsets),
      chromeInsets(chromeInsets),
      minimumBandWidth(minimumBandWidth),
      lineFragmentPadding(lineFragmentPadding),
      reservedLeadingColumnWidth(reservedLeadingColumnWidth),
      nodeIdentifier(std::move(nodeIdentifier)),
      strokeWidth(strokeWidth),
      shapeRepresentation_(shapeType, roundedCornerRadius) {}

FlowMode ShapeTextLayoutConfiguration::resolvedFlowMode(ShapeType type,
                                                        std::optional<double> roundedCornerRadius,
                                                        bool hasNonTextContent) {
  if (hasNonTextContent) {
    return FlowMode::rectangular;
  }
  if (type == ShapeType::rounded && roundedCornerRadius) {
    return AuthoredRoundedShapeModel(*roundedCornerRadius).textFlowStyle();
  }
  return makeShapeModel(type)->textFlowStyle();
}

std::optional<double> ShapeTextLayoutConfiguration::contourHeightFactor(ShapeType type) {
  if (makeShapeModel(type)->textFlowStyle() != FlowMode::contour) {
    return std::nullopt;
  }
  switch (type) {
    case ShapeType::ellipse:
    case ShapeType::circle:
      return 1.8;
    case ShapeType::triangle:
      return 2.5;
    case ShapeType::heart:
    case ShapeType::shield:
      return 2.2;
    default:
      return 2.0;
  }
}

void ShapeTextLayoutConfiguration::setShapeType(ShapeType type) {
  if (type != shapeRepresentation_.shapeType()) {
    shapeRepresentation_ = ShapeRepresentation(type);
  }
}

QRectF ShapeTextLayoutConfiguration::centeredTextCore(double width, double height,
                                                      const EdgeInsets& insets) const {
  const QRectF node = QRectF(0, 0, width, height).normalized();
  if (!(node.width() > 0) || !(node.height() > 0)) {
    return {};
  }
  const ShapeModel& model = shapeRepresentation_.model();
  double left = 0;
  double top = 0;
  QRectF asked(0, 0, width, height);
  if (model.sizingPolicy().isAspectLocked()) {
    left = atLeastZero(chromeInsets.left);
    top = atLeastZero(chromeInsets.top);
    asked = QRectF(0, 0, width + left + atLeastZero(chromeInsets.right),
                   height + top + atLeastZero(chromeInsets.bottom));
  }
  const QRectF inner = model.textInteriorRegion(asked, nodeIdentifier, strokeWidth)
                           .guaranteedInnerCore.translated(-left, -top)
                           .normalized();
  // A zero-size core inside the node still counts (only a core outside it is empty).
  const double l = std::max(inner.left(), node.left());
  const double r = std::min(inner.right(), node.right());
  const double t = std::max(inner.top(), node.top());
  const double b = std::min(inner.bottom(), node.bottom());
  if (!(r >= l) || !(b >= t)) {
    return {};
  }
  const QRectF core(l, t, r - l, b - t);
  double x0 = core.left() + atLeastZero(insets.left);
  if (!(x0 < core.right())) {
    x0 = core.right();
  }
  double x1 = core.right() - atLeastZero(insets.right);
  if (!(x1 >= x0)) {
    x1 = x0;
  }
  double y0 = core.top() + atLeastZero(insets.top);
  if (!(y0 < core.bottom())) {
    y0 = core.bottom();
  }
  double y1 = core.bottom() - atLeastZero(insets.bottom);
  if (!(y1 >= y0)) {
    y1 = y0;
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool ShapeTextLayoutConfiguration::operator==(const ShapeTextLayoutConfiguration& other) const {
  const auto& a = shapeRepresentation_;
  const auto& b = other.shapeRepresentation_;
  const bool radiiEqual =
      a.roundedCornerRadius().has_value() == b.roundedCornerRadius().has_value() &&
      (!a.roundedCornerRadius() || *a.roundedCornerRadius() == *b.roundedCornerRadius());
  return a.shapeType() == b.shapeType() && radiiEqual && flowMode == other.flowMode &&
         contentInsets == other.contentInsets && chromeInsets == other.chromeInsets &&
         minimumBandWidth == other.minimumBandWidth &&
         lineFragmentPadding == other.lineFragmentPadding &&
         reservedLeadingColumnWidth == other.reservedLeadingColumnWidth &&
         nodeIdentifier == other.nodeIdentifier &&
         (!a.model().consumesStrokeAwarePadding() || strokeWidth == other.strokeWidth);
}

} // namespace zentact::shapes
