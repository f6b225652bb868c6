#include "VantoCoreUI/Drawing/ColorDrawing.h"

#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

const ui::Color kRed(QColor(255, 0, 0));

TEST(ColorImages, SwatchesAndCircles) {
  ui::testing::Scene scene;
  // 12 × 12 filled circle: diameter 10 inside a 1-point margin.
  const QImage dot = swatchOfSize(kRed, QSizeF(12, 12))->bitmap(4);
  EXPECT_EQ(dot.pixelColor(24, 24), QColor(255, 0, 0));
  EXPECT_EQ(dot.pixelColor(2, 24).alpha(), 0); // x 0.5: in the margin
  EXPECT_EQ(dot.pixelColor(2, 2).alpha(), 0);  // the corner stays clear
  // An outlined rounded square of width 20: stroked, hollow in the middle.
  const QImage outline = swatchOfSize(kRed, QSizeF(20, 20), false, false)->bitmap(1);
  EXPECT_EQ(outline.pixelColor(10, 10).alpha(), 0);
  EXPECT_EQ(outline.pixelColor(10, 3).alpha(), 255);
  // Pill and circle draw the same.
  EXPECT_EQ(pillOfSize(kRed, QSizeF(30, 10), QSizeF(2, 1))->bitmap(2),
            circleOfSize(kRed, QSizeF(30, 10), QSizeF(2, 1))->bitmap(2));
}

TEST(ColorImages, CheckboxGeometryAndStates) {
  ui::testing::Scene scene;
  const CheckboxGeometry off = checkboxGeometry(QSizeF(16, 16), 1);
  EXPECT_EQ(off.box, QRectF(1, 1, 14, 14));
  EXPECT_EQ(off.lineWidth, 2);
  EXPECT_EQ(checkboxGeometry(QSizeF(3, 3), 0).lineWidth, 1);

  const QImage unchecked = checkboxOfSize(kRed, QSizeF(16, 16), 0, 0, 0)->bitmap(1);
  const QImage checked = checkboxOfSize(kRed, QSizeF(16, 16), 0, 1, 0)->bitmap(1);
  const QImage mixed = checkboxOfSize(kRed, QSizeF(16, 16), 0, -1, 0)->bitmap(1);
  const QImage other = checkboxOfSize(kRed, QSizeF(16, 16), 0, 7, 0)->bitmap(1);
  EXPECT_GT(unchecked.pixelColor(8, 1).alpha(), 0); // the box outline
  EXPECT_EQ(checked.pixelColor(8, 1).alpha(), 0);   // no outline when on
  EXPECT_GT(mixed.pixelColor(8, 8).alpha(), 0);     // the bar in the middle
  EXPECT_EQ(mixed.pixelColor(8, 3).alpha(), 0);
  QImage empty(other.size(), other.format());
  empty.fill(Qt::transparent);
  empty.setDevicePixelRatio(other.devicePixelRatio());
  EXPECT_EQ(other, empty);
  // The rounded checkbox with inset 1.7 insets the box by 2 in every state: its outline
  // stays off the outer 1.5 points.
  const QImage rounded = roundedCheckboxOfSize(kRed, QSizeF(16, 16), 1.7, 0, 0)->bitmap(1);
  EXPECT_EQ(rounded.pixelColor(8, 0).alpha(), 0);
  EXPECT_GT(rounded.pixelColor(8, 2).alpha(), 0);
}

TEST(ColorDrawing, BlendsAndTransformers) {
  ui::testing::Scene scene;
  const QColor inactive = inactiveHighlightColor(ui::Color(QColor(0, 0, 0)), false).cgColor();
  EXPECT_NEAR(inactive.redF(), 0.7, 0.01);
  EXPECT_NEAR(inactiveHighlightColor(ui::Color(QColor(0, 0, 0)), true).cgColor().redF(), 0.33,
              0.01);
  const QColor light = lightBackgroundColor(kRed, 0.5).cgColor();
  EXPECT_NEAR(light.greenF(), 0.5, 0.01);
  EXPECT_NEAR(light.alphaF(), 0.95, 0.01);
  EXPECT_NEAR(darkBackgroundColor(kRed, 1).cgColor().alphaF(), 0.9, 0.01);

  EXPECT_FALSE(grayIfNoBlueIfYes(std::nullopt));
  EXPECT_FALSE(grayIfYes(std::nullopt));
  EXPECT_EQ(grayIfNoBlueIfYes(true)->cgColor(), QColor(0, 0, 255));
  EXPECT_EQ(grayIfYes(true)->cgColor(), ui::Color::tertiaryLabelColor().cgColor());
  EXPECT_EQ(grayIfNo(true)->cgColor(), ui::Color::labelColor().cgColor());
}

TEST(ColorDrawing, ImageColorizedThroughTheCacheOrCopied) {
  ui::testing::Scene scene;
  QImage bitmap(4, 4, QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::white);
  const auto icon = ui::Image::fromBitmap(bitmap);
  const auto tinted = imageColorized(*icon, kRed, QStringLiteral("ring"), false);
  EXPECT_EQ(tinted->bitmap(1).pixelColor(1, 1), QColor(255, 0, 0));
  EXPECT_EQ(imageColorized(*icon, kRed, QStringLiteral("ring"), false), tinted);
  const auto copy = imageColorized(*icon, std::nullopt, QStringLiteral("ring"), false);
  EXPECT_NE(copy, icon);
  EXPECT_EQ(copy->bitmap(1).pixelColor(1, 1), QColor(Qt::white));
}

TEST(ColorDrawing, GradientPatternIsMadeOncePerHeight) {
  ui::testing::Scene scene;
  GradientColor gradient({QColor(255, 0, 0), QColor(0, 0, 255)});
  gradient.setPatternColorForHeight(20);
  const qint64 key = gradient.patternImage().cacheKey();
  gradient.setPatternColorForHeight(20);
  EXPECT_EQ(gradient.patternImage().cacheKey(), key);
  EXPECT_EQ(gradient.patternImage().size(), QSize(20, 20));
  EXPECT_GT(gradient.patternImage().pixelColor(5, 0).red(), 200); // first colour on top
  EXPECT_GT(gradient.patternImage().pixelColor(5, 19).blue(), 200);
  gradient.brushForRect(QRectF(0, 0, 50, 30), false, 100);
  EXPECT_EQ(gradient.patternImage().height(), 30);
  EXPECT_EQ(gradient, GradientColor({QColor(255, 0, 0), QColor(0, 0, 255)}));
}

TEST(ColorDrawing, RoundedCornerPathsAndClosing) {
  const QRectF b(0, 0, 100, 50);
  const QPainterPath bottomRight = bottomRightRoundedPath(b, 10);
  EXPECT_FALSE(bottomRight.contains(QPointF(99, 1))); // y up: the bottom-right corner
  EXPECT_TRUE(bottomRight.contains(QPointF(1, 1)));
  EXPECT_TRUE(bottomRight.contains(QPointF(99, 49)));
  const QPainterPath topRight = topRightRoundedPath(b, 10);
  EXPECT_FALSE(topRight.contains(QPointF(99, 49)));
  EXPECT_TRUE(topRight.contains(QPointF(99, 1)));
  const QPainterPath bottom = bottomRoundedPath(b, 10);
  EXPECT_FALSE(bottom.contains(QPointF(1, 1)));
  EXPECT_FALSE(bottom.contains(QPointF(99, 1)));
  EXPECT_TRUE(bottom.contains(QPointF(1, 49)));
  EXPECT_EQ(bottom.boundingRect(), b);

  EXPECT_FALSE(quartzPath(QPainterPath()));
  QPainterPath triangle;
  triangle.moveTo(0, 0);
  triangle.lineTo(10, 0);
  triangle.lineTo(5, 8);
  const auto closed = quartzPath(triangle);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->elementCount(), 4);
  EXPECT_EQ(QPointF(closed->elementAt(3)), QPointF(0, 0));
  QPainterPath already = triangle;
  already.closeSubpath();
  EXPECT_EQ(*quartzPath(already), already);
}

} // namespace
