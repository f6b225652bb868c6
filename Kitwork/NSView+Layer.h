#pragma once
// Styling a view's backing layer through plain properties: border, corners, shadow and
// background. Every setter (the two debugging ones aside) turns layer backing on first,
// even when the rest of the write then has nothing to act on; getters never do and
// answer absent, 0 or the zero size for a view without a layer.
//
// Main thread only, like the views.

#include "ui/appearance/Appearance.h"

#include <QSizeF>

#include <optional>

namespace ui {
class View;
}

namespace zentact {

std::optional<ui::Color> borderColor(const ui::View& view);
// A colour on a border of width 0 makes it 1 wide; no colour takes the width to 0, so
// a later colour brings the border back at width 1, not its earlier width.
void setBorderColor(ui::View& view, std::optional<ui::Color> color);
double borderWidth(const ui::View& view);
void setBorderWidth(ui::View& view, double width);

double viewCornerRadius(const ui::View& view);
// Stores the magnitude and turns clipping to the rounded bounds on (for 0 too).
void setViewCornerRadius(ui::View& view, double radius);

std::optional<ui::Color> shadowColor(const ui::View& view);
void setShadowColor(ui::View& view, std::optional<ui::Color> color);
QSizeF shadowOffset(const ui::View& view);
void setShadowOffset(ui::View& view, const QSizeF& offset);
float shadowOpacity(const ui::View& view);
void setShadowOpacity(ui::View& view, float opacity);
double shadowRadius(const ui::View& view);
void setShadowRadius(ui::View& view, double radius);

std::optional<ui::Color> layerBackgroundColor(const ui::View& view);
// A dynamic colour is resolved for the appearance the view shows now; the layer keeps
// that resolved colour (assign again after the appearance changes).
void setLayerBackgroundColor(ui::View& view, std::optional<ui::Color> color);

// Read the border and background colours; writing them does nothing at all.
std::optional<ui::Color> debugBorderColor(const ui::View& view);
void setDebugBorderColor(ui::View& view, std::optional<ui::Color> color);
std::optional<ui::Color> debugBackgroundColor(const ui::View& view);
void setDebugBackgroundColor(ui::View& view, std::optional<ui::Color> color);

} // namespace zentact
