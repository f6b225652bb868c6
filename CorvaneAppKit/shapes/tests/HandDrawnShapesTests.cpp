#include "CorvaneAppKit/shapes/HandDrawnShapes.h"

#include "PathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zentact::shapes;
using shapetest::endPoints;
using zentact::geometry::PathElement;

namespace {

// The element points of one path less those of another.
std::vector<QPointF> offsets(const BezierPath& a, const BezierPath& b) {
  std::vector<QPointF> result;
  for (size_t i = 0; i < a.elements().size(); ++i) {
    result.push_back(a.elements()[i].point - b.elements()[i].point);
  }
  return result;
}

bool allNear(const std::vector<QPointF>& points, const QPointF& value) {
  for (const QPointF& p : points) {
    if (std::abs(p.x() - value.x()) > 1e-9 || std::abs(p.y() - value.y()) > 1e-9) {
      return false;
    }
  }
  return true;
}

} // namespace

TEST(ScribbledShapes, SeedFollowsTheRectangleInThousandths) {
  using Builder = ScribbledShapePathBuilder;
  const BezierPath base = Builder::path({10.0001, 20, 100, 50}, false);
  ASSERT_EQ(base.elements().size(), 10u);
  EXPECT_EQ(base, Builder::path({10.0001, 20, 100, 50}, false));
  // Same thousandth: the same jitter, moved with the rectangle.
  EXPECT_TRUE(allNear(offsets(Builder::path({10.0005, 20, 100, 50}, false), base), {0.0004, 0}));
  EXPECT_FALSE(allNear(offsets(Builder::path({10.0011, 20, 100, 50}, false), base), {0.001, 0}));
  // Just below zero truncates to 0; from −0.001 on the bit pattern is used.
  EXPECT_TRUE(allNear(
      offsets(Builder::path({-0.0005, 0, 100, 50}, false), Builder::path({0, 0, 100, 50}, false)),
      {-0.0005, 0}));
  EXPECT_FALSE(allNear(
      offsets(Builder::path({-0.001, 0, 100, 50}, false), Builder::path({0, 0, 100, 50}, false)),
      {-0.001, 0}));
  EXPECT_EQ(Builder::path({0, 0, 100, 50}, false, 0u), Builder::path({0, 0, 100, 50}, false));
  EXPECT_NE(Builder::path({0, 0, 100, 50}, false, 7u), Builder::path({0, 0, 100, 50}, false));
}

TEST(ScribbledShapes, LoopsFillAndTicks) {
  using Builder = ScribbledShapePathBuilder;
  const QRectF r(0, 0, 120, 80);
  const BezierPath outline = Builder::path(r, false, 3u);
  const BezierPath fill = Builder::fillPath(r, false, 3u);
  ASSERT_EQ(fill.elements().size(), 5u);
  EXPECT_TRUE(
      std::equal(fill.elements().begin(), fill.elements().end(), outline.elements().begin()));
  EXPECT_EQ(Builder::path(r, true, 3u), Builder::fillPath(r, true, 3u));
  const QPointF corners[] = {{0, 0}, {120, 0}, {120, 80}, {0, 80}};
  for (const auto& [path, jitter] : {std::pair{outline, 2.5}, {Builder::path(r, true), 1.5}}) {
    const auto points = endPoints(path);
    for (size_t i = 0; i < points.size(); ++i) {
      const QPointF off = points[i] - corners[i % 4];
      EXPECT_LE(std::abs(off.x()), jitter);
      EXPECT_LE(std::abs(off.y()), jitter);
    }
  }

  const ScribbledShapeModel scribbled;
  EXPECT_EQ(*scribbled.createPath(r, {}), Builder::path(r, false));
  EXPECT_EQ(*scribbled.createFillPath(r, shapetest::previewDrawing()), Builder::fillPath(r, true));
  EXPECT_EQ(endPoints(scribbled.decorationPath(r, {})),
            (std::vector<QPointF>{
                {-5, -5}, {5, 5}, {125, -5}, {115, 5}, {125, 85}, {115, 75}, {-5, 85}, {5, 75}}));
  EXPECT_EQ(scribbled.paintOverflow(r, 1), (EdgeInsets{5, 5, 5, 5}));
  for (const QRectF& bad :
       {QRectF(0, 0, 0, 50), QRectF(0, 0, 50, std::numeric_limits<double>::infinity())}) {
    EXPECT_TRUE(scribbled.createPath(bad, {})->isEmpty());
    EXPECT_TRUE(scribbled.createFillPath(bad, {})->isEmpty());
    EXPECT_FALSE(scribbled.decorationPath(bad, {}));
    EXPECT_EQ(scribbled.paintOverflow(bad, 1), EdgeInsets{});
  }
  // A non-finite origin reads as 0 for the corners.
  const QRectF nanOrigin(std::nan(""), 0, 50, 50);
  for (const QPointF& p : endPoints(scribbled.createPath(nanOrigin, {}))) {
    EXPECT_TRUE(std::isfinite(p.x()));
    EXPECT_LE(std::abs(p.x()), 52.5);
  }
}

TEST(TornPaperShapes, TearsFollowTheIdentifier) {
  const TornPaperShapeModel torn;
  const QRectF r(0, 0, 100, 60);
  const ShapeDrawingOptions a = shapetest::drawingFor(QStringLiteral("a"));
  const ShapeDrawingOptions b = shapetest::drawingFor(QStringLiteral("b"));
  EXPECT_EQ(*torn.createPath(r, a), *torn.createPath(r, a));
  EXPECT_NE(*torn.createPath(r, a), *torn.createPath(r, b));
  EXPECT_EQ(*torn.createFillPath(r, a), *torn.createPath(r, a));
  // Text flows in the unnamed sheet's outline whatever the node.
  EXPECT_EQ(*torn.textFlowPathForNode(r, QStringLiteral("a")), *torn.createPath(r, {}));
  EXPECT_TRUE(torn.textFlowPathWorkScalesWithBoundsLength());
  const ShapeTextInteriorRegion region = torn.textInteriorRegion(r, QStringLiteral("a"), 1);
  EXPECT_EQ(region.guaranteedInnerCore, r);

  // Along the top edge: advances in [4, 12), offsets within ±4, then the corner.
  const OptionalPath tornPath = torn.createPath(r, a);
  const auto& elements = tornPath->elements();
  EXPECT_EQ(elements.front().point, QPointF(0, 0));
  double previous = 0;
  size_t i = 1;
  for (; elements[i].point.x() != 100 || elements[i].point.y() != 0; ++i) {
    const double advance = elements[i].point.x() - previous;
    EXPECT_GE(advance, 4);
    EXPECT_LT(advance, 12);
    EXPECT_LE(std::abs(elements[i].point.y()), 4);
    previous = elements[i].point.x();
  }
  EXPECT_GT(i, 5u);
  EXPECT_EQ(elements.back().kind, PathElement::Kind::close);
}

TEST(TornPaperShapes, SmallestSheet) {
  const TornPaperShapeModel torn;
  EXPECT_TRUE(torn.createPath({0, 0, 4, 50}, {})->isEmpty());
  EXPECT_EQ(torn.paintOverflow({0, 0, 4, 50}, 1), EdgeInsets{});
  EXPECT_FALSE(torn.createPath({0, 0, 4.01, 50}, {})->isEmpty());
  EXPECT_EQ(torn.paintOverflow({0, 0, 4.01, 50}, 1), (EdgeInsets{4, 4, 4, 4}));
  EXPECT_EQ(torn.paintOverflow({std::nan(""), 0, 40, 50}, 1), EdgeInsets{});
  EXPECT_TRUE(torn.createPath({0, std::numeric_limits<double>::infinity(), 40, 50}, {})->isEmpty());
}
