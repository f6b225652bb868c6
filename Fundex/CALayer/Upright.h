#pragma once
// Drawing top-down content (text, images) in a space whose y may run upwards (a layer's
// or a non-flipped view's): within a rectangle the painter is turned so that the
// rectangle's visual top is its y origin, whichever way y runs. Any thread, on the
// painter's thread.

#include <QPainter>
#include <QRectF>

namespace zentact {

// Whether the painter's y axis points up on the device.
inline bool paintsYUp(const QPainter& painter) {
  return painter.transform().m22() < 0;
}

// Turns the painter (whose state the caller saved) so that drawing into rect top-down
// shows upright.
inline void makeUpright(QPainter& painter, const QRectF& rect) {
  if (!paintsYUp(painter)) return;
  painter.translate(0, rect.top() + rect.bottom());
  painter.scale(1, -1);
}

} // namespace zentact
