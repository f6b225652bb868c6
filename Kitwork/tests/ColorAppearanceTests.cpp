#include "Kitwork/NSColor+Visibility.h"

#include "Hexhue/ColorVisibility.h"
#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class ColorAppearance : public ::testing::Test {
protected:
  void TearDown() override { ui::Appearance::setApplicationAppearance(std::nullopt); }
  ui::testing::Scene scene;
};

TEST_F(ColorAppearance, DarkModeFollowsTheAppearance) {
  EXPECT_TRUE(isDarkMode(ui::Appearance::dark()));
  EXPECT_FALSE(isDarkMode(ui::Appearance::light()));
  EXPECT_TRUE(isDarkMode(ui::Appearance::named(QLatin1String(ui::Appearance::kVibrantDark))));
  ui::Appearance::setApplicationAppearance(ui::Appearance::dark());
  EXPECT_TRUE(isAppInDarkAppearance());
  ui::Appearance::setApplicationAppearance(ui::Appearance::light());
  EXPECT_FALSE(isAppInDarkAppearance());
}

TEST_F(ColorAppearance, DynamicColoursResolveForTheCurrentDrawingAppearance) {
  const ui::Color dynamic = ui::Color::dynamic(QColor(255, 0, 0), QColor(0, 0, 255));
  ui::Appearance::setApplicationAppearance(ui::Appearance::light());
  EXPECT_EQ(rgbInt(dynamic), 0xFF0000u);
  ui::Appearance::dark().performAsCurrentDrawingAppearance(
      [&] { EXPECT_EQ(rgbInt(dynamic), 0x0000FFu); });
  EXPECT_NEAR(luminanceValue(dynamic), 0.299, 1e-6);
}

TEST_F(ColorAppearance, OpaqueColourOverNoBackgroundUsesTheApplicationsAppearance) {
  const ui::Color halfRed(QColor::fromRgbF(1, 0, 0, 0.5));
  ui::Appearance::setApplicationAppearance(ui::Appearance::light());
  const QColor overWhite = getOpaqueColor(halfRed, std::nullopt).cgColor();
  EXPECT_NEAR(overWhite.greenF(), 0.5, 1e-3);
  EXPECT_EQ(overWhite.alphaF(), 1.0);
  ui::Appearance::setApplicationAppearance(ui::Appearance::dark());
  const QColor overBlack = getOpaqueColor(halfRed, std::nullopt).cgColor();
  EXPECT_NEAR(overBlack.redF(), 0.5, 1e-3);
  EXPECT_NEAR(overBlack.greenF(), 0, 1e-3);
}

TEST_F(ColorAppearance, ThemedControlBackground) {
  ui::Appearance::setApplicationAppearance(ui::Appearance::light());
  EXPECT_EQ(themedControlBackgroundColor().cgColor(), QColor(255, 255, 255));
  ui::Appearance::setApplicationAppearance(ui::Appearance::dark());
  EXPECT_NEAR(themedControlBackgroundColor().cgColor().blueF(), 0.38515007, 1e-4);
}

TEST_F(ColorAppearance, VisibleColourAgainstAnAbsentBackgroundTakesTheModesDefault) {
  const ui::Color grey(QColor::fromRgbF(0.5, 0.5, 0.5));
  // On the implied white background a grey 0.5 differs by 0.5: unchanged.
  EXPECT_EQ(visibleColorAgainst(grey, std::nullopt, false, 0.4).cgColor(), grey.cgColor());
  // Asking for 0.7 against black (dark mode) lightens it.
  EXPECT_GT(luminanceValue(visibleColorAgainst(grey, std::nullopt, true, 0.7)), 0.69);
}

} // namespace
