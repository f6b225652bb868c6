#include "Fundex/CALayer/Layer.h"
#include "Fundex/CATransaction/Transaction.h"
#include "Fundex/CATransform/Transform3D.h"
#include "Fundex/CGColor/ColorHelpers.h"
#include "Fundex/CGPoint/PointHelpers.h"
#include "Fundex/CGRect/OrganicShapeBoundaryGeometry.h"
#include "Fundex/CGRect/RectHelpers.h"
#include "Fundex/CGSize/SizeHelpers.h"

#include "basis/time/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <tuple>

using namespace zentact::geometry;
using zentact::Layer;
using zentact::Transaction;

namespace {

void expectNear(const Transform3D& a, const Transform3D& b) {
  const double* x = &a.m11;
  const double* y = &b.m11;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(x[i], y[i], 1e-12) << "entry " << i;
}

} // namespace

TEST(Geometry, Transactions) {
  EXPECT_FALSE(Transaction::disableActions());
  Transaction::withAnimations(false, 0.3, [] {
    EXPECT_TRUE(Transaction::disableActions());
    EXPECT_EQ(Transaction::animationDuration(), 0.25); // the duration is left alone
  });
  Transaction::withAnimations(true, 0.3, [] {
    EXPECT_FALSE(Transaction::disableActions());
    EXPECT_EQ(Transaction::animationDuration(), 0.3);
    Transaction::disableAnimations([] {
      EXPECT_TRUE(Transaction::disableActions());
      EXPECT_EQ(Transaction::animationDuration(), 0.3); // inherited from the outer transaction
    });
    EXPECT_FALSE(Transaction::disableActions()); // settings last only for the body
  });
  EXPECT_EQ(Transaction::depth(), 0);
  EXPECT_THROW(Transaction::disableAnimations([] { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(Transaction::depth(), 0); // committed even when the body throws
}

TEST(Geometry, LayerPauseAndResumeOnTheVirtualClock) {
  auto clock = std::make_shared<basis::TestClock>();
  basis::Clock::setCurrent(clock);
  using Timing = std::tuple<double, double, double>;
  const auto timing = [](const Layer& l) { return Timing(l.speed, l.timeOffset, l.beginTime); };
  Layer layer;
  layer.resumeAnimation(); // running: nothing happens
  EXPECT_EQ(timing(layer), Timing(1, 0, 0));
  clock->advance(5);
  layer.pauseAnimation();
  EXPECT_TRUE(layer.isPaused());
  const Timing paused = timing(layer);
  clock->advance(1);
  layer.pauseAnimation(); // already paused: nothing happens
  EXPECT_EQ(timing(layer), paused);
  clock->advance(2);
  layer.resumeAnimation();
  EXPECT_FALSE(layer.isPaused());
  EXPECT_EQ(layer.speed, 1);
  EXPECT_EQ(layer.timeOffset, 0);
  EXPECT_DOUBLE_EQ(layer.beginTime, 3); // the time spent paused
  EXPECT_DOUBLE_EQ(layer.convertTime(zentact::currentMediaTime()),
                   std::get<1>(paused)); // continues where it stopped
  basis::Clock::setCurrent(nullptr);
}

TEST(Geometry, Transforms) {
  const double pi = 3.141592653589793;
  expectNear(Transform3D::identity().rotate(Transform3D::Axis::z, degrees(90)),
             Transform3D::makeRotation(pi / 2, 0, 0, 1));
  expectNear(Transform3D::identity().rotate(Transform3D::Axis::x, -degrees(45)),
             Transform3D::makeRotation(-pi / 4, 1, 0, 0));
  EXPECT_EQ(Transform3D::identity().scale(Transform3D::Axis::y, 2),
            Transform3D::makeScale(1, 2, 1));
  EXPECT_EQ(Transform3D::identity().translate(Transform3D::Axis::z, 5),
            Transform3D::makeTranslation(0, 0, 5));
  Transform3D perspective = Transform3D::identity();
  perspective.m34 = -0.002;
  EXPECT_EQ(Transform3D::identity().perspective(defaultPerspective), perspective);
  // The new step applies first, then the receiver: scale after a translation scales the point first.
  const Transform3D moved = Transform3D::makeTranslation(10, 0, 0).scale(Transform3D::Axis::x, 2);
  EXPECT_EQ(moved.toQTransform().map(QPointF(1, 0)), QPointF(12, 0));
  const Transform3D quarter = Transform3D::identity().rotate(Transform3D::Axis::z, degrees(90));
  const QPointF turned = quarter.toQTransform().map(QPointF(1, 0));
  EXPECT_NEAR(turned.x(), 0, 1e-12);
  EXPECT_NEAR(turned.y(), 1, 1e-12);
}

TEST(Geometry, ColoursPointsAndSizes) {
  EXPECT_NEAR(luminanceValue(QColor::fromRgbF(0.9f, 0.9f, 0.9f)), 0.9, 1e-4);
  EXPECT_TRUE(isLight(QColor::fromRgbF(0.9f, 0.9f, 0.9f)));
  EXPECT_NEAR(luminanceValue(QColor(255, 0, 0)), 0.299, 1e-9);
  EXPECT_FALSE(isLight(QColor(255, 0, 0)));
  EXPECT_EQ(luminanceValue(QColor::fromCmykF(0, 0, 0, 0)), 0);
  EXPECT_FALSE(isLight(QColor::fromCmykF(0, 0, 0, 0)));
  EXPECT_EQ(luminanceValue(QColor()), 0);

  EXPECT_EQ(distance(QPointF(5, 5), QPointF(2, 1)), QPointF(3, 4));
  EXPECT_EQ(offset(QPointF(1, 1), 2, -1), QPointF(3, 0));
  EXPECT_EQ(toIntegral(QPointF(1.1, -1.5)), QPointF(2, -1));
  EXPECT_EQ(alignedToHalfPixels(QPointF(1.24, 1.26)), QPointF(1.0, 1.5));
  EXPECT_EQ(alignedToHalfPixels(QPointF(-1.25, 0.75)), QPointF(-1.5, 1.0));
  EXPECT_EQ(rounded(QPointF(3.0, 3.6), RoundingRule::down, true), QPointF(3.5, 4.0));
  EXPECT_EQ(rounded(QPointF(3.0, 3.6), RoundingRule::down), QPointF(3.0, 3.0));
  EXPECT_EQ(rounded(QPointF(2.2, 2.5), RoundingRule::up, true), QPointF(2.5, 3.0));
  EXPECT_EQ(PointHash()(QPointF(0.0, 1)), PointHash()(QPointF(-0.0, 1)));

  EXPECT_EQ(enlarge(QSizeF(10, 20), 4), QSizeF(14, 24));
  EXPECT_EQ(enlarge(QSizeF(-1, 20), 4), QSizeF(-1, 24));
  EXPECT_EQ(enlarge(QSizeF(10, -1), 4), QSizeF(14, -1));
  EXPECT_EQ(enlarge(QSizeF(-1, -1), 4), QSizeF(-1, -1));
  EXPECT_EQ(rounded(QSizeF(2.5, 3.5), RoundingRule::toNearestOrEven), QSizeF(2, 4));
  EXPECT_EQ(rounded(-2.5, RoundingRule::awayFromZero), -3);
  EXPECT_EQ(rounded(-2.5, RoundingRule::towardZero), -2);
}

TEST(Geometry, Rectangles) {
  const QRectF negative(10, 10, -4, 6); // standardised: x from 6 to 10
  EXPECT_EQ(topLeft(negative), QPointF(10, 10));
  EXPECT_EQ(topRight(negative), QPointF(10, 10));
  EXPECT_EQ(bottomLeft(negative), QPointF(6, 16));
  EXPECT_EQ(bottomRight(negative), QPointF(10, 16));
  EXPECT_EQ(center(negative), QPointF(8, 13));
  EXPECT_EQ(midPoint(negative), QPointF(8, 13));
  EXPECT_EQ(absolute(negative, QPointF(3, 4)), negative);
  EXPECT_EQ(relative(negative, QPointF(3, 4)), negative);
  EXPECT_EQ(area(negative), -24);
  EXPECT_EQ(aligned(QRectF(10, 70, 20, 10), QRectF(0, 0, 100, 50), AlignmentMode::vertical),
            QRectF(10, 20, 20, 10));
  EXPECT_EQ(aligned(QRectF(10, 70, 20, 10), QRectF(0, 0, 100, 50), AlignmentMode::horizontal),
            QRectF(40, 70, 20, 10));
  EXPECT_EQ(centered(QRectF(10, 70, 20, 10), QRectF(0, 0, 100, 50)), QRectF(40, 20, 20, 10));
  EXPECT_EQ(scaledBy(QRectF(10, 10, 20, 10), 2), QRectF(0, 5, 40, 20));
  EXPECT_EQ(scaledBy(QRectF(10, 10, 20, 10), 0.5), QRectF(15, 12.5, 10, 5));
  EXPECT_TRUE(scaledBy(QRectF(10, 10, 20, 10), -1).isNull());
  EXPECT_EQ(scaled(QRectF(100, 100, 40, 20), 0.5), QRectF(10, 10, 20, 10));
  EXPECT_EQ(scaled(QRectF(100, 100, 40, 20), 0.5, QSizeF(10, 100)), QRectF(15, 10, 10, 10));
  EXPECT_EQ(rounded(QRectF(0.5, -0.5, 2.4, 2.6)), QRectF(1, -1, 2, 3));
  EXPECT_EQ(alignedToHalfPixels(QRectF(1.24, 1.26, 3.1, 3.3)), QRectF(1.0, 1.5, 3.0, 3.5));
  EXPECT_EQ(RectHash()(QRectF(0.0, 0, 1, 1)), RectHash()(QRectF(-0.0, 0, 1, 1)));
}

TEST(Geometry, OrganicShapeEdges) {
  using G = OrganicShapeBoundaryGeometry;
  EXPECT_EQ(G::scallopMetrics(100, 18),
            (G::ScallopMetrics{6, 16.666666666666668, 7.500000000000001, 3.7500000000000004}));
  EXPECT_EQ(G::scallopMetrics(10, 18), (G::ScallopMetrics{1, 10, 4.5, 2.25}));
  EXPECT_EQ(G::scallopMetrics(5, 18).width, 5);
  struct Row {
    double ratio;
    RoundingRule rule;
    G::EdgeSegments expected;
  } rows[] = {
      {2.5, RoundingRule::toNearestOrAwayFromZero, {3, false}},
      {2.5, RoundingRule::toNearestOrEven, {2, false}},
      {2.5, RoundingRule::down, {2, false}},
      {2.5, RoundingRule::up, {3, false}},
      {0.3, RoundingRule::down, {1, false}},
      {0.3, RoundingRule::towardZero, {1, false}},
      {65536, RoundingRule::toNearestOrAwayFromZero, {65536, false}},
      {65536.6, RoundingRule::toNearestOrAwayFromZero, {65536, true}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(G::edgeSegments(row.ratio, 1, row.rule), row.expected) << row.ratio;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(G::edgeSegments(inf, 18, RoundingRule::toNearestOrAwayFromZero),
            (G::EdgeSegments{65536, true}));
  EXPECT_EQ(G::scallopMetrics(inf, 18).width, 18);
  EXPECT_EQ(G::scallopBumpAmplitude(inf), 4.05);
  for (const double bad : {0.0, -3.0, nan}) {
    EXPECT_EQ(G::edgeSegments(bad, 18, RoundingRule::up), (G::EdgeSegments{1, false}));
    EXPECT_EQ(G::scallopMetrics(bad, 18), (G::ScallopMetrics{1, 0, 0, 0}));
    EXPECT_EQ(G::scallopBumpAmplitude(bad), 0);
    EXPECT_EQ(G::edgeSegments(100, bad, RoundingRule::up), (G::EdgeSegments{1, false}));
  }
  EXPECT_EQ(G::scallopMetrics(100, inf), (G::ScallopMetrics{1, 0, 0, 0}));
  EXPECT_EQ(G::scallopBaselineSize(QSizeF(100, 50)), QSizeF(92, 42));
  EXPECT_EQ(G::scallopBaselineSize(QSizeF(5, 5)), QSizeF(-3, -3));
  EXPECT_EQ(G::curlyBumpAmplitude, 7.896875);
}
