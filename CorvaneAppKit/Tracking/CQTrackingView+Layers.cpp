#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "CorvaneAppKit/Tracking/KitSystem.h"

#include "Fundex/CATransaction/Transaction.h"
#include "Kitwork/NSColor+Visibility.h"
#include "ui/application/GlobalDefaults.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"

#include <QPainter>

#include <algorithm>

namespace zentact {

namespace {

// The system's pressed effect: a fifth of the way towards black in a light appearance,
// towards white in a dark one; the alpha stays.
ui::Color withPressedEffect(const ui::Color& color) {
  return ui::Color::dynamic([color](const ui::Appearance& appearance) {
    const QColor c = color.resolved(appearance);
    const double target = appearance.isDark() ? 1.0 : 0.0;
    const auto mix = [&](float v) { return v + (target - v) * 0.2; };
    return QColor::fromRgbF(static_cast<float>(mix(c.redF())), static_cast<float>(mix(c.greenF())),
                            static_cast<float>(mix(c.blueF())), c.alphaF());
  });
}

// The pressed look of a colour: the clear colour stays clear.
CQTrackingView::Color pressedLook(const CQTrackingView::Color& color) {
  if (!color) return std::nullopt;
  if (*color == ui::Color::clearColor()) return color;
  return withPressedEffect(*color);
}

CQTrackingView::Color firstOf(std::initializer_list<const CQTrackingView::Color*> colors) {
  for (const auto* c : colors)
    if (*c) return *c;
  return std::nullopt;
}

} // namespace

TrackingViewStates CQTrackingView::currentTrackingStates() const {
  if (!isUserInteractionEnabled() && !isSelected_ && !isHighlightedState_ &&
      !alwaysTrackMouseEvenWhenDisabled)
    return TrackingViewStates::disabled();
  TrackingViewStates states =
      isSelected_ ? TrackingViewStates::selected() : TrackingViewStates::normal();
  if (isMousePressed_ || performingSimulatedClick_) states.insert(TrackingViewStates::pressed());
  if (isMouseOver_) states.insert(TrackingViewStates::over());
  if (isMouseEntered_) states.insert(TrackingViewStates::entered());
  if (isHighlightedState_) states.insert(TrackingViewStates::highlighted());
  if (states.intersects(TrackingViewStates::over() | TrackingViewStates::pressed() |
                        TrackingViewStates::selected() | TrackingViewStates::highlighted()))
    states.remove(TrackingViewStates::normal());
  if (alwaysTrackMouseEvenWhenDisabled && states.contains(TrackingViewStates::entered()))
    states.remove(TrackingViewStates::normal());
  return states;
}

CQTrackingView::Color CQTrackingView::stateBackgroundColor() const {
  const TrackingViewStates s = currentTrackingStates();
  const bool p = s.contains(TrackingViewStates::pressed());
  const bool o = s.contains(TrackingViewStates::over());
  const bool e = s.contains(TrackingViewStates::entered());
  const auto debug = [&](const QString& text) {
    if (!debugColor) return;
    logwell.debugLog([&] { return debugPrefix("... Color") + text; });
  };
  const auto describe = [&](const Color& c) {
    return c ? c->cgColor().name(QColor::HexArgb) : QStringLiteral("none");
  };
  if (performingSimulatedClick_) {
    debug(QStringLiteral(": manually highlighted (mouse over)"));
    Color b = firstOf(
        {&mousePressedBackgroundColor_, &mouseOverBackgroundColor_, &normalBackgroundColor_});
    if (!isSelected_) return b;
    return pressedLook(selectedBackgroundColor_ ? selectedBackgroundColor_ : b);
  }
  if (isHighlightedState_ && !p) {
    debug(QStringLiteral(": manually highlighted (mouse over)"));
    return firstOf({&mouseOverBackgroundColor_, &normalBackgroundColor_});
  }
  if (showMouseOverBackgroundWhenSelected && isSelected_) {
    debug(QStringLiteral(": selected (hovering)"));
    Color b =
        firstOf({&selectedBackgroundColor_, &mouseOverBackgroundColor_, &normalBackgroundColor_});
    return p ? pressedLook(b) : b;
  }
  if (showMouseOverBackgroundOnlyWhenPressed && !p) {
    debug(QStringLiteral(": any (show back) - not pressed"));
    return normalBackgroundColor_;
  }
  if (p && !o && hideMouseOverBackgroundWhenDraggedOut) {
    debug(QStringLiteral(": all"));
    return normalBackgroundColor_;
  }
  if (p && (o || alwaysShowPressedStateWhenMouseClicked)) {
    debug(QStringLiteral(": over pressed (alpha)"));
    if (mousePressedBackgroundColor_) return mousePressedBackgroundColor_;
    if (mouseOverBackgroundColor_)
      return withPressedEffect(*mouseOverBackgroundColor_).withAlphaComponent(0.15);
    return std::nullopt;
  }
  if (!p && o) {
    debug(QStringLiteral(": hovering (over): ") + describe(mouseOverBackgroundColor_));
    return firstOf({&mouseOverBackgroundColor_, &normalBackgroundColor_});
  }
  if (e && alwaysTrackMouseEvenWhenDisabled) {
    debug(QStringLiteral(": tracking when disabled (entered)"));
    return mouseOverBackgroundColor_;
  }
  if (!p) {
    debug(QStringLiteral(": normal (end): ") + describe(normalBackgroundColor_));
    return normalBackgroundColor_;
  }
  debug(QStringLiteral(": normal or hover (end)"));
  return firstOf({&normalBackgroundColor_, &mouseOverBackgroundColor_});
}

CQTrackingView::Color CQTrackingView::stateBorderColor() const {
  const TrackingViewStates s = currentTrackingStates();
  const bool p = s.contains(TrackingViewStates::pressed());
  const auto debug = [&](const char* text) {
    if (!debugColor) return;
    logwell.debugLog([&] { return debugPrefix("... Border") + QLatin1String(text); });
  };
  if (isHighlightedState_ && !p && !isSelected_) {
    debug(": manually highlighted");
    return firstOf({&mouseOverBorderColor_, &normalBorderColor_});
  }
  if (showBorderOnlyWhenPressed && !p) {
    debug(": any (show back)");
    return normalBorderColor_;
  }
  if (p && hideBorderWhenPressed) {
    debug(": hide pressed, none");
    return std::nullopt;
  }
  if (s.contains(TrackingViewStates::entered()) && alwaysTrackMouseEvenWhenDisabled) {
    debug(": entered, over / normal");
    return firstOf({&mouseOverBorderColor_, &normalBorderColor_});
  }
  if (s.contains(TrackingViewStates::over())) {
    debug(": over");
    return mouseOverBorderColor_;
  }
  return normalBorderColor_;
}

double CQTrackingView::backgroundPressAlpha() const {
  if (!stateBackgroundColor()) return 0;
  const bool p = currentTrackingStates().contains(TrackingViewStates::pressed());
  const auto debug = [&](const char* text) {
    if (!debugColor) return;
    logwell.debugLog(
        [&] { return debugPrefix("... Background Press Alpha") + QLatin1String(text); });
  };
  if (isHighlightedState_ || p || isSelected_) {
    debug(isHighlightedState_ && !p && !isSelected_ ? ": manually highlighted = 1"
                                                    : ": highlighted = 1");
    return 1;
  }
  if (isMouseOver_ && (isUserInteractionEnabled() || alwaysTrackMouseEvenWhenDisabled)) {
    debug(": mouse over = 1");
    return 1;
  }
  return 0;
}

double CQTrackingView::stateBorderAlpha() const {
  const TrackingViewStates s = currentTrackingStates();
  const bool hasColor = stateBorderColor().has_value();
  if (debugColor && isHighlightedState_ && !s.contains(TrackingViewStates::pressed()) &&
      !isSelected_ && hasColor && (isUserInteractionEnabled() || alwaysTrackMouseEvenWhenDisabled))
    logwell.debugLog(
        [&] { return debugPrefix("... Background") + QStringLiteral(": manually highlighted"); });
  if (hasColor) return 1;
  if (s.contains(TrackingViewStates::normal()) && normalBorderColor_) return 1;
  return 0;
}

void CQTrackingView::setLayerColor(Layer& layer, const Color& color, bool border) {
  std::optional<QColor> resolved;
  if (color) resolved = color->resolved(effectiveAppearance());
  if (border)
    layer.setBorderColor(resolved);
  else
    layer.setBackgroundColor(resolved);
}

void CQTrackingView::updateBackgroundLayers() {
  if (needsBGLayerFrameRefresh_) {
    needsBGLayerFrameRefresh_ = false;
    Transaction::disableAnimations([this] { updateBackgroundLayerFrames(); });
  }
  if (isViewportInteractionActive()) {
    hasDeferredViewportWork_ = true;
    return;
  }
  const Color borderColor = stateBorderColor();
  shadowLayer_->setOpacity(showsShadow_ ? 0.25 : 0);
  borderLayer_->setBorderWidth(borderColor ? useBorderWidth_ : 0);
  contrastBorderLayer_->setBorderWidth(1.0);
  const Color background = stateBackgroundColor();
  const double pressAlpha = backgroundPressAlpha();
  const double borderAlpha = stateBorderAlpha();
  const double contrastAlpha =
      showContrastBorder_ && ui::AccessibilityDisplayOptions::current().increaseContrast ? 1.0 : 0;
  Transaction::withAnimations(animateBetweenStates, animationDuration, [&] {
    if (kitSystemIsAtLeast26() && style_ == Style::circularLiquidGlass) {
      backgroundLayer_->setBackgroundColor(QColor(0, 0, 0, 0));
      pressedBackgroundLayer_->setBackgroundColor(QColor(0, 0, 0, 0));
      for (Layer* layer : stateLayers()) layer->setOpacity(0);
      return;
    }
    setLayerColor(*backgroundLayer_, normalBackgroundColor_, false);
    setLayerColor(*pressedBackgroundLayer_, background, false);
    setLayerColor(*borderLayer_, borderColor, true);
    contrastBorderLayer_->setBorderColor(
        ui::Color::darkGrayColor().resolved(ui::Appearance::light()));
    backgroundLayer_->setOpacity(normalAlphaValue_);
    pressedBackgroundLayer_->setOpacity(pressAlpha);
    borderLayer_->setOpacity(borderAlpha);
    contrastBorderLayer_->setOpacity(contrastAlpha);
  });
}

void CQTrackingView::updateBackgroundLayerFrames() {
  const QRectF r = bounds();
  const QRectF f = r == QRectF() ? QRectF()
                                 : r.adjusted(leftRightInset_, topBottomInset_, -leftRightInset_,
                                              -topBottomInset_);
  backgroundLayer_->setFrame(f);
  shadowLayer_->setFrame(backgroundLayer_->frame());
  pressedBackgroundLayer_->setFrame(backgroundLayer_->frame());
  const QRectF bordered =
      backgroundLayer_->frame().adjusted(backgroundBorderInset_.x(), backgroundBorderInset_.y(),
                                         -backgroundBorderInset_.x(), -backgroundBorderInset_.y());
  borderLayer_->setFrame(bordered);
  contrastBorderLayer_->setFrame(bordered);
  updateCornerRadius();
  updateTopShineLayer();
}

void CQTrackingView::updateCornerRadius() {
  const QRectF b = backgroundLayer_->bounds();
  double radius = mouseOverBackgroundCornerRadius_;
  switch (style_) {
    case Style::pillButton:
    case Style::circularButton:
    case Style::circularBorderButton:
    case Style::circularLiquidGlass:
      radius = std::min(b.width(), b.height()) / 2;
      break;
    case Style::verticalPillButton:
      radius = b.width() / 2;
      break;
    default:
      break;
  }
  if (radius != backgroundLayer_->cornerRadius()) applyTrackingLayerCornerRadius(radius);
}

void CQTrackingView::applyTrackingLayerCornerRadius(double radius) {
  for (Layer* layer : {backgroundLayer_.get(), shadowLayer_.get(), pressedBackgroundLayer_.get(),
                       borderLayer_.get(), contrastBorderLayer_.get(), sheenLayer_.get()})
    layer->setCornerRadius(radius);
}

void CQTrackingView::updateTopShineLayer() {
  const QRectF f = backgroundLayer_->frame();
  // In the background layer's own space, one point wider and half a point taller.
  sheenLayer_->setFrame(QRectF(f.x() - 0.5, f.y() - 0.5, f.width() + 1.0, f.height() + 0.5));
  const bool shows =
      style_ == Style::macOSButton && showsDarkModeShineOnTop_ && isAppInDarkAppearance();
  sheenLayer_->setOpacity(shows ? 0.2 : 0);
}

void CQTrackingView::installOrUpdateGlassEffectIfNeeded() {
  if (!kitSystemIsAtLeast26() || style_ != Style::circularLiquidGlass) {
    if (glassEffectView_) glassEffectView_->removeFromSuperview();
    glassEffectView_.reset();
    return;
  }
  const QRectF g =
      bounds().adjusted(leftRightInset_, topBottomInset_, -leftRightInset_, -topBottomInset_);
  if (!glassEffectView_) {
    // The glass: a translucent rounded layer below the content.
    glassEffectView_ = std::make_shared<ui::View>(g);
    glassEffectView_->setIdentifier(QStringLiteral("GlassEffect"));
    glassEffectView_->setAutoresizingMask(ui::View::kViewWidthSizable |
                                          ui::View::kViewHeightSizable);
    glassEffectView_->setWantsLayer(true);
    glassEffectView_->layer()->setBackgroundColor(QColor(255, 255, 255, 64));
    glassEffectView_->layer()->setBorderColor(QColor(255, 255, 255, 90));
    glassEffectView_->layer()->setBorderWidth(0.5);
    addSubview(glassEffectView_, Ordering::below, nullptr);
  }
  glassEffectView_->setFrame(g);
  glassEffectView_->layer()->setCornerRadius(std::max(0.0, std::min(g.width(), g.height()) / 2));
}

std::shared_ptr<Layer> CQTrackingView::makeShadowLayer() {
  auto layer = std::make_shared<Layer>();
  layer->setMasksToBounds(false);
  layer->setOpacity(0);
  layer->setBackgroundColor(QColor(Qt::black));
  layer->setShadowColor(QColor(Qt::black));
  layer->setShadowOpacity(1.0f);
  layer->setShadowRadius(1.0);
  layer->setShadowOffset(QSizeF(0, -0.5));
  return layer;
}

void CQTrackingView::backgroundViewDidChangeBounds() {
  if (isViewportInteractionActive()) {
    hasDeferredViewportWork_ = true;
  } else {
    hasDeferredViewportWork_ = false;
    updateTrackingAreas();
    verifyMouseIsOver(std::nullopt, true);
  }
  if (auto callback = boundsDidChangeCallback) callback(*this);
  boundsDidChange(*this);
  Transaction::disableAnimations([this] { updateCornerRadius(); });
  if (style_ == Style::circularLiquidGlass) installOrUpdateGlassEffectIfNeeded();
}

void CQTrackingView::viewDidChangeEffectiveAppearance() {
  View::viewDidChangeEffectiveAppearance();
  if (style_ == Style::circularLiquidGlass) {
    if (kitSystemIsAtLeast26()) {
      setNormalBackgroundColor(std::nullopt);
      setMouseOverBackgroundColor(std::nullopt);
      setMousePressedBackgroundColor(std::nullopt);
    } else {
      const bool dark = usesDarkEffectiveAppearance();
      const QColor white(Qt::white);
      setNormalBackgroundColor(ui::Color(white).withAlphaComponent(dark ? 0.06 : 0.1));
      setMouseOverBackgroundColor(ui::Color(white).withAlphaComponent(dark ? 0.12 : 0.18));
      setMousePressedBackgroundColor(ui::Color(white).withAlphaComponent(dark ? 0.18 : 0.26));
    }
    setMouseOverBorderColor(std::nullopt);
  }
  updateBackgroundLayers();
  updateTopShineLayer();
  if (auto callback = effectiveAppearanceDidChangeCallback) callback(*this);
  setNeedsDisplay();
}

bool CQTrackingView::usesDarkEffectiveAppearance() const {
  return effectiveAppearance().bestMatch(
             {QLatin1String(ui::Appearance::kAqua), QLatin1String(ui::Appearance::kDarkAqua)}) ==
         QLatin1String(ui::Appearance::kDarkAqua);
}

void CQTrackingView::drawFocusRingMask() {
  if (QPainter* painter = ui::currentPainter()) painter->fillRect(bounds(), Qt::black);
}

} // namespace zentact
