#pragma once
// Private to DXCalendarDate: the caches behind one value (shared by its source files).

#include "DXCalendarDate/DXCalendarDate.h"

namespace zentact {

// The fields a value caches: year to second.
inline constexpr basis::CalendarUnits kTimeUnits{
    basis::CalendarUnit::year, basis::CalendarUnit::month,  basis::CalendarUnit::day,
    basis::CalendarUnit::hour, basis::CalendarUnit::minute, basis::CalendarUnit::second};

struct DXCalendarDate::Caches {
  std::optional<basis::Calendar> calendar;
  std::optional<basis::DateComponents> timeComps;
  std::optional<basis::DateComponents> weekDayComps;
  std::unique_ptr<DXCalendarDate> dateOnly;
  std::unique_ptr<DXCalendarDate> startOfDay;
  std::unique_ptr<DXCalendarDate> endOfDay;
  long long dayOfYear = 0;
  long long dayOfCommonEra = 0;

  Caches() = default;
  Caches(const Caches& other)
      : calendar(other.calendar),
        timeComps(other.timeComps),
        weekDayComps(other.weekDayComps),
        dateOnly(other.dateOnly ? std::make_unique<DXCalendarDate>(*other.dateOnly) : nullptr),
        startOfDay(other.startOfDay ? std::make_unique<DXCalendarDate>(*other.startOfDay)
                                    : nullptr),
        endOfDay(other.endOfDay ? std::make_unique<DXCalendarDate>(*other.endOfDay) : nullptr),
        dayOfYear(other.dayOfYear),
        dayOfCommonEra(other.dayOfCommonEra) {}
};

} // namespace zentact
