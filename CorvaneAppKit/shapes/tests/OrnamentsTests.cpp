#include "CorvaneAppKit/shapes/Ornaments.h"

#include "PathTestSupport.h"

#include <gtest/gtest.h>

using namespace zentact::shapes;

TEST(Ornaments, ModelsByType) {
  EXPECT_FALSE(Ornaments::leftPath(ShapeType::heart, {0, 0, 10, 10}));
  EXPECT_FALSE(Ornaments::leftPath(ShapeType::cornerMarks, {0, 0, 10, 10}));
  EXPECT_TRUE(Ornaments::wholeRectPaths(ShapeType::cornerMarks, {0, 0, 10, 10}));
  EXPECT_FALSE(Ornaments::wholeRectPaths(ShapeType::brackets, {0, 0, 10, 10}));
  EXPECT_EQ(Ornaments::paddingInsets(ShapeType::parentheses, {100, 40}), (EdgeInsets{4, 4, 4, 4}));
  EXPECT_FALSE(Ornaments::paddingInsets(ShapeType::rectangle, {100, 40}));
  const OptionalPath bracket = Ornaments::leftPath(ShapeType::brackets, {0, 0, 0, 10});
  ASSERT_TRUE(bracket);
  EXPECT_TRUE(bracket->isEmpty());
}

TEST(Ornaments, StrokeMarksMirror) {
  const QRectF box(10, 0, 20, 100);
  EXPECT_EQ(shapetest::endPoints(Ornaments::rightPath(ShapeType::braces, box)),
            (std::vector<QPointF>{{10, 0}, {20, 40}, {30, 50}, {20, 60}, {10, 100}}));
  EXPECT_EQ(shapetest::endPoints(Ornaments::leftPath(ShapeType::angleQuotes, box)),
            (std::vector<QPointF>{{30, 0}, {10, 50}, {30, 100}}));
}

TEST(Ornaments, CornerMarkArms) {
  const struct {
    QRectF rect;
    bool group;
    double arm;
  } cases[] = {{{0, 0, 200, 100}, false, 28},
               {{0, 0, 30, 20}, false, 14},
               {{0, 0, 10, 8}, false, 8},
               {{0, 0, 200, 100}, true, 22},
               {{0, 0, 1000, 800}, true, 64}};
  for (const auto& c : cases) {
    const PathPair marks = c.group ? Ornaments::groupCornerMarksPaths(c.rect)
                                   : Ornaments::wholeRectPaths(ShapeType::cornerMarks, c.rect);
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks->first.elements().front().point, QPointF(c.arm, 0));
    EXPECT_EQ(marks->second.elements().back().point,
              QPointF(c.rect.right(), c.rect.bottom() - c.arm));
  }
  EXPECT_FALSE(Ornaments::groupCornerMarksPaths({0, 0, 0, 10}));
}

TEST(Ornaments, DoubleQuotes) {
  const DoubleQuotesOrnamentModel quotes;
  EXPECT_EQ(quotes.paddingInsets({200, 50}), (EdgeInsets{1, 8.5, 1, 8.5}));
  EXPECT_EQ(quotes.paddingInsets({50, 200}), (EdgeInsets{8.5, 1, 8.5, 1}));
  EXPECT_EQ(quotes.paddingInsets({100, 100}), (EdgeInsets{2, 2, 2, 2}));
  // The 10-point glyph box stays centred on a smaller rectangle.
  const QPointF start = quotes.leftPath({0, 0, 4, 4})->elements().front().point;
  EXPECT_NEAR(start.x(), -3 + 3.7556, 1e-9);
  EXPECT_NEAR(start.y(), -3 + 5.4222, 1e-9);
  EXPECT_EQ(quotes.rightPath({0, 0, 4, 4})->elements()[14].control1.x(), -3 + 10 * -0.01438);
  const EdgeInsets overflow = quotes.paintOverflow({0, 0, 20, 20});
  EXPECT_NEAR(overflow.left, 3.3, 1e-9);
  EXPECT_NEAR(overflow.right, 3.3, 1e-9);
  EXPECT_EQ(overflow.top, 0);
  EXPECT_EQ(OrnamentalShapeModel(ShapeType::doubleQuotes).paintOverflow({0, 0, 20, 20}, 4),
            overflow);
  const OrnamentalShapeModel parentheses(ShapeType::parentheses);
  EXPECT_FALSE(parentheses.createPath({0, 0, 20, 20}, {}));
  EXPECT_EQ(parentheses.textInteriorRegion({0, 0, 20, 20}, {}, 1).guaranteedInnerCore,
            QRectF(0, 0, 20, 20));
}
