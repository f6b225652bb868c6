#include "DateTestFixture.h"
#include "Fundex/Formatter/RelativeTimeFormatter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zentact;
using namespace zentact::testing;
using basis::Date;
using Value = RelativeTimeFormatter::Value;
using Style = RelativeTimeFormatter::Style;
using Precision = RelativeTimeFormatter::Precision;

namespace {

class RelativeTimeFormatterTest : public DateTest {
protected:
  RelativeTimeFormatter english(Precision precision, const char* zoneName = "UTC") {
    return RelativeTimeFormatter(calendarIn(zoneName), basis::Locale(QStringLiteral("en_US")),
                                 precision);
  }
  const Date reference = utcDate(2024, 3, 5, 12, 0, 0);
};

} // namespace

TEST_F(RelativeTimeFormatterTest, TimedValuesRoundUpToTheStep) {
  const struct {
    Precision precision;
    double seconds;
    std::optional<Value> value;
    const char* text;
  } rows[] = {
      {Precision::adaptive, 90, Value::future(QStringLiteral("1 minute, 30 seconds")),
       "In 1 minute, 30 seconds"},
      {Precision::adaptive, 150, Value::future(QStringLiteral("3 minutes")), "In 3 minutes"},
      {Precision::adaptive, -121, Value::past(QStringLiteral("3 minutes")), "3 minutes ago"},
      {Precision::adaptive, 0.2, Value::future(QStringLiteral("1 second")), "In 1 second"},
      {Precision::minute, 1, Value::future(QStringLiteral("1 minute")), "In 1 minute"},
      {Precision::minute, 61, Value::future(QStringLiteral("2 minutes")), "In 2 minutes"},
      {Precision::adaptive, 0, Value::now(), "Now"},
  };
  for (const auto& row : rows) {
    const RelativeTimeFormatter formatter = english(row.precision);
    const Date date = reference.addingTimeInterval(row.seconds);
    EXPECT_EQ(formatter.value(date, reference, Style::timed), row.value) << row.seconds;
    EXPECT_EQ(formatter.string(date, reference, Style::timed), QLatin1String(row.text))
        << row.seconds;
  }
  const RelativeTimeFormatter formatter = english(Precision::adaptive);
  const Date infinite(std::numeric_limits<double>::infinity());
  EXPECT_FALSE(formatter.value(infinite, reference, Style::timed));
  EXPECT_FALSE(formatter.string(infinite, reference, Style::calendarDay));
}

TEST_F(RelativeTimeFormatterTest, CalendarDaysCountCivilDays) {
  const RelativeTimeFormatter newYork = english(Precision::adaptive, "America/New_York");
  const Date lateEvening = utcDate(2024, 3, 6, 4, 30); // 23:30 on the 5th in New York
  EXPECT_EQ(newYork.value(lateEvening.addingTimeInterval(3600), lateEvening, Style::calendarDay),
            Value::calendarDay(1));
  EXPECT_EQ(newYork.string(lateEvening.addingTimeInterval(3600), lateEvening, Style::calendarDay),
            QStringLiteral("Tomorrow"));
  EXPECT_EQ(newYork.string(lateEvening, lateEvening, Style::calendarDay), QStringLiteral("Today"));
  EXPECT_EQ(newYork.string(lateEvening.addingTimeInterval(-86400), lateEvening, Style::calendarDay),
            QStringLiteral("Yesterday"));
  EXPECT_EQ(
      newYork.string(lateEvening.addingTimeInterval(3 * 86400), lateEvening, Style::calendarDay),
      QStringLiteral("In 3 days"));
  // Across the spring-forward change (10 March) the count is still whole civil days.
  EXPECT_EQ(
      newYork.value(utcDate(2024, 3, 11, 4, 0), utcDate(2024, 3, 9, 5, 0), Style::calendarDay),
      Value::calendarDay(2));
}

TEST_F(RelativeTimeFormatterTest, PhrasePatternsFollowTheBundleLocalization) {
  // German has its own entry; Japanese has none and falls back to English.
  const RelativeTimeFormatter german(calendarIn("UTC"), basis::Locale(QStringLiteral("de_DE")),
                                     Precision::minute);
  const auto past = german.string(reference.addingTimeInterval(-300), reference, Style::timed);
  ASSERT_TRUE(past);
  EXPECT_TRUE(past->startsWith(QStringLiteral("Vor 5 "))) << past->toStdString();
  const RelativeTimeFormatter japanese(calendarIn("UTC"), basis::Locale(QStringLiteral("ja_JP")),
                                       Precision::minute);
  EXPECT_TRUE(japanese.string(reference.addingTimeInterval(-300), reference, Style::timed)
                  ->endsWith(QStringLiteral(" ago")));
}

TEST_F(RelativeTimeFormatterTest, NextCountdownChange) {
  using F = RelativeTimeFormatter;
  const basis::Calendar utc = calendarIn("UTC");
  const Date now = utcDate(2024, 3, 5, 12, 0, 10);
  // 90.5 seconds ahead, adaptive: step 1, the text changes when 90 seconds remain, unless
  // the minute boundary at 12:01:00 comes first (it does not: target - 90 is 12:00:10.5).
  const Date target = now.addingTimeInterval(90.5);
  EXPECT_EQ(F::nextCountdownChange(target, now, utc, Precision::adaptive),
            target.addingTimeInterval(-90));
  // Ten minutes ahead, minute precision: target - 9 minutes is 12:01:10, the minute ends first.
  EXPECT_EQ(F::nextCountdownChange(now.addingTimeInterval(600), now, utc, Precision::minute),
            utcDate(2024, 3, 5, 12, 1));
  EXPECT_FALSE(F::nextCountdownChange(now, now, utc, Precision::adaptive));
  EXPECT_FALSE(F::nextCountdownChange(now.addingTimeInterval(-1), now, utc, Precision::adaptive));
  // A daylight-saving change before the next step wins.
  const basis::Calendar newYork = calendarIn("America/New_York");
  const Date beforeChange = utcDate(2024, 3, 10, 6, 59, 59.5);
  EXPECT_EQ(F::nextCountdownChange(beforeChange.addingTimeInterval(7200), beforeChange, newYork,
                                   Precision::minute),
            utcDate(2024, 3, 10, 7, 0));
}
