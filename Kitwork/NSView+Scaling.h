#pragma once
// Scale: a view's magnification relative to its window (writing it zooms the view's
// content within its scroll view's limits), an image of what a view draws, and sizes
// scaled for the backing store, by a factor or to fit. Main thread only (the size
// conversions are pure except the backing-store one, which reads the main screen).

#include "ui/image/Image.h"

#include <QSizeF>

#include <memory>
#include <optional>

namespace ui {
class View;
}

namespace zentact {

// The view's horizontal scale against the window's base coordinates.
double zoomScaleValue(const ui::View& view);
// Sets the scale absolutely (not on top of the current one), clamped to the governing
// scroll view's magnification limits (the scroll view itself, or the one around the
// view); nothing happens when the scale is in force already.
void setZoomScaleValue(ui::View& view, double value);

// What the view draws, at the main screen's scale: an image whose size in points is the
// bounds size times that scale (empty for a view without size).
std::shared_ptr<ui::Image> snapshotImage(const ui::View& view);

QSizeF scaledToBackingScaleFactor(const QSizeF& size);
QSizeF scaledBy(const QSizeF& size, double factor);
// The largest size of the same aspect ratio inside the maxima (an absent one takes the
// size's own); a size that fits both given maxima comes back unchanged.
QSizeF scaledSize(const QSizeF& size, std::optional<double> maxWidth,
                  std::optional<double> maxHeight);

} // namespace zentact
