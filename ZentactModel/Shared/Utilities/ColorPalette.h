#pragma once
// The application's own colours for the surfaces it draws (source list, contact list and
// its fast-scroll index, panels, scope bar, split views, setup assistant, icon and text
// tints), following the theme in force. Nothing is cached: every getter builds its
// colour from the appearance at the moment of the call, so a theme change needs no
// invalidation.
//
// The environment a colour depends on (dark or light, increased contrast, whether the
// application is active, the system's accent and a few system colours) comes from
// ThemeManager::shared() and the system colours the application binds at launch; the
// getters taking a PaletteEnvironment serve callers (and tests) that have one at hand.
// Main thread, like the theme manager.

#include <QColor>

#include <memory>
#include <optional>

namespace zentact {

// What the interface layer knows of the system's colours and settings.
class SystemColors {
public:
  virtual ~SystemColors() = default;
  virtual QColor controlAccentColor() const = 0;
  // The accent colour converted to device RGB; none when it cannot be converted.
  virtual std::optional<QColor> controlAccentColorInDeviceRGB() const = 0;
  virtual QColor systemOrangeColor() const = 0;
  virtual QColor secondaryLabelColor() const = 0;
  virtual QColor lightGrayColor() const = 0;
  virtual bool accessibilityDisplayShouldIncreaseContrast() const = 0;
  virtual bool isApplicationActive() const = 0;
};

struct PaletteEnvironment {
  bool dark = false;
  bool highContrast = false;
  bool applicationActive = true;
  QColor accent;
  std::optional<QColor> accentInDeviceRGB;
  QColor systemOrange;
  QColor secondaryLabel;
  QColor lightGray;
};

namespace ColorPalette {

// Binds the system colours for current(); call once at launch.
void setSystemColors(std::shared_ptr<SystemColors> colors);
// The environment now: ThemeManager::shared()'s appearance and the bound system colours.
// Stops the program when no system colours were bound.
PaletteEnvironment current();

enum class Name {
  anyPanelBackgroundColor,
  brandPrimaryColor,
  brandPrimaryPressedColor,
  iconTintVeryStrong,
  iconTintStrong,
  iconTintMedium,
  iconTintMediumLight,
  iconTintLight,
  iconTintVeryLight,
  iconTintSuperLight,
  iconTintMouseOverLight,
  iconTintPlaceholderLarge,
  textTintStrong,
  textTintMedium,
  textTintMediumLight,
  textTintLight,
  textTintWhiteOrBlack,
  windowTintStrong,
  windowTintMedium,
  windowTintMediumLight,
  windowTintLight,
  windowTintLightest,
  windowTintWhiteOrBlack,
  secondaryViewTintColor,
  secondaryViewTintDarkerColor,
  sourceListPanelBackgroundColor,
  sourceListSelectionColor,
  sourceListAccountNameColor,
  sourceListSwitchOffColor,
  contactPhotoBgColor,
  contactPanelBackgroundColor,
  contactPinnedColor,
  contactMeColor,
  contactFastScrollIndexSelectedColor,
  contactFastScrollIndexHighlightColor,
  contactBirthdayColor,
  contactSectionTitleColor,
  infoPanelNotesBackground,
  infoPanelMyTagsTintColor,
  mainContentBackgroundColor,
  separatorLiveScrollingColor,
  scrollGuideLiveScrollingColor,
  splitViewDividerColor,
  scopeBarBackgroundColor,
  setupAssistantBackgroundColor,
  setupAssistantLeftGradientTop,
  setupAssistantLeftGradientBottom,
  setupAssistantPrimaryButtonTextColor,
  setupAssistantPrimaryButtonBackgroundColor,
  setupAssistantSecondaryButtonBorderColor,
  effectiveAccentColor,
  effectiveAccentColorForSelection,
  effectiveAccentColorForTableSelectionInActiveApp,
  effectiveAccentColorForLightTableSelectionInActiveApp,
  effectiveAccentColorForControlBackground,
  effectiveAccentColorForControlBackgroundMouseOver,
};

QColor color(Name name, const PaletteEnvironment& environment);
// The colour in the environment of the moment.
inline QColor color(Name name) {
  return color(name, current());
}

} // namespace ColorPalette

} // namespace zentact
