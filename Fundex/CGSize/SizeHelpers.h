#pragma once
// Sizes for layout. Pure; any thread.

#include "Fundex/CGRect/RoundingRule.h"

#include <QSizeF>

namespace zentact::geometry {

// The layout system's marker for a dimension without an intrinsic size.
inline constexpr double kNoIntrinsicMetric = -1;

QSizeF rounded(const QSizeF& size, RoundingRule rule);
// Each side grown by the amount unless it holds kNoIntrinsicMetric.
QSizeF enlarge(const QSizeF& size, double amount);

} // namespace zentact::geometry
