#pragma once
// Time intervals built from dates and questions about them: day numbers inside an
// interval, its middle day, the rest of today, and overlap and containment with
// half-open ends. Pure apart from reading the clock (remainingDayInterval); any thread.

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"

#include <cstdint>
#include <optional>

namespace zentact {

// The platform's not-found index.
inline constexpr std::int64_t kNotFound = INT64_MAX;

// From the date to a later `end` (rangeInterval) or from an earlier `start` to the date
// (rangeIntervalFrom). Without inclusiveOfEndDate the last second is left out (never
// below 0). Reversed ends write a diagnostic line and give a zero-length interval at the
// start.
basis::DateInterval rangeInterval(basis::Date date, basis::Date end, bool inclusiveOfEndDate);
basis::DateInterval rangeIntervalFrom(basis::Date date, basis::Date start, bool inclusiveOfEndDate);

// The zero-based day of the date within the interval (both ends inside); kNotFound outside.
std::int64_t index(const basis::DateInterval& interval, basis::Date date,
                   const basis::Calendar& calendar);
// Whole days from start to end, truncated; 0 when the calendar gives no count.
long long days(const basis::DateInterval& interval, const basis::Calendar& calendar);
// The start plus half its whole days (the start itself for one day or less).
basis::Date middleDate(const basis::DateInterval& interval, const basis::Calendar& calendar);
// From now to 23:59:59 of today in the current calendar and the system's zone.
basis::DateInterval remainingDayInterval();

// Containment with the end left out: start <= t < end; a zero-length interval contains
// its own instant.
bool cq_contains(const basis::DateInterval& interval, basis::Date date);
bool cq_contains(const basis::DateInterval& interval, double secondsSinceReferenceDate);
// Overlap of half-open intervals: intervals that only touch do not intersect; a
// zero-length interval intersects one that contains its instant.
bool cq_intersects(const basis::DateInterval& interval, const basis::DateInterval& other);

} // namespace zentact
