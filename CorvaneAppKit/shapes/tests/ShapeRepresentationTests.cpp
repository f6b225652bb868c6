#include "CorvaneAppKit/shapes/ShapeRepresentation.h"

#include "CorvaneAppKit/shapes/BasicShapes.h"
#include "CorvaneAppKit/shapes/Polygons.h"

#include "basis/core/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zentact::shapes;

TEST(ShapeRepresentation, ModelChoice) {
  const ShapeRepresentation rectangle(ShapeType::rectangle, 12.0);
  EXPECT_EQ(rectangle.roundedCornerRadius(), std::nullopt);
  EXPECT_TRUE(dynamic_cast<const RectangleShapeModel*>(&rectangle.model()));
  const ShapeRepresentation authored(ShapeType::rounded, 12.0);
  EXPECT_EQ(authored.roundedCornerRadius(), 12.0);
  EXPECT_EQ(dynamic_cast<const AuthoredRoundedShapeModel&>(authored.model()).cornerRadius(), 12);
  EXPECT_TRUE(
      dynamic_cast<const RoundedShapeModel*>(&ShapeRepresentation(ShapeType::rounded).model()));
  EXPECT_EQ(ShapeRepresentation(ShapeType::rounded, -3.0).roundedCornerRadius(), -3.0);
  EXPECT_EQ(makeShapeModel(ShapeType::circle)->type(), ShapeType::circle);
  EXPECT_EQ(dynamic_cast<const TrapezoidShapeModel&>(*makeShapeModel(ShapeType::trapezoid))
                .topInsetRatio(),
            0.18);
  // Copies own their model.
  ShapeRepresentation copy = authored;
  EXPECT_EQ(&copy.model() == &authored.model(), false);
  EXPECT_EQ(copy.model().type(), ShapeType::rounded);
  // Every type's model carries its type.
  for (ShapeType type : allShapeTypes()) {
    EXPECT_EQ(makeShapeModel(type)->type(), type);
  }
}

TEST(ShapeRepresentation, Padding) {
  EXPECT_EQ(ShapeRepresentation(ShapeType::parentheses).paddingInsets({100, 40}, 9),
            (EdgeInsets{4, 4, 4, 4}));
  const double k = roundedCornerInsetFraction();
  const EdgeInsets wide =
      ShapeRepresentation(ShapeType::rounded, 1000.0).enclosingPaddingInsets({100, 40}, 8, {}, 1);
  EXPECT_NEAR(wide.top, 40 * k, 1e-9);
  const EdgeInsets small =
      ShapeRepresentation(ShapeType::rounded, 10.0).enclosingPaddingInsets({100, 40}, 8, {}, 1);
  EXPECT_NEAR(small.left, 10 * k, 1e-9);
  EXPECT_EQ(ShapeRepresentation(ShapeType::line).paddingInsets({100, 40}, 2),
            (EdgeInsets{0, 0, 2, 0}));
}

TEST(ShapeRepresentation, ConstrainedNodeSize) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ShapeRepresentation rectangle(ShapeType::rectangle);
  const ShapeRepresentation arch(ShapeType::arch);
  const ShapeRepresentation circle(ShapeType::circle);
  EXPECT_EQ(rectangle.constrainedNodeSize({50, 30}, WidthIntent::authoredMinimum(120)),
            QSizeF(50, 30));
  EXPECT_EQ(arch.constrainedNodeSize({50, 30}, WidthIntent::automatic(500)), QSizeF(72, 64));
  EXPECT_EQ(arch.constrainedNodeSize({50, 30}, WidthIntent::authoredExact(100)), QSizeF(100, 64));
  EXPECT_EQ(circle.constrainedNodeSize({120, 80}, WidthIntent::automatic(0)), QSizeF(120, 120));
  EXPECT_EQ(circle.constrainedNodeSize({80, 120}, WidthIntent::automatic(0)), QSizeF(120, 120));
  EXPECT_EQ(circle.constrainedNodeSize({0, 50}, WidthIntent::automatic(0)), QSizeF(0, 50));
  const QSizeF bad = circle.constrainedNodeSize({nan, 50}, WidthIntent::automatic(0));
  EXPECT_TRUE(std::isnan(bad.width()));
  EXPECT_EQ(circle.constrainedNodeSize({50, -1}, WidthIntent::automatic(0)), QSizeF(50, -1));
  // A hexagon's ratio does not divide evenly; the snap keeps whole points whole.
  const QSizeF hexagon =
      ShapeRepresentation(ShapeType::hexagon).constrainedNodeSize({100, 50}, WidthIntent{});
  EXPECT_NEAR(hexagon.height(), 100 / hexagonAspectRatio(), 1e-9);
}

TEST(ShapeRepresentation, LineAndBubbleHelpers) {
  EXPECT_FALSE(ShapeRepresentation(ShapeType::rectangle).underlineGeometry({0, 0, 10, 10}, 1));
  const auto doubleRule =
      ShapeRepresentation(ShapeType::doubleLine).underlineGeometry({0, 0, 100, 40}, 1);
  ASSERT_TRUE(doubleRule);
  EXPECT_EQ(doubleRule->segments().size(), 2u);
  EXPECT_FALSE(ShapeRepresentation(ShapeType::pill)
                   .createTaillessCommunicationBubbleBodyPath({0, 0, 10, 10}));
  EXPECT_FALSE(
      ShapeRepresentation(ShapeType::pill).taillessCommunicationBubbleTextPaddingInsets({10, 10}));
  EXPECT_TRUE(ShapeRepresentation(ShapeType::speechBubble)
                  .createTaillessCommunicationBubbleBodyPath({0, 0, 10, 10}));
  EXPECT_FALSE(ShapeRepresentation(ShapeType::parentheses).createPath({0, 0, 10, 10}, {}));
}
