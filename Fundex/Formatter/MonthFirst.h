#pragma once
// Whether the current locale writes numeric dates month first (12/15/2023). Any thread.

namespace zentact {

// Reads "12/15/2023", then "15/12/2023", with the locale's pattern for "MMddyyyy"; when
// neither reads (dotted or year-first dates), the pattern decides: day-first patterns
// answer false, every other pattern (year-first too) and none answer true.
bool isMonthFirst();

} // namespace zentact
