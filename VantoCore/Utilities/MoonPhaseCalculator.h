#pragma once
// The moon's principal phases between two Julian days (Meeus, "Astronomical Formulae for
// Calculators": mean synodic month 29.53058868 days, epoch 1900 January 0.5), and the
// Gregorian date of a Julian day. Angles in degrees. Pure functions; any thread.

#include <functional>

namespace zentact::MoonPhaseCalculator {

enum PhaseCode {
  newMoon = 0,
  firstQuarter = 1,
  fullMoon = 2,
  lastQuarter = 3,
  secondFullMoonInMonth = 4
};

double torad(double degrees);
double dsin(double degrees);
double dcos(double degrees);
// The civil (Gregorian) date of the Julian day.
void jyear(double julianDay, long* year, int* month, int* day);
// The mean new moon of lunation k.
double meanphase(double julianDay, double k);
// The true phase (0, 0.25, 0.5 or 0.75) of lunation k; any other phase value gives the
// uncorrected mean time.
double truephase(double k, double phase);
// Calls back, in time order and before returning, for each phase from start to end.
void foreachMoon(double julianStart, double julianEnd,
                 const std::function<void(int code, double julianDay)>& callback);

} // namespace zentact::MoonPhaseCalculator
