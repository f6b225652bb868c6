#include "Fundex/CGRect/BezierPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zentact::geometry;
using Kind = PathElement::Kind;

TEST(BezierPath, RectIsFourLinesFromTheOriginClosed) {
  const BezierPath path = BezierPath::rect({10, 20, 30, 40});
  const std::vector<PathElement> expected = {{Kind::moveTo, {10, 20}, {}, {}},
                                             {Kind::lineTo, {40, 20}, {}, {}},
                                             {Kind::lineTo, {40, 60}, {}, {}},
                                             {Kind::lineTo, {10, 60}, {}, {}},
                                             {Kind::close, {10, 20}, {}, {}}};
  EXPECT_EQ(path.elements(), expected);
  EXPECT_EQ(path.bounds(), QRectF(10, 20, 30, 40));
}

TEST(BezierPath, OvalIsEmptyForUndrawableRectangles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const QRectF& r : {QRectF(0, 0, 0, 10), QRectF(0, 0, 10, nan), QRectF(0, 0, inf, 10)}) {
    EXPECT_TRUE(BezierPath::oval(r).isEmpty());
  }
  // A negative width is measured by its magnitude.
  const BezierPath flipped = BezierPath::oval({100, 0, -100, 50});
  EXPECT_EQ(flipped, BezierPath::oval({0, 0, 100, 50}));
}

TEST(BezierPath, ContainmentFollowsCurvesAndWindingRule) {
  const BezierPath circle = BezierPath::oval({0, 0, 100, 100});
  EXPECT_TRUE(circle.contains({50, 50}));
  EXPECT_TRUE(circle.contains({50, 1}));
  EXPECT_FALSE(circle.contains({5, 5}));
  EXPECT_FALSE(circle.contains({std::nan(""), 50}));

  BezierPath ring = BezierPath::rect({0, 0, 100, 100});
  ring.append(BezierPath::rect({25, 25, 50, 50}));
  EXPECT_TRUE(ring.contains({50, 50}));
  ring.setWindingRule(WindingRule::evenOdd);
  EXPECT_FALSE(ring.contains({50, 50}));
  EXPECT_TRUE(ring.contains({10, 50}));
}

TEST(BezierPath, FlatteningStaysWithinTheFlatness) {
  const BezierPath circle = BezierPath::oval({0, 0, 200, 200});
  for (double flatness : {0.05, 0.6, 3.0}) {
    const std::vector<QPolygonF> polygons = circle.flattened(flatness);
    ASSERT_EQ(polygons.size(), 1u);
    const QPolygonF& polygon = polygons.front();
    EXPECT_EQ(polygon.front(), polygon.back());
    for (qsizetype i = 0; i + 1 < polygon.size(); ++i) {
      // The chord's midpoint lies within the flatness of the circle (radius 100, plus
      // the small error of the four-curve approximation).
      const QPointF mid = (polygon[i] + polygon[i + 1]) / 2 - QPointF(100, 100);
      EXPECT_LT(100 - std::hypot(mid.x(), mid.y()), flatness + 0.03);
    }
  }
  EXPECT_LT(circle.flattened(3.0).front().size(), circle.flattened(0.05).front().size());
}

TEST(BezierPath, QuadraticCurvesBecomeCubicsAndDrawingGoesOnAfterClose) {
  BezierPath path;
  path.moveTo({0, 0});
  path.quadCurveTo({30, 0}, {15, 30});
  EXPECT_EQ(path.elements().back(), (PathElement{Kind::curveTo, {30, 0}, {10, 20}, {20, 20}}));
  path.close();
  EXPECT_EQ(path.currentPoint(), QPointF(0, 0));
  path.lineTo({5, 5});
  const auto& e = path.elements();
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[3].kind, Kind::moveTo);
  EXPECT_EQ(e[3].point, QPointF(0, 0));
  EXPECT_FALSE(path.toPainterPath().isEmpty());
}

TEST(BezierPath, RoundedRectClampsItsRadius) {
  EXPECT_EQ(BezierPath::roundedRect({0, 0, 40, 20}, 0, 0), BezierPath::rect({0, 0, 40, 20}));
  EXPECT_EQ(BezierPath::roundedRect({0, 0, 40, 20}, -3, -3), BezierPath::rect({0, 0, 40, 20}));
  const BezierPath pill = BezierPath::roundedRect({0, 0, 40, 20}, 100, 100);
  // Each radius is lowered to half its own side.
  EXPECT_EQ(pill.elements().front().point, QPointF(20, 0));
  EXPECT_NEAR(pill.bounds().height(), 20, 0.02);
}
