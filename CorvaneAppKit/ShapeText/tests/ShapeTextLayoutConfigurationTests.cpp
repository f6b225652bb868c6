#include "CorvaneAppKit/ShapeText/ShapeTextLayoutConfiguration.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zentact::shapes;

namespace {

ShapeTextLayoutConfiguration configuration(ShapeType type, std::optional<double> radius = {},
                                           double strokeWidth = 1) {
  return ShapeTextLayoutConfiguration(type, radius, FlowMode::rectangular, {}, {}, 0, 5, 0,
                                      QStringLiteral("node"), strokeWidth);
}

} // namespace

TEST(ShapeTextLayoutConfiguration, ResolvedFlowModes) {
  using C = ShapeTextLayoutConfiguration;
  EXPECT_EQ(C::resolvedFlowMode(ShapeType::ellipse, {}, true), FlowMode::rectangular);
  EXPECT_EQ(C::resolvedFlowMode(ShapeType::rounded, 0.0, false), FlowMode::rectangular);
  EXPECT_EQ(C::resolvedFlowMode(ShapeType::rounded, 6.0, false), FlowMode::insetRectangular);
  EXPECT_EQ(C::resolvedFlowMode(ShapeType::rounded, {}, false), FlowMode::rectangular);
  EXPECT_EQ(C::resolvedFlowMode(ShapeType::rectangle, 6.0, false), FlowMode::rectangular);
  EXPECT_EQ(C::resolvedFlowMode(ShapeType::line, {}, false), FlowMode::insetRectangular);
  EXPECT_EQ(C::contourHeightFactor(ShapeType::rectangle), std::nullopt);
  EXPECT_EQ(C::contourHeightFactor(ShapeType::line), std::nullopt);
  EXPECT_EQ(C::contourHeightFactor(ShapeType::circle), 1.8);
  EXPECT_EQ(C::contourHeightFactor(ShapeType::diamond), 2.0);
  EXPECT_EQ(C::contourHeightFactor(ShapeType::shield), 2.2);
}

TEST(ShapeTextLayoutConfiguration, ShapeTypeAndEquality) {
  ShapeTextLayoutConfiguration rounded = configuration(ShapeType::rounded, 8.0);
  rounded.setShapeType(ShapeType::rounded);
  EXPECT_EQ(rounded.shapeRepresentation().roundedCornerRadius(), 8.0);
  rounded.setShapeType(ShapeType::pill);
  rounded.setShapeType(ShapeType::rounded);
  EXPECT_EQ(rounded.shapeRepresentation().roundedCornerRadius(), std::nullopt);
  EXPECT_EQ(configuration(ShapeType::rectangle, 6.0).shapeRepresentation().roundedCornerRadius(),
            std::nullopt);

  EXPECT_EQ(configuration(ShapeType::rectangle, {}, 1), configuration(ShapeType::rectangle, {}, 3));
  EXPECT_NE(configuration(ShapeType::line, {}, 1), configuration(ShapeType::line, {}, 3));
  EXPECT_NE(configuration(ShapeType::rounded, 4.0), configuration(ShapeType::rounded));
  ShapeTextLayoutConfiguration negativeZero = configuration(ShapeType::rectangle);
  negativeZero.contentInsets.left = -0.0;
  EXPECT_EQ(negativeZero, configuration(ShapeType::rectangle));
  ShapeTextLayoutConfiguration withNaN = configuration(ShapeType::rectangle);
  withNaN.minimumBandWidth = std::nan("");
  EXPECT_FALSE(withNaN == withNaN);
}

TEST(ShapeTextLayoutConfiguration, CenteredTextCore) {
  const ShapeTextLayoutConfiguration rectangle = configuration(ShapeType::rectangle);
  EXPECT_EQ(rectangle.centeredTextCore(0, 50, {}), QRectF(0, 0, 0, 0));
  EXPECT_EQ(rectangle.centeredTextCore(100, 50, {10, 20, 10, 20}), QRectF(20, 10, 60, 30));
  // Insets larger than the core leave a zero extent at its far edge.
  EXPECT_EQ(rectangle.centeredTextCore(100, 50, {0, 80, 0, 80}), QRectF(80, 0, 0, 50));
  EXPECT_EQ(rectangle.centeredTextCore(100, 50, {0, 120, 0, 0}), QRectF(100, 0, 0, 50));
  // An aspect-locked shape is asked for the node grown by its chrome, then clipped.
  ShapeTextLayoutConfiguration circle = configuration(ShapeType::circle);
  circle.chromeInsets = {10, 10, 10, 10};
  const QRectF core = circle.centeredTextCore(100, 100, {});
  EXPECT_LE(core.right(), 100);
  EXPECT_GE(core.left(), 0);
  EXPECT_NEAR(core.center().x(), 50, 1e-6);
}
