#pragma once
// Zooming a text view about a point (the glyph under the point stays in place), and
// whether the caller is inside an animating context. Main thread only.

#include <QPointF>

namespace ui {
class TextView;
}

namespace zentact {

// Sets the view's zoomScaleValue to the scale and scrolls so the glyph under the point
// stays where it was; nothing when the scale is in force already or the scroll view's
// magnification limits refuse it.
void setScale(ui::TextView& textView, double scale, const QPointF& centeredAt);
// setScale about the middle of the visible rectangle.
void setScaleKeepingVisibleArea(ui::TextView& textView, double scale);

// Whether the current animation context animates: a positive duration with implicit
// animation allowed.
bool isInsideAnimatingContext();

} // namespace zentact
