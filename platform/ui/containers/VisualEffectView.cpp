#include "ui/containers/VisualEffectView.h"

#include "ui/appearance/Appearance.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QPainter>

namespace ui {

VisualEffectView::VisualEffectView(const QRectF& frame) : View(frame) {}

void VisualEffectView::setMaterial(Material material) {
  material_ = material;
  setNeedsDisplay(true);
}

void VisualEffectView::setState(State state) {
  state_ = state;
  setNeedsDisplay(true);
}

QColor VisualEffectView::fillColor() const {
  const bool dark = effectiveAppearance().isDark();
  QColor base;
  switch (material_) {
    case Material::sidebar:
    case Material::underWindowBackground:
      base = dark ? QColor(40, 40, 42) : QColor(232, 232, 234);
      break;
    case Material::menu:
    case Material::popover:
    case Material::toolTip:
      base = dark ? QColor(50, 50, 52) : QColor(246, 246, 246);
      break;
    case Material::hudWindow:
    case Material::fullScreenUI:
      base = QColor(30, 30, 30);
      break;
    case Material::selection:
      base = Color::selectedContentBackgroundColor().resolved(effectiveAppearance());
      break;
    default:
      base = dark ? QColor(36, 36, 38) : QColor(240, 240, 240);
      break;
  }
  const bool inactive = state_ == State::inactive || (state_ == State::followsWindowActiveState &&
                                                      window() && !window()->isKeyWindow());
  base.setAlphaF(inactive ? 0.95 : 0.8);
  return base;
}

void VisualEffectView::draw(const QRectF& dirtyRect) {
  if (QPainter* painter = currentPainter()) painter->fillRect(dirtyRect, fillColor());
}

} // namespace ui
