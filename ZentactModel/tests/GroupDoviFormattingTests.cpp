#include "ZentactModel/GroupDovi/GroupDoviFormatting.h"

#include <gtest/gtest.h>

using namespace zentact;
using CurrentField = GroupDoviCurrentField;

namespace {

GroupDoviFloatingDate date(int y, int m, int d) {
  return *GroupDoviFloatingDate::make(y, m, d);
}

GroupDoviRenderEnvironment environment(basis::Date now, int zoneSeconds,
                                       const char* locale = "en_US") {
  return {now, basis::Calendar(basis::Calendar::Identifier::gregorian),
          basis::Locale(QLatin1String(locale)), *basis::TimeZone::forSecondsFromGMT(zoneSeconds)};
}

// 2024-03-05T23:30:00Z, a Tuesday evening in UTC.
const basis::Date kTuesdayLate = basis::Date::fromUnix(1709681400);
// 2024-03-06T12:00:00Z, a Wednesday.
const basis::Date kWednesdayNoon = basis::Date::fromUnix(1709726400);

} // namespace

TEST(GroupDoviFormatting, CurrentDayAndTimeFollowTheRenderingZone) {
  const auto ahead = environment(kTuesdayLate, 7200);
  EXPECT_EQ(GroupDoviFormatting::currentValue(CurrentField::date, ahead),
            GroupDoviValue(date(2024, 3, 6)));
  EXPECT_EQ(GroupDoviFormatting::currentValue(CurrentField::time, ahead),
            GroupDoviValue(*GroupDoviFloatingTime::make(1, 30)));
  const auto behind = environment(kTuesdayLate, -36000);
  EXPECT_EQ(GroupDoviFormatting::currentValue(CurrentField::dateTime, behind),
            GroupDoviValue(
                GroupDoviFloatingDateTime{date(2024, 3, 5), *GroupDoviFloatingTime::make(13, 30)}));
}

TEST(GroupDoviFormatting, NextWeekdaysCountTodayAsTheFirst) {
  const auto wednesday = environment(kWednesdayNoon, 0);
  const std::pair<CurrentField, GroupDoviFloatingDate> cases[] = {
      {CurrentField::wednesday, date(2024, 3, 6)}, {CurrentField::thursday, date(2024, 3, 7)},
      {CurrentField::tomorrow, date(2024, 3, 7)},  {CurrentField::tuesday, date(2024, 3, 12)},
      {CurrentField::sunday, date(2024, 3, 10)},   {CurrentField::saturday, date(2024, 3, 9)}};
  for (const auto& [field, expected] : cases)
    EXPECT_EQ(GroupDoviFormatting::currentValue(field, wednesday), GroupDoviValue(expected))
        << int(field);
  // Late on Tuesday in UTC it is already Wednesday two hours ahead.
  EXPECT_EQ(
      GroupDoviFormatting::currentValue(CurrentField::wednesday, environment(kTuesdayLate, 7200)),
      GroupDoviValue(date(2024, 3, 6)));
  EXPECT_EQ(GroupDoviFormatting::currentValue(CurrentField::weekday, wednesday),
            GroupDoviValue(QStringLiteral("Wednesday")));
  EXPECT_EQ(GroupDoviFormatting::currentValue(CurrentField::weekday,
                                              environment(kWednesdayNoon, 0, "de_DE")),
            GroupDoviValue(QStringLiteral("Mittwoch")));
}

TEST(GroupDoviFormatting, FloatingValuesShowTheSameDayInEveryZone) {
  for (int zone : {-36000, 0, 50400})
    EXPECT_EQ(GroupDoviFormatting::format(GroupDoviValue(date(2024, 3, 5)),
                                          environment(kTuesdayLate, zone)),
              QStringLiteral("Mar 5, 2024"))
        << zone;
  const auto us = environment(kTuesdayLate, -36000);
  const auto oneDay = *GroupDoviFloatingDateRange::make(date(2024, 3, 5), date(2024, 3, 5));
  EXPECT_EQ(GroupDoviFormatting::format(GroupDoviValue(oneDay), us), QStringLiteral("Mar 5, 2024"));
  const auto fiveDays = *GroupDoviFloatingDateRange::make(date(2024, 3, 5), date(2024, 3, 9));
  const auto interval = GroupDoviFormatting::format(GroupDoviValue(fiveDays), us);
  ASSERT_TRUE(interval);
  EXPECT_TRUE(interval->startsWith(QStringLiteral("Mar 5"))) << interval->toStdString();
  EXPECT_TRUE(interval->endsWith(QStringLiteral("9, 2024"))) << interval->toStdString();
  EXPECT_EQ(interval->count(QStringLiteral("2024")), 1);

  const GroupDoviValue nineOhFive(*GroupDoviFloatingTime::make(9, 5));
  const auto english = GroupDoviFormatting::format(nineOhFive, us);
  ASSERT_TRUE(english);
  EXPECT_TRUE(english->startsWith(QStringLiteral("9:05"))) << english->toStdString();
  EXPECT_TRUE(english->contains(QStringLiteral("AM")));
  EXPECT_EQ(GroupDoviFormatting::format(nineOhFive, environment(kTuesdayLate, 50400, "de_DE")),
            QStringLiteral("09:05"));
  EXPECT_EQ(GroupDoviFormatting::format(GroupDoviValue(QStringLiteral("  x  ")), us),
            QStringLiteral("  x  "));
}

TEST(GroupDoviFormatting, ContactDatesWithAndWithoutYear) {
  const auto us = environment(kTuesdayLate, 0);
  EXPECT_EQ(GroupDoviFormatting::format(*GroupDoviContactDate::make(std::nullopt, 2, 29), us),
            QStringLiteral("Feb 29"));
  EXPECT_EQ(GroupDoviFormatting::format(*GroupDoviContactDate::make(1990, 7, 4), us),
            QStringLiteral("Jul 4, 1990"));
}
