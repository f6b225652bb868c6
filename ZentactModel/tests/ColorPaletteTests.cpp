#include "ZentactModel/Shared/Utilities/ColorPalette.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using ColorPalette::Name;

PaletteEnvironment environment(bool dark, std::optional<QColor> accent, bool highContrast = false,
                               bool active = true) {
  PaletteEnvironment e;
  e.dark = dark;
  e.highContrast = highContrast;
  e.applicationActive = active;
  e.accent = accent.value_or(QColor::fromRgbF(0.5, 0.5, 0.5));
  e.accentInDeviceRGB = accent;
  e.systemOrange = QColor(255, 149, 0);
  e.secondaryLabel = QColor(0, 0, 0, 128);
  e.lightGray = QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3);
  return e;
}

QColor withAlpha(QColor c, float alpha) {
  c.setAlphaF(alpha);
  return c;
}

TEST(ColorPalette, AccentColoursFollowTheSystemAccent) {
  const QColor brandLight = QColor::fromRgbF(75.0f / 255, 150.0f / 255, 237.0f / 255);
  const QColor brandDark = QColor::fromRgbF(92.0f / 255, 164.0f / 255, 246.0f / 255);
  const QColor blue = QColor::fromRgbF(0.0, 0.478, 1.0);
  const QColor graphite = QColor::fromRgbF(0.58, 0.61, 0.64);
  const QColor green = QColor::fromRgbF(0.2, 0.75, 0.3);
  const QColor red = QColor::fromRgbF(0.9, 0.2, 0.2);
  const QColor purple = QColor::fromRgbF(0.5, 0.3, 0.6);
  const struct {
    const char* what;
    PaletteEnvironment e;
    QColor accent;
    QColor controlBackground;
  } cases[] = {
      {"blue, light", environment(false, blue), brandLight, withAlpha(brandLight, 0.75f)},
      {"blue, dark", environment(true, blue), brandDark, withAlpha(brandDark, 0.75f)},
      {"graphite: brand as accent, but the accent itself behind controls",
       environment(false, graphite), brandLight, withAlpha(graphite, 0.7f)},
      {"green", environment(false, green), green, withAlpha(green, 0.8f)},
      {"red", environment(false, red), red, withAlpha(red, 0.65f)},
      {"other", environment(false, purple), purple, withAlpha(purple, 0.7f)},
      {"no conversion", environment(false, std::nullopt), brandLight,
       withAlpha(QColor::fromRgbF(0.5, 0.5, 0.5), 0.7f)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorPalette::color(Name::effectiveAccentColor, c.e), c.accent) << c.what;
    EXPECT_EQ(ColorPalette::color(Name::effectiveAccentColorForControlBackground, c.e),
              c.controlBackground)
        << c.what;
  }
  // Inactive: one opaque grey whatever the alpha asked.
  const auto inactive = environment(false, blue, false, false);
  EXPECT_EQ(
      ColorPalette::color(Name::effectiveAccentColorForTableSelectionInActiveApp, inactive),
      ColorPalette::color(Name::effectiveAccentColorForLightTableSelectionInActiveApp, inactive));
  EXPECT_EQ(ColorPalette::color(Name::effectiveAccentColorForTableSelectionInActiveApp, inactive)
                .alphaF(),
            1.0f);
  EXPECT_EQ(ColorPalette::color(Name::effectiveAccentColorForLightTableSelectionInActiveApp,
                                environment(false, blue)),
            withAlpha(brandLight, 0.85f));
}

TEST(ColorPalette, AppearanceAndContrastChooseTheColour) {
  const QColor blue = QColor::fromRgbF(0.0, 0.478, 1.0);
  EXPECT_EQ(ColorPalette::color(Name::brandPrimaryColor, environment(false, blue)),
            QColor::fromRgbF(75.0f / 255, 150.0f / 255, 237.0f / 255));
  EXPECT_EQ(ColorPalette::color(Name::brandPrimaryColor, environment(true, blue)),
            QColor::fromRgbF(92.0f / 255, 164.0f / 255, 246.0f / 255));
  EXPECT_EQ(ColorPalette::color(Name::splitViewDividerColor, environment(true, blue, true)),
            QColor::fromRgbF(0, 0, 0));
  EXPECT_EQ(
      ColorPalette::color(Name::setupAssistantLeftGradientBottom, environment(true, blue)),
      withAlpha(ColorPalette::color(Name::sourceListPanelBackgroundColor, environment(true, blue)),
                0.75f));
  // In dark the blended tints ignore contrast; in light some do and some do not.
  for (const Name name : {Name::iconTintMedium, Name::iconTintMediumLight, Name::iconTintLight,
                          Name::iconTintSuperLight, Name::iconTintPlaceholderLarge}) {
    EXPECT_EQ(ColorPalette::color(name, environment(true, blue, true)),
              ColorPalette::color(name, environment(true, blue, false)));
  }
  EXPECT_EQ(ColorPalette::color(Name::iconTintMedium, environment(false, blue, true)),
            ColorPalette::color(Name::iconTintMedium, environment(false, blue, false)));
  EXPECT_NE(ColorPalette::color(Name::iconTintLight, environment(false, blue, true)),
            ColorPalette::color(Name::iconTintLight, environment(false, blue, false)));
  // Dark medium icon tint: the strong tint blended a fifth towards black.
  const QColor medium = ColorPalette::color(Name::iconTintMedium, environment(true, blue));
  EXPECT_NEAR(medium.redF(), 0.7538782 * 0.8, 1e-3);
  EXPECT_EQ(ColorPalette::color(Name::sourceListSwitchOffColor, environment(true, blue)),
            QColor(255, 149, 0));
}

} // namespace
} // namespace zentact
