#include "basis/time/Calendar.h"
#include "basis/time/Clock.h"

#include "TimeTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using basis::Calendar;
using basis::CalendarUnit;
using basis::Date;
using basis::DateComponents;
using timetest::utc;
using timetest::zone;

namespace {

Calendar calendarIn(const char* zoneName,
                    Calendar::Identifier id = Calendar::Identifier::gregorian) {
  Calendar calendar(id);
  calendar.setTimeZone(zone(zoneName));
  return calendar;
}

DateComponents ymd(long long y, long long m, long long d, std::optional<long long> h = {},
                   std::optional<long long> mi = {}) {
  DateComponents c;
  c.year = y;
  c.month = m;
  c.day = d;
  c.hour = h;
  c.minute = mi;
  return c;
}

std::string text(Date d) {
  return std::to_string(d.unixTime());
}

} // namespace

TEST(Calendar, DateFromComponentsRollsOverAndReadsInTheRightZone) {
  const Calendar utcCalendar = calendarIn("UTC");
  EXPECT_EQ(utcCalendar.date(ymd(2024, 3, 5)), utc(2024, 3, 5));
  Calendar plusTwo(Calendar::Identifier::gregorian);
  plusTwo.setTimeZone(*basis::TimeZone::forSecondsFromGMT(7200));
  EXPECT_EQ(plusTwo.date(ymd(2024, 3, 5)), utc(2024, 3, 4, 22)); // the calendar's zone
  DateComponents withZone = ymd(2024, 3, 5);
  withZone.timeZone = basis::TimeZone::utc();
  EXPECT_EQ(plusTwo.date(withZone), utc(2024, 3, 5));             // the components' zone wins
  EXPECT_EQ(utcCalendar.date(ymd(2024, 4, 31)), utc(2024, 5, 1)); // day 31 of April is 1 May
  EXPECT_EQ(utcCalendar.date(ymd(2024, 13, 1)), utc(2025, 1, 1));
  DateComponents fine = ymd(2024, 3, 5, 14, 7);
  fine.second = 9;
  fine.nanosecond = 123000000;
  EXPECT_NEAR(utcCalendar.date(fine)->unixTime(), utc(2024, 3, 5, 14, 7, 9.123).unixTime(), 1e-6);
  DateComponents noYear;
  noYear.month = 3;
  noYear.day = 5;
  EXPECT_EQ(utcCalendar.component(CalendarUnit::year, *utcCalendar.date(noYear)), 1);
  // A date that is not finite has no fields: the undefined marker, never garbage.
  const Date notANumber(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(utcCalendar.components(CalendarUnit::year, notANumber), DateComponents{});
  EXPECT_EQ(utcCalendar.component(CalendarUnit::year, notANumber),
            std::numeric_limits<long long>::max());
  EXPECT_FALSE(utcCalendar.dateByAdding(CalendarUnit::day, 1,
                                        Date(std::numeric_limits<double>::infinity())));
  DateComponents huge;
  huge.year = 1LL << 40;
  EXPECT_FALSE(utcCalendar.date(huge));
}

TEST(Calendar, ComponentsAcrossDaylightSavingGaps) {
  struct Row {
    const char* zone;
    DateComponents fields;
    Date expected;
    const char* why;
  };
  const Row rows[] = {
      {"America/New_York", ymd(2024, 3, 10, 2, 30), utc(2024, 3, 10, 7, 30),
       "skipped 2:30 moves forward to 3:30 EDT"},
      {"America/New_York", ymd(2024, 11, 3, 1, 30), utc(2024, 11, 3, 5, 30),
       "repeated 1:30 is its first (EDT) occurrence"},
      {"Europe/London", ymd(2024, 3, 31, 1, 30), utc(2024, 3, 31, 1, 30),
       "skipped 1:30 moves forward to 2:30 BST"},
      {"Europe/London", ymd(2024, 10, 27, 1, 30), utc(2024, 10, 27, 0, 30),
       "repeated 1:30 is its BST occurrence"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const Calendar calendar = calendarIn(row.zone);
    EXPECT_EQ(text(*calendar.date(row.fields)), text(row.expected));
  }
  const Calendar ny = calendarIn("America/New_York");
  const DateComponents after =
      ny.components(utc(2024, 3, 10, 7), timetest::zone("America/New_York"));
  EXPECT_EQ(after.hour, 3); // 2:00 never shows
  EXPECT_EQ(after.timeZone->identifier(), "America/New_York");
  const DateComponents before =
      ny.components({CalendarUnit::hour, CalendarUnit::minute}, utc(2024, 3, 10, 6, 59));
  EXPECT_EQ(before.hour, 1);
  EXPECT_EQ(before.minute, 59);
}

TEST(Calendar, AddingClampsToTheMonthAndKeepsWallClockTime) {
  struct Row {
    Date start;
    CalendarUnit unit;
    long long amount;
    bool wrapping;
    Date expected;
    const char* why;
  };
  const Row rows[] = {
      {utc(2024, 1, 31, 10), CalendarUnit::month, 1, false, utc(2024, 2, 29, 10),
       "Jan 31 + 1 month in a leap year"},
      {utc(2023, 1, 31, 10), CalendarUnit::month, 1, false, utc(2023, 2, 28, 10),
       "Jan 31 + 1 month in a common year"},
      {utc(2024, 3, 31), CalendarUnit::month, -1, false, utc(2024, 2, 29), "backwards clamps too"},
      {utc(2024, 8, 31), CalendarUnit::month, 1, false, utc(2024, 9, 30), "31 to a 30-day month"},
      {utc(2024, 2, 29), CalendarUnit::year, 1, false, utc(2025, 2, 28), "29 February + 1 year"},
      {utc(2024, 2, 29), CalendarUnit::year, 4, false, utc(2028, 2, 29),
       "29 February + 4 years stays"},
      {utc(2024, 12, 15), CalendarUnit::month, 1, true, utc(2024, 1, 15),
       "wrapping does not carry into the year"},
      {utc(2024, 3, 31, 23), CalendarUnit::hour, 2, true, utc(2024, 3, 31, 1),
       "wrapping hours stay in the day"},
      {utc(2024, 3, 1), CalendarUnit::weekOfYear, 2, false, utc(2024, 3, 15),
       "weeks are seven days"},
      {utc(2024, 3, 1), CalendarUnit::day, -1, false, utc(2024, 2, 29), "days backwards"},
  };
  const Calendar calendar = calendarIn("UTC");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(text(*calendar.dateByAdding(row.unit, row.amount, row.start, row.wrapping)),
              text(row.expected));
  }
  // Across New York's spring-forward night a day keeps 12:00, 24 hours do not.
  const Calendar ny = calendarIn("America/New_York");
  const Date noonBefore = utc(2024, 3, 9, 17);                                          // 12:00 EST
  EXPECT_EQ(ny.dateByAdding(CalendarUnit::day, 1, noonBefore), utc(2024, 3, 10, 16));   // 12:00 EDT
  EXPECT_EQ(ny.dateByAdding(CalendarUnit::hour, 24, noonBefore), utc(2024, 3, 10, 17)); // 13:00 EDT
  // One addition of day +1 and second -1 gives the last second of the day.
  DateComponents endOfDay;
  endOfDay.day = 1;
  endOfDay.second = -1;
  EXPECT_EQ(ny.dateByAdding(endOfDay, ny.startOfDay(noonBefore)),
            utc(2024, 3, 10, 4, 59, 59)); // 23:59:59 EST
}

TEST(Calendar, DifferencesAreWholeUnitsTruncatedTowardZero) {
  const Calendar calendar = calendarIn("UTC");
  const Date from = utc(2024, 1, 15, 10);
  const Date to = utc(2024, 3, 14, 9, 30);
  const basis::CalendarUnits mdh = {CalendarUnit::month, CalendarUnit::day, CalendarUnit::hour,
                                    CalendarUnit::minute};
  const DateComponents forward = calendar.components(mdh, from, to);
  EXPECT_EQ(forward.month, 1);
  EXPECT_EQ(forward.day, 27);
  EXPECT_EQ(forward.hour, 23);
  EXPECT_EQ(forward.minute, 30);
  const DateComponents backward = calendar.components(mdh, to, from);
  EXPECT_EQ(backward.month, -1); // to 14 February 09:30, then 29 days 23:30 more
  EXPECT_EQ(backward.day, -29);
  EXPECT_EQ(backward.hour, -23);
  EXPECT_EQ(backward.minute, -30);
  EXPECT_FALSE(forward.year); // only the asked units

  struct Row {
    Date from;
    Date to;
    long long days;
    const char* why;
  };
  const Row rows[] = {
      {utc(2024, 1, 1, 10), utc(2024, 1, 2, 9, 59), 0, "23:59 is not a day"},
      {utc(2024, 1, 2, 9, 59), utc(2024, 1, 1, 10), 0, "nor backwards"},
      {utc(2001, 1, 1), utc(2000, 12, 30, 12), -1, "1.5 days back truncates to -1"},
      {utc(2001, 1, 1), utc(2000, 12, 30), -2, "exactly two days back"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(calendar.components(CalendarUnit::day, row.from, row.to).day, row.days);
  }
  // A larger unit takes its share first; without it the share moves down.
  const DateComponents yd = calendar.components({CalendarUnit::year, CalendarUnit::day},
                                                utc(2022, 6, 1), utc(2024, 6, 11));
  EXPECT_EQ(yd.year, 2);
  EXPECT_EQ(yd.day, 10);
  EXPECT_EQ(calendar.components(CalendarUnit::day, utc(2022, 6, 1), utc(2024, 6, 11)).day, 741);
  // Days on a New York spring-forward day are calendar days, not 24-hour spans.
  const Calendar ny = calendarIn("America/New_York");
  EXPECT_EQ(ny.components(CalendarUnit::day, utc(2024, 3, 9, 17), utc(2024, 3, 10, 16)).day, 1);
  const DateComponents sub =
      calendar.components({CalendarUnit::second, CalendarUnit::nanosecond}, Date(0.25), Date(2.5));
  EXPECT_EQ(sub.second, 2);
  EXPECT_NEAR(double(*sub.nanosecond), 250000000.0, 1000.0);
}

TEST(Calendar, RangesIntervalsAndOrdinality) {
  const Calendar calendar = calendarIn("UTC");
  EXPECT_EQ(calendar.range(CalendarUnit::day, CalendarUnit::month, utc(2024, 2, 10)),
            (basis::CalendarRange{1, 30}));
  EXPECT_EQ(calendar.range(CalendarUnit::day, CalendarUnit::month, utc(2023, 2, 10)),
            (basis::CalendarRange{1, 29}));
  EXPECT_EQ(calendar.range(CalendarUnit::month, CalendarUnit::year, utc(2023, 2, 10)),
            (basis::CalendarRange{1, 13}));
  EXPECT_EQ(calendar.range(CalendarUnit::hour, CalendarUnit::day, utc(2023, 2, 10)),
            (basis::CalendarRange{0, 24}));
  EXPECT_EQ(calendar.range(CalendarUnit::day, CalendarUnit::year, utc(2024, 2, 10))->count(), 366);
  // February 2015 starts on a Sunday and has 28 days: four weeks with Sunday first.
  EXPECT_EQ(
      calendar.range(CalendarUnit::weekOfMonth, CalendarUnit::month, utc(2015, 2, 10))->count(), 4);
  EXPECT_FALSE(calendar.range(CalendarUnit::era, CalendarUnit::second, utc(2015, 2, 10)));

  EXPECT_EQ(calendar.ordinality(CalendarUnit::day, CalendarUnit::year, utc(2024, 3, 1)), 61);
  EXPECT_EQ(calendar.ordinality(CalendarUnit::day, CalendarUnit::month, utc(2024, 3, 1)), 1);
  EXPECT_EQ(calendar.ordinality(CalendarUnit::weekday, CalendarUnit::month, utc(2024, 3, 15)),
            3); // third Friday
  EXPECT_FALSE(calendar.ordinality(CalendarUnit::year, CalendarUnit::day, utc(2024, 3, 1)));

  EXPECT_EQ(calendar.dateInterval(CalendarUnit::month, utc(2024, 2, 10, 5)),
            (basis::DateInterval{utc(2024, 2, 1), 29 * 86400.0}));
  EXPECT_EQ(calendar.dateInterval(CalendarUnit::year, utc(2024, 2, 10)),
            (basis::DateInterval{utc(2024, 1, 1), 366 * 86400.0}));
  EXPECT_EQ(calendar.dateInterval(CalendarUnit::hour, utc(2024, 2, 10, 5, 42, 7.5)),
            (basis::DateInterval{utc(2024, 2, 10, 5), 3600.0}));
  // 10 February 2024 is a Saturday: its week starts Sunday the 4th, or Monday the 5th.
  EXPECT_EQ(calendar.dateInterval(CalendarUnit::weekOfYear, utc(2024, 2, 10))->start,
            utc(2024, 2, 4));
  const Calendar iso = calendarIn("UTC", Calendar::Identifier::iso8601);
  EXPECT_EQ(iso.dateInterval(CalendarUnit::weekOfYear, utc(2024, 2, 10))->start, utc(2024, 2, 5));

  const Calendar ny = calendarIn("America/New_York");
  EXPECT_EQ(ny.dateInterval(CalendarUnit::day, utc(2024, 3, 10, 12))->duration, 23 * 3600.0);
  EXPECT_EQ(ny.dateInterval(CalendarUnit::day, utc(2024, 11, 3, 12))->duration, 25 * 3600.0);
  // Where midnight itself is skipped, the day starts at the first instant that exists.
  const Calendar saoPaulo = calendarIn("America/Sao_Paulo");
  EXPECT_EQ(saoPaulo.startOfDay(utc(2018, 11, 4, 15)), utc(2018, 11, 4, 3));
}

TEST(Calendar, WeekRulesComeFromTheLocaleUnlessSet) {
  timetest::ScopedCurrentLocale german("de_DE");
  Calendar current = Calendar::current();
  EXPECT_EQ(current.firstWeekday(), 2);
  EXPECT_EQ(current.minimumDaysInFirstWeek(), 4);
  Calendar fresh;
  EXPECT_EQ(fresh.firstWeekday(), 1);
  EXPECT_EQ(fresh.minimumDaysInFirstWeek(), 1);
  fresh.setFirstWeekday(2);
  fresh.setLocale(basis::Locale(QStringLiteral("en_US")));
  EXPECT_EQ(fresh.firstWeekday(), 2); // set explicitly: the locale does not undo it
  Calendar plain;
  plain.setLocale(basis::Locale(QStringLiteral("en_GB")));
  EXPECT_EQ(plain.firstWeekday(), 2);
  EXPECT_EQ(plain.minimumDaysInFirstWeek(), 4);
}

TEST(Calendar, IsoWeekNumbers) {
  struct Row {
    Date date;
    long long week;
    long long yearForWeek;
  };
  const Row rows[] = {
      {utc(2023, 12, 31), 52, 2023}, {utc(2024, 1, 1), 1, 2024},   {utc(2020, 12, 31), 53, 2020},
      {utc(2021, 1, 1), 53, 2020},   {utc(2024, 12, 30), 1, 2025},
  };
  const Calendar iso = calendarIn("UTC", Calendar::Identifier::iso8601);
  for (const Row& row : rows) {
    SCOPED_TRACE(text(row.date));
    const auto c =
        iso.components({CalendarUnit::weekOfYear, CalendarUnit::yearForWeekOfYear}, row.date);
    EXPECT_EQ(c.weekOfYear, row.week);
    EXPECT_EQ(c.yearForWeekOfYear, row.yearForWeek);
  }
}

TEST(Calendar, TodayYesterdayTomorrowAndWeekendReadTheClock) {
  basis::ScopedTestClock clock(utc(2024, 3, 9, 23, 30)); // Saturday 18:30 in New York
  const Calendar ny = calendarIn("America/New_York");
  EXPECT_TRUE(ny.isDateInToday(utc(2024, 3, 9, 5, 0))); // 00:00 EST
  EXPECT_FALSE(ny.isDateInToday(utc(2024, 3, 9, 4, 59)));
  EXPECT_TRUE(ny.isDateInYesterday(utc(2024, 3, 9, 4, 59)));
  EXPECT_TRUE(ny.isDateInTomorrow(utc(2024, 3, 10, 12)));
  EXPECT_TRUE(ny.isDateInWeekend(Date::now()));
  EXPECT_FALSE(ny.isDateInWeekend(utc(2024, 3, 11, 12)));
  clock.advance(6 * 3600); // past midnight: what was tomorrow is today
  EXPECT_TRUE(ny.isDateInToday(utc(2024, 3, 10, 12)));
  EXPECT_TRUE(ny.isDate(utc(2024, 3, 1, 12), utc(2024, 3, 31, 12), CalendarUnit::month));
  EXPECT_FALSE(
      ny.isDate(utc(2024, 3, 1), utc(2024, 3, 1, 5), CalendarUnit::day)); // Feb 29 vs Mar 1 locally
  EXPECT_EQ(ny.compare(utc(2024, 3, 1), utc(2024, 4, 1, 12), CalendarUnit::month),
            std::weak_ordering::less);
}

TEST(Calendar, NextDateMatchingComponents) {
  auto md = [](long long m, long long d) {
    DateComponents c;
    c.month = m;
    c.day = d;
    return c;
  };
  DateComponents halfPastTwo;
  halfPastTwo.hour = 2;
  halfPastTwo.minute = 30;
  using P = Calendar::MatchingPolicy;
  using D = Calendar::SearchDirection;
  struct Row {
    const char* zone;
    Date from;
    DateComponents matching;
    P policy;
    D direction;
    std::optional<Date> expected;
    const char* why;
  };
  const Row rows[] = {
      {"UTC", utc(2024, 6, 1), md(12, 25), P::nextTime, D::forward, utc(2024, 12, 25),
       "later this year"},
      {"UTC", utc(2024, 12, 25), md(12, 25), P::nextTime, D::forward, utc(2025, 12, 25),
       "strictly after"},
      {"UTC", utc(2024, 12, 24, 23, 59, 59), md(12, 25), P::nextTime, D::forward, utc(2024, 12, 25),
       "a second before counts today"},
      {"UTC", utc(2024, 12, 25), md(12, 25), P::nextTime, D::backward, utc(2023, 12, 25),
       "backwards, strictly before"},
      {"UTC", utc(2025, 6, 1), md(2, 29), P::nextTime, D::forward, utc(2026, 3, 1),
       "a missing 29 February gives 1 March"},
      {"UTC", utc(2025, 6, 1), md(2, 29), P::strict, D::forward, utc(2028, 2, 29),
       "strict waits for a leap year"},
      {"UTC", utc(2026, 6, 1), md(2, 29), P::strict, D::backward, utc(2024, 2, 29),
       "strict backwards"},
      {"America/New_York", utc(2024, 3, 10, 5), halfPastTwo, P::nextTime, D::forward,
       utc(2024, 3, 10, 7), "2:30 skipped: the next existing time, 3:00 EDT"},
      {"America/New_York", utc(2024, 3, 10, 5), halfPastTwo, P::strict, D::forward,
       utc(2024, 3, 11, 6, 30), "strict: 2:30 of the next day"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const Calendar calendar = calendarIn(row.zone);
    const auto found = calendar.nextDate(row.from, row.matching, row.policy, row.direction);
    ASSERT_EQ(found.has_value(), row.expected.has_value());
    if (found) {
      EXPECT_EQ(text(*found), text(*row.expected));
    }
  }
  DateComponents past;
  past.year = 2000;
  EXPECT_FALSE(calendarIn("UTC").nextDate(utc(2024, 1, 1), past));
  EXPECT_FALSE(calendarIn("UTC").nextDate(utc(2024, 1, 1), DateComponents{}));
  // Fields no date has end the search in both directions instead of running on.
  for (const auto direction : {D::forward, D::backward}) {
    EXPECT_FALSE(calendarIn("UTC").nextDate(utc(2024, 1, 1), md(2, 30), P::strict, direction));
    EXPECT_FALSE(calendarIn("UTC").nextDate(utc(2024, 1, 1), md(13, 1), P::strict, direction));
  }
}

TEST(Calendar, SettingAComponent) {
  const Calendar calendar = calendarIn("UTC");
  const Date at = utc(2024, 3, 5, 14, 7, 9);
  EXPECT_EQ(calendar.dateBySetting(CalendarUnit::hour, 14, at), at); // already so
  EXPECT_EQ(calendar.dateBySetting(CalendarUnit::hour, 16, at), utc(2024, 3, 5, 16));
  EXPECT_EQ(calendar.dateBySetting(CalendarUnit::hour, 9, at),
            utc(2024, 3, 6, 9)); // the next such date
  const auto ns = calendar.dateBySetting(CalendarUnit::nanosecond, 500000000, at);
  EXPECT_NEAR(ns->unixTime(), at.unixTime() + 0.5, 1e-6);
  const Calendar ny = calendarIn("America/New_York");
  EXPECT_EQ(ny.dateBySettingHour(23, 59, 59, utc(2024, 3, 10, 12)), utc(2024, 3, 11, 3, 59, 59));
  EXPECT_EQ(ny.dateBySettingHour(2, 30, 0, utc(2024, 3, 10, 12)),
            utc(2024, 3, 10, 7)); // next existing time
}
