#include "VantoCoreUI/Text/ScrollIntoView.h"

#include "ui/scroll/ClipView.h"
#include "ui/scroll/ScrollView.h"

#include <algorithm>

namespace zentact {

namespace {

// The shift along one axis that brings [low, high] inside [visibleLow, visibleHigh],
// preferring the start of the area when it is larger than the visible span.
double shiftInto(double low, double high, double visibleLow, double visibleHigh) {
  if (low < visibleLow || high - low > visibleHigh - visibleLow) return low - visibleLow;
  if (high > visibleHigh) return high - visibleHigh;
  return 0;
}

} // namespace

void scrollFocusAreaIntoView(ui::View& view) {
  ui::ScrollView* scrollView = view.enclosingScrollView();
  if (!scrollView || !scrollView->contentView()) return;
  ui::ClipView& clip = *scrollView->contentView();
  QRectF area = view.focusRingMaskBounds();
  if (area.width() == 0 || area.height() == 0) area = view.bounds();
  area.adjust(-5, -5, 5, 5);
  const QRectF target = view.convertRectTo(area, &clip);
  const QRectF visible = clip.bounds();
  const QPointF origin =
      visible.topLeft() +
      QPointF(shiftInto(target.left(), target.right(), visible.left(), visible.right()),
              shiftInto(target.top(), target.bottom(), visible.top(), visible.bottom()));
  if (origin != visible.topLeft()) clip.scrollToPoint(origin);
}

} // namespace zentact
