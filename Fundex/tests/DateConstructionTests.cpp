#include "DateTestFixture.h"
#include "Fundex/Date/DateConstruction.h"

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;
using basis::Calendar;
using basis::CalendarUnit;
using basis::Date;

using DateConstructionTest = DateTest;

TEST_F(DateConstructionTest, ConstructionFromComponents) {
  const Calendar gregorian;
  EXPECT_EQ(makeDate(gregorian, zone("UTC"), std::nullopt, 2024, 3, 5), utcDate(2024, 3, 5));
  // No calendar, no date, even with a zone.
  EXPECT_FALSE(makeDate(std::nullopt, zone("UTC"), std::nullopt, 2024, 3, 5));
  // Without a zone in the record the calendar's zone reads the fields.
  Calendar plusTwo;
  plusTwo.setTimeZone(*basis::TimeZone::forSecondsFromGMT(7200));
  EXPECT_EQ(makeDate(plusTwo, std::nullopt, std::nullopt, 2024, 3, 5), utcDate(2024, 3, 4, 22));
  EXPECT_EQ(makeDate(gregorian, std::nullopt, std::nullopt, 2024, 3, 5, 14, 7, 9, 500000000),
            utcDate(2024, 3, 5, 14, 7, 9.5));

  basis::TimeZone::setDefaultZone(zone("Europe/Berlin"));
  EXPECT_EQ(dateFromIntegerLiteral(20240305), utcDate(2024, 3, 4, 23));
  EXPECT_FALSE(dateFromIntegerLiteral(123));
  EXPECT_FALSE(dateFromIntegerLiteral(20241332));
  EXPECT_EQ(unixTimestamp(dateFromUnixTimestamp(1709647629.25)), 1709647629.25);
}

TEST_F(DateConstructionTest, ComponentsAndQuarters) {
  const struct {
    int month;
    long long quarter;
  } quarters[] = {{1, 1}, {3, 1}, {4, 2}, {6, 2}, {7, 3}, {10, 4}, {12, 4}};
  for (const auto& row : quarters)
    EXPECT_EQ(quarter(utcDate(2024, row.month, 15)), row.quarter) << row.month;

  // February 2015 starts on a Sunday and has 28 days: four weeks with Sunday first.
  EXPECT_EQ(weeksInMonth(utcDate(2015, 2, 10)), 4);
  EXPECT_EQ(weeksInMonth(utcDate(2024, 3, 10)), 6); // 1 March 2024 is a Friday

  const Date date = utcDate(2024, 3, 5, 14, 7, 9.1239);
  EXPECT_EQ(year(date), 2024);
  EXPECT_EQ(month(date), 3);
  EXPECT_EQ(day(date), 5);
  EXPECT_EQ(weekday(date), 3);
  EXPECT_EQ(hour(date), 14);
  EXPECT_EQ(millisecond(date), 123);
  EXPECT_EQ(era(date), 1);
}

TEST_F(DateConstructionTest, InPlaceWritersStayInRange) {
  const Date april10 = utcDate(2024, 4, 10, 9, 30);
  struct Row {
    const char* proves;
    void (*write)(Date&, long long);
    long long value;
    Date expected;
  };
  const Row rows[] = {
      {"day 31 of April is ignored", setDay, 31, april10},
      {"day 30 keeps the time", setDay, 30, utcDate(2024, 4, 30, 9, 30)},
      {"year 0 is ignored", setYear, 0, april10},
      {"year 2023", setYear, 2023, utcDate(2023, 4, 10, 9, 30)},
      {"month 13 is ignored", setMonth, 13, april10},
      {"month 2", setMonth, 2, utcDate(2024, 2, 10, 9, 30)},
      {"hour 24 is ignored", setHour, 24, april10},
      {"minute 5", setMinute, 5, utcDate(2024, 4, 10, 9, 5)},
      {"second 59", setSecond, 59, utcDate(2024, 4, 10, 9, 30, 59)},
      {"millisecond 1000 is ignored", setMillisecond, 1000, april10},
      {"millisecond 250", setMillisecond, 250, utcDate(2024, 4, 10, 9, 30, 0.25)},
  };
  for (const Row& row : rows) {
    Date date = april10;
    row.write(date, row.value);
    EXPECT_EQ(date, row.expected) << row.proves;
  }
  Date later = utcDate(2024, 4, 10, 14, 7, 9.1239);
  setMillisecond(later, 5);
  EXPECT_NEAR(later.secondsSinceReferenceDate(),
              utcDate(2024, 4, 10, 14, 7, 9.005).secondsSinceReferenceDate(), 1e-6)
      << "the millisecond is replaced within the same second, not searched for later";
  EXPECT_FALSE(setYear(april10, 0, Calendar()));
  EXPECT_EQ(setYear(utcDate(2024, 2, 29), 2023, Calendar()), utcDate(2023, 2, 28));
  EXPECT_FALSE(setMonth(april10, 0, Calendar()));
}

TEST_F(DateConstructionTest, CalendarQuestionsAndMeasures) {
  const Date now = Date::now();
  EXPECT_TRUE(isInToday(now));
  EXPECT_TRUE(isInYesterday(utcDate(2024, 3, 4, 23, 59)));
  EXPECT_TRUE(isInTomorrow(utcDate(2024, 3, 6)));
  EXPECT_TRUE(isInFuture(now.addingTimeInterval(1)));
  EXPECT_FALSE(isInPast(now));
  EXPECT_TRUE(isInWeekend(utcDate(2024, 3, 9)));
  EXPECT_TRUE(isWorkday(now));
  EXPECT_TRUE(isInCurrentWeek(utcDate(2024, 3, 3))); // Sunday starts the week
  EXPECT_FALSE(isInCurrentWeek(utcDate(2024, 3, 10)));
  EXPECT_TRUE(isInCurrentMonth(utcDate(2024, 3, 31)));
  EXPECT_FALSE(isInCurrentYear(utcDate(2025, 1, 1)));
  EXPECT_TRUE(isInCurrent(utcDate(2024, 3, 5, 14), CalendarUnit::hour, Calendar()));

  EXPECT_DOUBLE_EQ(hoursSince(utcDate(2024, 3, 5, 12), utcDate(2024, 3, 5, 9)), 3);
  EXPECT_DOUBLE_EQ(daysSinceApproximately(utcDate(2024, 3, 4), utcDate(2024, 3, 5)), -1);

  const Date a = utcDate(2024, 3, 1), b = utcDate(2024, 3, 10);
  EXPECT_FALSE(isBetween(a, a, b, false));
  EXPECT_TRUE(isBetween(a, a, b, true));
  EXPECT_FALSE(isBetween(a, b, a, false)); // bounds in either order
  EXPECT_TRUE(isBetween(a, b, a, true));
  EXPECT_TRUE(isBetween(utcDate(2024, 3, 5), b, a, false));

  const Date start = utcDate(2024, 3, 5, 12);
  EXPECT_TRUE(
      isWithin(start, 2, CalendarUnit::day, start.addingTimeInterval(47 * 3600), Calendar()));
  EXPECT_TRUE(
      isWithin(start, 2, CalendarUnit::day, start.addingTimeInterval(-47 * 3600), Calendar()));
  EXPECT_FALSE(
      isWithin(start, 2, CalendarUnit::day, start.addingTimeInterval(3 * 86400), Calendar()));
}

TEST_F(DateConstructionTest, RandomDatesAndWeekdays) {
  const Date day = utcDate(2024, 3, 5);
  EXPECT_EQ(randomDateInClosedRange(day, day), day);
  std::mt19937_64 generator(7);
  for (int i = 0; i < 200; ++i) {
    const Date d = randomDateInRange(day, day.addingTimeInterval(10), generator);
    EXPECT_GE(d, day);
    EXPECT_LT(d, day.addingTimeInterval(10));
  }

  const Date wednesday = utcDate(2024, 3, 6, 10, 30);
  EXPECT_EQ(getWeekDay(wednesday), WeekDay::wednesday);
  EXPECT_EQ(getUpcoming(wednesday, WeekDay::wednesday), wednesday);
  EXPECT_EQ(getUpcoming(wednesday, WeekDay::tuesday), utcDate(2024, 3, 12, 10, 30));
  EXPECT_EQ(getUpcoming(wednesday, WeekDay::saturday), utcDate(2024, 3, 9, 10, 30));
  EXPECT_EQ(getNextWeek(wednesday), utcDate(2024, 3, 13, 10, 30));
  EXPECT_FALSE(weekDayFromRawValue(0));
  EXPECT_EQ(weekDayFromRawValue(7), WeekDay::saturday);
  EXPECT_FALSE(not_([] { return true; }));
}
