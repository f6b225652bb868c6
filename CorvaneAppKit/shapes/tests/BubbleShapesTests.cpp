#include "CorvaneAppKit/shapes/BubbleShapes.h"

#include "PathTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zentact::shapes;
using shapetest::endPoints;

TEST(BubbleShapes, UndrawableRectangles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ComicBubbleShapeModel comic;
  const SpeechBubbleShapeModel speech;
  for (const QRectF& r : {QRectF(0, 0, 0, 10), QRectF(0, 0, 10, nan)}) {
    EXPECT_TRUE(ArrowLeftShapeModel().createPath(r, {})->isEmpty());
    EXPECT_TRUE(ArrowRightShapeModel().textFlowPath(r)->isEmpty());
    for (const ShapeModel* model :
         {static_cast<const ShapeModel*>(&comic), static_cast<const ShapeModel*>(&speech)}) {
      EXPECT_TRUE(model->createPath(r, {})->isEmpty());
      EXPECT_FALSE(model->textFlowPath(r));
      EXPECT_FALSE(model->textInteriorRegion(r, {}, 1).interiorPath);
    }
    EXPECT_FALSE(comic.taillessBodyPath(r));
    EXPECT_FALSE(speech.taillessBodyPath(r));
  }
}

TEST(BubbleShapes, ArrowsMirrorEachOther) {
  const QRectF r(10, 0, 240, 100);
  const auto left = endPoints(ArrowLeftShapeModel().createPath(r, {}));
  const auto right = endPoints(ArrowRightShapeModel().createPath(r, {}));
  ASSERT_EQ(left.size(), right.size());
  for (size_t i = 0; i < left.size(); ++i) {
    EXPECT_DOUBLE_EQ(left[i].x(), 260 - right[i].x());
    EXPECT_DOUBLE_EQ(left[i].y(), right[i].y());
  }
  EXPECT_EQ(right[1], QPointF(190, 20));
  // Narrower than the head: the neck sits on the tail edge.
  const auto narrow = endPoints(ArrowRightShapeModel().createPath({0, 0, 30, 100}, {}));
  EXPECT_EQ(narrow[1], QPointF(0, 20));
  EXPECT_EQ(narrow[2], QPointF(0, 30));
}

TEST(BubbleShapes, ComicBodyAndTail) {
  const ComicBubbleShapeModel comic;
  const auto outline = endPoints(comic.createPath({0, 0, 100, 100}, {}));
  ASSERT_EQ(outline.size(), 10u);
  EXPECT_EQ(outline[5], QPointF(80, 100));
  EXPECT_EQ(endPoints(comic.textFlowPath({0, 0, 100, 100})).size(), 9u);
  const auto tailless = endPoints(comic.taillessBodyPath({0, 0, 100, 100}));
  EXPECT_DOUBLE_EQ(tailless[5].y(), 100);
  EXPECT_DOUBLE_EQ(tailless[4].y(), 100 * 0.855 / 0.86);
  EXPECT_EQ(comic.textInteriorRegion({0, 0, 100, 100}, {}, 1).guaranteedInnerCore,
            QRectF(12, 12, 76, 62));
  EXPECT_DOUBLE_EQ(comic.taillessBodyTextPaddingInsets({100, 86}).top, 12);
}

TEST(BubbleShapes, SpeechBodyAndCore) {
  const SpeechBubbleShapeModel speech;
  const QRectF core = speech.textInteriorRegion({0, 0, 100, 60}, {}, 1).guaranteedInnerCore;
  EXPECT_NEAR(core.x(), 14.6457, 1e-4);
  EXPECT_NEAR(core.y(), 8.2742, 1e-4);
  EXPECT_NEAR(core.width(), 70.7087, 1e-4);
  EXPECT_NEAR(core.height(), 39.9446, 1e-4);
  EXPECT_LT(speech.createPath({0, 0, 100, 100}, {})->bounds().bottom(), 100);
  EXPECT_EQ(speech.taillessBodyPath({0, 0, 100, 60}), BezierPath::oval({0, 0, 100, 60}));
  EXPECT_EQ(speech.taillessBodyTextPaddingInsets({100, 60}), (EdgeInsets{6, 10, 6, 10}));
}
