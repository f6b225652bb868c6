// Line bands of contour flow on the cloud outline of a 400 × 300 node: 10,000 queries
// through the memo (cold: a fresh geometry per batch; warm: repeated lines), beside a
// brute-force scanline intersection of the flattened polygon.
#include "CorvaneAppKit/ShapeText/ShapeFlowGeometry.h"
#include "CorvaneAppKit/shapes/CloudShapes.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace zentact::shapes;
using zentact::geometry::BezierPath;

namespace {

constexpr int kQueries = 10'000;
constexpr double kLineHeight = 14;

BezierPath flattenedOutline() {
  BezierPath path;
  for (const QPolygonF& polygon : cloudOutlinePath({0, 0, 400, 300}, false).flattened()) {
    for (qsizetype i = 0; i < polygon.size(); ++i) {
      i == 0 ? path.moveTo(polygon[i]) : path.lineTo(polygon[i]);
    }
    path.close();
  }
  return path;
}

ShapeFlowGeometry makeGeometry() {
  return ShapeFlowGeometry(ShapeFlowGeometry::segments(flattenedOutline()), {400, 300}, {0, 0}, {},
                           0);
}

// The top of query i: distinct quarter points over the height when cold, a handful of
// repeated lines when warm.
double topOf(int i, bool repeated) {
  return repeated ? (i % 20) * kLineHeight : (i % 1140) * 0.25;
}

void coldBands(benchmark::State& state) {
  for (auto _ : state) {
    const ShapeFlowGeometry geometry = makeGeometry();
    for (int i = 0; i < kQueries; ++i) {
      benchmark::DoNotOptimize(geometry.band(topOf(i, false), kLineHeight));
    }
  }
}

void memoisedBands(benchmark::State& state) {
  const ShapeFlowGeometry geometry = makeGeometry();
  for (auto _ : state) {
    for (int i = 0; i < kQueries; ++i) {
      benchmark::DoNotOptimize(geometry.band(topOf(i, true), kLineHeight));
    }
  }
}

void bruteForceScanlines(benchmark::State& state) {
  const std::vector<QPolygonF> polygons = cloudOutlinePath({0, 0, 400, 300}, false).flattened();
  for (auto _ : state) {
    for (int i = 0; i < kQueries; ++i) {
      const double top = topOf(i, false);
      double lo = -1e300;
      double hi = 1e300;
      for (double y : {top, top + kLineHeight}) {
        std::vector<double> xs;
        for (const QPolygonF& polygon : polygons) {
          for (qsizetype k = 0; k + 1 < polygon.size(); ++k) {
            const QPointF a = polygon[k];
            const QPointF b = polygon[k + 1];
            if ((a.y() <= y) != (b.y() <= y)) {
              xs.push_back(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()));
            }
          }
        }
        std::sort(xs.begin(), xs.end());
        if (xs.size() >= 2) {
          lo = std::max(lo, xs.front());
          hi = std::min(hi, xs.back());
        }
      }
      benchmark::DoNotOptimize(lo);
      benchmark::DoNotOptimize(hi);
    }
  }
}

} // namespace

BENCHMARK(coldBands)->Unit(benchmark::kMillisecond);
BENCHMARK(memoisedBands)->Unit(benchmark::kMillisecond);
BENCHMARK(bruteForceScanlines)->Unit(benchmark::kMillisecond);
