#pragma once
// Date arithmetic and presentation helpers: day numbers since 2001, Julian days, polar
// day, time-zone offsets as text, a locale for the user's preferred language and
// integers as text for people. Pure functions apart from reading the clock and the
// locale; any thread.

#include "basis/time/Date.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <QString>
#include <optional>

namespace zentact {

// Whole days (truncated) in an interval of seconds.
long long daysSinceReference(double seconds);
double timeIntervalForDaysSinceReference(long long days);
// The date that many days after 2001-01-01T00:00:00Z.
basis::Date dateForDaysSinceReference(long long days);
// Julian day: Unix seconds / 86400 + 2440587.5.
double julianDate(basis::Date date);
basis::Date dateFromJulianDate(double julianDay);
// The sun stays up all day at the latitude on the date's day of the year in the zone:
// above 66.4° from day 80 to 266, below -66.4° before day 83 or after day 263.
bool eternalSunshineForDate(basis::Date date, const basis::TimeZone& zone, double latitude);

QString windowsGMTName();
// Both zones have the same offset from GMT at the date; false without a zone.
bool isEquivalentToTimeZone(const basis::TimeZone& zone,
                            const std::optional<basis::TimeZone>& other, basis::Date on);
// The zone's offset now: "GMT+0", "GMT-5", "GMT+5:30"; without the label "-3:30".
QString gmtOffset(const basis::TimeZone& zone);
QString gmtOffsetWithGMTLabel(const basis::TimeZone& zone, bool withLabel);

// The first preferred language with the current locale's region ("de" in the US gives
// de_US); the current locale when either is missing.
basis::Locale currentLocaleForLanguage();

// The integer in a number formatter's default style: plain digits with a sign.
QString stringFromInteger(long long value);

} // namespace zentact
