#include "DateParsingFixture.h"
#include "VantoCore/Utilities/DateUtilities.h"
#include "VantoCore/Utilities/DurationFormatter.h"

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;
using basis::Date;
using basis::TimeZone;

using DateUtilitiesTest = DateParsingTest;

TEST(DurationFormatter, ReadsTypedDurations) {
  DurationFormatter hoursAndMinutes;
  DurationFormatter days;
  days.setInputFormatType(1);
  const struct {
    const DurationFormatter* formatter;
    const char* text;
    std::optional<double> seconds;
    const char* proves;
  } rows[] = {
      {&hoursAndMinutes, "0:45", 2700, "hours and minutes"},
      {&hoursAndMinutes, "1:30", 5400, ""},
      {&hoursAndMinutes, "12", 720, "a lone number above 9 is minutes"},
      {&hoursAndMinutes, "9", 32400, "up to 9 it is hours"},
      {&hoursAndMinutes, "2h 15m", 8100, "anything between the numbers is skipped"},
      {&hoursAndMinutes, "soon", std::nullopt, "no number"},
      {&days, "3 days", 259200, "whole days"},
      {&days, "0", std::nullopt, "no day"},
      {&days, "none", std::nullopt, ""},
  };
  for (const auto& row : rows) {
    std::optional<basis::Value> value;
    qsizetype consumed = -1;
    const bool ok = row.formatter->getObjectValue(&value, QString::fromLatin1(row.text), &consumed);
    ASSERT_EQ(ok, row.seconds.has_value()) << row.text << ": " << row.proves;
    if (ok) {
      EXPECT_EQ(value->toDouble(), row.seconds) << row.text;
      EXPECT_GT(consumed, 0) << row.text;
    }
  }
}

TEST(DurationFormatter, PrintsHoursAndMinutesOrDays) {
  basis::Locale::setCurrent(basis::Locale(QStringLiteral("en_US")));
  DurationFormatter formatter;
  EXPECT_EQ(formatter.stringForObjectValue(basis::Value(5400.0)), QStringLiteral("1:30"));
  EXPECT_EQ(formatter.stringForObjectValue(basis::Value(2700)), QStringLiteral("0:45"));
  EXPECT_FALSE(formatter.stringForObjectValue(basis::Value(QStringLiteral("90"))));
  formatter.setOutputFormatType(1);
  EXPECT_TRUE(formatter.stringForObjectValue(basis::Value(79200.0))
                  ->startsWith(u'1')); // 22 hours count as a day
  EXPECT_TRUE(formatter.stringForObjectValue(basis::Value(79199.0))->startsWith(u'0'));
  basis::Locale::resetCurrent();
}

TEST_F(DateUtilitiesTest, DayNumbersJulianDaysAndPolarDay) {
  EXPECT_EQ(daysSinceReference(1.5 * 86400), 1);
  EXPECT_EQ(daysSinceReference(-1.5 * 86400), -1);
  EXPECT_EQ(dateForDaysSinceReference(2), Date(172800));
  EXPECT_DOUBLE_EQ(julianDate(Date(0)), 2451910.5);
  EXPECT_EQ(dateFromJulianDate(2451545.0), Date::fromUnix(946728000)); // 2000-01-01T12:00Z

  const TimeZone utc = TimeZone::universal();
  const auto onDay = [](int day) {
    return Date(725760000.0 + (day - 1) * 86400.0 + 3600);
  }; // days of 2024
  const struct {
    double latitude;
    int day;
    bool sunshine;
  } rows[] = {{70, 80, true},   {70, 266, true},   {70, 79, false},
              {70, 267, false}, {-70, 82, true},   {-70, 264, true},
              {-70, 83, false}, {-70, 263, false}, {50, 172, false}};
  for (const auto& row : rows)
    EXPECT_EQ(eternalSunshineForDate(onDay(row.day), utc, row.latitude), row.sunshine)
        << row.latitude << " " << row.day;
}

TEST_F(DateUtilitiesTest, ZoneOffsetsAndLocales) {
  const struct {
    int seconds;
    bool label;
    const char* text;
  } rows[] = {{0, true, "GMT+0"},
              {-18000, true, "GMT-5"},
              {19800, true, "GMT+5:30"},
              {35100, true, "GMT+9:45"},
              {-12600, false, "-3:30"}};
  for (const auto& row : rows)
    EXPECT_EQ(gmtOffsetWithGMTLabel(*TimeZone::forSecondsFromGMT(row.seconds), row.label),
              QLatin1String(row.text));
  EXPECT_EQ(gmtOffset(*TimeZone::forSecondsFromGMT(3600)), QStringLiteral("GMT+1"));
  EXPECT_EQ(windowsGMTName(), QStringLiteral("Greenwich Standard Time"));

  const Date winter = local(2024, 1, 15), summer = local(2024, 7, 15);
  EXPECT_TRUE(isEquivalentToTimeZone(berlin, TimeZone::forSecondsFromGMT(3600), winter));
  EXPECT_FALSE(isEquivalentToTimeZone(berlin, TimeZone::forSecondsFromGMT(3600), summer));
  EXPECT_FALSE(isEquivalentToTimeZone(berlin, std::nullopt, winter));

  const QByteArray savedLanguage = qgetenv("LANGUAGE");
  qputenv("LANGUAGE", "de");
  EXPECT_EQ(currentLocaleForLanguage().identifier(), QStringLiteral("de_US"));
  qputenv("LANGUAGE", savedLanguage);
  EXPECT_EQ(stringFromInteger(-1234), QStringLiteral("-1234"));
}
