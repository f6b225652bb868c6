#include "Kitwork/NSTextView+Scale.h"

#include "Kitwork/NSView+Scaling.h"
#include "ui/animation/AnimationContext.h"
#include "ui/scroll/ScrollView.h"
#include "ui/text/LayoutManager.h"
#include "ui/text/TextView.h"

namespace zentact {

void setScale(ui::TextView& textView, double scale, const QPointF& point) {
  const double old = zoomScaleValue(textView);
  if (scale == old) return;
  ui::LayoutManager* layout = textView.layoutManager();
  ui::TextContainer* container = textView.textContainer();
  if (!layout || !container) return;
  const qsizetype glyph =
      layout->glyphIndexForPoint(point + textView.textContainerOrigin(), container);
  const QRectF visible = textView.visibleRect();
  // Text views here lay out horizontally, so the anchor is the visible rectangle's
  // minimum corner.
  const QPointF anchor(visible.left(), visible.top());
  setZoomScaleValue(textView, scale);
  const double applied = zoomScaleValue(textView);
  if (applied == old) return;
  const double k = 1 / applied;
  const double g = layout->boundingRectForGlyphRange({glyph, 1}, container).center().y();
  const QPointF target(point.x() - old * (point.x() - anchor.x()) * k,
                       g - old * (point.y() - anchor.y()) * k);
  if (ui::ScrollView* scroll = textView.enclosingScrollView()) {
    ui::ClipView* clip = scroll->contentView();
    clip->scrollToPoint(textView.convertPointTo(target, clip));
    scroll->reflectScrolledClipView(clip);
  }
}

void setScaleKeepingVisibleArea(ui::TextView& textView, double scale) {
  setScale(textView, scale, textView.visibleRect().center());
}

bool isInsideAnimatingContext() {
  const ui::AnimationContext& context = ui::AnimationContext::current();
  return context.duration() > 0 && context.allowsImplicitAnimation();
}

} // namespace zentact
