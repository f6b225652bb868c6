#include "CorvaneAppKit/shapes/Polygons.h"

#include "PathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace zentact::shapes;
using Kind = zentact::geometry::PathElement::Kind;

namespace {

void expectPoints(const OptionalPath& path, const std::vector<QPointF>& expected) {
  const std::vector<QPointF> actual = shapetest::endPoints(path);
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-4) << i;
    EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-4) << i;
  }
}

std::vector<std::unique_ptr<ShapeModel>> allPolygons() {
  std::vector<std::unique_ptr<ShapeModel>> models;
  models.push_back(std::make_unique<DiamondShapeModel>());
  models.push_back(std::make_unique<LozengeShapeModel>());
  models.push_back(std::make_unique<HexagonShapeModel>());
  models.push_back(std::make_unique<OctagonShapeModel>());
  models.push_back(std::make_unique<StarShapeModel>());
  models.push_back(std::make_unique<TriangleShapeModel>());
  models.push_back(std::make_unique<HexagonStraightShapeModel>());
  models.push_back(std::make_unique<OctagonStraightShapeModel>());
  models.push_back(std::make_unique<ParallelogramShapeModel>());
  models.push_back(std::make_unique<TrapezoidShapeModel>());
  return models;
}

} // namespace

TEST(Polygons, UndrawableRectanglesGiveEmptyPaths) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& model : allPolygons()) {
    for (const QRectF& r : {QRectF(0, 0, 0, 10), QRectF(0, 0, 10, nan), QRectF(0, 0, inf, 10)}) {
      const OptionalPath path = model->createPath(r, {});
      ASSERT_TRUE(path);
      EXPECT_TRUE(path->isEmpty()) << rawValue(model->type()).toStdString();
    }
    EXPECT_FALSE(model->createPath({100, 0, -100, 50}, {})->isEmpty());
    EXPECT_EQ(model->textFlowStyle(), FlowMode::contour);
  }
}

TEST(Polygons, FixedOutlines) {
  const QRectF square(0, 0, 100, 100);
  expectPoints(DiamondShapeModel().createPath(square, {}),
               {{80.9, 0}, {19.095, 0}, {0, 35.165}, {50, 100}, {100, 33.911}, {80.9, 0}});
  expectPoints(HexagonShapeModel().createPath(square, {}),
               {{50, 0}, {93.3013, 25}, {93.3013, 75}, {50, 100}, {6.6987, 75}, {6.6987, 25}});
  expectPoints(
      HexagonShapeModel().createPath({0, 0, 200, 100}, {}),
      {{100, 0}, {143.3013, 25}, {143.3013, 75}, {100, 100}, {56.6987, 75}, {56.6987, 25}});
  expectPoints(OctagonStraightShapeModel().createPath(square, {}), {{29.688, 100},
                                                                    {0, 70.312},
                                                                    {0, 29.688},
                                                                    {29.688, 0},
                                                                    {70.312, 0},
                                                                    {100, 29.688},
                                                                    {100, 70.312},
                                                                    {70.312, 100},
                                                                    {29.688, 100}});
  expectPoints(TriangleShapeModel().createPath(square, {}),
               {{95, 95.5}, {5, 95.5}, {50, 4.5}, {95, 95.5}});
  const OptionalPath star = StarShapeModel().createPath({0, 0, 104, 104}, {});
  EXPECT_EQ(star->elements()[4].point, QPointF(52, 2));
  EXPECT_NEAR(star->bounds().bottom(), 102, 1e-3);
  // The octagon's rounded corners touch the middle of each side.
  const OptionalPath octagon = OctagonShapeModel().createPath(square, {});
  EXPECT_NEAR(octagon->bounds().top(), 0, 1e-3);
  EXPECT_NEAR(octagon->bounds().left(), 0, 1e-3);
}

TEST(Polygons, StraightHexagon) {
  const HexagonStraightShapeModel model;
  expectPoints(model.createPath({0, 0, 200, 100}, {}), {{2.52145, 50},
                                                        {27.5, 2.5},
                                                        {172.5, 2.5},
                                                        {197.4805, 50},
                                                        {172.5, 97.5},
                                                        {27.5, 97.5},
                                                        {2.52145, 50}});
  EXPECT_EQ(model.createPath({0, 0, 10, 50}, {}), BezierPath::rect({0.25, 0.25, 9.5, 49.5}));
  EXPECT_EQ(model.createPath({0, 0, 12, 50}, {})->elements().size(), 8u);
  ShapeDrawingOptions preview;
  preview.isPreview = true;
  const OptionalPath small = model.createPath({0, 0, 100, 50}, preview);
  // B = (32.5, 17.5, 35, 15) with ends 0.3 of its width.
  EXPECT_NEAR(small->elements()[1].point.x(), 32.5 + 0.3 * 35, 1e-9);
  EXPECT_NEAR(small->elements()[1].point.y(), 17.5, 1e-9);
  EXPECT_NEAR(small->elements()[5].point.y(), 32.5, 1e-9);
  EXPECT_EQ(model.textFlowPath({0, 0, 100, 50}), model.createPath({0, 0, 100, 50}, {}));
}

TEST(Polygons, SlantsAndInsetsGrowSlowlyWithTheWidth) {
  const struct {
    double width;
    double slant;
    double inset;
  } cases[] = {{30, 15, 15},
               {100, 35, 35},
               {200, 55, 36},
               {400, 62.6246, 43.4860},
               {1000, 72.7038, 53.3819},
               {2000, 80, 60},
               {3000, 80, 60}};
  for (const auto& c : cases) {
    EXPECT_NEAR(parallelogramSlant(c.width, false), c.slant, 1e-4) << c.width;
    EXPECT_NEAR(trapezoidTopInset(c.width, false), c.inset, 1e-4) << c.width;
  }
  EXPECT_EQ(parallelogramSlant(200, true), 25);
  EXPECT_EQ(trapezoidTopInset(200, true), 15);
  // Narrow nodes keep the minimum and are drawn as built, sides crossing or outside R.
  expectPoints(ParallelogramShapeModel().createPath({0, 0, 10, 50}, {}),
               {{15, 0}, {0, 50}, {-5, 50}, {10, 0}, {15, 0}});
  expectPoints(TrapezoidShapeModel().createPath({0, 0, 20, 50}, {}),
               {{15, 0}, {0, 50}, {20, 50}, {5, 0}, {15, 0}});
}

TEST(Polygons, InteriorRegions) {
  const ShapeTextInteriorRegion lozenge =
      LozengeShapeModel().textInteriorRegion({0, 0, 160, 100}, {}, 1);
  EXPECT_NEAR(lozenge.guaranteedInnerCore.x(), 43.0859375, 1e-9);
  EXPECT_NEAR(lozenge.guaranteedInnerCore.y(), 23.08349609375, 1e-9);
  EXPECT_NEAR(lozenge.guaranteedInnerCore.width(), 73.828125, 1e-9);
  EXPECT_NEAR(lozenge.guaranteedInnerCore.height(), 53.8330078125, 1e-9);
  EXPECT_EQ(TriangleShapeModel().textInteriorRegion({0, 0, 100, 100}, {}, 1).guaranteedInnerCore,
            QRectF(25, 35, 50, 55));
  EXPECT_EQ(DiamondShapeModel().textInteriorRegion({0, 0, 0, 100}, {}, 1).guaranteedInnerCore,
            QRectF(0, 50, 0, 0));
  EXPECT_EQ(StarShapeModel().textPaddingInsets({100, 60}), (EdgeInsets{18, 18, 18, 18}));
  EXPECT_EQ(HexagonShapeModel().sizingPolicy(),
            ShapeSizingPolicy::aspectLocked(0.8660254037844386, {0, 0}));
  EXPECT_EQ(TrapezoidShapeModel().topInsetRatio(), 0.18);
}
