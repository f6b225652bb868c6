#include "CorvaneAppKit/ShapeText/ShapeFlowGeometry.h"

#include "FlowTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zentact::shapes;
using flowtest::polygon;
using zentact::geometry::BezierPath;
using zentact::geometry::EdgeInsets;

namespace {

ShapeFlowGeometry geometryOf(const BezierPath& outline, double labelWidth, double labelHeight,
                             EdgeInsets insets = {}, double minimumBandWidth = 0) {
  return ShapeFlowGeometry(ShapeFlowGeometry::segments(outline), {labelWidth, labelHeight}, {0, 0},
                           insets, minimumBandWidth);
}

} // namespace

TEST(ShapeFlowGeometry, FullNodeRectangleAndItsHalfOpenBottomEdge) {
  const ShapeFlowGeometry g = geometryOf(BezierPath::rect({0, 0, 100, 50}), 100, 50);
  EXPECT_EQ(g.band(10, 10), (FlowBand{0, 100}));
  EXPECT_EQ(g.band(40, 10), std::nullopt);
  EXPECT_EQ(g.bandSelectionPolicy(), ShapeFlowGeometry::BandSelectionPolicy::centerAnchored);
  EXPECT_EQ(g.maximumBandWidth(), 100);
}

TEST(ShapeFlowGeometry, InsetsShrinkEveryBandEdge) {
  const ShapeFlowGeometry g =
      geometryOf(BezierPath::rect({20, 0, 60, 50}), 100, 50, EdgeInsets{0, 5, 0, 5});
  EXPECT_EQ(g.band(10, 10), (FlowBand{25, 75}));
  // The minimum band width drops a band that is too narrow.
  const ShapeFlowGeometry narrow =
      geometryOf(BezierPath::rect({20, 0, 60, 50}), 100, 50, EdgeInsets{0, 5, 0, 5}, 51);
  EXPECT_EQ(narrow.band(10, 10), std::nullopt);
}

TEST(ShapeFlowGeometry, SharedVerticesCrossOnce) {
  const ShapeFlowGeometry g =
      geometryOf(polygon({{50, 0}, {100, 50}, {50, 100}, {0, 50}}), 100, 100);
  EXPECT_EQ(g.intervalsAt(50), (std::vector<FlowBand>{{0, 100}}));
  EXPECT_TRUE(g.intervalsAt(0).empty());
  EXPECT_EQ(g.intervalsAt(25), (std::vector<FlowBand>{{25, 75}}));
}

TEST(ShapeFlowGeometry, LobesAndTheBandChoice) {
  // Two lobes over a shared body: the body spans the centre, so lobe-only lines get
  // no band.
  const ShapeFlowGeometry joined = geometryOf(
      polygon({{10, 0}, {40, 0}, {40, 20}, {60, 20}, {60, 0}, {90, 0}, {90, 50}, {10, 50}}), 100,
      50);
  EXPECT_EQ(joined.bandSelectionPolicy(), ShapeFlowGeometry::BandSelectionPolicy::centerAnchored);
  EXPECT_EQ(joined.band(5, 5), std::nullopt);
  EXPECT_EQ(joined.band(25, 5), (FlowBand{10, 90}));

  // Separate lobes: the wider wins; for equal widths the left one.
  BezierPath lobes = BezierPath::rect({10, 0, 30, 50});
  lobes.append(BezierPath::rect({60, 0, 35, 50}));
  const ShapeFlowGeometry wide = geometryOf(lobes, 100, 50);
  EXPECT_EQ(wide.bandSelectionPolicy(), ShapeFlowGeometry::BandSelectionPolicy::widestDegenerate);
  EXPECT_EQ(wide.band(5, 5), (FlowBand{60, 95}));
  BezierPath even = BezierPath::rect({10, 0, 30, 50});
  even.append(BezierPath::rect({60, 0, 30, 50}));
  EXPECT_EQ(geometryOf(even, 100, 50).band(5, 5), (FlowBand{10, 40}));
}

TEST(ShapeFlowGeometry, MemoKeysOnQuarterPoints) {
  const ShapeFlowGeometry g = geometryOf(BezierPath::rect({0, 0, 100, 50}), 100, 50);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(g.band(10, 0), std::nullopt);
  EXPECT_EQ(g.band(10, nan), std::nullopt);
  EXPECT_EQ(g.band(nan, 10), std::nullopt);
  EXPECT_EQ(g.computationCount(), 0);
  EXPECT_EQ(g.band(10.0, 10), g.band(10.1, 10));
  EXPECT_EQ(g.computationCount(), 1);
  // Copies share the memo.
  const ShapeFlowGeometry copy = g;
  copy.band(10.05, 10);
  EXPECT_EQ(g.computationCount(), 1);

  EXPECT_EQ(QuarterPointCoordinate(10.1).value(), 10.0);
  EXPECT_EQ(QuarterPointCoordinate(1e300).exactOverflowValue, 1e300);
  EXPECT_EQ(QuarterPointCoordinate(-1e300).quarterPoints, std::numeric_limits<std::int64_t>::min());
}

TEST(ShapeFlowGeometry, WidestBandUnderARequest) {
  const ShapeFlowGeometry g =
      geometryOf(polygon({{50, 0}, {100, 50}, {50, 100}, {0, 50}}), 100, 100);
  BandRequest request;
  const double widest = g.widestBandWidth(request);
  EXPECT_GT(widest, 99.9);
  EXPECT_LE(widest, 100);
  request.leftInset = 10;
  EXPECT_NEAR(g.widestBandWidth(request), widest - 10, 1e-9);
  request.minimumX = 200; // right of every band
  EXPECT_EQ(g.widestBandWidth(request), 0);
  EXPECT_EQ(request.constrained({0, 100}), std::nullopt);
  EXPECT_FALSE((BandRequest{std::nan(""), 0, {}, {}, 0, false}).isValid());
  // A flat outline has no scanlines and no bands.
  const ShapeFlowGeometry flat = geometryOf(polygon({{0, 5}, {100, 5}}), 100, 10);
  EXPECT_TRUE(flat.criticalScanlines().empty());
  EXPECT_EQ(flat.widestBandWidth({}), 0);
}

TEST(ShapeFlowGeometry, SegmentsCloseSubpathsAndSortByTopThenLeft) {
  BezierPath path;
  path.moveTo({10, 10});
  path.lineTo({20, 0});
  path.curveTo({30, 10}, {100, 100}, {100, 100}); // counts by its chord
  path.moveTo({0, 5});
  path.lineTo({0, 5});
  const std::vector<FlowSegment> expected = {
      {{10, 10}, {20, 0}}, {{20, 0}, {30, 10}}, {{30, 10}, {10, 10}}};
  EXPECT_EQ(ShapeFlowGeometry::segments(path), expected);
}
