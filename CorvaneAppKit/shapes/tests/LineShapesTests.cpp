#include "CorvaneAppKit/shapes/LineShapes.h"

#include <gtest/gtest.h>

using namespace zentact::shapes;
using Style = UnderlineShapeGeometry::Style;
using Segment = UnderlineShapeGeometry::Segment;
using Kind = zentact::geometry::PathElement::Kind;

TEST(UnderlineShapeGeometry, RulesAndReserves) {
  const struct {
    QRectF rect;
    Style style;
    double strokeWidth;
    double effective;
    std::vector<Segment> segments;
    double reserve;
  } cases[] = {
      {{10, 20, 100, 30}, Style::single, 0.5, 1, {{{10, 49.5}, {110, 49.5}}}, 1},
      {{10, 20, 100, 30}, Style::single, 3, 3, {{{10, 48.5}, {110, 48.5}}}, 3},
      {{0, 0, 100, 40},
       Style::doubleRule,
       1,
       1,
       {{{0, 39.5}, {100, 39.5}}, {{0, 34.5}, {100, 34.5}}},
       6},
      {{0, 0, 100, 40}, Style::doubleRule, 2, 2, {{{0, 39}, {100, 39}}, {{0, 34}, {100, 34}}}, 7},
      {{0, 0, 100, 40},
       Style::doubleRule,
       4,
       4,
       {{{0, 38}, {100, 38}}, {{0, 31.5}, {100, 31.5}}},
       10.5},
  };
  for (const auto& c : cases) {
    const UnderlineShapeGeometry g(c.rect, c.style, c.strokeWidth);
    EXPECT_EQ(g.effectiveStrokeWidth(), c.effective);
    EXPECT_EQ(g.segments(), c.segments);
    EXPECT_EQ(g.bottommostSegment(), c.segments.front());
    EXPECT_EQ(g.bottomReserve(), c.reserve);
  }
  const BezierPath path = UnderlineShapeGeometry({0, 0, 100, 40}, Style::doubleRule, 1).path();
  std::vector<Kind> kinds;
  for (const auto& e : path.elements()) {
    kinds.push_back(e.kind);
  }
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::moveTo, Kind::lineTo, Kind::moveTo, Kind::lineTo}));
  EXPECT_EQ(path.elements().front().point, QPointF(0, 39.5));
}

TEST(LineShapes, PaddingFollowsTheStroke) {
  const LineShapeModel line;
  const DoubleLineShapeModel doubleLine;
  EXPECT_EQ(line.textPaddingInsets({300, 20}), (EdgeInsets{0, 0, 1, 0}));
  EXPECT_EQ(doubleLine.textPaddingInsets({300, 20}), (EdgeInsets{0, 0, 6, 0}));
  EXPECT_EQ(line.textPaddingInsetsForStroke({300, 20}, 2), (EdgeInsets{0, 0, 2, 0}));
  EXPECT_EQ(doubleLine.textPaddingInsetsForStroke({300, 20}, 2), (EdgeInsets{0, 0, 7, 0}));
  EXPECT_TRUE(doubleLine.consumesStrokeAwarePadding());
  EXPECT_EQ(line.textFlowStyle(), FlowMode::insetRectangular);
  EXPECT_EQ(doubleLine.textInteriorRegion({0, 0, 100, 40}, {}, 2).guaranteedInnerCore,
            QRectF(0, 0, 100, 33));
  ShapeDrawingOptions thick;
  thick.strokeWidth = 3;
  EXPECT_EQ(line.createPath({10, 20, 100, 30}, thick)->elements().back().point, QPointF(110, 48.5));
  EXPECT_EQ(line.textFlowPath({10, 20, 100, 30})->elements().back().point, QPointF(110, 49.5));
}
