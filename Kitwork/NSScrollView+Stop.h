#pragma once
// Stopping a scroll view dead after a flick: the content is pinned where it is and, for
// half a second, the momentum scroll events arriving over that scroll view are
// swallowed, while the events of a new gesture pass. Also the content size and offset
// that the kits' faded containers read.

#include <QPointF>
#include <QSizeF>

namespace ui {
class ScrollView;
}

namespace zentact {

inline constexpr double kMomentumSuppressionTimeout = 0.5;

// Any thread (the work is done on the main queue). Called while a scroll-wheel event is
// being handled, the pin follows that event and restores the position read at the call.
// Repeated calls during one flick keep one suppression and push its end back.
void forceStopScrolling(ui::ScrollView& scrollView);

// The document view's bounds size; the scroll view's own without a document view.
QSizeF cqContentSize(const ui::ScrollView& scrollView);
// The origin of the visible part of the document.
QPointF cqContentOffset(const ui::ScrollView& scrollView);

// Whether a momentum suppression is active for the scroll view (for tests and logs).
bool isSuppressingMomentum(const ui::ScrollView& scrollView);

} // namespace zentact
