#pragma once
// Laying out a tooltip anchored beside a view: its size is estimated from the content,
// it goes on the asked side at the asked gap, and moves to the opposite side when the
// asked side leaves the host's bounds (less a 5-point margin) and the opposite side
// leaves them less. The answer is the offset of the bubble's origin from an anchor
// point and that point in window coordinates, which the tooltip view adds back.
//
// Main thread only.

#include "CorvaneAppKit/Tooltips/CQTooltipStyles.h"

#include <optional>

namespace zentact {

enum class CQTooltipResolvedPlacement { cursor, leading, trailing, above, below };

struct CQAnchoredTooltipResolution {
  CQTooltipResolvedPlacement placement = CQTooltipResolvedPlacement::cursor;
  QPointF offset;
  bool followsCursor = false;
  QPointF anchorWindowPoint;
};

// The bubble size of a message tooltip for the text (at least 10 by 10).
QSizeF estimatedMessageTooltipSize(const QString& text);
// The bubble size of the content: message or titled (maximum width 260).
QSizeF estimatedTooltipSize(const CQTooltipContent& content);

// None for a cursor placement, for non-finite or negative geometry, or a host without
// area.
std::optional<CQAnchoredTooltipResolution> resolveAnchoredPlacement(
    const CQTooltipPlacement& placement, const CQTooltipContent& content, const ui::View& anchor,
    const ui::View& host);

} // namespace zentact
