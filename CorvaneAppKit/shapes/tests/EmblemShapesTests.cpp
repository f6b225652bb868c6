#include "CorvaneAppKit/shapes/EmblemShapes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zentact::shapes;

TEST(EmblemShapes, OutlinesPaddingAndSizing) {
  const HeartShapeModel heart;
  const QuatrefoilShapeModel quatrefoil;
  const ShieldShapeModel shield;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const ShapeModel* model :
       {static_cast<const ShapeModel*>(&heart), static_cast<const ShapeModel*>(&quatrefoil),
        static_cast<const ShapeModel*>(&shield)}) {
    for (const QRectF& r : {QRectF(0, 0, 0, 10), QRectF(0, 0, inf, 10), QRectF(0, 0, 10, nan)}) {
      EXPECT_TRUE(model->createPath(r, {})->isEmpty());
    }
    EXPECT_EQ(model->createPath({0, 100, 100, -100}, {}), model->createPath({0, 0, 100, 100}, {}));
    EXPECT_EQ(model->textFlowStyle(), FlowMode::contour);
  }
  EXPECT_EQ(heart.textPaddingInsets({200, 100}), (EdgeInsets{25, 40, 35, 40}));
  const EdgeInsets lobes = quatrefoil.textPaddingInsets({200, 100});
  EXPECT_DOUBLE_EQ(lobes.top, 14);
  EXPECT_DOUBLE_EQ(lobes.left, 28);
  EXPECT_DOUBLE_EQ(lobes.bottom, 14);
  EXPECT_EQ(shield.textPaddingInsets({200, 100}), (EdgeInsets{10, 30, 25, 30}));
  EXPECT_EQ(shield.sizingPolicy(), ShapeSizingPolicy::aspectLocked(0.75, {60, 72}));

  // The heart's top lobes stay at the top edge although two handles lie above it.
  const BezierPath path = *heart.createPath({0, 0, 100, 100}, {});
  EXPECT_NEAR(path.bounds().top(), 0, 0.01);
  EXPECT_LT(path.controlPointBounds().top(), 0);
  EXPECT_EQ(path.elements().front().point, QPointF(14, 62.002));

  // The quatrefoil's lobes touch the middle of each side.
  const QRectF bounds = quatrefoil.createPath({0, 0, 100, 100}, {})->bounds();
  EXPECT_NEAR(bounds.left(), 0, 1e-3);
  EXPECT_NEAR(bounds.bottom(), 100, 1e-3);
}

TEST(EmblemShapes, ShieldPreviewAndInterior) {
  const ShieldShapeModel shield;
  ShapeDrawingOptions preview;
  preview.isPreview = true;
  const QRectF full = shield.createPath({0, 0, 100, 100}, {})->bounds();
  const QRectF small = shield.createPath({0, 0, 100, 100}, preview)->bounds();
  EXPECT_NEAR(full.left(), 6, 0.01);
  EXPECT_NEAR(small.left(), 8, 0.01);
  EXPECT_NEAR(small.top(), 15, 0.1);
  EXPECT_EQ(shield.createFillPath({0, 0, 100, 100}, preview),
            shield.createPath({0, 0, 100, 100}, preview));
  EXPECT_EQ(shield.textFlowPath({0, 0, 100, 100}), shield.createPath({0, 0, 100, 100}, {}));
  // The padded core of the shield is fitted inside its outline.
  const ShapeTextInteriorRegion region = shield.textInteriorRegion({0, 0, 120, 160}, {}, 1);
  EXPECT_TRUE(pathContainsProbePoints(*region.interiorPath, region.guaranteedInnerCore));
  EXPECT_GT(region.guaranteedInnerCore.width(), 0);
}
