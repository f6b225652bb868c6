#include "CorvaneAppKit/shapes/BasicShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zentact::shapes;
using Kind = zentact::geometry::PathElement::Kind;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double k = 1 - std::sqrt(0.5);

// The corner radius of a rounded rectangle path: where its first line starts.
double cornerRadius(const OptionalPath& path, const QRectF& rect) {
  return path->elements().front().point.x() - rect.left();
}

void expectInsets(const EdgeInsets& actual, const EdgeInsets& expected) {
  EXPECT_NEAR(actual.top, expected.top, 1e-4);
  EXPECT_NEAR(actual.left, expected.left, 1e-4);
  EXPECT_NEAR(actual.bottom, expected.bottom, 1e-4);
  EXPECT_NEAR(actual.right, expected.right, 1e-4);
}

} // namespace

TEST(BasicShapes, RoundedRadii) {
  const QRectF r(0, 0, 200, 50);
  EXPECT_DOUBLE_EQ(cornerRadius(RoundedShapeModel().createPath(r, {}), r), 4);

  const AuthoredRoundedShapeModel authored(30);
  EXPECT_DOUBLE_EQ(cornerRadius(authored.createPath(r, {}), r), 25);
  expectInsets(authored.textPaddingInsets(r.size()), {25 * k, 25 * k, 25 * k, 25 * k});
  EXPECT_EQ(authored.textFlowStyle(), FlowMode::insetRectangular);

  const AuthoredRoundedShapeModel square(0);
  EXPECT_EQ(square.createPath(r, {}), BezierPath::rect(r));
  EXPECT_EQ(square.textPaddingInsets(r.size()), EdgeInsets{});
  EXPECT_EQ(square.textFlowStyle(), FlowMode::rectangular);
  EXPECT_EQ(AuthoredRoundedShapeModel(kNaN).textFlowStyle(), FlowMode::insetRectangular);
}

TEST(BasicShapes, Pill) {
  const PillShapeModel pill;
  const QRectF wide(0, 0, 200, 50);
  EXPECT_DOUBLE_EQ(cornerRadius(pill.createPath(wide, {}), wide), 25);
  EXPECT_EQ(pill.textPaddingInsets({200, 50}), (EdgeInsets{0, 29, 0, 29}));
  EXPECT_EQ(pill.contourAdmissionTransitionHeight({200, 50}), 120);
  EXPECT_EQ(pill.textPaddingInsets({40, 100}), (EdgeInsets{0, 16, 0, 16}));
  EXPECT_EQ(pill.contourAlignmentSizingInsets(), (EdgeInsets{0, 4, 0, 4}));
  EXPECT_EQ(pill.textFlowStyle(), FlowMode::contour);
}

TEST(BasicShapes, EllipseAndCircleDifferOnlyInSizing) {
  const EllipseShapeModel ellipse;
  const EllipseShapeModel circle(ShapeType::circle);
  EXPECT_EQ(circle.type(), ShapeType::circle);
  for (const ShapeModel* model :
       {static_cast<const ShapeModel*>(&ellipse), static_cast<const ShapeModel*>(&circle)}) {
    expectInsets(model->textPaddingInsets({100, 50}), {7.3223, 14.6447, 7.3223, 14.6447});
    EXPECT_EQ(model->textFlowStyle(), FlowMode::contour);
  }
  EXPECT_EQ(ellipse.sizingPolicy(), ShapeSizingPolicy::snug({0, 0}));
  EXPECT_EQ(circle.sizingPolicy(), ShapeSizingPolicy::aspectLocked(1.0, {0, 0}));
  // The padded core's corners lie on the ellipse, so the circle's fit search keeps it
  // (within the curve approximation).
  const QRectF core = circle.textInteriorRegion({0, 0, 100, 100}, {}, 1).guaranteedInnerCore;
  EXPECT_NEAR(core.width(), 100 * (1 - 2 * 0.14644660940672627), 0.1);
  EXPECT_FALSE(ellipse.createPath({100, 0, -100, 50}, {})->isEmpty());
}

TEST(BasicShapes, ArchOutline) {
  const auto path = ArchShapeModel().createPath({0, 0, 100, 100}, {});
  const std::vector<zentact::geometry::PathElement> expected = {
      {Kind::moveTo, {0, 100}, {}, {}},
      {Kind::lineTo, {0, 42}, {}, {}},
      {Kind::curveTo, {50, 0}, {0, 42 - 23.1966}, {50 - 27.615, 0}},
      {Kind::curveTo, {100, 42}, {50 + 27.615, 0}, {100, 42 - 23.1966}},
      {Kind::lineTo, {100, 100}, {}, {}},
      {Kind::lineTo, {0, 100}, {}, {}},
      {Kind::close, {0, 100}, {}, {}}};
  ASSERT_EQ(path->elements().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& a = path->elements()[i];
    EXPECT_EQ(a.kind, expected[i].kind);
    EXPECT_NEAR(a.point.x(), expected[i].point.x(), 1e-9);
    EXPECT_NEAR(a.point.y(), expected[i].point.y(), 1e-9);
    EXPECT_NEAR(a.control1.y(), expected[i].control1.y(), 1e-4);
    EXPECT_NEAR(a.control2.x(), expected[i].control2.x(), 1e-4);
  }
  EXPECT_EQ(ArchShapeModel().sizingPolicy(), ShapeSizingPolicy::snug({72, 64}));
}

TEST(BasicShapes, UndrawableRectangles) {
  for (const QRectF& r : {QRectF(0, 0, 0, 10), QRectF(0, 0, 10, kNaN), QRectF(0, 0, kInf, 10)}) {
    EXPECT_TRUE(ArchShapeModel().createPath(r, {})->isEmpty());
    EXPECT_TRUE(EllipseShapeModel().createPath(r, {})->isEmpty());
    EXPECT_TRUE(EllipseShapeModel().textInteriorRegion(r, {}, 1).interiorPath->isEmpty());
  }
  EXPECT_FALSE(RectangleShapeModel().createPath({0, 0, 0, 10}, {})->isEmpty());
  EXPECT_EQ(RectangleShapeModel().textInteriorRegion({5, 5, 50, 20}, {}, 1).guaranteedInnerCore,
            QRectF(5, 5, 50, 20));
}
