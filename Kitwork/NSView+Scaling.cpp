#include "Kitwork/NSView+Scaling.h"

#include "ui/scroll/ScrollView.h"
#include "ui/view/View.h"
#include "ui/window/Screen.h"

#include <algorithm>

namespace zentact {
namespace {

double mainScreenScale() {
  const auto screen = ui::Screen::mainScreen();
  return screen ? screen->backingScaleFactor() : 1.0;
}

} // namespace

double zoomScaleValue(const ui::View& view) {
  return view.convertSizeTo(QSizeF(1, 1), nullptr).width();
}

void setZoomScaleValue(ui::View& view, double value) {
  ui::ScrollView* scroll = dynamic_cast<ui::ScrollView*>(&view);
  if (!scroll) scroll = view.enclosingScrollView();
  if (scroll) {
    if (value < scroll->minMagnification()) value = scroll->minMagnification();
    if (value > scroll->maxMagnification()) value = scroll->maxMagnification();
  }
  if (zoomScaleValue(view) == value) return;
  // Back to scale 1 against the window, then the new scale: writes are absolute.
  const QSizeF current = view.convertSizeTo(QSizeF(1, 1), nullptr);
  view.scaleUnitSquareToSize(QSizeF(1 / current.width(), 1 / current.height()));
  view.scaleUnitSquareToSize(QSizeF(value, value));
  view.invalidateIntrinsicContentSize();
  view.setNeedsDisplay(true);
  view.invalidateRestorableState();
}

std::shared_ptr<ui::Image> snapshotImage(const ui::View& view) {
  const double scale = mainScreenScale();
  const QSizeF size = view.bounds().size();
  if (size.isEmpty())
    return ui::Image::withSize(QSizeF(0, 0), false, [](const QRectF&) { return false; });
  return ui::Image::fromBitmap(view.snapshot(scale), size * scale);
}

QSizeF scaledToBackingScaleFactor(const QSizeF& size) {
  return size * mainScreenScale();
}

QSizeF scaledBy(const QSizeF& size, double factor) {
  return size * factor;
}

QSizeF scaledSize(const QSizeF& size, std::optional<double> maxWidth,
                  std::optional<double> maxHeight) {
  const double w = size.width(), h = size.height();
  const double maxW = maxWidth.value_or(w), maxH = maxHeight.value_or(h);
  if (w <= maxW && h <= maxH) return size;
  const double ratio = std::min(maxW / w, maxH / h);
  return QSizeF(w * ratio, h * ratio);
}

} // namespace zentact
