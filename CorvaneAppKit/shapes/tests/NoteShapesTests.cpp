#include "CorvaneAppKit/shapes/NoteShapes.h"

#include "PathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zentact::shapes;
using shapetest::endPoints;

TEST(NoteShapes, StickyFoldAndClearance) {
  const StickyShapeModel sticky;
  const QRectF r(0, 0, 100, 80);
  EXPECT_EQ(endPoints(sticky.createPath(r, {})),
            (std::vector<QPointF>{{0, 0}, {84, 0}, {100, 16}, {100, 80}, {0, 80}}));
  EXPECT_EQ(endPoints(sticky.decorationPath(r, {})),
            (std::vector<QPointF>{{84, 0}, {84, 16}, {100, 16}}));
  const auto flow = endPoints(sticky.textFlowPath(r));
  EXPECT_EQ(std::vector<QPointF>(flow.begin() + 5, flow.end()),
            (std::vector<QPointF>{{80, 0}, {84, 0}, {100, 16}, {100, 20}, {80, 20}}));
  EXPECT_EQ(sticky.textFlowPath(r)->windingRule(), zentact::geometry::WindingRule::evenOdd);
  EXPECT_TRUE(sticky.createPath({0, 0, 0, 80}, {})->isEmpty());
  EXPECT_FALSE(sticky.decorationPath({0, 0, 0, 80}, {}));
  EXPECT_FALSE(sticky.textFlowPath({0, 0, 0, 80}));
}

TEST(NoteShapes, TapedNote) {
  const TapedNoteShapeModel note;
  EXPECT_EQ(endPoints(note.accentPath({0, 0, 200, 100}, {})),
            (std::vector<QPointF>{{76, -8}, {120, -8}, {124, 10}, {80, 10}}));
  EXPECT_EQ(note.paintOverflow({0, 0, 200, 100}, 1), (EdgeInsets{8, 0, 0, 0}));
  EXPECT_EQ(endPoints(note.accentPath({0, 0, 20, 6}, {})),
            (std::vector<QPointF>{{-4, -8}, {20, -8}, {24, 10}, {0, 10}}));
  EXPECT_EQ(note.paintOverflow({0, 0, 20, 6}, 1), (EdgeInsets{8, 4, 4, 4}));
  // The clearance reaches 4 points below the tape's lower edge.
  const QRectF clearance = [&] {
    BezierPath cut;
    const auto flow = note.textFlowPath({0, 0, 200, 100})->elements();
    for (size_t i = 5; i < flow.size(); ++i) {
      flow[i].kind == zentact::geometry::PathElement::Kind::moveTo ? cut.moveTo(flow[i].point)
                                                                   : cut.lineTo(flow[i].point);
    }
    return cut.controlPointBounds();
  }();
  EXPECT_NEAR(clearance.top(), 0, 1e-9);
  EXPECT_NEAR(clearance.bottom(), 14, 1e-9);
}

TEST(NoteShapes, CornerTapes) {
  const TapedNoteCornersShapeModel note;
  EXPECT_EQ(note.paintOverflow({0, 0, 100, 100}, 1), (EdgeInsets{6, 6, 6, 6}));
  EXPECT_EQ(note.paintOverflow({0, 0, 40, 300}, 1), (EdgeInsets{6, 6, 6, 6}));
  const OptionalPath flow = note.textFlowPath({0, 0, 100, 100});
  // The sheet, then one clearance triangle per corner with legs of 12·√2.
  const auto points = endPoints(flow);
  ASSERT_EQ(points.size(), 4u + 3u + 3u);
  const QRectF firstCut =
      QRectF(points[4], points[5]).normalized().united(QRectF(points[5], points[6]).normalized());
  EXPECT_NEAR(firstCut.width(), 12 * std::sqrt(2.0), 1e-9);
  EXPECT_FALSE(note.accentPath({0, 0, 0, 10}, {}));
}

TEST(PolygonToolkit, ClipAndOffset) {
  const Polygon square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(clipPolygon(square, {-5, -5, 20, 20}), square);
  EXPECT_TRUE(clipPolygon({{50, 50}, {60, 50}, {55, 60}}, {0, 0, 10, 10}).empty());
  const Polygon grownSquare = {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}};
  EXPECT_EQ(offsetPolygon(square, 1), grownSquare);
  EXPECT_EQ(offsetPolygon({{0, 10}, {10, 10}, {10, 0}, {0, 0}}, 1), grownSquare);
  EXPECT_EQ(offsetPolygon(square, 0), square);
  EXPECT_EQ(offsetPolygon(square, -1), square);
  EXPECT_EQ(removingRepeatedVertices({{0, 0}, {0, 0}, {1, 0}, {0, 0}}), (Polygon{{0, 0}, {1, 0}}));
  EXPECT_EQ(signedArea(square), 100);
}
