#include "CorvaneAppKit/Controls/CQImageViews.h"

#include "CorvaneAppKit/Base/KitFactories.h"
#include "ui/appearance/Appearance.h"
#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

QImage filled(int width, int height, QColor color = Qt::red) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

TEST(IntrinsicSizedImageView, TakesTheImagesSizeOrNoneWhenItShowsNothing) {
  ui::testing::Scene scene;
  CQIntrinsicSizedImageView view;
  EXPECT_EQ(view.intrinsicContentSize(), QSizeF(0, 0));
  view.setImage(filled(16, 16));
  EXPECT_EQ(view.intrinsicContentSize(), QSizeF(16, 16));
  EXPECT_EQ(view.actualImageSize(), QSizeF(16, 16));
  view.setFixedSize(QSizeF(20, 20));
  EXPECT_EQ(view.intrinsicContentSize(), QSizeF(20, 20));
  view.setHidden(true);
  EXPECT_EQ(view.intrinsicContentSize(), QSizeF(0, 0));
  view.setHidden(false);
  view.setAlphaValue(0);
  EXPECT_EQ(view.intrinsicContentSize(), QSizeF(0, 0));
  view.setAlphaValue(1);
  EXPECT_EQ(view.intrinsicContentSize(), QSizeF(20, 20));
  view.setImage(QImage());
  EXPECT_EQ(view.intrinsicContentSize(), QSizeF(0, 0));
  EXPECT_FALSE(view.fixedSize());
  EXPECT_EQ(view.actualImageSize(), QSizeF());
}

TEST(LayerBackedImageView, LetterboxesAWideImageInsideItsBounds) {
  ui::testing::Scene scene;
  CQLayerBackedImageView view(QRectF(0, 0, 100, 100));
  view.setImage(filled(200, 100));
  EXPECT_EQ(view.intrinsicContentSize(), QSizeF(200, 100));
  const QImage picture = ui::testing::Scene::render(view);
  EXPECT_EQ(picture.pixelColor(50, 50), QColor(Qt::red));
  EXPECT_NE(picture.pixelColor(50, 10), QColor(Qt::red));
  EXPECT_NE(picture.pixelColor(50, 90), QColor(Qt::red));
}

TEST(PassThroughImageView, IsInvisibleToTheMouseUntilToldOtherwise) {
  ui::testing::Scene scene;
  ui::View root(QRectF(0, 0, 100, 100));
  auto view = uPassthroughImageView(
      root, [](CQPassThroughImageView& v) { v.setFrame(QRectF(0, 0, 50, 50)); });
  EXPECT_EQ(root.hitTest(QPointF(10, 10)), &root);
  EXPECT_TRUE(view->mouseDownCanMoveWindow());
  view->setPassThroughView(false);
  EXPECT_EQ(root.hitTest(QPointF(10, 10)), view.get());
  EXPECT_FALSE(view->mouseDownCanMoveWindow());
}

TEST(ShortcutKeyComboImage, TwoKeyCapsInTheAppearanceTheyAreDrawnIn) {
  ui::testing::Scene scene;
  auto image = CQShortcutKeyComboImage::image(QStringLiteral("⌘"), QStringLiteral("K"));
  EXPECT_EQ(image->size(), QSizeF(35, 15));
  // A spot of the first cap's face above its label, clear of the rounded corners.
  auto face = [&](const ui::Appearance& appearance) {
    QColor colour;
    appearance.performAsCurrentDrawingAppearance(
        [&] { colour = image->bitmap(1).pixelColor(9, 1); });
    return colour;
  };
  EXPECT_NEAR(face(ui::Appearance::dark()).lightnessF(), 0.32, 0.03);
  EXPECT_NEAR(face(ui::Appearance::light()).lightnessF(), 0.84, 0.03);
}

} // namespace
