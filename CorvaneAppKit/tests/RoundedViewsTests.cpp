#include "CorvaneAppKit/Rounded/CQRoundedViews.h"

#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class RoundedViews : public ::testing::Test {
protected:
  ui::testing::Scene scene;
};

TEST_F(RoundedViews, CornerSettingsGoToTheLayerAndAlwaysClip) {
  CQRoundedView view(QRectF(0, 0, 40, 40));
  Layer& layer = *view.layer();
  EXPECT_DOUBLE_EQ(view.cornerRadius(), 0);
  EXPECT_EQ(view.roundedCorners(), 15u);
  EXPECT_FALSE(layer.masksToBounds());
  view.setRoundedCorners(15);
  EXPECT_TRUE(layer.masksToBounds()); // even at radius 0

  view.setCornerRadius(6);
  view.setNormalCornerRadius(10);
  EXPECT_DOUBLE_EQ(layer.cornerRadius(), 10);
  EXPECT_EQ(layer.cornerCurve(), CornerCurve::continuous);
  EXPECT_DOUBLE_EQ(view.cornerRadius(), 6);
  EXPECT_DOUBLE_EQ(view.normalCornerRadius(), 10);
}

TEST_F(RoundedViews, CornerOperationsChangeOnlyTheirCorners) {
  CQRoundedButton button;
  button.setTopCornersRounded(true);
  EXPECT_EQ(button.layer()->maskedCorners(), 12u);
  button.removeTopCornersRounded(false);
  EXPECT_EQ(button.roundedCorners(), 0u);
  button.setAllCornersRounded(true);
  button.removeBottomCornersRounded(true);
  EXPECT_EQ(button.roundedCorners(), 12u);
  button.setBottomCornersRounded(false);
  EXPECT_EQ(button.roundedCorners(), 3u);
}

TEST_F(RoundedViews, EveryMemberOfTheFamilyIsBackedByTheRoundedLayer) {
  CQRoundedLabel label;
  CQRoundedImageView image;
  CQRoundedGradientView gradient;
  CQRoundedVisualEffectView effect;
  for (ui::View* view : std::initializer_list<ui::View*>{&label, &image, &gradient, &effect}) {
    ASSERT_NE(dynamic_cast<CQRoundedViewLayer*>(view->layer()), nullptr)
        << view->className().toStdString();
    EXPECT_TRUE(view->layer()->needsDisplayOnBoundsChange());
  }
  gradient.setCornerRadius(8);
  EXPECT_DOUBLE_EQ(gradient.layer()->cornerRadius(), 8);
}

TEST_F(RoundedViews, PieProgressColourReachesRingAndPieAtOnce) {
  CQRoundedPieProgressView pie(QRectF(0, 0, 18, 18));
  EXPECT_DOUBLE_EQ(pie.progressPieLayer().borderLayer().frame().width(), 18);
  pie.setProgressColor(Qt::white);
  EXPECT_EQ(pie.progressPieLayer().borderLayer().borderColor(), QColor(Qt::white));
  EXPECT_EQ(pie.progressColor(), QColor(Qt::white));

  pie.setProgress(40, false);
  EXPECT_DOUBLE_EQ(pie.progressPieLayer().drawnProgress(), 40);
  pie.setProgress(80, true);
  EXPECT_DOUBLE_EQ(pie.progress(), 80);
  scene.advance(1.0 / 60 + 1e-6);
  EXPECT_NEAR(pie.progressPieLayer().drawnProgress(), 44, 1e-9); // a tenth of the way
  scene.advance(3);
  EXPECT_DOUBLE_EQ(pie.progressPieLayer().drawnProgress(), 80);
  EXPECT_FALSE(pie.progressPieLayer().isAnimating());
}

} // namespace
