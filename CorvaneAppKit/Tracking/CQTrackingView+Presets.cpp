#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "CorvaneAppKit/Tracking/KitSystem.h"

#include "Kitwork/NSColor+Visibility.h"

namespace zentact {

void CQTrackingView::applyStylePreset() {
  settingStyle_ = true;
  applyPresetSettings();
  settingStyle_ = false;
  invalidateIntrinsicContentSize();
  backgroundViewDidChangeBounds();
  updateBackgroundLayers();
  removeObsoleteGlassBacking();
}

void CQTrackingView::applyPresetSettings() {
  const bool at26 = kitSystemIsAtLeast26();
  const ui::Color white(QColor(Qt::white));
  const ui::Color black(QColor(Qt::black));
  const Color none;
  const ui::Color quaternary = ui::Color::quaternaryLabelColor();
  const ui::Color tertiary = ui::Color::tertiaryLabelColor();
  // What every preset but custom shares: a focusable button.
  const auto button = [&] {
    presetAccessibilityRole_ = QLatin1String(ui::kAccessibilityButtonRole);
    makeSubviewsUnrechable = true;
    setCanBecomeFirstResponder(true);
    becomeKeyOnlyWhenKeyboardIsFullAccess = true;
    mouseDownCanSetAsFirstResponder = false;
    acceptsFirstMouseSetting = true;
    setNormalBorderColor(none);
  };
  const auto colors = [&](Color normal, Color over, Color pressed, Color selected) {
    setNormalBackgroundColor(normal);
    setMouseOverBackgroundColor(over);
    setMousePressedBackgroundColor(pressed);
    setSelectedBackgroundColor(selected);
  };
  switch (style_) {
    case Style::custom:
      presetAccessibilityRole_ = QStringLiteral("AXUnknown");
      animateBetweenStates = false;
      setMouseOverBackgroundCornerRadius(4);
      setNormalBorderColor(none);
      setMouseOverBorderColor(none);
      colors(none, none, none, none);
      showMouseOverBackgroundOnlyWhenPressed = false;
      showBorderOnlyWhenPressed = false;
      hideMouseOverBackgroundWhenDraggedOut = true;
      alwaysShowPressedStateWhenMouseClicked = false;
      showMouseOverBackgroundWhenSelected = true;
      makeSubviewsUnrechable = false;
      setCanBecomeFirstResponder(false);
      becomeKeyOnlyWhenKeyboardIsFullAccess = true;
      mouseDownCanSetAsFirstResponder = false;
      acceptsFirstMouseSetting = false;
      break;
    case Style::pillButton:
    case Style::verticalPillButton:
      button();
      animateBetweenStates = true;
      setMouseOverBorderColor(none);
      colors(quaternary, quaternary, none, tertiary);
      showMouseOverBackgroundOnlyWhenPressed = true;
      hideMouseOverBackgroundWhenDraggedOut = true;
      showMouseOverBackgroundWhenSelected = true;
      break;
    case Style::macOSButton:
      button();
      animateBetweenStates = false;
      setMouseOverBackgroundCornerRadius(at26 ? 6 : 5);
      setNormalAlphaValue(1.0);
      setShowsShadow(true);
      setMouseOverBorderColor(none);
      colors(themedControlBackgroundColor().withAlphaComponent(1.0), none,
             black.withAlphaComponent(0.05), ui::Color::controlAccentColor());
      showMouseOverBackgroundOnlyWhenPressed = false;
      showBorderOnlyWhenPressed = false;
      hideMouseOverBackgroundWhenDraggedOut = true;
      showMouseOverBackgroundWhenSelected = true;
      break;
    case Style::rectangle:
      button();
      animateBetweenStates = true;
      setMouseOverBackgroundCornerRadius(0);
      setMouseOverBorderColor(none);
      colors(quaternary, quaternary, none, tertiary);
      showMouseOverBackgroundOnlyWhenPressed = true;
      hideMouseOverBackgroundWhenDraggedOut = false;
      showMouseOverBackgroundWhenSelected = true;
      break;
    case Style::highlightButton:
      button();
      animateBetweenStates = false;
      setMouseOverBackgroundCornerRadius(at26 ? 6 : 4);
      setMouseOverBorderColor(none);
      colors(none, quaternary, none, tertiary);
      showMouseOverBackgroundOnlyWhenPressed = false;
      hideMouseOverBackgroundWhenDraggedOut = false;
      alwaysShowPressedStateWhenMouseClicked = true;
      showMouseOverBackgroundWhenSelected = true;
      break;
    case Style::circularButton:
      button();
      animateBetweenStates = true;
      setMouseOverBackgroundCornerRadius(4);
      setMouseOverBorderColor(none);
      colors(none, quaternary, none, tertiary);
      showMouseOverBackgroundOnlyWhenPressed = false;
      hideMouseOverBackgroundWhenDraggedOut = false;
      alwaysShowPressedStateWhenMouseClicked = true;
      showMouseOverBackgroundWhenSelected = true;
      break;
    case Style::borderedButton:
      button();
      animateBetweenStates = false;
      setMouseOverBackgroundCornerRadius(at26 ? 6 : 4);
      setMouseOverBorderColor(quaternary);
      colors(none, quaternary, none, tertiary);
      showMouseOverBackgroundOnlyWhenPressed = true;
      showBorderOnlyWhenPressed = false;
      hideMouseOverBackgroundWhenDraggedOut = false;
      showMouseOverBackgroundWhenSelected = true;
      break;
    case Style::circularBorderButton:
      button();
      animateBetweenStates = false;
      setMouseOverBackgroundCornerRadius(4);
      setMouseOverBorderColor(quaternary);
      colors(none, quaternary, none, tertiary);
      showMouseOverBackgroundOnlyWhenPressed = true;
      showBorderOnlyWhenPressed = false;
      hideMouseOverBackgroundWhenDraggedOut = true;
      showMouseOverBackgroundWhenSelected = true;
      break;
    case Style::circularLiquidGlass: {
      button();
      animateBetweenStates = false;
      setMouseOverBackgroundCornerRadius(4);
      setNormalAlphaValue(1.0);
      setShowsShadow(false);
      setShowsDarkModeShineOnTop(false);
      setMouseOverBorderColor(none);
      if (at26) {
        colors(none, none, none, none);
      } else {
        const bool dark = usesDarkEffectiveAppearance();
        colors(white.withAlphaComponent(dark ? 0.06 : 0.1),
               white.withAlphaComponent(dark ? 0.12 : 0.18),
               white.withAlphaComponent(dark ? 0.18 : 0.26), none);
      }
      showMouseOverBackgroundOnlyWhenPressed = false;
      showBorderOnlyWhenPressed = false;
      hideBorderWhenPressed = true;
      hideMouseOverBackgroundWhenDraggedOut = false;
      showMouseOverBackgroundWhenSelected = false;
      if (at26) installOrUpdateGlassEffectIfNeeded();
      break;
    }
    case Style::chipButton: {
      button();
      animateBetweenStates = true;
      animationDuration = 0.15;
      setMouseOverBackgroundCornerRadius(6);
      setNormalAlphaValue(1.0);
      setMouseOverBorderColor(none);
      const bool dark = isAppInDarkAppearance();
      const ui::Color over =
          dark ? white.withAlphaComponent(0.075) : black.withAlphaComponent(0.055);
      const ui::Color pressed =
          dark ? white.withAlphaComponent(0.14) : black.withAlphaComponent(0.11);
      colors(none, over, pressed, pressed);
      showMouseOverBackgroundOnlyWhenPressed = false;
      showBorderOnlyWhenPressed = false;
      hideMouseOverBackgroundWhenDraggedOut = false;
      alwaysShowPressedStateWhenMouseClicked = true;
      showMouseOverBackgroundWhenSelected = true;
      break;
    }
  }
}

void CQTrackingView::removeObsoleteGlassBacking() {
  if (!kitSystemIsAtLeast26() || style_ == Style::circularLiquidGlass) return;
  if (glassEffectView_) glassEffectView_->removeFromSuperview();
  glassEffectView_.reset();
}

} // namespace zentact
