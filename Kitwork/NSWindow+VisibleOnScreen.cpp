#include "Kitwork/NSWindow+VisibleOnScreen.h"

#include "ui/window/Screen.h"

#include <algorithm>

namespace zentact {
namespace {

bool isFrameVisibleOnAnyScreen(const QRectF& frame) {
  const auto screens = ui::Screen::screens();
  return std::any_of(screens.begin(), screens.end(), [&](const ui::Screen& screen) {
    return frame.intersects(screen.visibleFrame());
  });
}

// The union starts from the empty rectangle at the origin, so it always holds (0, 0)
// (QRectF::united would skip an empty rectangle).
QRectF totalVisibleScreenFrame() {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const ui::Screen& screen : ui::Screen::screens()) {
    const QRectF f = screen.visibleFrame();
    minX = std::min(minX, f.left());
    minY = std::min(minY, f.top());
    maxX = std::max(maxX, f.right());
    maxY = std::max(maxY, f.bottom());
  }
  return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

double corrected(double min, double length, double totalMin, double totalMax) {
  if (min < totalMin) return totalMin;
  if (totalMax < min + length) return totalMax - length;
  return min;
}

} // namespace

QRectF visibleOnScreenFrame(const QRectF& frame) {
  if (isFrameVisibleOnAnyScreen(frame)) return frame;
  const QRectF total = totalVisibleScreenFrame();
  return QRectF(corrected(frame.x(), frame.width(), total.left(), total.right()),
                corrected(frame.y(), frame.height(), total.top(), total.bottom()), frame.width(),
                frame.height());
}

} // namespace zentact
