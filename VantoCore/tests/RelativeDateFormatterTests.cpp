#include "DateParsingFixture.h"
#include "VantoCore/Utilities/DateFormatterExtras.h"
#include "VantoCore/Utilities/RelativeDateFormatter.h"

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;
using basis::Date;
using basis::DateFormatter;

using RelativeDateFormatterTest = DateParsingTest;

TEST_F(RelativeDateFormatterTest, NamedDaysJoinedWithTheTime) {
  RelativeDateFormatter formatter;
  formatter.setDateStyle(DateFormatter::Style::shortStyle);
  EXPECT_EQ(formatter.stringForObjectValue(local(2024, 3, 5, 8)), QStringLiteral("Today"));
  EXPECT_EQ(formatter.stringForObjectValue(local(2024, 3, 4, 23)), QStringLiteral("Yesterday"));
  EXPECT_EQ(formatter.stringForObjectValue(local(2024, 3, 6, 0)), QStringLiteral("Tomorrow"));
  EXPECT_EQ(formatter.stringForObjectValue(local(2024, 3, 8, 0)), QStringLiteral("3/8/24"));
  EXPECT_FALSE(formatter.stringForObjectValue(std::nullopt));

  formatter.setTimeStyle(DateFormatter::Style::shortStyle);
  const QString today = *formatter.stringForObjectValue(local(2024, 3, 5, 15, 5));
  EXPECT_TRUE(today.startsWith(QStringLiteral("Today at 3:05"))) << today.toStdString();
  formatter.setLowercase(true);
  EXPECT_TRUE(formatter.stringForObjectValue(local(2024, 3, 5, 15, 5))
                  ->startsWith(QStringLiteral("today at 3:05")));
  // Another day prints as configured, its time once.
  const QString other = *formatter.stringForObjectValue(local(2024, 3, 8, 15, 5));
  EXPECT_TRUE(other.startsWith(QStringLiteral("3/8/24"))) << other.toStdString();
  EXPECT_EQ(other.count(QStringLiteral("3:05")), 1);
  // The base date moves "today".
  formatter.setBaseDate(local(2024, 3, 7, 12));
  EXPECT_TRUE(formatter.stringForObjectValue(local(2024, 3, 8, 15, 5))
                  ->startsWith(QStringLiteral("tomorrow at ")));

  // Without relative printing, or without a date style, the platform prints.
  RelativeDateFormatter plain;
  plain.setDateStyle(DateFormatter::Style::none);
  plain.setTimeStyle(DateFormatter::Style::shortStyle);
  EXPECT_FALSE(
      plain.stringForObjectValue(local(2024, 3, 5, 15, 5))->contains(QStringLiteral("Today")));
}

TEST_F(RelativeDateFormatterTest, YearRemovalAndDateOnlyFormat) {
  RelativeDateFormatter formatter;
  formatter.setUseNamedDays(false);
  formatter.setRemoveYearIfNeeded(true);
  formatter.setDateStyle(DateFormatter::Style::shortStyle);
  formatter.setDateFormat(QStringLiteral("dd/MM/yy"));
  ASSERT_NE(formatter.dateStyle(), DateFormatter::Style::none);
  EXPECT_EQ(formatter.stringForObjectValue(local(2024, 7, 14)),
            QStringLiteral("07/14")); // the locale's "dd/MM"
  EXPECT_EQ(formatter.stringForObjectValue(local(2023, 7, 14)), QStringLiteral("14/07/23"));
  EXPECT_EQ(formatter.dateFormat(), QStringLiteral("dd/MM/yy")); // restored
}

TEST(DateFormatterExtras, PatternQuestions) {
  DateFormatter formatter;
  formatter.setLocale(basis::Locale(QStringLiteral("en_US")));
  const struct {
    const char* pattern;
    bool military, ampmFirst, fourDigit;
    const char* oldStyle;
  } rows[] = {
      {"MM/dd/yyyy HH:mm", true, false, true, "%m/%d/%Y %H:%M"},
      {"M/d/yy h:mm a", false, false, false, "%m/%d/%y %I:%M a"},
      {"a h:mm", false, true, false, "a %I:%M"},
      {"d.M.y", true, false, true, "%d.%m.%Y"},
  };
  for (const auto& row : rows) {
    formatter.setDateFormat(QLatin1String(row.pattern));
    EXPECT_EQ(isMilitaryTime(formatter), row.military) << row.pattern;
    EXPECT_EQ(isAMPMFirst(formatter), row.ampmFirst) << row.pattern;
    EXPECT_EQ(isFourDigitYear(formatter), row.fourDigit) << row.pattern;
    EXPECT_EQ(oldStyleFormat(formatter), QLatin1String(row.oldStyle)) << row.pattern;
  }
  formatter.setDateFormat(QStringLiteral("M/d/yy"));
  EXPECT_EQ(yearRangeInFormat(formatter).location, 4);
  setFourDigitYear(formatter, true);
  EXPECT_EQ(formatter.dateFormat(), QStringLiteral("M/d/yyyy"));
  formatter.setDateFormat(QStringLiteral("HH:mm"));
  setFourDigitYear(formatter, true);
  EXPECT_EQ(formatter.dateFormat(), QStringLiteral("HH:mm"));
  EXPECT_EQ(yearRangeInFormat(formatter).location, YearRange::kNotFound);

  EXPECT_EQ(timeRangeSeparatorWithSpaces(false), QStringLiteral("\u2013"));
  EXPECT_EQ(dateRangeSeparator(), QStringLiteral(" \u2013 "));

  formatter.setDateFormat(QStringLiteral("HH.mm"));
  EXPECT_EQ(timeSeparator(formatter), QStringLiteral("."));
  formatter.setDateFormat(QStringLiteral("HHmm"));
  EXPECT_EQ(timeSeparator(formatter), QStringLiteral(":"));

  formatter.setLocale(basis::Locale(QStringLiteral("de_DE")));
  formatter.setDateFormat(QStringLiteral("HH:mm"));
  EXPECT_TRUE(isDayFirst(formatter));
  EXPECT_FALSE(isYearFirst(formatter));
  EXPECT_EQ(formatter.dateFormat(), QStringLiteral("HH:mm"));
  formatter.setLocale(basis::Locale(QStringLiteral("ja_JP")));
  EXPECT_TRUE(isYearFirst(formatter));
  formatter.setLocale(basis::Locale(QStringLiteral("ar_EG")));
  EXPECT_TRUE(isRightToLeft(formatter));
}
