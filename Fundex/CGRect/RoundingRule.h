#pragma once
// The six ways of making a floating-point value integral, shared by the geometry
// helpers. Pure; any thread.

namespace zentact::geometry {

enum class RoundingRule {
  toNearestOrAwayFromZero, // halves away from zero
  toNearestOrEven,         // halves to the even neighbour
  up,                      // ceiling
  down,                    // floor
  towardZero,              // truncation
  awayFromZero,            // ceiling for positive values, floor for negative ones
};

double rounded(double value, RoundingRule rule);

} // namespace zentact::geometry
