#include "Kitwork/Geometry.h"
#include "Kitwork/NSWindow+VisibleOnScreen.h"

#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(Geometry, ClampedAndClamp) {
  EXPECT_EQ(clamped(5, 0, 3), 3);
  EXPECT_EQ(clamped(-1, 0, 3), 0);
  EXPECT_EQ(clamped(2, 0, 3), 2);
  double value = 7.5;
  clamp(value, 0.0, 1.0);
  EXPECT_EQ(value, 1.0);
}

TEST(Geometry, OffsetWhenCompletelyInside) {
  const QRectF container(0, 0, 100, 100);
  struct Case {
    QRectF rect;
    QPointF offset;
  } cases[] = {
      {{10, 10, 50, 50}, {0, 0}},  {{80, 0, 50, 50}, {-30, 0}},      {{-5, 0, 50, 50}, {5, 0}},
      {{0, 70, 50, 50}, {0, -20}}, {{20, 20, 150, 150}, {-20, -20}}, // does not fit: stops at 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(offsetWhenCompletelyInside(c.rect, container), c.offset) << c.rect.x();
}

TEST(Geometry, InsetAndOffsetBySizesAndPoints) {
  const QRectF rect(10, 10, 40, 30);
  EXPECT_EQ(insetBy(rect, QPointF(2, 3)), QRectF(12, 13, 36, 24));
  EXPECT_EQ(insetBy(rect, QSizeF(2, 3)), insetBy(rect, QPointF(2, 3)));
  EXPECT_EQ(offsetBy(rect, QSizeF(1, -2)), QRectF(11, 8, 40, 30));
  EXPECT_EQ(mid(rect), QPointF(30, 25));
  EXPECT_EQ(offsetBy(QPointF(1, 2), QSizeF(3, 4)), QPointF(4, 6));
}

TEST(Geometry, RoundedCornersPathRoundsOnlyTheChosenCorners) {
  const QRectF rect(0, 0, 100, 60);
  const QPainterPath path = roundedCornersPath(rect, kRectMaxXMaxY, 20);
  // The top-right corner (y up) is cut by the arc; the other three stay square.
  EXPECT_FALSE(path.contains(QPointF(99, 59)));
  EXPECT_TRUE(path.contains(QPointF(85, 45)));
  EXPECT_TRUE(path.contains(QPointF(1, 1)));
  EXPECT_TRUE(path.contains(QPointF(99, 1)));
  EXPECT_TRUE(path.contains(QPointF(1, 59)));
  EXPECT_EQ(path.boundingRect(), rect);

  QPainterPath plain;
  plain.addRect(rect);
  EXPECT_EQ(roundedCornersPath(rect, 0, 20), plain);
}

TEST(VisibleOnScreenFrame, FramesOffEveryScreenComeBack) {
  ui::testing::Scene scene({ui::Screen(QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875), 1)});
  struct Case {
    QRectF frame, expected;
  } cases[] = {
      {{1300, 800, 400, 300}, {1300, 800, 400, 300}}, // overlaps: unchanged
      {{2000, 100, 400, 300}, {1040, 100, 400, 300}},
      {{-900, 100, 400, 300}, {0, 100, 400, 300}},
      {{100, 1200, 400, 300}, {100, 600, 400, 300}},
      {{100, -800, 400, 300}, {100, 0, 400, 300}},      // the union holds the origin
      {{-100, 2000, 2000, 300}, {0, 600, 2000, 300}},   // wider than all: left edge
      {{100, 2000, 2000, 300}, {-560, 600, 2000, 300}}, // inside on x: right edge
  };
  for (const Case& c : cases) EXPECT_EQ(visibleOnScreenFrame(c.frame), c.expected) << c.frame.x();
}

TEST(VisibleOnScreenFrame, WithoutScreensFramesMoveToTheOrigin) {
  ui::testing::Scene scene(std::vector<ui::Screen>{});
  EXPECT_EQ(visibleOnScreenFrame(QRectF(-50, 30, 10, 20)), QRectF(0, -20, 10, 20));
}

} // namespace
