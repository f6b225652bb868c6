#pragma once
// Bringing back a window frame that no longer touches any screen (saved for a display
// arrangement that is gone). Main thread: it reads the screens.

#include <QRectF>

namespace zentact {

// The frame unchanged while it overlaps some screen's visible frame; otherwise moved,
// keeping its size, into the union of the visible frames and the origin point (each
// axis corrected once, independently).
QRectF visibleOnScreenFrame(const QRectF& frame);

} // namespace zentact
