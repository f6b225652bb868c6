#include "Kitwork/NSView+Layer.h"

#include "Fundex/CALayer/Layer.h"
#include "ui/view/View.h"

#include <cmath>

namespace zentact {
namespace {

std::optional<ui::Color> wrap(const std::optional<QColor>& color) {
  if (!color) return std::nullopt;
  return ui::Color(*color);
}

// Turns layer backing on and answers the layer (none when the view makes none).
Layer* backedLayer(ui::View& view) {
  view.setWantsLayer(true);
  return view.layer();
}

} // namespace

std::optional<ui::Color> borderColor(const ui::View& view) {
  return view.layer() ? wrap(view.layer()->borderColor()) : std::nullopt;
}

void setBorderColor(ui::View& view, std::optional<ui::Color> color) {
  Layer* layer = backedLayer(view);
  if (layer) layer->setBorderColor(color ? std::optional<QColor>(color->cgColor()) : std::nullopt);
  if (!layer) return;
  if (color) {
    if (layer->borderWidth() == 0) layer->setBorderWidth(1.0);
  } else if (layer->borderWidth() > 0) {
    layer->setBorderWidth(0);
  }
}

double borderWidth(const ui::View& view) {
  return view.layer() ? view.layer()->borderWidth() : 0;
}

void setBorderWidth(ui::View& view, double width) {
  if (Layer* layer = backedLayer(view)) layer->setBorderWidth(width);
}

double viewCornerRadius(const ui::View& view) {
  return view.layer() ? view.layer()->cornerRadius() : 0;
}

void setViewCornerRadius(ui::View& view, double radius) {
  if (Layer* layer = backedLayer(view)) {
    layer->setMasksToBounds(true);
    layer->setCornerRadius(std::abs(radius));
  }
}

std::optional<ui::Color> shadowColor(const ui::View& view) {
  return view.layer() ? wrap(view.layer()->shadowColor()) : std::nullopt;
}

void setShadowColor(ui::View& view, std::optional<ui::Color> color) {
  if (Layer* layer = backedLayer(view))
    layer->setShadowColor(color ? std::optional<QColor>(color->cgColor()) : std::nullopt);
}

QSizeF shadowOffset(const ui::View& view) {
  return view.layer() ? view.layer()->shadowOffset() : QSizeF(0, 0);
}

void setShadowOffset(ui::View& view, const QSizeF& offset) {
  if (Layer* layer = backedLayer(view)) layer->setShadowOffset(offset);
}

float shadowOpacity(const ui::View& view) {
  return view.layer() ? view.layer()->shadowOpacity() : 0.0f;
}

void setShadowOpacity(ui::View& view, float opacity) {
  if (Layer* layer = backedLayer(view)) layer->setShadowOpacity(opacity);
}

double shadowRadius(const ui::View& view) {
  return view.layer() ? view.layer()->shadowRadius() : 0;
}

void setShadowRadius(ui::View& view, double radius) {
  if (Layer* layer = backedLayer(view)) layer->setShadowRadius(radius);
}

std::optional<ui::Color> layerBackgroundColor(const ui::View& view) {
  return view.layer() ? wrap(view.layer()->backgroundColor()) : std::nullopt;
}

void setLayerBackgroundColor(ui::View& view, std::optional<ui::Color> color) {
  Layer* layer = backedLayer(view);
  if (!color) {
    if (layer) layer->setBackgroundColor(std::nullopt);
    return;
  }
  // Resolved for the appearance the view shows, which may differ from the
  // application's (a dark sidebar in a light window).
  std::optional<QColor> resolved;
  view.effectiveAppearance().performAsCurrentDrawingAppearance(
      [&] { resolved = color->cgColor(); });
  if (!resolved) resolved = color->cgColor();
  if (layer) layer->setBackgroundColor(resolved);
}

std::optional<ui::Color> debugBorderColor(const ui::View& view) {
  return borderColor(view);
}

void setDebugBorderColor(ui::View&, std::optional<ui::Color>) {}

std::optional<ui::Color> debugBackgroundColor(const ui::View& view) {
  return layerBackgroundColor(view);
}

void setDebugBackgroundColor(ui::View&, std::optional<ui::Color>) {}

} // namespace zentact
