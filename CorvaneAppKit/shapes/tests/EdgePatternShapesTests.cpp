#include "CorvaneAppKit/shapes/EdgePatternShapes.h"
#include "CorvaneAppKit/shapes/ShapeRepresentation.h"

#include "PathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zentact::shapes;
using zentact::geometry::PathElement;
using Kind = PathElement::Kind;

namespace {

EdgeInsets uniform(double v) {
  return {v, v, v, v};
}

// How far the drawn outline reaches beyond each side of the rectangle.
EdgeInsets reach(const OptionalPath& path, const QRectF& r) {
  const QRectF b = path->bounds();
  return {r.top() - b.top(), r.left() - b.left(), b.bottom() - r.bottom(), b.right() - r.right()};
}

void expectNear(const EdgeInsets& actual, const EdgeInsets& expected, double tolerance) {
  EXPECT_NEAR(actual.top, expected.top, tolerance);
  EXPECT_NEAR(actual.left, expected.left, tolerance);
  EXPECT_NEAR(actual.bottom, expected.bottom, tolerance);
  EXPECT_NEAR(actual.right, expected.right, tolerance);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

} // namespace

TEST(EdgePatternShapes, FeatureCountsPerEdge) {
  struct Case {
    ShapeType type;
    QRectF rect;
    bool preview;
    // Features on the top and right edges (bottom and left repeat them).
    size_t horizontal;
    size_t vertical;
    size_t elementsPerFeature;
  };
  const Case cases[] = {
      {ShapeType::curly, {0, 0, 220, 110}, false, 10, 5, 2},
      // 10 ÷ 22 rounds to 0 and is raised to 1; 33 ÷ 22 = 1.5 rounds away from zero.
      {ShapeType::curly, {0, 0, 10, 33}, false, 1, 2, 2},
      {ShapeType::scalloped, {0, 0, 100, 50}, false, 6, 3, 1},
      {ShapeType::zigzag, {0, 0, 5, 500}, false, 10, 10, 2},
      {ShapeType::zigzag, {0, 0, 5, 500}, true, 6, 6, 2},
      // 89 ÷ 45 and 21 ÷ 45 round down to 1 (raised from 0), 90 ÷ 45 gives 2.
      {ShapeType::ecg, {0, 0, 89, 21}, false, 1, 1, 9},
      {ShapeType::ecg, {0, 0, 90, 21}, false, 2, 1, 9},
      {ShapeType::ecg, {0, 0, 90, 21}, true, 2, 1, 9},
      // 30 ÷ 24 = 1.25, 36 ÷ 24 = 1.5, 60 ÷ 24 = 2.5; in preview 27 ÷ 18 = 1.5.
      {ShapeType::oceanWaves, {0, 0, 60, 30}, false, 3, 1, 1},
      {ShapeType::oceanWaves, {0, 0, 36, 30}, false, 2, 1, 1},
      {ShapeType::oceanWaves, {0, 0, 27, 30}, true, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rawValue(c.type).toStdString() + " " + std::to_string(c.rect.width()));
    const OptionalPath path = makeShapeModel(c.type)->createPath(
        c.rect, c.preview ? shapetest::previewDrawing() : ShapeDrawingOptions{});
    ASSERT_TRUE(path);
    const auto& elements = path->elements();
    EXPECT_EQ(elements.front().kind, Kind::moveTo);
    EXPECT_EQ(elements.front().point, c.rect.topLeft());
    EXPECT_EQ(elements.back().kind, Kind::close);
    EXPECT_EQ(elements.size(), 2 + 2 * (c.horizontal + c.vertical) * c.elementsPerFeature);
  }
}

TEST(EdgePatternShapes, ReachOutsideTheRectangle) {
  const QRectF r(10, 20, 220, 110);
  // Curls reach 1.128125 × the amplitude, whatever the preview draws.
  expectNear(reach(makeShapeModel(ShapeType::curly)->createPath(r, {}), r), uniform(7.896875),
             0.02);
  expectNear(reach(makeShapeModel(ShapeType::curly)->createPath(r, shapetest::previewDrawing()), r),
             uniform(5.640625), 0.02);
  // Scallops of 16.67 on a 100-point edge peak at 3.75; the builder's always at 4.
  const QRectF s(0, 0, 100, 50);
  expectNear(reach(makeShapeModel(ShapeType::scalloped)->createPath(s, {}), s), uniform(3.75),
             0.01);
  for (const QRectF& any : {QRectF(0, 0, 100, 50), QRectF(5, 5, 37, 23), QRectF(0, 0, 400, 9)}) {
    expectNear(reach(ScallopedShapePathBuilder::path(any), any), uniform(4), 0.01);
  }
  // Zigzag teeth: the first of each edge points outward.
  const OptionalPath zigzag = makeShapeModel(ShapeType::zigzag)->createPath(s, {});
  EXPECT_EQ(zigzag->elements()[1].point, QPointF(5, -3));
  EXPECT_EQ(zigzag->elements()[3].point, QPointF(15, 3));
  expectNear(reach(zigzag, s), uniform(3), 1e-9);
  // Every heartbeat's spike points outward from its own edge; the dips stay inside.
  const QRectF e(0, 0, 90, 45);
  EXPECT_EQ(makeShapeModel(ShapeType::ecg)->createPath(e, {})->controlPointBounds(),
            e.adjusted(-11, -11, 11, 11));
  EXPECT_EQ(makeShapeModel(ShapeType::ecg)
                ->createPath(e, shapetest::previewDrawing())
                ->controlPointBounds(),
            e.adjusted(-8, -8, 8, 8));
  // Wave crests lie 0.75 × the control offset outside.
  expectNear(reach(makeShapeModel(ShapeType::oceanWaves)->createPath(e, {}), e), uniform(6), 0.01);
}

TEST(EdgePatternShapes, PaddingOverflowAndSizing) {
  const auto curly = makeShapeModel(ShapeType::curly);
  EXPECT_EQ(curly->paintOverflow({0, 0, 50, 50}, 3), uniform(7.896875));
  EXPECT_EQ(curly->textPaddingInsets({50, 50}), uniform(9.896875));
  EXPECT_EQ(curly->sizingPolicy(), ShapeSizingPolicy::snug({80, 52}));
  EXPECT_EQ(curly->textFlowStyle(), FlowMode::insetRectangular);

  const auto scalloped = makeShapeModel(ShapeType::scalloped);
  expectNear(scalloped->textPaddingInsets({100, 50}), uniform(5.75), 1e-12);
  expectNear(scalloped->paintOverflow({0, 0, 100, 50}, 1), uniform(3.75), 1e-12);
  expectNear(scalloped->paintOverflow({0, 0, 100, 9}, 1), {3.75, 2.025, 3.75, 2.025}, 1e-12);
  EXPECT_EQ(scallopPaddingInset({0, 0}), 2);
  // The interior core is the rectangle less the padding, not fitted further.
  EXPECT_EQ(scalloped->textInteriorRegion({0, 0, 100, 50}, {}, 1).guaranteedInnerCore,
            QRectF(5.75, 5.75, 88.5, 38.5));

  struct Limit {
    ShapeType type;
    QRectF refused;
    QRectF accepted;
    double overflow;
  };
  const Limit limits[] = {
      {ShapeType::curly, {0, 0, 0, 50}, {0, 0, 0.5, 50}, 7.896875},
      {ShapeType::scalloped, {0, 0, 50, 0}, {0, 0, 50, 0.5}, 3.75},
      {ShapeType::zigzag, {0, 0, 4, 100}, {0, 0, 4.5, 100}, 3},
      {ShapeType::ecg, {0, 0, 20, 30}, {0, 0, 20.5, 30}, 11},
      {ShapeType::oceanWaves, {0, 0, 30, 10}, {0, 0, 30, 10.5}, 6},
      {ShapeType::ecg, {kInfinity, 0, 40, 30}, {-1e6, 0, 40, 30}, 11},
      {ShapeType::oceanWaves, {0, std::nan(""), 40, 30}, {0, 0, -40, -30}, 6},
  };
  for (const Limit& l : limits) {
    SCOPED_TRACE(rawValue(l.type).toStdString());
    const auto model = makeShapeModel(l.type);
    EXPECT_TRUE(model->createPath(l.refused, {})->isEmpty());
    EXPECT_EQ(model->paintOverflow(l.refused, 1), EdgeInsets{});
    EXPECT_EQ(model->createPath(l.accepted, {})->elements().back().kind, Kind::close);
    EXPECT_NEAR(model->paintOverflow(l.accepted, 1).top, l.overflow, 1e-12);
    EXPECT_EQ(model->paintOverflow(l.accepted, 1).right, model->paintOverflow(l.accepted, 1).left);
  }
  for (ShapeType type :
       {ShapeType::curly, ShapeType::scalloped, ShapeType::ecg, ShapeType::oceanWaves}) {
    EXPECT_TRUE(makeShapeModel(type)->textFlowPathWorkScalesWithBoundsLength());
  }
  EXPECT_FALSE(makeShapeModel(ShapeType::zigzag)->textFlowPathWorkScalesWithBoundsLength());
}

TEST(EdgePatternShapes, EdgesBeyondTheSegmentLimitEndAtTheCorner) {
  // 24 × 70000 points: the count is capped at 65536 and the last arch ends exactly at
  // the corner, as does the last curl.
  const QRectF wide(0, 0, 24 * 70000.0, 40);
  const OptionalPath waves = makeShapeModel(ShapeType::oceanWaves)->createPath(wide, {});
  EXPECT_EQ(waves->elements()[65536].point.x(), wide.right());
  EXPECT_EQ(waves->elements()[65536].point.y(), 0);
  EXPECT_EQ(waves->elements()[65535].point.x(), wide.right() * (65535.0 / 65536.0));
  BezierPath curls;
  appendCurlyOutline(curls, QRectF(0, 0, 22 * 70000.0, 40), 0, 22, 7);
  EXPECT_EQ(curls.elements()[2 * 65536].point.x(), 22 * 70000.0);
  // An edge whose length overflows to infinity is drawn straight.
  const OptionalPath straight = makeShapeModel(ShapeType::ecg)->createPath({0, 0, 1e200, 90}, {});
  EXPECT_EQ(straight->elements().size(), 1 + 1 + 2 * 9 + 1 + 2 * 9 + 1u);
  EXPECT_EQ(straight->elements()[1].point, QPointF(1e200, 0));
}
