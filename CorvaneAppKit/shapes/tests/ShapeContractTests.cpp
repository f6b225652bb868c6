#include "CorvaneAppKit/shapes/ShapeModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zentact::shapes;

TEST(ShapeType, RawValuesRoundTripExactly) {
  ASSERT_EQ(allShapeTypes().size(), 49u);
  for (ShapeType type : allShapeTypes()) {
    EXPECT_EQ(shapeTypeFromRawValue(rawValue(type)), type);
  }
  EXPECT_EQ(shapeTypeFromRawValue(u"predefinedProcess"), ShapeType::predefinedProcess);
  EXPECT_EQ(shapeTypeFromRawValue(u"Circle"), std::nullopt);
  EXPECT_EQ(shapeTypeIndex(ShapeType::tapedNoteCorners), 48);
  EXPECT_EQ(rawValue(ShapeType::hexagonStraight), QStringLiteral("hexagonStraight"));
  EXPECT_TRUE(isOrnamentType(ShapeType::parentheses));
  EXPECT_TRUE(isOrnamentType(ShapeType::cornerMarks));
  EXPECT_FALSE(isOrnamentType(ShapeType::arrowLeft));
}

TEST(ShapeSizingPolicy, EqualityComparesCaseAndEveryNumber) {
  const auto locked = ShapeSizingPolicy::aspectLocked(1.0, {72, 64});
  EXPECT_EQ(locked.aspectRatio(), 1.0);
  EXPECT_EQ(locked.minimumSize(), QSizeF(72, 64));
  EXPECT_EQ(ShapeSizingPolicy::snug({0, 0}).aspectRatio(), std::nullopt);
  EXPECT_NE(locked, ShapeSizingPolicy::aspectLocked(1.0, {72, 60}));
  EXPECT_NE(ShapeSizingPolicy::snug({72, 64}), locked);
  const auto withNaN = ShapeSizingPolicy::aspectLocked(std::nan(""), {0, 0});
  EXPECT_FALSE(withNaN == withNaN);
  EXPECT_EQ(roundedCornerInsetFraction(), 1 - std::sqrt(0.5));
}

namespace {

// A model whose padding, policy, style and flow path a test chooses.
class ProbeModel : public BasicShapeModel<ProbeModel> {
public:
  ProbeModel() : BasicShapeModel(ShapeType::circle) {}
  OptionalPath createPath(const QRectF& rect, const ShapeDrawingOptions& options) const override {
    lastIdentifier = options.nodeIdentifier;
    if (!hasPath) {
      return std::nullopt;
    }
    return outline ? *outline : BezierPath::rect(rect);
  }
  EdgeInsets paintOverflow(const QRectF&, double) const override { return {}; }
  EdgeInsets textPaddingInsets(const QSizeF&) const override { return padding; }
  ShapeSizingPolicy sizingPolicy() const override { return policy; }
  FlowMode textFlowStyle() const override { return style; }

  EdgeInsets padding;
  ShapeSizingPolicy policy = ShapeSizingPolicy::aspectLocked(1, {0, 0});
  FlowMode style = FlowMode::contour;
  bool hasPath = true;
  std::optional<BezierPath> outline;
  mutable QString lastIdentifier;
};

} // namespace

TEST(ShapeModelDefaults, PaddedCoreIgnoresNegativeInsetsAndMayLieBeyondTheRectangle) {
  ProbeModel model;
  model.policy = ShapeSizingPolicy::snug({0, 0});
  model.padding = {-5, -5, -5, -5};
  EXPECT_EQ(model.textInteriorRegion({0, 0, 100, 50}, {}, 1).guaranteedInnerCore,
            QRectF(0, 0, 100, 50));
  model.padding = {0, 70, 0, 60};
  model.hasPath = false;
  const ShapeTextInteriorRegion region = model.textInteriorRegion({10, 0, 100, 50}, {}, 1);
  EXPECT_EQ(region.guaranteedInnerCore, QRectF(80, 0, 0, 50));
  EXPECT_FALSE(region.interiorPath);
}

TEST(ShapeModelDefaults, FitSearchShrinksTheCoreIntoTheFlowPath) {
  ProbeModel model;
  // The core inside the outline stays.
  model.padding = {10, 10, 10, 10};
  EXPECT_EQ(model.textInteriorRegion({0, 0, 100, 100}, {}, 1).guaranteedInnerCore,
            QRectF(10, 10, 80, 80));

  // A circle: the square's corners must come within the radius.
  model.padding = {};
  model.outline = BezierPath::oval({0, 0, 100, 100});
  const QRectF core = model.textInteriorRegion({0, 0, 100, 100}, {}, 1).guaranteedInnerCore;
  EXPECT_NEAR(core.width(), 100 * std::sqrt(0.5), 0.2);
  EXPECT_EQ(core.center(), QPointF(50, 50));

  // An outline that holds no probe gives a zero core at the padded core's centre.
  model.outline = BezierPath::rect({500, 500, 1, 1});
  EXPECT_EQ(model.textInteriorRegion({0, 0, 100, 100}, {}, 1).guaranteedInnerCore,
            QRectF(50, 50, 0, 0));
}

TEST(ShapeModelDefaults, OnlyAspectLockedContourShapesProbe) {
  ProbeModel model;
  model.outline = BezierPath::rect({500, 500, 1, 1});
  model.policy = ShapeSizingPolicy::snug({0, 0});
  EXPECT_EQ(model.textInteriorRegion({0, 0, 100, 100}, {}, 1).guaranteedInnerCore,
            QRectF(0, 0, 100, 100));
  model.policy = ShapeSizingPolicy::aspectLocked(1, {0, 0});
  model.style = FlowMode::rectangular;
  EXPECT_EQ(model.textInteriorRegion({0, 0, 100, 100}, {}, 1).guaranteedInnerCore,
            QRectF(0, 0, 100, 100));
}

TEST(ShapeModelDefaults, FlowPathUsesFixedArgumentsAndDropsTheIdentifier) {
  ProbeModel model;
  EXPECT_EQ(model.textFlowPathForNode({0, 0, 10, 10}, QStringLiteral("a")),
            model.textFlowPathForNode({0, 0, 10, 10}, QStringLiteral("b")));
  EXPECT_EQ(model.lastIdentifier, QString());
  model.padding = {1, 2, 3, 4};
  EXPECT_EQ(model.textPaddingInsetsForStroke({10, 10}, 9), model.textPaddingInsets({10, 10}));
  EXPECT_EQ(model.accentPaint(), ShapeAccentPaint::borderTint(0.35));
  EXPECT_FALSE(model.decorationPath({0, 0, 10, 10}, {}));
  EXPECT_EQ(model.createFillPath({0, 0, 10, 10}, {}), model.createPath({0, 0, 10, 10}, {}));
}
