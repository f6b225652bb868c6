#include "basis/time/DateComponentsFormatter.h"

#include "TimeTestSupport.h"

#include <gtest/gtest.h>

using basis::CalendarUnit;
using basis::DateComponentsFormatter;
using timetest::utc;

namespace {

DateComponentsFormatter english(DateComponentsFormatter::UnitsStyle style,
                                basis::CalendarUnits units = {}) {
  basis::Calendar calendar;
  calendar.setTimeZone(basis::TimeZone::gmt());
  calendar.setLocale(basis::Locale(QStringLiteral("en_US")));
  DateComponentsFormatter formatter;
  formatter.setCalendar(calendar);
  formatter.setUnitsStyle(style);
  formatter.setAllowedUnits(units);
  return formatter;
}

} // namespace

TEST(DateComponentsFormatter, SpansInAllowedUnits) {
  using S = DateComponentsFormatter::UnitsStyle;
  const basis::CalendarUnits hoursMinutes = CalendarUnit::hour | CalendarUnit::minute;
  const basis::Date start = utc(2024, 1, 31, 10, 0);
  const struct {
    S style;
    basis::CalendarUnits units;
    basis::Date end;
    const char* expected;
    const char* proves;
  } rows[] = {
      {S::full, hoursMinutes, utc(2024, 1, 31, 11, 5, 59), "1 hour, 5 minutes",
       "seconds beyond the units are dropped"},
      {S::shortStyle, hoursMinutes, utc(2024, 1, 31, 11, 5), "1 hr, 5 min", "short words"},
      {S::full, hoursMinutes, utc(2024, 1, 31, 12, 0), "2 hours", "zero units are dropped"},
      {S::full, hoursMinutes, start, "0 minutes", "an empty span shows the smallest unit"},
      {S::full, CalendarUnit::month | CalendarUnit::day, utc(2024, 3, 1, 10, 0), "1 month, 1 day",
       "calendar months: 31 January + 1 month is 29 February"},
      {S::positional, hoursMinutes, utc(2024, 1, 31, 11, 5), "1:05", "positional clock"},
      {S::full, hoursMinutes, utc(2024, 1, 31, 9, 0), "-1 hour", "a span backwards"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(english(row.style, row.units).string(start, row.end), QLatin1String(row.expected))
        << row.proves;
  EXPECT_FALSE(english(S::full).string(start, basis::Date(std::nan(""))));
}

TEST(DateComponentsFormatter, ComponentsAndPadding) {
  using S = DateComponentsFormatter::UnitsStyle;
  basis::DateComponents components;
  components.hour = 0;
  components.minute = 45;
  DateComponentsFormatter positional = english(S::positional);
  EXPECT_EQ(positional.string(components), QStringLiteral("45"));
  positional.setZeroFormatting(DateComponentsFormatter::ZeroFormatting::pad);
  EXPECT_EQ(positional.string(components), QStringLiteral("0:45"));
  basis::DateComponents days;
  days.day = 3;
  EXPECT_EQ(english(S::full).string(days), QStringLiteral("3 days"));
  EXPECT_FALSE(english(S::full).string(basis::DateComponents()));
}
