#pragma once
// Solar noon, sunrise and sunset in minutes after 00:00 UTC for a Julian day and a place
// (NOAA Solar Calculator equations after Meeus, "Astronomical Algorithms"; standard
// sunrise zenith 90.833°). Longitudes count west as positive. t is Julian centuries since
// J2000.0. Pure functions; any thread.

namespace zentact {

double calcTimeJulianCent(double julianDay);
double calcGeomMeanLongSun(double t);
double calcGeomMeanAnomalySun(double t);
double calcEccentricityEarthOrbit(double t);
double calcSunEqOfCenter(double t);
double calcSunTrueLong(double t);
double calcSunApparentLong(double t);
double calcMeanObliquityOfEcliptic(double t);
double calcObliquityCorrection(double t);
double calcSunDeclination(double t);
// Minutes.
double calcEquationOfTime(double t);
// Radians; the sunset angle is the negative of the sunrise one.
double calcHourAngleSunrise(double latitude, double declination);
double calcHourAngleSunset(double latitude, double declination);

double calcSolNoonUTC(double julianDay, double longitude);
// Not a number when the sun does not rise (or set) that day.
double calcSunriseUTC(double julianDay, double latitude, double longitude);
double calcSunsetUTC(double julianDay, double latitude, double longitude);

} // namespace zentact
