#include "Fundex/CGRect/RoundingRule.h"

#include <cmath>

namespace zentact::geometry {

double rounded(double value, RoundingRule rule) {
  switch (rule) {
    case RoundingRule::toNearestOrAwayFromZero:
      return std::round(value);
    case RoundingRule::toNearestOrEven:
      return std::nearbyint(value); // the default FE_TONEAREST mode
    case RoundingRule::up:
      return std::ceil(value);
    case RoundingRule::down:
      return std::floor(value);
    case RoundingRule::towardZero:
      return std::trunc(value);
    case RoundingRule::awayFromZero:
      return value < 0 ? std::floor(value) : std::ceil(value);
  }
  return value;
}

} // namespace zentact::geometry
