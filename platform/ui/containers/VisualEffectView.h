#pragma once
// ui::VisualEffectView: a translucent fill behind content. There is no blur here: the
// view paints its material as a plain colour of the current appearance, partly
// transparent, and its subviews on top. An inactive state that follows the window
// paints the inactive (more opaque) tone when the window is not key.
//
// Threads: main thread only.

#include "ui/view/View.h"

#include <QColor>

namespace ui {

class VisualEffectView : public View {
public:
  enum class Material {
    titlebar = 3,
    selection = 4,
    menu = 5,
    popover = 6,
    sidebar = 7,
    headerView = 10,
    sheet = 11,
    windowBackground = 12,
    hudWindow = 13,
    fullScreenUI = 15,
    toolTip = 17,
    contentBackground = 18,
    underWindowBackground = 21,
    underPageBackground = 22,
  };
  enum class BlendingMode { behindWindow = 0, withinWindow = 1 };
  enum class State { followsWindowActiveState = 0, active = 1, inactive = 2 };

  explicit VisualEffectView(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("NSVisualEffectView"); }

  Material material() const { return material_; }
  void setMaterial(Material material);
  BlendingMode blendingMode() const { return blending_; }
  void setBlendingMode(BlendingMode mode) { blending_ = mode; }
  State state() const { return state_; }
  void setState(State state);
  bool isEmphasized() const { return emphasized_; }
  void setEmphasized(bool emphasized) { emphasized_ = emphasized; }

  // The colour painted for the material in the view's effective appearance.
  QColor fillColor() const;
  void draw(const QRectF& dirtyRect) override;

private:
  Material material_ = Material::windowBackground;
  BlendingMode blending_ = BlendingMode::behindWindow;
  State state_ = State::followsWindowActiveState;
  bool emphasized_ = false;
};

// The glass material of later systems, painted here as its translucent fill.
class GlassEffectView : public VisualEffectView {
public:
  using VisualEffectView::VisualEffectView;
  QString className() const override { return QStringLiteral("NSGlassEffectView"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == QLatin1String("NSVisualEffectView") ||
           VisualEffectView::isKindOfClassNamed(name);
  }
};

} // namespace ui
