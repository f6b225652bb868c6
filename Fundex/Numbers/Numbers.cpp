#include "Fundex/Numbers/Numbers.h"

#include "basis/core/Error.h"

#include <cmath>
#include <initializer_list>

namespace zentact {

std::int64_t swi(CGFloat value) {
  const double truncated = std::trunc(value);
  if (!std::isfinite(truncated) || truncated < -9223372036854775808.0 ||
      truncated >= 9223372036854775808.0)
    throw basis::Exception(QStringLiteral("swi: value outside the 64-bit integer range"));
  return static_cast<std::int64_t>(truncated);
}

double roundedToHalf(double value) {
  const double f = std::floor(value);
  return value < f + 0.5 ? f + 0.5 : f + 1.0;
}

double rounded(double value, int places) {
  const double p = std::pow(10.0, static_cast<double>(places));
  return std::round(value * p) / p;
}

double roundedToNearest(double value, double multiple) {
  return value - std::remainder(value, multiple);
}

double roundedTowardZero(double value, double multiple) {
  return value - std::fmod(value, multiple);
}

double roundedDown(double value, double multiple) {
  if (value >= 0) return value - std::fmod(value, multiple);
  // One double back toward the value keeps an exact multiple where it is.
  const double t = std::nextafter(value - multiple, INFINITY);
  return t - std::fmod(t, multiple);
}

double roundedUp(double value, double multiple) {
  if (value <= 0) return value - std::fmod(value, multiple);
  const double t = std::nextafter(value + multiple, -INFINITY);
  return t - std::fmod(t, multiple);
}

double roundedAwayFromZero(double value, double multiple) {
  if (value >= 0) {
    const double t = std::nextafter(value + multiple, -INFINITY);
    return t - std::fmod(t, multiple);
  }
  return roundedDown(value, multiple);
}

namespace {
std::int64_t multiplyChecked(std::int64_t count, std::initializer_list<int> factors) {
  std::int64_t result = count;
  for (int factor : factors)
    if (__builtin_mul_overflow(result, factor, &result))
      throw basis::Exception(QStringLiteral("time unit conversion overflows 64 bits"));
  return result;
}
double multiplyChain(double count, std::initializer_list<int> factors) {
  for (int factor : factors) count *= factor;
  return count;
}
} // namespace

std::int64_t minutesToSeconds(std::int64_t count) {
  return multiplyChecked(count, {60});
}
std::int64_t hoursToSeconds(std::int64_t count) {
  return multiplyChecked(count, {60, 60});
}
std::int64_t daysToSeconds(std::int64_t count) {
  return multiplyChecked(count, {60, 60, 24});
}
std::int64_t weeksToSeconds(std::int64_t count) {
  return multiplyChecked(count, {60, 60, 24, 7});
}
std::int64_t monthToSeconds(std::int64_t count) {
  return multiplyChecked(count, {60, 60, 24, 7, 4});
}
std::int64_t yearToSeconds(std::int64_t count) {
  return multiplyChecked(count, {60, 60, 24, 7, 4, 12});
}
double minutesToSeconds(double count) {
  return multiplyChain(count, {60});
}
double hoursToSeconds(double count) {
  return multiplyChain(count, {60, 60});
}
double daysToSeconds(double count) {
  return multiplyChain(count, {60, 60, 24});
}
double weeksToSeconds(double count) {
  return multiplyChain(count, {60, 60, 24, 7});
}
double monthToSeconds(double count) {
  return multiplyChain(count, {60, 60, 24, 7, 4});
}
double yearToSeconds(double count) {
  return multiplyChain(count, {60, 60, 24, 7, 4, 12});
}

} // namespace zentact
