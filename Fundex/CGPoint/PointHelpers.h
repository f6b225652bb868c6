#pragma once
// Point arithmetic for layout: offsets, differences, and aligning to whole or half
// points. Points hash their x then y, with both zeros alike. Pure; any thread.

#include "Fundex/CGRect/RoundingRule.h"

#include <QPointF>

#include <cstddef>
#include <optional>

namespace zentact::geometry {

QPointF offset(QPointF point, double dx, double dy);
// The offset from `other` to the point (self − other), not a length: from (2, 1) to
// (5, 5) is (3, 4).
QPointF distance(QPointF point, QPointF other);
// Both coordinates raised to the next integer.
QPointF toIntegral(QPointF point);
// Each coordinate moved to the nearest multiple of 0.5 (halves away from zero).
QPointF alignedToHalfPixels(QPointF point);
// Each coordinate made integral by the rule; with orNearestToHalf true the rule is not
// used and each coordinate becomes the smallest multiple of 0.5 above it.
QPointF rounded(QPointF point, RoundingRule rule, std::optional<bool> orNearestToHalf = {});

// Hash of a double in which 0 and -0 hash alike.
std::size_t hashCoordinate(double value, std::size_t seed);
struct PointHash {
  std::size_t operator()(QPointF point) const;
};

} // namespace zentact::geometry
