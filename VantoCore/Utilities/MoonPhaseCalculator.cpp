#include "VantoCore/Utilities/MoonPhaseCalculator.h"

#include <cmath>

namespace zentact::MoonPhaseCalculator {

namespace {
constexpr double kSynodicMonth = 29.53058868;
}

double torad(double degrees) {
  return degrees * 0.017453292519943295;
}
double dsin(double degrees) {
  return std::sin(torad(degrees));
}
double dcos(double degrees) {
  return std::cos(torad(degrees));
}

void jyear(double julianDay, long* year, int* month, int* day) {
  double j = std::floor(julianDay + 0.5) - 1721119;
  const double y = std::floor((4 * j - 1) / 146097);
  j = 4 * j - 1 - 146097 * y;
  double d = std::floor(j / 4);
  j = std::floor((4 * d + 3) / 1461);
  d = std::floor((4 * d + 3 - 1461 * j + 4) / 4);
  const double m = std::floor((5 * d - 3) / 153);
  const double dd = std::floor((5 * d - 3 - 153 * m + 5) / 5);
  double yy = 100 * y + j;
  double mm;
  if (m < 10) {
    mm = m + 3;
  } else {
    mm = m - 9;
    yy += 1;
  }
  if (year) *year = long(yy);
  if (month) *month = int(mm);
  if (day) *day = int(dd);
}

double meanphase(double julianDay, double k) {
  const double t = (julianDay - 2415020.0) / 36525;
  const double t2 = t * t, t3 = t2 * t;
  return 2415020.75933 + kSynodicMonth * k + 0.0001178 * t2 - 0.000000155 * t3 +
         0.00033 * dsin(166.56 + 132.87 * t - 0.009173 * t2);
}

double truephase(double k, double phase) {
  k += phase;
  const double t = k / 1236.85;
  const double t2 = t * t, t3 = t2 * t;
  double p = 2415020.75933 + kSynodicMonth * k + 0.0001178 * t2 - 0.000000155 * t3 +
             0.00033 * dsin(166.56 + 132.87 * t - 0.009173 * t2);
  const double m = 359.2242 + 29.10535608 * k - 0.0000333 * t2 - 0.00000347 * t3;
  const double mprime = 306.0253 + 385.81691806 * k + 0.0107306 * t2 + 0.00001236 * t3;
  const double f = 21.2964 + 390.67050646 * k - 0.0016528 * t2 - 0.00000239 * t3;
  if (phase < 0.01 || std::fabs(phase - 0.5) < 0.01) {
    p += (0.1734 - 0.000393 * t) * dsin(m) + 0.0021 * dsin(2 * m) - 0.4068 * dsin(mprime) +
         0.0161 * dsin(2 * mprime) - 0.0004 * dsin(3 * mprime) + 0.0104 * dsin(2 * f) -
         0.0051 * dsin(m + mprime) - 0.0074 * dsin(m - mprime) + 0.0004 * dsin(2 * f + m) -
         0.0004 * dsin(2 * f - m) - 0.0006 * dsin(2 * f + mprime) + 0.0010 * dsin(2 * f - mprime) +
         0.0005 * dsin(m + 2 * mprime);
  } else if (std::fabs(phase - 0.25) < 0.01 || std::fabs(phase - 0.75) < 0.01) {
    p += (0.1721 - 0.0004 * t) * dsin(m) + 0.0021 * dsin(2 * m) - 0.6280 * dsin(mprime) +
         0.0089 * dsin(2 * mprime) - 0.0004 * dsin(3 * mprime) + 0.0079 * dsin(2 * f) -
         0.0119 * dsin(m + mprime) - 0.0047 * dsin(m - mprime) + 0.0003 * dsin(2 * f + m) -
         0.0004 * dsin(2 * f - m) - 0.0006 * dsin(2 * f + mprime) + 0.0021 * dsin(2 * f - mprime) +
         0.0003 * dsin(m + 2 * mprime) + 0.0004 * dsin(m - 2 * mprime) -
         0.0003 * dsin(2 * m + mprime);
    if (phase < 0.5)
      p += 0.0028 - 0.0004 * dcos(m) + 0.0003 * dcos(mprime);
    else
      p += -0.0028 + 0.0004 * dcos(m) - 0.0003 * dcos(mprime);
  }
  return p;
}

void foreachMoon(double julianStart, double julianEnd,
                 const std::function<void(int, double)>& callback) {
  double a = julianStart - 45;
  long year = 0;
  int month = 0;
  jyear(a, &year, &month, nullptr);
  double k = std::floor((double(year) + double(month - 1) / 12.0 - 1900) * 12.3685);
  double n1 = meanphase(a, k);
  for (;;) {
    a += kSynodicMonth;
    const double n2 = meanphase(a, k + 1);
    if (n1 <= julianStart && n2 > julianStart) break;
    n1 = n2;
    k += 1;
  }
  int previousFullMonth = 0;
  jyear(truephase(k - 1, 0.5), nullptr, &previousFullMonth, nullptr);
  for (;; k += 1) {
    for (int quarter = 0; quarter < 4; ++quarter) {
      const double p = truephase(k, quarter * 0.25);
      if (p > julianEnd) return;
      int code = quarter;
      if (quarter == 2) {
        int fullMonth = 0;
        jyear(p, nullptr, &fullMonth, nullptr);
        code = fullMonth == previousFullMonth ? secondFullMoonInMonth : fullMoon;
        previousFullMonth = fullMonth;
      }
      if (p >= julianStart) callback(code, p);
    }
  }
}

} // namespace zentact::MoonPhaseCalculator
