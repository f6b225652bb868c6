#include "VantoCore/Geometry/Rectangle.h"

#include <gtest/gtest.h>

using namespace zentact;

TEST(Rectangle, Geometry) {
  EXPECT_EQ(Rectangle::CenteredRectInRect({0, 0, 10.4, 10.4}, {0, 0, 21, 21}, true),
            QRectF(5, 5, 10, 10));
  EXPECT_EQ(Rectangle::CenteredRectInRect({0, 0, 10.4, 10.4}, {0, 0, 21, 21}, false),
            QRectF(5, 5, 11, 11));
  EXPECT_EQ(Rectangle::CenteredRectInRect({0, 0, 20, 20}, {0, 0, 10, 10}, false),
            QRectF(-5, -5, 20, 20));
  EXPECT_EQ(Rectangle::ConstrainedRectInRect({0, 0, 100, 10}, {10, 0, 50, 10}).x(), -30);
  EXPECT_EQ(Rectangle::ClosestCommonCorner({0, 0, 5, 5}, {0, 0, 5, 5}), 0);
  EXPECT_EQ(Rectangle::OppositeCorner(9), -1);
  EXPECT_EQ(Rectangle::OppositeCorner(-1), -1);
  EXPECT_EQ(Rectangle::OppositeCorner(5), 7);
  EXPECT_EQ(Rectangle::SubtractRect({0, 0, 100, 20}, {0, 0, 30, 20}), QRectF(30, 0, 70, 20));
  EXPECT_EQ(Rectangle::SubtractRect({0, 0, 100, 20}, {70, 0, 30, 20}), QRectF(0, 0, 70, 20));
  EXPECT_TRUE(Rectangle::CoincidentRects({0, 0, 10, 10}, {0, 0, 10, 20}));
  EXPECT_FALSE(Rectangle::CoincidentRects({0, 0, 10, 10}, {5, 5, 10, 10}));
  EXPECT_EQ(Rectangle::FloorRect({0.5, 0.5, 1.0, 1.0}), QRectF(0, 0, 1, 1));
  EXPECT_EQ(Rectangle::RectCenteredAtCorner({0, 0, 10, 10}, 2, {4, 4}), QRectF(7.5, 7.5, 4, 4));
  EXPECT_EQ(Rectangle::RectBySettingCornerPoint({0, 0, 10, 10}, 2, {20, 15}), QRectF(0, 0, 20, 15));
  EXPECT_EQ(Rectangle::ConstrainPointRelativeToCornerInRect({0, 0, 10, 10}, 8, {20, -5}),
            QPointF(10, 0));
  EXPECT_EQ(Rectangle::AlignedRectInRectAtCorner({0, 0, 2, 2}, {10, 10, 10, 10}, 2),
            QRectF(18, 18, 2, 2));
  EXPECT_EQ(Rectangle::FlippedRectOnScreen({10, 20, 30, 40}, {0, 0, 800, 600}),
            QRectF(10, 540, 30, 40));
  EXPECT_EQ(Rectangle::ClosestBottomCorner({0, 0, 5, 5}, {0, 0, 5, 5}, true), 1);
  EXPECT_DOUBLE_EQ(Rectangle::DistanceBetweenPoints({0, 0}, {3, 4}), 5);
  EXPECT_FALSE(Rectangle::rectListsIntersect({{0, 0, 0, 5}},
                                             {{0, 0, 5, 5}})); // empty rectangles never intersect
}

TEST(Rectangle, LayoutRecordsAndLists) {
  Rectangle item = Rectangle::rectangleWithRect({0, 0, 10, 10}, true, false);
  item.textRect = {1, 1, 5, 5};
  item.priorityRect = {2, 2, 2, 2};
  item.adjustOriginBy(5, 5);
  EXPECT_EQ(item.rect, QRectF(5, 5, 10, 10));
  EXPECT_EQ(item.textRect, QRectF(6, 6, 5, 5));
  EXPECT_EQ(item.timeRect, QRectF()); // empty areas stay
  EXPECT_EQ(item.priorityRect, QRectF(2, 2, 2, 2));
  EXPECT_TRUE(item.description().endsWith(u"features = (leftCap)"));
  EXPECT_EQ(Rectangle().actualTextSize, QSizeF(0, 0)) << "text not measured yet has no size";

  auto cell = std::make_shared<int>(1);
  QList<Rectangle> list{Rectangle::rectangleWithRect({0, 0, 50, 20}),
                        Rectangle::rectangleWithRect({50, 0, 50, 20})};
  list[1].cell = cell;
  EXPECT_EQ(rectangleForCell(list, cell), &list[1]);
  EXPECT_EQ(boundingRectForRectList(list), QRectF(0, 0, 100, 20));
  EXPECT_EQ(boundingRectForRectList({}), QRectF());
  EXPECT_TRUE(pointInRectList(list, {60, 10}));
  EXPECT_FALSE(pointInRectList(list, {100, 10}));
  EXPECT_EQ(stringRepresentationOfRectList(list), u"{{0, 0}, {50, 20}};{{50, 0}, {50, 20}}");

  EXPECT_EQ(placeRectIntoRectList(list, {0, 0, 30, 10}, {0, 0, 200, 300}), QRectF(100, 0, 30, 10));
  EXPECT_EQ(placeRectIntoRectList(list, {0, 0, 30, 10}, {0, 0, 110, 300}), QRectF(0, 100, 30, 10));
  EXPECT_EQ(placeRectIntoRectList(list, {0, 0, 30, 10}, {0, 0, 110, 105}), QRectF());
  cell.reset();
  EXPECT_EQ(rectangleForCell(list, cell), nullptr);

  // The second row is blocked by a box that starts below its top, and nothing at or above
  // the row reaches past the row's floor: the next row would be the same one again.
  const QList<Rectangle> blocked{Rectangle::rectangleWithRect({0, 0, 100, 20}),
                                 Rectangle::rectangleWithRect({0, 110, 100, 50})};
  EXPECT_EQ(placeRectIntoRectList(blocked, {0, 0, 40, 20}, {0, 0, 100, 1000}), QRectF());
}
