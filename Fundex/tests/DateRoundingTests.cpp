#include "DateTestFixture.h"
#include "Fundex/Calendar/CalendarExtensions.h"
#include "Fundex/Date/DateConstruction.h"
#include "Fundex/Date/DateIntervals.h"
#include "Fundex/Date/DateRounding.h"
#include "Fundex/Global/FundexLog.h"

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;
using basis::Calendar;
using basis::CalendarUnit;
using basis::Date;
using basis::DateInterval;

using DateRoundingTest = DateTest;

TEST_F(DateRoundingTest, GridsOfMinutes) {
  const struct {
    Date (*round)(Date);
    int hour, minute, second;
    Date expected;
    const char* proves;
  } rows[] = {
      {nearestFiveMinutes, 10, 2, 59, utcDate(2024, 3, 5, 10, 0), "seconds take no part"},
      {nearestFiveMinutes, 10, 3, 0, utcDate(2024, 3, 5, 10, 5), "3 rounds up"},
      {nearestFiveMinutes, 10, 58, 0, utcDate(2024, 3, 5, 11, 0), "carries into the hour"},
      {nearestFiveMinutes, 23, 58, 0, utcDate(2024, 3, 6, 0, 0), "carries into the next day"},
      {nearestTenMinutes, 10, 5, 0, utcDate(2024, 3, 5, 10, 0), "ten: 5 rounds down"},
      {nearestTenMinutes, 10, 6, 0, utcDate(2024, 3, 5, 10, 10), "ten: 6 rounds up"},
      {nearestQuarterHour, 10, 7, 0, utcDate(2024, 3, 5, 10, 0), "quarter: 7 down"},
      {nearestQuarterHour, 10, 8, 0, utcDate(2024, 3, 5, 10, 15), "quarter: 8 up"},
      {nearestHalfHour, 10, 14, 0, utcDate(2024, 3, 5, 10, 0), "half: 14 down"},
      {nearestHalfHour, 10, 15, 0, utcDate(2024, 3, 5, 10, 30), "half: 15 up"},
      {nearestHour, 10, 29, 59, utcDate(2024, 3, 5, 10, 0), "hour: below 30 down"},
      {nearestHour, 10, 30, 0, utcDate(2024, 3, 5, 11, 0), "hour: 30 up"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.round(utcDate(2024, 3, 5, row.hour, row.minute, row.second)), row.expected)
        << row.proves;

  // The grid of rounded() is counted in UTC from the reference date.
  EXPECT_EQ(rounded(utcDate(2024, 3, 5, 10, 7, 30), 15, DateRoundingType::round),
            utcDate(2024, 3, 5, 10, 15));
  EXPECT_EQ(rounded(utcDate(2024, 3, 5, 10, 7, 29), 15, DateRoundingType::round),
            utcDate(2024, 3, 5, 10, 0));
  EXPECT_EQ(rounded(utcDate(2024, 3, 5, 10, 0, 1), 15, DateRoundingType::ceil),
            utcDate(2024, 3, 5, 10, 15));
  EXPECT_EQ(roundedSeconds(utcDate(2024, 3, 5, 10, 0, 59), 30, DateRoundingType::floor),
            utcDate(2024, 3, 5, 10, 0, 30));
  // At UTC+05:30 an hour grid lands on the half hour of local time.
  basis::TimeZone::setDefaultZone(zone("Asia/Kolkata"));
  const Date local = rounded(utcDate(2024, 3, 5, 4, 10), 60, DateRoundingType::round);
  EXPECT_EQ(minute(local), 30);
  EXPECT_EQ(local, utcDate(2024, 3, 5, 4, 0));
}

TEST_F(DateRoundingTest, StepsAndChanges) {
  const Calendar gregorian;
  const Date date = utcDate(2024, 3, 5, 14, 30);
  EXPECT_EQ(yesterday(date), utcDate(2024, 3, 4, 14, 30));
  EXPECT_EQ(tomorrow(date), utcDate(2024, 3, 6, 14, 30));
  EXPECT_EQ(adding(date, CalendarUnit::month, 1, gregorian), utcDate(2024, 4, 5, 14, 30));
  Date moving = date;
  add(moving, CalendarUnit::hour, -15, gregorian);
  EXPECT_EQ(moving, utcDate(2024, 3, 4, 23, 30));

  EXPECT_FALSE(changing(utcDate(2024, 4, 10), CalendarUnit::day, 31, gregorian));
  EXPECT_EQ(changing(utcDate(2024, 1, 31), CalendarUnit::month, 2, gregorian),
            utcDate(2024, 2, 29));
  EXPECT_FALSE(changing(date, CalendarUnit::year, 0, gregorian));
  EXPECT_EQ(changing(date, CalendarUnit::minute, 0, gregorian), utcDate(2024, 3, 5, 14, 0));
}

TEST_F(DateRoundingTest, BeginningsAndEnds) {
  const Calendar gregorian;
  const Date date = utcDate(2024, 3, 5, 14, 30, 20.5);
  const struct {
    CalendarUnit unit;
    std::optional<Date> beginning, end;
  } rows[] = {
      {CalendarUnit::year, utcDate(2024, 1, 1), utcDate(2024, 12, 31, 23, 59, 59)},
      {CalendarUnit::month, utcDate(2024, 3, 1), utcDate(2024, 3, 31, 23, 59, 59)},
      {CalendarUnit::day, utcDate(2024, 3, 5), utcDate(2024, 3, 5, 23, 59, 59)},
      {CalendarUnit::hour, utcDate(2024, 3, 5, 14), utcDate(2024, 3, 5, 14, 59, 59)},
      {CalendarUnit::minute, utcDate(2024, 3, 5, 14, 30), utcDate(2024, 3, 5, 14, 30, 59)},
      {CalendarUnit::second, utcDate(2024, 3, 5, 14, 30, 20), utcDate(2024, 3, 5, 14, 30, 20)},
      {CalendarUnit::weekOfYear, utcDate(2024, 3, 3), utcDate(2024, 3, 9, 23, 59, 59)},
      {CalendarUnit::quarter, std::nullopt, std::nullopt},
      {CalendarUnit::era, std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(beginning(date, row.unit, gregorian), row.beginning) << int(row.unit);
    EXPECT_EQ(end(date, row.unit, gregorian), row.end) << int(row.unit);
  }
  EXPECT_EQ(stripTime(date), utcDate(2024, 3, 5));

  // Only the given calendar counts: in New York the 30th of January at 00:00 UTC is still
  // the 29th, and a month from there would end February.
  basis::TimeZone::setDefaultZone(zone("America/New_York"));
  EXPECT_EQ(end(utcDate(2024, 1, 30), CalendarUnit::month, gregorian),
            utcDate(2024, 1, 31, 23, 59, 59));
}

TEST_F(DateRoundingTest, DaySpansAndIsoWeeks) {
  const Calendar newYork = calendarIn("America/New_York");
  const Date springForward = utcDate(2024, 3, 10, 15);
  EXPECT_EQ(dateIntervalForDay(newYork, springForward).duration, 82799);
  EXPECT_EQ(dateIntervalForDay(newYork, utcDate(2024, 3, 5, 15)).duration, 86399);
  EXPECT_EQ(dateIntervalForDay(newYork, utcDate(2024, 11, 3, 15)).duration, 89999);
  EXPECT_EQ(endOfDay(newYork, utcDate(2024, 3, 5, 15)), utcDate(2024, 3, 6, 4, 59, 59));

  const Calendar gregorian;
  const struct {
    Date date;
    unsigned week;
  } weeks[] = {
      {utcDate(2023, 12, 31, 12), 52}, // Sunday
      {utcDate(2024, 1, 1, 12), 1},    // Monday
      {utcDate(2020, 12, 31, 12), 53}, // Thursday
      {utcDate(2021, 1, 1, 12), 53},   // Friday
  };
  for (const auto& row : weeks) EXPECT_EQ(isoWeekNumber(gregorian, row.date, false), row.week);
  // With the following Monday: a Sunday-first calendar numbers Sunday as the next Monday.
  EXPECT_EQ(isoWeekNumber(gregorian, utcDate(2023, 12, 31), true), 1u);
  Calendar mondayFirst;
  mondayFirst.setFirstWeekday(2);
  EXPECT_EQ(isoWeekNumber(mondayFirst, utcDate(2024, 1, 1), true), 1u);
}

TEST_F(DateRoundingTest, Intervals) {
  const Calendar gregorian;
  const Date ten = utcDate(2024, 3, 5, 10);
  EXPECT_EQ(rangeInterval(ten, ten.addingTimeInterval(0.5), false).duration, 0);
  EXPECT_EQ(rangeInterval(ten, ten.addingTimeInterval(60), false).duration, 59);
  EXPECT_EQ(rangeInterval(ten, ten.addingTimeInterval(60), true).duration, 60);
  EXPECT_EQ(rangeIntervalFrom(ten.addingTimeInterval(60), ten, false), (DateInterval{ten, 59}));
  QStringList warnings;
  setFundexLog(Logwell([&](const QString& message, Logwell::LogType type) {
    if (type == Logwell::LogType::warn) warnings << message;
  }));
  EXPECT_EQ(rangeInterval(ten, ten.addingTimeInterval(-60), false), (DateInterval{ten, 0}));
  setFundexLog(Logwell::printing());
  ASSERT_EQ(warnings.size(), 1) << "reversed ends are reported on the library's log";
  EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Cannot form a date interval")));

  const DateInterval fiveDays{utcDate(2024, 3, 1, 10), 5 * 86400};
  EXPECT_EQ(index(fiveDays, fiveDays.end(), gregorian), 5);
  EXPECT_EQ(index(fiveDays, fiveDays.end().addingTimeInterval(1), gregorian), kNotFound);
  EXPECT_EQ(index(fiveDays, utcDate(2024, 3, 2, 1), gregorian), 1);
  EXPECT_EQ(days(fiveDays, gregorian), 5);
  EXPECT_EQ(middleDate(fiveDays, gregorian), utcDate(2024, 3, 3, 10));
  EXPECT_EQ(middleDate(DateInterval{ten, 86400}, gregorian), ten);

  const DateInterval rest = remainingDayInterval();
  EXPECT_EQ(rest.start, Date::now());
  EXPECT_EQ(rest.end(), utcDate(2024, 3, 5, 23, 59, 59));
}

TEST_F(DateRoundingTest, HalfOpenOverlapAlsoBefore2001) {
  for (const int year : {2024, 1990}) {
    const DateInterval tenToEleven{utcDate(year, 3, 5, 10), 3600};
    const DateInterval elevenToTwelve{utcDate(year, 3, 5, 11), 3600};
    const DateInterval lateToTwelve{utcDate(year, 3, 5, 10, 59, 30), 3630};
    const DateInterval atHalfPast{utcDate(year, 3, 5, 10, 30), 0};
    const DateInterval nextDay{utcDate(year, 3, 6, 10), 3600};
    EXPECT_FALSE(cq_intersects(tenToEleven, elevenToTwelve)) << year << ": touching";
    EXPECT_TRUE(cq_intersects(tenToEleven, lateToTwelve)) << year;
    EXPECT_TRUE(cq_intersects(atHalfPast, tenToEleven)) << year;
    EXPECT_TRUE(cq_intersects(tenToEleven, atHalfPast)) << year;
    EXPECT_FALSE(cq_intersects(tenToEleven, nextDay)) << year;
    EXPECT_TRUE(cq_contains(tenToEleven, tenToEleven.start)) << year;
    EXPECT_FALSE(cq_contains(tenToEleven, tenToEleven.end())) << year;
    EXPECT_TRUE(cq_contains(atHalfPast, atHalfPast.start)) << year;
    EXPECT_FALSE(cq_contains(tenToEleven, utcDate(year, 3, 5, 9, 59))) << year;
  }
  // Intervals mirrored around 2001 do not overlap.
  const DateInterval before{Date(-7200), 3600};
  const DateInterval after{Date(3600), 3600};
  EXPECT_FALSE(cq_intersects(before, after));
  EXPECT_FALSE(cq_contains(before, Date(5400)));
}
