#include "CorvaneAppKit/shapes/ShapeModel.h"

#include <cmath>

namespace zentact::shapes {

namespace {

constexpr double kDefaultAccentOpacity = 0.35;
constexpr int kFitSearchSteps = 12;

QRectF scaledAboutCenter(const QRectF& rect, double scale) {
  const QPointF c = rect.center();
  return {c.x() - rect.width() * scale * 0.5, c.y() - rect.height() * scale * 0.5,
          rect.width() * scale, rect.height() * scale};
}

double atLeastZero(double value) {
  return value > 0 ? value : 0;
}

} // namespace

bool ShapeSizingPolicy::operator==(const ShapeSizingPolicy& other) const {
  if (ratio_.has_value() != other.ratio_.has_value()) {
    return false;
  }
  if (ratio_ && !(*ratio_ == *other.ratio_)) {
    return false;
  }
  return minimumSize_.width() == other.minimumSize_.width() &&
         minimumSize_.height() == other.minimumSize_.height();
}

double roundedCornerInsetFraction() {
  static const double fraction = 1 - std::sqrt(0.5);
  return fraction;
}

OptionalPath ShapeModel::createFillPath(const QRectF& rect,
                                        const ShapeDrawingOptions& options) const {
  return createPath(rect, options);
}

OptionalPath ShapeModel::decorationPath(const QRectF&, const QString&) const {
  return std::nullopt;
}

OptionalPath ShapeModel::accentPath(const QRectF&, const QString&) const {
  return std::nullopt;
}

ShapeAccentPaint ShapeModel::accentPaint() const {
  return ShapeAccentPaint::borderTint(kDefaultAccentOpacity);
}

OptionalPath ShapeModel::textFlowPath(const QRectF& rect) const {
  return createPath(rect, ShapeDrawingOptions{});
}

bool ShapeModel::textFlowPathWorkScalesWithBoundsLength() const {
  return false;
}

OptionalPath ShapeModel::textFlowPathForNode(const QRectF& rect, const QString&) const {
  return textFlowPath(rect);
}

ShapeTextInteriorRegion ShapeModel::textInteriorRegion(const QRectF& rect,
                                                       const QString& nodeIdentifier,
                                                       double strokeWidth) const {
  const QRectF r = rect.normalized();
  const EdgeInsets insets = textPaddingInsetsForStroke(r.size(), strokeWidth);
  const double top = atLeastZero(insets.top);
  const double left = atLeastZero(insets.left);
  const double bottom = atLeastZero(insets.bottom);
  const double right = atLeastZero(insets.right);
  QRectF core(r.x() + left, r.y() + top, std::max(0.0, r.width() - left - right),
              std::max(0.0, r.height() - top - bottom));
  OptionalPath path = textFlowPathForNode(rect, nodeIdentifier);
  if (path && sizingPolicy().isAspectLocked() && textFlowStyle() == FlowMode::contour &&
      !pathContainsProbePoints(*path, core)) {
    double lo = 0;
    double hi = 1;
    for (int step = 0; step < kFitSearchSteps; ++step) {
      const double mid = (lo + hi) * 0.5;
      if (pathContainsProbePoints(*path, scaledAboutCenter(core, mid))) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    core = scaledAboutCenter(core, lo);
  }
  return {std::move(path), core};
}

EdgeInsets ShapeModel::textPaddingInsets(const QSizeF&) const {
  return {};
}

EdgeInsets ShapeModel::textPaddingInsetsForStroke(const QSizeF& size, double) const {
  return textPaddingInsets(size);
}

bool ShapeModel::consumesStrokeAwarePadding() const {
  return false;
}

EdgeInsets ShapeModel::contourAlignmentSizingInsets() const {
  return {};
}

std::optional<double> ShapeModel::contourAdmissionTransitionHeight(const QSizeF&) const {
  return std::nullopt;
}

ShapeSizingPolicy ShapeModel::sizingPolicy() const {
  return ShapeSizingPolicy::snug({0, 0});
}

FlowMode ShapeModel::textFlowStyle() const {
  return FlowMode::rectangular;
}

bool pathContainsProbePoints(const BezierPath& path, const QRectF& rect) {
  const double minX = rect.left();
  const double maxX = rect.right();
  const double minY = rect.top();
  const double maxY = rect.bottom();
  const double midX = rect.center().x();
  const double midY = rect.center().y();
  const QPointF probes[] = {{minX, minY}, {maxX, minY}, {minX, maxY}, {maxX, maxY},
                            {midX, minY}, {midX, maxY}, {minX, midY}, {maxX, midY}};
  for (const QPointF& p : probes) {
    if (!path.contains(p)) {
      return false;
    }
  }
  return true;
}

} // namespace zentact::shapes
