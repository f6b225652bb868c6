#include "DateParsingFixture.h"
#include "VantoCore/Utilities/CasualDateParser.h"
#include "VantoCore/Utilities/ChronoDateFormatter.h"

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;
using basis::Date;

using CasualDateParserTest = DateParsingTest;
using ChronoDateFormatterTest = DateParsingTest;

TEST_F(CasualDateParserTest, ReadsCasualDatesAndTimes) {
  const Date now = Date::now();
  const struct {
    const char* text;
    std::optional<Date> expected;
    const char* proves;
  } rows[] = {
      {"tomorrow", local(2024, 3, 6, 12), "a day alone is at noon"},
      {"yesterday", local(2024, 3, 4, 12), ""},
      {"the day after tomorrow", local(2024, 3, 7, 12), ""},
      {"tonight", local(2024, 3, 5, 20), ""},
      {"now", now, "the reference itself"},
      {"friday", local(2024, 3, 8, 12), "the coming Friday"},
      {"tuesday", local(2024, 3, 5, 12), "today's weekday is today"},
      {"next tuesday", local(2024, 3, 12, 12), "next: strictly after today"},
      {"last friday", local(2024, 3, 1, 12), ""},
      {"next friday 5pm", local(2024, 3, 8, 17), "a time next to a day joins it"},
      {"tomorrow at 9:30", local(2024, 3, 6, 9, 30), ""},
      {"5pm tomorrow", local(2024, 3, 6, 17), "a time before the day"},
      {"3pm", local(2024, 3, 5, 15), "a time alone lies on the reference day"},
      {"12am", local(2024, 3, 5, 0), "12 am is midnight"},
      {"12:30 p.m.", local(2024, 3, 5, 12, 30), ""},
      {"15:45", local(2024, 3, 5, 15, 45), "24-hour time"},
      {"noon", local(2024, 3, 5, 12), ""},
      {"9.30pm", local(2024, 3, 5, 21, 30), "a dotted time is not a date"},
      {"in 3 days", local(2024, 3, 8, 12), ""},
      {"2 weeks ago", local(2024, 2, 20, 12), ""},
      {"in 2 hours", now.addingTimeInterval(7200), "hours count from the reference instant"},
      {"15.3.2025", local(2025, 3, 15, 12), "dotted dates are day first"},
      {"3/15/2025", local(2025, 3, 15, 12), "slashed dates are month first"},
      {"15/3/24", local(2024, 3, 15, 12), "a first number above 12 is the day"},
      {"2024-03-15", local(2024, 3, 15, 12), ""},
      {"3-15-2025", local(2025, 3, 15, 12), "hyphens with a four-digit year"},
      {"March 15", local(2024, 3, 15, 12), "no year: the reference's year"},
      {"15 Mar 2025", local(2025, 3, 15, 12), ""},
      {"Mar 15th, 2025 at 8am", local(2025, 3, 15, 8), ""},
      {"31/4/2024", std::nullopt, "no 31 April"},
      {"lunch with Bob", std::nullopt, "nothing"},
      {"3 apples", std::nullopt, "a number is no time"},
  };
  for (const auto& row : rows) {
    const auto results =
        CasualDateParser::casual().parse(QString::fromUtf8(row.text), false, false, now, calendar);
    if (!row.expected) {
      EXPECT_TRUE(results.empty()) << row.text;
      continue;
    }
    ASSERT_FALSE(results.empty()) << row.text;
    EXPECT_EQ(results.front().start, *row.expected) << row.text << ": " << row.proves;
  }
}

TEST_F(CasualDateParserTest, ConfigurationsFlagsAndRefinements) {
  const Date now = Date::now();
  // Time-only reads no dates.
  EXPECT_TRUE(CasualDateParser::timeOnly()
                  .parse(QStringLiteral("tomorrow"), true, false, now, calendar)
                  .empty());
  EXPECT_EQ(CasualDateParser::timeOnly()
                .parse(QStringLiteral("3:30pm"), true, false, now, calendar)
                .front()
                .start,
            local(2024, 3, 5, 15, 30));
  // Dates only: a time counts next to a date, not alone.
  EXPECT_EQ(CasualDateParser::casual()
                .parse(QStringLiteral("friday 5pm"), false, true, now, calendar)
                .front()
                .start,
            local(2024, 3, 8, 17));
  EXPECT_TRUE(
      CasualDateParser::casual().parse(QStringLiteral("5pm"), false, true, now, calendar).empty());
  EXPECT_TRUE(CasualDateParser::casual()
                  .parse(QStringLiteral("in 2 hours"), false, true, now, calendar)
                  .empty());
  // Hyphens with a short last group may be year first: not read.
  EXPECT_TRUE(CasualDateParser::casual()
                  .parse(QStringLiteral("27-3-15"), false, false, now, calendar)
                  .empty());
  // Several moments in reading order.
  const auto two = CasualDateParser::casual().parse(QStringLiteral("from monday to friday"), false,
                                                    false, now, calendar);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_LT(two[0].index, two[1].index);
  // Year removal drops far-past written years unless skipped.
  EXPECT_TRUE(CasualDateParser::casual()
                  .parse(QStringLiteral("3/15/1790"), false, false, now, calendar)
                  .empty());
  const auto kept =
      CasualDateParser::casual().parse(QStringLiteral("3/15/1790"), false, false, now, calendar,
                                       [](CasualDateParser::Refinement step) {
                                         return step == CasualDateParser::Refinement::yearRemoval;
                                       });
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept.front().start, local(1790, 3, 15, 12));
}

TEST_F(ChronoDateFormatterTest, NumericDatesAndTwentyFourHourTexts) {
  ChronoDateFormatter formatter;
  const struct {
    const char* locale;
    const char* text;
    std::optional<Date> expected;
  } rows[] = {
      {"en_US", "2024-3-15", local(2024, 3, 15)}, // year first
      {"en_GB", "15/3/24", local(2024, 3, 15)},   // day first
      {"en_US", "15/3/24", local(2024, 3, 15)},   // 15 is no month: swapped
      {"en_US", "3/15/51", local(1951, 3, 15)},   {"en_US", "3/15/50", local(2050, 3, 15)},
      {"en_US", "3/0/24", std::nullopt},          {"en_US", "3/15", std::nullopt},
      {"en_US", "13/14/24", std::nullopt},
  };
  for (const auto& row : rows) {
    formatter.setLocaleOverride(basis::Locale(QString::fromLatin1(row.locale)));
    EXPECT_EQ(formatter.localeAwareNumericDateOnlyFromString(QString::fromLatin1(row.text)),
              row.expected)
        << row.locale << " " << row.text;
  }
  const struct {
    const char* text;
    bool unambiguous;
  } times[] = {{"03:00", true}, {"3:00", false}, {"13:00", true}, {"0:30", true},
               {"15", true},    {"07", true},    {"7", false},    {"1530", true},
               {"0930", true},  {"1130", false}, {"3pm", false},  {"", false}};
  for (const auto& row : times)
    EXPECT_EQ(ChronoDateFormatter::inputUnambiguouslySpecifies24HourTimeInString(
                  QString::fromLatin1(row.text)),
              row.unambiguous)
        << row.text;
  EXPECT_TRUE(ChronoDateFormatter::isMonthFirstForLocale(basis::Locale(QStringLiteral("en_US"))));
  EXPECT_FALSE(ChronoDateFormatter::isMonthFirstForLocale(basis::Locale(QStringLiteral("de_DE"))));
}

TEST_F(ChronoDateFormatterTest, ParsingHintsAndFailures) {
  ChronoDateFormatter formatter;
  std::optional<Date> value;
  QString error;
  ASSERT_TRUE(formatter.getObjectValue(&value, QStringLiteral("next friday 5pm"), &error));
  EXPECT_EQ(value, local(2024, 3, 8, 17));
  EXPECT_EQ(formatter.lastParsedObj(), value);

  EXPECT_FALSE(formatter.getObjectValue(&value, QStringLiteral("   "), &error));
  EXPECT_EQ(error, QStringLiteral("Empty date string, invalid"));
  EXPECT_FALSE(formatter.getObjectValue(&value, QStringLiteral("whenever"), &error));
  EXPECT_EQ(error, QStringLiteral("Invalid string"));
  EXPECT_FALSE(value);

  // The afternoon hint turns 3 o'clock into 15:00, but not a 24-hour text; it lasts one parse.
  ChronoDateFormatter times;
  times.setHideDates(true);
  times.setHintForNextParseAttempt(ChronoDateFormatter::afternoon);
  ASSERT_TRUE(times.getObjectValue(&value, QStringLiteral("3:00"), nullptr));
  EXPECT_EQ(value, local(2024, 3, 5, 15));
  EXPECT_EQ(times.hintForNextParseAttempt(), 0);
  times.setHintForNextParseAttempt(ChronoDateFormatter::afternoon);
  ASSERT_TRUE(times.getObjectValue(&value, QStringLiteral("03:00"), nullptr));
  EXPECT_EQ(value, local(2024, 3, 5, 3));
  times.setHintForNextParseAttempt(ChronoDateFormatter::morning);
  ASSERT_TRUE(times.getObjectValue(&value, QStringLiteral("15:00"), nullptr));
  EXPECT_EQ(value, local(2024, 3, 5, 15)); // unambiguously 24-hour: no hint

  // Dates only: the numeric reader first, then the parser; far-past years are dropped
  // unless kept.
  ChronoDateFormatter dates;
  dates.setHideTimes(true);
  ASSERT_TRUE(dates.getObjectValue(&value, QStringLiteral("2024-3-15"), nullptr));
  EXPECT_EQ(value, local(2024, 3, 15));
  EXPECT_FALSE(dates.getObjectValue(&value, QStringLiteral("March 15, 1790"), nullptr));
  dates.setSkipRemovalOfYear(true);
  dates.invalidateCachedResults(); // the failure above is cached for this text
  ASSERT_TRUE(dates.getObjectValue(&value, QStringLiteral("March 15, 1790"), nullptr));
  EXPECT_EQ(value, local(1790, 3, 15, 12));
}

TEST_F(ChronoDateFormatterTest, ParseCacheKeysOnTextReferenceAndHint) {
  ChronoDateFormatter formatter;
  std::optional<Date> value;
  QString error;
  ASSERT_TRUE(formatter.getObjectValue(&value, QStringLiteral("tomorrow"), nullptr));
  EXPECT_EQ(value, local(2024, 3, 6, 12));
  // A failed text answers from the cache too.
  EXPECT_FALSE(formatter.getObjectValue(&value, QStringLiteral("soonish"), &error));
  EXPECT_FALSE(formatter.getObjectValue(&value, QStringLiteral("soonish"), &error));
  EXPECT_EQ(error, QStringLiteral("Invalid string"));
  // The same text on a later day is read again: "tomorrow" moves with the day.
  ASSERT_TRUE(formatter.getObjectValue(&value, QStringLiteral("tomorrow"), nullptr));
  clock.advance(86400);
  ASSERT_TRUE(formatter.getObjectValue(&value, QStringLiteral("tomorrow"), nullptr));
  EXPECT_EQ(value, local(2024, 3, 7, 12));
  // So it is against another reference date.
  formatter.setReferenceDate(local(2024, 12, 31, 9));
  ASSERT_TRUE(formatter.getObjectValue(&value, QStringLiteral("tomorrow"), nullptr));
  EXPECT_EQ(value, local(2025, 1, 1, 12));
  // And with a hint the cached reading did not have.
  ChronoDateFormatter times;
  times.setHideDates(true);
  ASSERT_TRUE(times.getObjectValue(&value, QStringLiteral("3:00"), nullptr));
  EXPECT_EQ(value, local(2024, 3, 6, 3));
  times.setHintForNextParseAttempt(ChronoDateFormatter::afternoon);
  ASSERT_TRUE(times.getObjectValue(&value, QStringLiteral("3:00"), nullptr));
  EXPECT_EQ(value, local(2024, 3, 6, 15));
}

TEST_F(ChronoDateFormatterTest, PrintsShortDayMonthForms) {
  // The clock kind follows the current locale, the words the override.
  basis::Locale::setCurrent(basis::Locale(QStringLiteral("en_GB")));
  ChronoDateFormatter formatter;
  formatter.setLocaleOverride(basis::Locale(QStringLiteral("en_GB")));
  const struct {
    Date date;
    const char* expected;
  } rows[] = {
      {local(2024, 12, 5), "5 Dec"},     // later this year, midnight: no time
      {local(2024, 2, 5), "5 Feb 2024"}, // an earlier month of this year
      {local(2025, 3, 5, 14, 30), "5 Mar 2025, 14:30"},
      {local(2024, 3, 9, 9, 5), "9 Mar, 09:05"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(formatter.stringForObjectValue(row.date), QLatin1String(row.expected));
  formatter.setHideTimes(true);
  EXPECT_EQ(formatter.stringForObjectValue(local(2024, 3, 9, 9, 5)), QStringLiteral("9 Mar"));
  EXPECT_FALSE(formatter.stringForObjectValue(std::nullopt));
}
