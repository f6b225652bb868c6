// The keyboard focus ring: the view's mask grown by the ring's width, less the mask
// itself, in the accent colour. Drawn by the host after the view and its subviews.

#include "ui/appearance/Appearance.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace ui {

namespace {

constexpr double kRingWidth = 3;
constexpr double kRingOpacity = 0.5;

} // namespace

void View::noteFocusRingMaskChanged() {
  const QRectF mask = focusRingMaskBounds();
  if (!mask.isEmpty())
    invalidateInHost(mask.adjusted(-kRingWidth, -kRingWidth, kRingWidth, kRingWidth));
}

namespace detail {

void drawFocusRingIfNeeded(QPainter& painter, View& view) {
  Window* window = view.window();
  if (!window || !window->isKeyWindow() || window->firstResponder() != &view) return;
  const QRectF maskBounds = view.focusRingMaskBounds();
  if (maskBounds.isEmpty()) return;
  const QRectF area = maskBounds.adjusted(-kRingWidth, -kRingWidth, kRingWidth, kRingWidth);
  const double scale = std::max(1.0, view.backingScaleFactor());
  const QSize pixels(static_cast<int>(std::ceil(area.width() * scale)),
                     static_cast<int>(std::ceil(area.height() * scale)));
  // The mask and the ring are textures in the view's coordinates: their first row is
  // the smallest y whichever way the view is flipped, so they land where drawn.
  QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter maskPainter(&mask);
    maskPainter.setRenderHint(QPainter::Antialiasing);
    maskPainter.scale(scale, scale);
    maskPainter.translate(-area.topLeft());
    QPainter* outer = swapCurrentPainter(&maskPainter);
    view.drawFocusRingMask();
    swapCurrentPainter(outer);
  }
  QImage ring(pixels, QImage::Format_ARGB32_Premultiplied);
  ring.fill(Qt::transparent);
  {
    QPainter ringPainter(&ring);
    const int radius = static_cast<int>(std::lround(kRingWidth * scale));
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (dx * dx + dy * dy <= radius * radius) ringPainter.drawImage(dx, dy, mask);
    ringPainter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    ringPainter.drawImage(0, 0, mask);
    ringPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    ringPainter.fillRect(ring.rect(),
                         Color::controlAccentColor().resolved(view.effectiveAppearance()));
  }
  painter.save();
  painter.setOpacity(painter.opacity() * kRingOpacity);
  painter.drawImage(area, ring);
  painter.restore();
}

} // namespace detail

} // namespace ui
