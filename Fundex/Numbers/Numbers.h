#pragma once
// Numeric conversions, rounding to decimal places and to multiples, and time units
// of fixed length. Pure functions; any thread.

#include <QString>

#include <cstdint>

namespace zentact {

// The geometry scalar of the interface: a double.
using CGFloat = double;

inline int boolInt(bool value) {
  return value ? 1 : 0;
}
inline QString boolString(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A geometry scalar as a single-precision float (nearest).
inline float swf(CGFloat value) {
  return static_cast<float>(value);
}
// A geometry scalar truncated toward zero; a value that is not finite or outside the
// signed 64-bit range throws basis::Exception.
std::int64_t swi(CGFloat value);

// The smallest multiple of 0.5 strictly greater than the value
// (2.0 -> 2.5, 2.2 -> 2.5, 2.5 -> 3.0, -0.2 -> 0.0).
double roundedToHalf(double value);
// The value made integral at `places` decimal places, halves away from zero; negative
// places work on tens, hundreds and so on.
double rounded(double value, int places);

// Multiples of `multiple`:
double roundedToNearest(double value, double multiple); // ties to the even multiple
double roundedTowardZero(double value, double multiple);
double roundedAwayFromZero(double value, double multiple); // exact multiples stay
double roundedDown(double value, double multiple);         // toward minus infinity
double roundedUp(double value, double multiple);           // toward plus infinity

// Time units in seconds, of fixed length: a month is 4 weeks (28 days) and a year 12
// such months (336 days). The integer forms throw basis::Exception on overflow; the
// double forms multiply by the same chain of factors (overflow gives infinity).
std::int64_t minutesToSeconds(std::int64_t count);
std::int64_t hoursToSeconds(std::int64_t count);
std::int64_t daysToSeconds(std::int64_t count);
std::int64_t weeksToSeconds(std::int64_t count);
std::int64_t monthToSeconds(std::int64_t count);
std::int64_t yearToSeconds(std::int64_t count);
double minutesToSeconds(double count);
double hoursToSeconds(double count);
double daysToSeconds(double count);
double weeksToSeconds(double count);
double monthToSeconds(double count);
double yearToSeconds(double count);

} // namespace zentact
