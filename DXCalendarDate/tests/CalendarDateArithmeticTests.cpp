#include "CalendarDateFixture.h"
#include "DXCalendarDate/DXCalendarDate.h"

#include <gtest/gtest.h>

using namespace zentact;
using basis::Date;
using basis::TimeZone;

using namespace zentact::testing;
using CalendarDateArithmeticTest = CalendarDateTest;

TEST_F(CalendarDateArithmeticTest, AdditionClampsAndKeepsWallClock) {
  const DXCalendarDate jan31(2024, 1, 31, 10, 0, 0, newYork);
  const DXCalendarDate feb = jan31.dateByAddingMonths(1);
  EXPECT_EQ(feb.monthOfYear(), 2);
  EXPECT_EQ(feb.dayOfMonth(), 29);
  EXPECT_EQ(feb.hourOfDay(), 10);
  // 9 March to 10 March 2024 crosses the spring-forward change in New York.
  const DXCalendarDate before(2024, 3, 9, 9, 0, 0, newYork);
  const DXCalendarDate after = before.dateByAddingDays(1);
  EXPECT_EQ(after.hourOfDay(), 9);
  EXPECT_EQ(after.timeIntervalSinceDate(before), 23 * 3600);
  EXPECT_EQ(before.dateByAddingWeeks(1).dayOfMonth(), 16);
  EXPECT_EQ(before.dateByAddingYears(1, 1, 0, 1, 1, 1, 0).description(),
            QStringLiteral("2025-04-10 10:01:00 -0400"));
}

TEST_F(CalendarDateArithmeticTest, DifferencesAndDistances) {
  const DXCalendarDate start(2022, 1, 10, 0, 0, 0, newYork);
  const DXCalendarDate end(2024, 3, 15, 0, 0, 0, newYork);
  long long days = 0, years = 0;
  end.years(nullptr, nullptr, &days, nullptr, nullptr, nullptr, start);
  EXPECT_EQ(days, 795);
  end.years(&years, nullptr, &days, nullptr, nullptr, nullptr, start);
  EXPECT_EQ(years, 2);
  EXPECT_EQ(days, 65); // 10 January 2024 to 15 March 2024

  const DXCalendarDate ten(2024, 3, 5, 10, 0, 0, newYork);
  const DXCalendarDate halfPastTwelve(2024, 3, 5, 12, 30, 0, newYork);
  EXPECT_DOUBLE_EQ(ten.hoursTo(halfPastTwelve), 2.5);
  EXPECT_DOUBLE_EQ(halfPastTwelve.hoursTo(ten), -2.5);

  // Today is 5 March in New York (09:07 local).
  const DXCalendarDate tomorrowLate(2024, 3, 6, 23, 59, 0, newYork);
  const DXCalendarDate tomorrowEarly(2024, 3, 6, 0, 0, 0, newYork);
  const DXCalendarDate yesterday(2024, 3, 4, 0, 30, 0, newYork);
  EXPECT_EQ(tomorrowLate.daysSinceToday(), 1);
  EXPECT_EQ(tomorrowEarly.daysSinceToday(), 1);
  EXPECT_TRUE(tomorrowLate.isDateTomorrow());
  EXPECT_EQ(yesterday.daysSinceToday(), -1);
  EXPECT_TRUE(yesterday.isDateYesterday());
  EXPECT_TRUE(DXCalendarDate().isDateToday());

  // Local midnights of zones far apart: consecutive dates can be 0 days apart.
  const DXCalendarDate tokyo(2024, 3, 6, 8, 0, 0, zone("Asia/Tokyo")); // midnight 5 March 15:00 UTC
  const DXCalendarDate honolulu(2024, 3, 5, 8, 0, 0,
                                zone("Pacific/Honolulu")); // midnight 5 March 10:00 UTC
  EXPECT_EQ(honolulu.daysTo(tokyo), 0);
  // A plain date is read in the receiver's zone.
  EXPECT_EQ(honolulu.daysTo(Date(kMarch5 + 86400)), 1);
}

TEST_F(CalendarDateArithmeticTest, DayCountersAndWeekdays) {
  const TimeZone utc = DXCalendarDate::universalTimezone();
  const struct {
    int year, month, day, hour;
    long long expected;
  } rows[] = {
      {2001, 1, 1, 9, 0}, // the reference day itself
      {2001, 1, 2, 0, 1},
      {2000, 12, 31, 6, 0},   // after its midnight: less than a whole day back
      {2000, 12, 30, 12, -1}, // truncated toward zero
      {2000, 12, 30, 0, -2},
  };
  for (const auto& row : rows) {
    const DXCalendarDate value(row.year, row.month, row.day, row.hour, 0, 0, utc);
    EXPECT_EQ(value.dayOfCommonEra(), row.expected)
        << row.year << "-" << row.month << "-" << row.day;
    EXPECT_EQ(value.dayOfCommonEra(), row.expected) << "second call (cached or recomputed)";
  }
  DXCalendarDate sunday(2024, 3, 3, 10, 0, 0, newYork);
  EXPECT_EQ(sunday.dayOfWeek(), 0);
  sunday.setTimeZone(newYork, 1); // Monday first
  EXPECT_EQ(sunday.dayOfWeek(), 0);
  EXPECT_EQ(DXCalendarDate(2024, 12, 31, 10, 0, 0, newYork).dayOfYear(), 366);
}

TEST_F(CalendarDateArithmeticTest, TimeOfDay) {
  const struct {
    int hour, minute, second;
    std::uint32_t units;
    bool timeSet;
    double expected;
  } rows[] = {
      {0, 0, 0, 0, false, 0},       // midnight has no time
      {0, 0, 1, 0, true, 1},        // one second past it has
      {12, 34, 56, 0, true, 45296}, // 0 means hour, minute and second
      {12, 34, 56, 64, true, 2040}, // minutes alone
      {12, 34, 56, 32 | 128, true, 43256},
  };
  for (const auto& row : rows) {
    const DXCalendarDate value(2024, 3, 5, row.hour, row.minute, row.second, newYork);
    EXPECT_EQ(value.isTimeSet(), row.timeSet) << row.hour << ":" << row.minute << ":" << row.second;
    EXPECT_EQ(value.timeOnlyForUnits(row.units), row.expected) << row.units;
  }
  EXPECT_TRUE(DXCalendarDate::dateWithYear(2024, 3, 5, 0, 0, 0, true, std::nullopt).isTimeSet());
  EXPECT_FALSE(DXCalendarDate::distantPast().isTimeSet());
  EXPECT_FALSE(DXCalendarDate::distantFuture().isTimeSet());
}

TEST_F(CalendarDateArithmeticTest, DayLevelValues) {
  const DXCalendarDate value(kMarch5 + 0.75, newYork);
  EXPECT_EQ(value.endOfDay().description(), QStringLiteral("2024-03-05 23:59:59 -0500"));
  EXPECT_TRUE(value.endOfDay().isEndOfDay());
  EXPECT_FALSE(value.isEndOfDay());
  EXPECT_EQ(value.startOfDay().description(), QStringLiteral("2024-03-05 00:00:00 -0500"));
  EXPECT_EQ(value.dateOnly().stringRepresentation(), QStringLiteral("731332800:Universal"));
  EXPECT_EQ(value.dateTimeWithoutSeconds().description(),
            QStringLiteral("2024-03-05 09:07:00 -0500"));
  EXPECT_EQ(value.dateTimeWithoutNanoseconds().timeIntervalSinceReferenceDate(), kMarch5);
  EXPECT_EQ(value.dateBySettingDay(1, 12, 2023).description(),
            QStringLiteral("2023-12-01 09:07:09 -0500"));
  EXPECT_EQ(value.startOfHour().description(), QStringLiteral("2024-03-05 09:00:00 -0500"));
}

TEST_F(CalendarDateArithmeticTest, ZoneSwitchingKeepsTheWallClock) {
  const DXCalendarDate nine(2024, 3, 5, 9, 0, 0, newYork);
  const DXCalendarDate inBerlin = nine.dateWithTimezoneSwitchedTo(zone("Europe/Berlin"));
  EXPECT_EQ(inBerlin.description(), QStringLiteral("2024-03-05 09:00:00 +0100"));
  EXPECT_EQ(nine.dateWithTimezoneSwitchedTo(zone("Europe/Berlin"), true).description(),
            QStringLiteral("2024-03-05 00:00:00 +0100"));
  EXPECT_EQ(inBerlin.dateWithTimezoneReRootedToUTC().stringRepresentation(),
            QStringLiteral("731322000:Universal"));
  const DXCalendarDate floating = inBerlin.dateWithTimezoneReRootedToSystem();
  EXPECT_FALSE(floating.assignedTimeZone());
  EXPECT_EQ(floating.timeIntervalSinceReferenceDate(), nine.timeIntervalSinceReferenceDate());

  basis::DateComponents hourOnly;
  hourOnly.hour = 17;
  const DXCalendarDate applied = nine.calendarDateByApplyingComps(hourOnly, zone("Asia/Tokyo"));
  EXPECT_EQ(applied.description(), QStringLiteral("2024-03-05 17:00:00 +0900"));
  basis::Calendar utcCalendar;
  utcCalendar.setTimeZone(DXCalendarDate::universalTimezone());
  const DXCalendarDate inUtc = nine.calendarDateByApplyingComps(hourOnly, utcCalendar, false);
  EXPECT_EQ(inUtc.description(), QStringLiteral("2024-03-05 12:00:00 -0500")); // 17:00 UTC
  EXPECT_EQ(nine.calendarDateByApplyingComps(hourOnly, utcCalendar, true).description(),
            QStringLiteral("2024-03-05 17:00:00 -0500"));
}

TEST_F(CalendarDateArithmeticTest, Conveniences) {
  const DXCalendarDate lateYesterday(2024, 3, 4, 23, 59, 0, newYork);
  const DXCalendarDate midnightToday(2024, 3, 5, 0, 0, 0, newYork);
  EXPECT_TRUE(lateYesterday.isPastDate());
  EXPECT_FALSE(midnightToday.isPastDate());
  EXPECT_TRUE(lateYesterday.isDateInYesterday());
  EXPECT_FALSE(midnightToday.isDateInWeekend());
  EXPECT_TRUE(DXCalendarDate(2024, 3, 9, 12, 0, 0, newYork).isDateInWeekend());

  // The same instant, read in two zones an hour apart, names two days.
  const DXCalendarDate lateFifth(2024, 3, 5, 23, 30, 0, zone("Europe/London"));
  const DXCalendarDate earlySixth(lateFifth.timeIntervalSinceReferenceDate(), zone("Europe/Paris"));
  EXPECT_FALSE(lateFifth.isSameDate(earlySixth));
  EXPECT_TRUE(lateFifth.isSameDate(DXCalendarDate(2024, 3, 5, 1, 0, 0, zone("Europe/London"))));

  // The week starts on the calendar's first weekday (Sunday by default).
  const DXCalendarDate sundayMidnight(2024, 3, 3, 0, 0, 0, newYork);
  EXPECT_EQ(sundayMidnight.startOfWeekContainingDate(), sundayMidnight);
  EXPECT_EQ(DXCalendarDate(kMarch5, newYork).startOfWeekContainingDate(), sundayMidnight);
  DXCalendarDate mondayFirst(kMarch5, newYork);
  mondayFirst.setTimeZone(newYork, 1);
  EXPECT_EQ(mondayFirst.startOfWeekContainingDate().description(),
            QStringLiteral("2024-03-04 00:00:00 -0500"));
}
