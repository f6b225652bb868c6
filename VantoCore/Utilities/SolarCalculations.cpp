#include "VantoCore/Utilities/SolarCalculations.h"

#include <cmath>

namespace zentact {

namespace {

constexpr double kPi = 3.14159265358979323846;
double radians(double degrees) {
  return degrees * kPi / 180;
}
double degrees(double radians) {
  return radians * 180 / kPi;
}

// cos(90.833°): the sun's centre below the horizon at sunrise, refraction included.
constexpr double kCosSunriseZenith = -0.014538080502496963;

double centuries(double julianDay) {
  return (julianDay - 2451545) / 36525;
}

// Sunrise (sign +1) or sunset (-1) in minutes UTC, in two passes.
double sunEvent(double julianDay, double latitude, double longitude, double sign) {
  const auto timeAt = [&](double t) {
    const double equation = calcEquationOfTime(t);
    const double declination = calcSunDeclination(t);
    const double angle = sign * calcHourAngleSunrise(latitude, declination);
    return 720 + 4 * (longitude - degrees(angle)) - equation;
  };
  const double noon = calcSolNoonUTC(julianDay, longitude);
  const double first = timeAt(centuries(julianDay + noon / 1440));
  return timeAt(centuries(julianDay + first / 1440));
}

} // namespace

double calcTimeJulianCent(double julianDay) {
  return centuries(julianDay);
}

double calcGeomMeanLongSun(double t) {
  double l0 = 280.46646 + t * (36000.76983 + 0.0003032 * t);
  l0 = std::fmod(l0, 360);
  if (l0 < 0) l0 += 360;
  return l0;
}

double calcGeomMeanAnomalySun(double t) {
  return 357.52911 + t * (35999.05029 - 0.0001537 * t);
}

double calcEccentricityEarthOrbit(double t) {
  return 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
}

double calcSunEqOfCenter(double t) {
  const double m = radians(calcGeomMeanAnomalySun(t));
  return std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
         std::sin(2 * m) * (0.019993 - 0.000101 * t) + std::sin(3 * m) * 0.000289;
}

double calcSunTrueLong(double t) {
  return calcGeomMeanLongSun(t) + calcSunEqOfCenter(t);
}

double calcSunApparentLong(double t) {
  const double omega = 125.04 - 1934.136 * t;
  return calcSunTrueLong(t) - 0.00569 - 0.00478 * std::sin(radians(omega));
}

double calcMeanObliquityOfEcliptic(double t) {
  const double seconds = 21.448 - t * (46.815 + t * (0.00059 - t * 0.001813));
  return 23 + (26 + seconds / 60) / 60;
}

double calcObliquityCorrection(double t) {
  const double omega = 125.04 - 1934.136 * t;
  return calcMeanObliquityOfEcliptic(t) + 0.00256 * std::cos(radians(omega));
}

double calcSunDeclination(double t) {
  const double e = radians(calcObliquityCorrection(t));
  const double lambda = radians(calcSunApparentLong(t));
  return degrees(std::asin(std::sin(e) * std::sin(lambda)));
}

double calcEquationOfTime(double t) {
  const double epsilon = calcObliquityCorrection(t);
  const double l0 = radians(calcGeomMeanLongSun(t));
  const double e = calcEccentricityEarthOrbit(t);
  const double m = radians(calcGeomMeanAnomalySun(t));
  double y = std::tan(radians(epsilon) / 2);
  y *= y;
  const double value = y * std::sin(2 * l0) - 2 * e * std::sin(m) +
                       4 * e * y * std::sin(m) * std::cos(2 * l0) - 0.5 * y * y * std::sin(4 * l0) -
                       1.25 * e * e * std::sin(2 * m);
  return degrees(value) * 4;
}

double calcHourAngleSunrise(double latitude, double declination) {
  const double phi = radians(latitude), delta = radians(declination);
  return std::acos(kCosSunriseZenith / (std::cos(phi) * std::cos(delta)) -
                   std::tan(phi) * std::tan(delta));
}

double calcHourAngleSunset(double latitude, double declination) {
  return -calcHourAngleSunrise(latitude, declination);
}

double calcSolNoonUTC(double julianDay, double longitude) {
  const double first =
      720 + 4 * longitude - calcEquationOfTime(centuries(julianDay + longitude / 360));
  return 720 + 4 * longitude - calcEquationOfTime(centuries(julianDay - 0.5 + first / 1440));
}

double calcSunriseUTC(double julianDay, double latitude, double longitude) {
  return sunEvent(julianDay, latitude, longitude, 1);
}

double calcSunsetUTC(double julianDay, double latitude, double longitude) {
  return sunEvent(julianDay, latitude, longitude, -1);
}

} // namespace zentact
