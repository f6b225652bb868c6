#pragma once
// What the randomised and patterned outlines share: the drawing generator that makes
// them repeat exactly for the same inputs, and the edge walk that lays a pattern along
// the four edges of a rectangle (top, right, bottom, left, clockwise on screen), each
// edge knowing its outward normal. Any thread; a generator belongs to one outline.

#include "Fundex/CGRect/BezierPath.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <functional>

namespace zentact::shapes {

// A linear congruential generator on 32 bits: the same seed always gives the same
// sequence. Only the low 32 bits of a seed matter after the first draw.
class DeterministicRandom {
public:
  explicit DeterministicRandom(std::uint64_t seed) : seed_(seed) {}

  // In [0, 1).
  double next() {
    seed_ = (seed_ * 1664525u + 1013904223u) & 0xffffffffu;
    return static_cast<double>(seed_) / 4294967296.0;
  }
  // In [lo, hi); callers pass lo ≤ hi.
  double next(double lo, double hi) { return lo + next() * (hi - lo); }

  std::uint64_t seed() const { return seed_; }

private:
  std::uint64_t seed_;
};

// One edge of the walk. delta is end − start and length its Euclidean length, which
// is positive and finite when the pattern runs.
struct WalkEdge {
  QPointF start;
  QPointF end;
  QPointF normal;
  QPointF delta;
  double length = 0;
};

// The rectangle as passed in has finite x, y, width and height and a normalised width
// and height above the minimum.
bool edgeWalkAccepts(const QRectF& rect, double minimumSize);

// Adds nothing unless edgeWalkAccepts(). Otherwise moves to the top-left corner (corners
// clamped to finite values), runs the pattern on every edge of positive finite length
// (the pattern starts at the path's current point, which is the edge's start), draws a
// straight line along any other edge, and closes the path.
void walkEdges(geometry::BezierPath& path, const QRectF& rect, double minimumSize,
               const std::function<void(geometry::BezierPath&, const WalkEdge&)>& pattern);

// Per coordinate (a + b) × 0.5, or a × 0.5 + b × 0.5 where the sum overflows.
QPointF overflowSafeMidpoint(const QPointF& a, const QPointF& b);

} // namespace zentact::shapes
