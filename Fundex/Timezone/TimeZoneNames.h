#pragma once
// The texts a user sees for a time zone: its localized name (optionally with the city of
// its identifier), the city alone, its offset from GMT, and the difference between two
// zones in hours. Localized names are kept in one process-wide cache, keyed by zone,
// name style, city flag and offset; the locale is not part of the key, so a name once
// looked up stays for the run.
//
// Thread-safety: any thread; the cache has its own lock.

#include "basis/time/Date.h"
#include "basis/time/TimeZone.h"

#include <QString>
#include <optional>

namespace zentact {

// Generic name without an instant; at an instant the daylight-saving or standard name.
// With includeCity, " (City)" is appended. None when the platform has no name.
std::optional<QString> localName(const basis::TimeZone& zone, std::optional<basis::Date> at,
                                 bool includeCity);
std::optional<QString> localName(const basis::TimeZone& zone, std::optional<basis::Date> at);
// The last piece of the name with "_" as spaces: America/Argentina/Buenos_Aires gives
// "Buenos Aires".
QString cityName(const basis::TimeZone& zone);
// "GMT +5:30", "GMT -5", "GMT +0": hours and minutes unpadded, at now.
QString offsetString(const basis::TimeZone& zone);
// This zone's offset minus the other's at now: "+3 hrs", "-1 hr", "+5:30 hrs"; short:
// "+3", "+5.5" for half hours. The unit words are the main bundle's "hr" and "hrs".
QString offset(const basis::TimeZone& zone, const basis::TimeZone& from, bool shortForm);

} // namespace zentact
