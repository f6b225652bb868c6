#include "CorvaneAppKit/ShapeText/ShapeFlowGeometry.h"

#include "CorvaneAppKit/shapes/CloudShapes.h"

#include "FlowTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zentact::shapes;
using flowtest::polygon;
using zentact::geometry::BezierPath;

namespace {

ShapeFlowGeometry geometryOf(const BezierPath& outline, const QSizeF& label,
                             double minimumBandWidth = 0) {
  return ShapeFlowGeometry(ShapeFlowGeometry::segments(outline), label, {0, 0}, {},
                           minimumBandWidth);
}

BandRequest widthRequest(double minimumWidth, bool searchesPastNarrowBands) {
  BandRequest request;
  request.minimumWidth = minimumWidth;
  request.searchesPastNarrowBands = searchesPastNarrowBands;
  return request;
}

// Every quarter point from the top down, as the search would find it without analysis.
std::optional<BandPlacement> scanEveryQuarterPoint(const ShapeFlowGeometry& g,
                                                   const BandRequest& request, double top,
                                                   double height, double maximumTop) {
  for (double y = top; y <= maximumTop; y += 0.25) {
    const std::optional<FlowBand> band = g.band(y, height);
    if (!band) {
      continue;
    }
    if (auto constrained = request.constrained(*band)) {
      return BandPlacement{y, constrained->lower, constrained->upper};
    }
    if (!request.searchesPastNarrowBands) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// An upward triangle whose band at top t is [50 − t/2, 50 + t/2] for lines of any height.
const BezierPath kTriangle = polygon({{50, 0}, {100, 100}, {0, 100}});

} // namespace

TEST(BandCandidateTops, VerticalSidesOnlyEnterAndLeave) {
  // The line's top and bottom edges meet the rectangle's top and bottom edges.
  const ShapeFlowGeometry g = geometryOf(BezierPath::rect({0, 10, 100, 50}), {100, 80});
  EXPECT_EQ(g.candidateTops(widthRequest(10, true), 0.5, 10, 70),
            (std::vector<double>{0.5, 10, 50, 60, 70}));
  EXPECT_EQ(g.candidateTops(widthRequest(10, true), 3, 10, 3), (std::vector<double>{3}));
}

TEST(BandCandidateTops, WidthThresholdsOfATriangle) {
  const ShapeFlowGeometry g = geometryOf(kTriangle, {100, 100}, 20);
  const std::vector<double> tops = g.candidateTops(widthRequest(40, true), 0, 10, 80);
  auto near = [&tops](double value) {
    return std::any_of(tops.begin(), tops.end(),
                       [value](double t) { return std::abs(t - value) < 1e-9; });
  };
  // The clipped width reaches the minimum band width, then the request's minimum width.
  EXPECT_TRUE(near(20));
  EXPECT_TRUE(near(40));
  EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
  EXPECT_EQ(tops.front(), 0);
  EXPECT_EQ(tops.back(), 80);
  // A request that gives up at narrow bands does not look for its own width.
  EXPECT_FALSE(std::any_of(g.candidateTops(widthRequest(40, false), 0, 10, 80).begin(),
                           g.candidateTops(widthRequest(40, false), 0, 10, 80).end(),
                           [](double t) { return std::abs(t - 40) < 1e-9; }));
}

TEST(FirstFittingBand, FindsTheEarliestGridTop) {
  const ShapeFlowGeometry g = geometryOf(kTriangle, {100, 100});
  EXPECT_EQ(g.firstFittingBand(widthRequest(40, true), 0, 10, 80), (BandPlacement{40, 30, 70}));
  // Between grid tops the next grid top wins.
  EXPECT_EQ(g.firstFittingBand(widthRequest(40.3, true), 0, 10, 80),
            (BandPlacement{40.5, 29.75, 70.25}));
  // The grid is anchored at the requested top.
  EXPECT_EQ(g.firstFittingBand(widthRequest(40, true), 0.1, 10, 80)->top, 40.1);
  // A band too narrow at the start ends the search unless the request searches on.
  EXPECT_EQ(g.firstFittingBand(widthRequest(40, false), 5, 10, 80), std::nullopt);
  // A fitting start is answered at once.
  EXPECT_EQ(g.firstFittingBand(widthRequest(40, false), 60, 10, 80), (BandPlacement{60, 20, 80}));
  // Limits beyond the fitting range.
  EXPECT_EQ(g.firstFittingBand(widthRequest(40, true), 0, 10, 39.75), std::nullopt);
  EXPECT_EQ(g.firstFittingBand(widthRequest(40, true), 50, 10, 49), std::nullopt);
  EXPECT_EQ(g.firstFittingBand(widthRequest(40, true), 30, 10, 30), std::nullopt);
  // The request's limits: a left limit at 45 leaves [45, 50 + t/2] ≥ 20 from t = 30.
  BandRequest limited = widthRequest(20, true);
  limited.minimumX = 45;
  EXPECT_EQ(g.firstFittingBand(limited, 0, 10, 80), (BandPlacement{30, 45, 65}));
  limited.maximumX = 40;
  EXPECT_EQ(g.firstFittingBand(limited, 0, 10, 80), std::nullopt);

  for (const auto& [top, height, maximumTop] :
       {std::tuple{std::nan(""), 10.0, 80.0}, {0.0, 0.0, 80.0}, {0.0, 10.0, INFINITY}}) {
    EXPECT_EQ(g.firstFittingBand(widthRequest(1, true), top, height, maximumTop), std::nullopt);
  }
  BandRequest invalid = widthRequest(1, true);
  invalid.leftInset = INFINITY;
  EXPECT_EQ(g.firstFittingBand(invalid, 0, 10, 80), std::nullopt);
}

TEST(FirstFittingBand, AgreesWithAScanOfEveryQuarterPoint) {
  // A cloud outline, flattened: many short segments, two lobes at the top.
  const BezierPath flat = flowtest::flattenedPath(cloudOutlinePath({0, 0, 400, 300}, false));
  const ShapeFlowGeometry g(ShapeFlowGeometry::segments(flat), {380, 280}, {10, 10}, {0, 4, 0, 6},
                            8);
  int found = 0;
  for (double minimumWidth : {30.0, 120.0, 250.0, 340.0}) {
    for (bool searches : {true, false}) {
      for (double top : {-20.0, 0.0, 13.3, 150.0}) {
        BandRequest request = widthRequest(minimumWidth, searches);
        request.leftInset = 2;
        SCOPED_TRACE(std::to_string(minimumWidth) + " " + std::to_string(top));
        const auto expected = scanEveryQuarterPoint(g, request, top, 17, 270);
        EXPECT_EQ(g.firstFittingBand(request, top, 17, 270), expected);
        found += expected ? 1 : 0;
      }
    }
  }
  EXPECT_GT(found, 8);
}

TEST(FirstFittingBand, TopsBeyondTheQuarterPointRangeAreBisectedAsDoubles) {
  // A triangle 4e18 points tall: its band at top t is 100 · t / 4e18 wide, so a width of
  // 62.5 first fits at 2.5e18, far beyond the integer grid of quarter points.
  const ShapeFlowGeometry g = geometryOf(polygon({{50, 0}, {100, 4e18}, {0, 4e18}}), {100, 4e18});
  const std::optional<BandPlacement> placement =
      g.firstFittingBand(widthRequest(62.5, true), 0, 1e15, 3.5e18);
  ASSERT_TRUE(placement);
  EXPECT_NEAR(placement->top / 2.5e18, 1, 1e-9);
  EXPECT_GE(placement->maxX - placement->minX, 62.5);
  EXPECT_EQ(QuarterPointCoordinate(placement->top).exactOverflowValue, placement->top);
}
