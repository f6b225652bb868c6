#include "Kitwork/NSView+Layer.h"

#include "Fundex/CALayer/Layer.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

QColor qcolor(const std::optional<ui::Color>& color) {
  return color ? color->cgColor() : QColor();
}

TEST(ViewStyling, ReadingAViewWithoutLayerAnswersNeutralAndAddsNoLayer) {
  ui::testing::Scene scene;
  ui::View view(QRectF(0, 0, 20, 20));
  EXPECT_FALSE(borderColor(view));
  EXPECT_EQ(borderWidth(view), 0);
  EXPECT_EQ(viewCornerRadius(view), 0);
  EXPECT_FALSE(shadowColor(view));
  EXPECT_EQ(shadowOffset(view), QSizeF(0, 0));
  EXPECT_EQ(shadowOpacity(view), 0.0f);
  EXPECT_EQ(shadowRadius(view), 0);
  EXPECT_FALSE(layerBackgroundColor(view));
  EXPECT_FALSE(debugBackgroundColor(view));
  EXPECT_FALSE(view.wantsLayer());
  EXPECT_EQ(view.layer(), nullptr);
}

TEST(ViewStyling, BorderColourBringsTheBorderBackAtWidthOne) {
  ui::testing::Scene scene;
  ui::View view(QRectF(0, 0, 20, 20));
  setBorderColor(view, ui::Color(QColor(Qt::red)));
  ASSERT_TRUE(view.layer());
  EXPECT_EQ(qcolor(borderColor(view)), QColor(Qt::red));
  EXPECT_EQ(borderWidth(view), 1.0);

  setBorderWidth(view, 3);
  setBorderColor(view, ui::Color(QColor(Qt::blue)));
  EXPECT_EQ(borderWidth(view), 3); // a width other than 0 stays
  setBorderColor(view, std::nullopt);
  EXPECT_EQ(borderWidth(view), 0);
  EXPECT_FALSE(borderColor(view));
  setBorderColor(view, ui::Color(QColor(Qt::green)));
  EXPECT_EQ(borderWidth(view), 1.0); // not the earlier 3
}

TEST(ViewStyling, CornerRadiusKeepsItsMagnitudeAndClips) {
  ui::testing::Scene scene;
  ui::View view(QRectF(0, 0, 20, 20));
  setViewCornerRadius(view, -4);
  EXPECT_EQ(viewCornerRadius(view), 4);
  ui::View other(QRectF(0, 0, 20, 20));
  setViewCornerRadius(other, 0);
  ASSERT_TRUE(other.layer());
  EXPECT_TRUE(other.layer()->masksToBounds());
}

TEST(ViewStyling, ShadowAttributesAndDebugColoursThatChangeNothing) {
  ui::testing::Scene scene;
  ui::View view(QRectF(0, 0, 20, 20));
  setDebugBorderColor(view, ui::Color(QColor(Qt::red)));
  setDebugBackgroundColor(view, ui::Color(QColor(Qt::red)));
  EXPECT_FALSE(view.wantsLayer());

  setShadowOpacity(view, 0.3f);
  EXPECT_EQ(shadowOpacity(view), 0.3f);
  setShadowOffset(view, QSizeF(2, -5));
  setShadowRadius(view, 7);
  setShadowColor(view, ui::Color(QColor(Qt::gray)));
  EXPECT_EQ(shadowOffset(view), QSizeF(2, -5));
  EXPECT_EQ(shadowRadius(view), 7);
  EXPECT_EQ(qcolor(shadowColor(view)), QColor(Qt::gray));
  setShadowColor(view, std::nullopt);
  EXPECT_FALSE(shadowColor(view));

  setLayerBackgroundColor(view, ui::Color(QColor(Qt::yellow)));
  setBorderColor(view, ui::Color(QColor(Qt::cyan)));
  EXPECT_EQ(qcolor(debugBackgroundColor(view)), QColor(Qt::yellow));
  EXPECT_EQ(qcolor(debugBorderColor(view)), QColor(Qt::cyan));
}

TEST(ViewStyling, BackgroundResolvesForTheAppearanceTheViewShows) {
  ui::testing::Scene scene;
  ui::Appearance::setApplicationAppearance(ui::Appearance::light());
  ui::View view(QRectF(0, 0, 20, 20));
  view.setAppearance(ui::Appearance::dark());
  const QColor light(250, 250, 250), dark(20, 20, 20);
  setLayerBackgroundColor(view, ui::Color::dynamic(light, dark));
  EXPECT_EQ(qcolor(layerBackgroundColor(view)), dark);

  ui::View plain(QRectF(0, 0, 20, 20));
  setLayerBackgroundColor(plain, std::nullopt);
  EXPECT_TRUE(plain.wantsLayer());
  EXPECT_FALSE(layerBackgroundColor(plain));
  ui::Appearance::setApplicationAppearance(std::nullopt);
}

} // namespace
