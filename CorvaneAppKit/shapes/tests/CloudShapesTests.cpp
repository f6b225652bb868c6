#include "CorvaneAppKit/shapes/CloudShapes.h"
#include "CorvaneAppKit/shapes/EdgeWalk.h"

#include "PathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zentact::shapes;
using zentact::geometry::PathElement;
using Kind = PathElement::Kind;

namespace {

std::vector<Kind> kinds(const BezierPath& path) {
  std::vector<Kind> result;
  for (const PathElement& e : path.elements()) {
    result.push_back(e.kind);
  }
  return result;
}

void expectUniform(const EdgeInsets& insets, double value, double tolerance) {
  EXPECT_NEAR(insets.top, value, tolerance);
  EXPECT_NEAR(insets.left, value, tolerance);
  EXPECT_NEAR(insets.bottom, value, tolerance);
  EXPECT_NEAR(insets.right, value, tolerance);
}

} // namespace

TEST(DeterministicRandom, LinearCongruenceOnThirtyTwoBits) {
  DeterministicRandom random(5381);
  const std::uint64_t first = (5381ull * 1664525 + 1013904223) % 4294967296ull;
  EXPECT_EQ(random.next(), double(first) / 4294967296.0);
  EXPECT_EQ(random.seed(), first);
  // Only the low 32 bits of a seed matter.
  DeterministicRandom a(7);
  DeterministicRandom b(7 + (1ull << 32));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.next(2, 5), b.next(2, 5));
  }
  DeterministicRandom c(0xffffffffffffffffull);
  for (int i = 0; i < 1000; ++i) {
    const double v = c.next();
    ASSERT_TRUE(v >= 0 && v < 1);
  }
}

TEST(CloudShapes, FixedCloudInItsMargins) {
  const CloudShapeModel cloud;
  const OptionalPath normal = cloud.createPath({0, 0, 200, 100}, {});
  EXPECT_EQ(kinds(*normal), (std::vector<Kind>{Kind::moveTo, Kind::curveTo, Kind::curveTo,
                                               Kind::curveTo, Kind::curveTo, Kind::lineTo,
                                               Kind::curveTo, Kind::curveTo, Kind::close}));
  EXPECT_EQ(normal->windingRule(), zentact::geometry::WindingRule::evenOdd);
  // The cloud box keeps 1.5 % of the width and 11 % of the height clear (2 % and 5 % as a
  // preview); the silhouette touches all four sides of the box.
  QRectF bounds = normal->controlPointBounds();
  EXPECT_NEAR(bounds.left(), 3, 1e-9);
  EXPECT_NEAR(bounds.right(), 197, 1e-9);
  EXPECT_NEAR(bounds.top(), 11, 1e-9);
  EXPECT_NEAR(bounds.bottom(), 89, 1e-9);
  bounds = cloud.createPath({0, 0, 200, 100}, shapetest::previewDrawing())->controlPointBounds();
  EXPECT_NEAR(bounds.left(), 4, 1e-9);
  EXPECT_NEAR(bounds.top(), 5, 1e-9);
  EXPECT_NEAR(normal->elements()[0].point.x(), 3 + 0.72084 * 194, 1e-9);
  EXPECT_NEAR(normal->elements()[0].point.y(), 11 + 0.2095 * 78, 1e-9);

  for (const QRectF& bad : {QRectF(0, 0, 100, 0), QRectF(0, 0, std::nan(""), 10),
                            QRectF(0, 0, std::numeric_limits<double>::infinity(), 10)}) {
    const OptionalPath empty = cloud.createPath(bad, {});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
  }
  expectUniform(cloud.paintOverflow({0, 0, 200, 100}, 3), 0, 0);
  expectUniform(cloud.textPaddingInsets({200, 100}), 15, 1e-12);
  EXPECT_EQ(cloud.sizingPolicy(), ShapeSizingPolicy::aspectLocked(1.4, {84, 48}));
  EXPECT_EQ(cloud.textFlowStyle(), FlowMode::contour);
  EXPECT_FALSE(cloud.textFlowPathWorkScalesWithBoundsLength());
}

TEST(CloudShapes, BubblyMetricsAndOverflow) {
  const auto metrics = bubblyCloudMetrics({0, 0, 200, 100}, false);
  ASSERT_TRUE(metrics);
  EXPECT_EQ(*metrics, (BubblyCloudMetrics{32, 0.7, 0.4, 0.6, 30}));
  const auto preview = bubblyCloudMetrics({0, 0, 200, 100}, true);
  EXPECT_EQ(preview->baseStep, 8);
  EXPECT_EQ(preview->bulgeRatio, 0.45);
  EXPECT_NEAR(preview->cornerInset, 9.6, 1e-12);
  // A perimeter large enough raises the step above its floor.
  EXPECT_NEAR(bubblyCloudMetrics({0, 0, 10000, 10000}, false)->baseStep, 40000 / (0.3 * 4096),
              1e-9);
  EXPECT_FALSE(bubblyCloudMetrics({0, 0, 2, 100}, false));
  EXPECT_FALSE(bubblyCloudMetrics({0, 0, 100, 2}, false));
  EXPECT_FALSE(bubblyCloudMetrics({std::numeric_limits<double>::infinity(), 0, 100, 100}, false));

  EXPECT_NEAR(cubicBezierMaximum(-30, -15, 19.2, 0), 5.7035, 1e-4);
  EXPECT_EQ(cubicBezierMaximum(0, 0, 0, 0), 0);
  EXPECT_NEAR(cubicBezierMaximum(0, 1, 1, 0), 0.75, 1e-12);
  EXPECT_EQ(cubicBezierMaximum(1, 2, 3, 4), 4);

  const BubblyCloudShapeModel bubbly;
  // The largest bubble's peak (1.7 × 32 × 0.4 × 1.6 × 0.5) beats the corner reach.
  expectUniform(bubbly.paintOverflow({0, 0, 200, 100}, 9), 17.408, 1e-9);
  // Edges too short for bubbles leave the corner reach alone.
  expectUniform(bubbly.paintOverflow({0, 0, 40, 30}, 1), 1.7111, 1e-4);
  expectUniform(bubbly.paintOverflow({0, 0, 2, 100}, 1), 0, 0);

  const EdgeInsets padding = bubbly.textPaddingInsets({200, 100});
  EXPECT_EQ(padding, (EdgeInsets{18, 36, 18, 36}));
  EXPECT_EQ(bubbly.sizingPolicy(), ShapeSizingPolicy::aspectLocked(4.0 / 3.0, {88, 56}));
  EXPECT_TRUE(bubbly.textFlowPathWorkScalesWithBoundsLength());
}

TEST(CloudShapes, BubblyOutlineFollowsTheIdentifier) {
  const QRectF r(0, 0, 200, 100);
  const BezierPath a = bubblyCloudOutlinePath(r, false, QStringLiteral("node-a"));
  EXPECT_EQ(a, bubblyCloudOutlinePath(r, false, QStringLiteral("node-a")));
  EXPECT_NE(a, bubblyCloudOutlinePath(r, false, QStringLiteral("node-b")));
  EXPECT_EQ(a.elements().front().point, QPointF(30, 0));
  EXPECT_EQ(a.elements().back().kind, Kind::close);
  // Every bubble stays within the reported overflow.
  const QRectF bounds = a.bounds();
  EXPECT_GE(bounds.top(), -17.408);
  EXPECT_LE(bounds.right(), 217.408);

  const BubblyCloudShapeModel bubbly;
  EXPECT_EQ(*bubbly.createPath(r, shapetest::drawingFor(QStringLiteral("node-a"))), a);
  EXPECT_EQ(*bubbly.textFlowPathForNode(r, QStringLiteral("node-a")), a);
  // Without an identifier, text flows in the outline of the empty identifier.
  EXPECT_EQ(*bubbly.textFlowPath(r), bubblyCloudOutlinePath(r, false, {}));

  // Edges no longer than a step carry no bubbles: a zero-length line to each edge's
  // start, a straight run, then the corner curve.
  const BezierPath small = bubblyCloudOutlinePath({0, 0, 40, 30}, false, {});
  std::vector<Kind> expected{Kind::moveTo};
  for (int edge = 0; edge < 4; ++edge) {
    expected.insert(expected.end(), {Kind::lineTo, Kind::lineTo, Kind::curveTo});
  }
  expected.push_back(Kind::close);
  EXPECT_EQ(kinds(small), expected);
  EXPECT_EQ(small.elements()[1].point, small.elements()[0].point);

  EXPECT_TRUE(bubblyCloudOutlinePath({0, 0, 2, 100}, false, {}).isEmpty());
  const BezierPath thin = bubblyCloudOutlinePath({0, 0, 2.01, 100}, false, {});
  EXPECT_EQ(thin.elements().back().kind, Kind::close);
  EXPECT_EQ(thin.elements()[2].kind, Kind::lineTo); // the top edge is straight
}
