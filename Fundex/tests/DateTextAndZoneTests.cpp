#include "DateTestFixture.h"
#include "Fundex/Date/DateText.h"
#include "Fundex/Formatter/MonthFirst.h"
#include "Fundex/Timezone/TimeZoneNames.h"

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;
using basis::Date;
using basis::DateFormatter;
using basis::TimeZone;

using DateTextTest = DateTest;

TEST_F(DateTextTest, PatternsStylesAndNames) {
  const Date tuesday = utcDate(2024, 3, 5, 15, 5);
  EXPECT_EQ(stringWithFormat(tuesday, QStringLiteral("yyyy-MM-dd HH:mm")),
            QStringLiteral("2024-03-05 15:05"));
  EXPECT_EQ(dateString(tuesday, DateFormatter::Style::none), QString());
  EXPECT_EQ(dateString(tuesday, DateFormatter::Style::shortStyle), QStringLiteral("3/5/24"));
  EXPECT_TRUE(
      timeString(tuesday, DateFormatter::Style::shortStyle).startsWith(QStringLiteral("3:05")));
  EXPECT_TRUE(dateTimeString(tuesday, DateFormatter::Style::shortStyle)
                  .startsWith(QStringLiteral("3/5/24")));
  EXPECT_EQ(dayName(tuesday, DayNameStyle::threeLetters), QStringLiteral("Tue"));
  EXPECT_EQ(dayName(tuesday, DayNameStyle::oneLetter), QStringLiteral("T"));
  EXPECT_EQ(dayName(tuesday.addingTimeInterval(2 * 86400), DayNameStyle::oneLetter),
            QStringLiteral("T"));
  EXPECT_EQ(dayName(tuesday, DayNameStyle::full), QStringLiteral("Tuesday"));
  EXPECT_EQ(monthName(tuesday, MonthNameStyle::threeLetters), QStringLiteral("Mar"));
  EXPECT_EQ(monthName(tuesday, MonthNameStyle::oneLetter), QStringLiteral("M"));
  EXPECT_EQ(monthName(tuesday, MonthNameStyle::full), QStringLiteral("March"));
}

TEST_F(DateTextTest, MonthFirstByLocale) {
  const struct {
    const char* locale;
    bool monthFirst;
  } rows[] = {{"en_US", true}, {"en_GB", false}, {"de_DE", false}, {"ja_JP", true}};
  for (const auto& row : rows) {
    basis::Locale::setCurrent(basis::Locale(QString::fromLatin1(row.locale)));
    EXPECT_EQ(isMonthFirst(), row.monthFirst) << row.locale;
  }
}

TEST_F(DateTextTest, ZoneOffsetsAndDifferences) {
  const struct {
    int seconds;
    const char* text;
  } offsets[] = {{19800, "GMT +5:30"},
                 {-18000, "GMT -5"},
                 {0, "GMT +0"},
                 {20700, "GMT +5:45"},
                 {32700, "GMT +9:5"}};
  for (const auto& row : offsets)
    EXPECT_EQ(offsetString(*TimeZone::forSecondsFromGMT(row.seconds)), QLatin1String(row.text));

  const TimeZone gmt = *TimeZone::forSecondsFromGMT(0);
  const struct {
    int seconds;
    const char* longForm;
    const char* shortForm;
  } differences[] = {
      {3 * 3600, "+3 hrs", "+3"},    {-3600, "-1 hr", "-1"}, {19800, "+5:30 hrs", "+5.5"},
      {20700, "+5:45 hrs", "+5:45"}, {0, "+0 hrs", "+0"},    {5400, "+1:30 hr", "+1.5"},
  };
  for (const auto& row : differences) {
    const TimeZone zone = *TimeZone::forSecondsFromGMT(row.seconds);
    EXPECT_EQ(offset(zone, gmt, false), QLatin1String(row.longForm)) << row.seconds;
    EXPECT_EQ(offset(zone, gmt, true), QLatin1String(row.shortForm)) << row.seconds;
  }
}

TEST_F(DateTextTest, LocalizedZoneNamesAreCached) {
  const TimeZone newYork = zone("America/New_York");
  EXPECT_EQ(cityName(zone("America/Argentina/Buenos_Aires")), QStringLiteral("Buenos Aires"));
  EXPECT_EQ(cityName(zone("UTC")), QStringLiteral("UTC"));
  EXPECT_EQ(localName(newYork, std::nullopt), QStringLiteral("Eastern Time"));
  EXPECT_EQ(localName(newYork, utcDate(2024, 7, 1)), QStringLiteral("Eastern Daylight Time"));
  EXPECT_EQ(localName(newYork, utcDate(2024, 1, 1)), QStringLiteral("Eastern Standard Time"));
  EXPECT_EQ(localName(newYork, std::nullopt, true), QStringLiteral("Eastern Time (New York)"));
  // The cache key leaves the locale out: once named, a zone keeps its name for the run.
  basis::Locale::setCurrent(basis::Locale(QStringLiteral("de_DE")));
  EXPECT_EQ(localName(newYork, std::nullopt), QStringLiteral("Eastern Time"));
  EXPECT_NE(localName(zone("Europe/Berlin"), std::nullopt),
            QStringLiteral("Central European Time"));
}
