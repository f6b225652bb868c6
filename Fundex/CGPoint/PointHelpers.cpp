#include "Fundex/CGPoint/PointHelpers.h"

#include <cmath>
#include <functional>

namespace zentact::geometry {

QPointF offset(QPointF point, double dx, double dy) {
  return QPointF(point.x() + dx, point.y() + dy);
}

QPointF distance(QPointF point, QPointF other) {
  return QPointF(point.x() - other.x(), point.y() - other.y());
}

QPointF toIntegral(QPointF point) {
  return QPointF(std::ceil(point.x()), std::ceil(point.y()));
}

QPointF alignedToHalfPixels(QPointF point) {
  return QPointF(std::round(point.x() * 2) * 0.5, std::round(point.y() * 2) * 0.5);
}

QPointF rounded(QPointF point, RoundingRule rule, std::optional<bool> orNearestToHalf) {
  if (orNearestToHalf.value_or(false)) {
    const auto aboveHalf = [](double v) {
      const double floor = std::floor(v);
      return v < floor + 0.5 ? floor + 0.5 : floor + 1;
    };
    return QPointF(aboveHalf(point.x()), aboveHalf(point.y()));
  }
  return QPointF(geometry::rounded(point.x(), rule), geometry::rounded(point.y(), rule));
}

std::size_t hashCoordinate(double value, std::size_t seed) {
  const std::size_t hash = std::hash<double>()(value == 0 ? 0.0 : value);
  return seed ^ (hash + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

std::size_t PointHash::operator()(QPointF point) const {
  return hashCoordinate(point.y(), hashCoordinate(point.x(), 0));
}

} // namespace zentact::geometry
