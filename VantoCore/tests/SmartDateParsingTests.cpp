#include "DateParsingFixture.h"
#include "VantoCore/Logging/LogHub.h"
#include "VantoCore/Logging/LogSink.h"
#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Utilities/ChronoDateFormatter.h"
#include "VantoCore/Utilities/SmartDateFormatter.h"

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;
using basis::Date;
using basis::DateFormatter;

namespace {

class SmartDateFormatterTest : public DateParsingTest {
protected:
  // A date-only formatter with the pattern.
  static std::unique_ptr<SmartDateFormatter> dates(const char* pattern) {
    auto formatter = std::make_unique<SmartDateFormatter>();
    formatter->setDateStyle(DateFormatter::Style::shortStyle);
    formatter->setTimeStyle(DateFormatter::Style::none);
    formatter->setDateFormat(QLatin1String(pattern));
    return formatter;
  }
  static std::unique_ptr<SmartDateFormatter> times(const char* pattern) {
    auto formatter = std::make_unique<SmartDateFormatter>();
    formatter->setDateStyle(DateFormatter::Style::none);
    formatter->setTimeStyle(DateFormatter::Style::shortStyle);
    formatter->setDateFormat(QLatin1String(pattern));
    return formatter;
  }
  std::optional<DXCalendarDate> parse(SmartDateFormatter& formatter, const char* text) {
    std::optional<DXCalendarDate> value;
    QString error;
    if (!formatter.getObjectValue(&value, QString::fromUtf8(text), &error)) return std::nullopt;
    return value;
  }
  // Berlin wall-clock day and time of a parsed value.
  static QString wallClock(const std::optional<DXCalendarDate>& value) {
    if (!value) return QStringLiteral("none");
    return value->description().left(16);
  }
};

} // namespace

TEST_F(SmartDateFormatterTest, EmptyTextFollowsTheFlags) {
  auto formatter = dates("M/d/yy");
  std::optional<DXCalendarDate> value = DXCalendarDate(5.0);
  QString error = QStringLiteral("untouched");
  EXPECT_FALSE(formatter->getObjectValue(&value, QStringLiteral(" \n "), &error));
  EXPECT_TRUE(value); // left as it was
  EXPECT_TRUE(error.isEmpty());
  formatter->setIgnoreDateInputErrors(true);
  EXPECT_TRUE(formatter->getObjectValue(&value, QStringLiteral("  "), &error));
  EXPECT_TRUE(value);
  formatter->setAllowNils(true);
  EXPECT_TRUE(formatter->getObjectValue(&value, QStringLiteral("  "), &error));
  EXPECT_FALSE(value);
}

TEST_F(SmartDateFormatterTest, DayMonthInputIsCompletedWithAYear) {
  clock.clock().setWallTime(local(2026, 11, 10, 10));
  const struct {
    const char* pattern;
    const char* text;
    const char* expected;
    const char* proves;
  } rows[] = {
      {"M/d/yy", "9/15", "2026-09-15", "two months back stays in this year"},
      {"M/d/yy", "2/3", "2027-02-03", "February lies ahead: next year"},
      {"M/d/yyyy", "2/3", "2027-02-03", "four-digit pattern"},
      {"d.M.yy", "15.3", "2027-03-15", "day first, dotted"},
      {"d/M/y", "12/25/2024", "2024-12-25", "25 is no month: read month first"},
      {"dd/MM/yy", "12/25/2024", "2024-12-25", "the same through the four-digit companion"},
      {"M/d/yy", "3/15/49", "2049-03-15", "two-digit years below 50 are 20xx"},
      {"M/d/yy", "3/15/50", "1950-03-15", "from 50 on they are 19xx"},
      {"M/d/yy", "tomorrow", "2026-11-11", "words go to the casual reader"},
  };
  for (const auto& row : rows) {
    auto formatter = dates(row.pattern);
    EXPECT_EQ(wallClock(parse(*formatter, row.text)).left(10), QLatin1String(row.expected))
        << row.text << ": " << row.proves;
  }
  auto skipping = dates("M/d/yy");
  skipping->setSkipYearCalculation(true);
  EXPECT_EQ(wallClock(parse(*skipping, "2/3")).left(10), QStringLiteral("2026-02-03"));
}

TEST_F(SmartDateFormatterTest, FarPastCasualDatesGoToTheLaterReaders) {
  auto formatter = dates("M/d/yyyy");
  // The casual reader puts a named day at noon; the template reader at midnight.
  EXPECT_EQ(wallClock(parse(*formatter, "Mar 15 2020")), QStringLiteral("2020-03-15 12:00"));
  EXPECT_EQ(wallClock(parse(*formatter, "Mar 15 1900")), QStringLiteral("1900-03-15 00:00"));
}

TEST_F(SmartDateFormatterTest, DateAndTimeGetNoonAppended) {
  SmartDateFormatter formatter;
  formatter.setDateStyle(DateFormatter::Style::shortStyle);
  formatter.setTimeStyle(DateFormatter::Style::shortStyle);
  EXPECT_EQ(wallClock(parse(formatter, "tomorrow")), QStringLiteral("2024-03-06 12:00"));
  EXPECT_EQ(wallClock(parse(formatter, "tomorrow 9:00")), QStringLiteral("2024-03-06 09:00"));
  EXPECT_EQ(wallClock(parse(formatter, "friday at 5pm")), QStringLiteral("2024-03-08 17:00"));
}

TEST_F(SmartDateFormatterTest, DebugLinesReachTheLogAtDetailedLevel) {
  const auto savedMask = defaultDebugLevel().load();
  setDefaultLogLevel(kLogMaskInitial);
  const auto sink = std::make_shared<MemoryLogSink>();
  LogHub::shared().addSink(sink);
  auto formatter = dates("MM/dd/yy");
  parse(*formatter, "3/7");
  formatter->setDebugLogging(true);
  parse(*formatter, "3/8");
  std::optional<Date> value;
  ChronoDateFormatter().getObjectValue(&value, QStringLiteral("next friday"), nullptr);
  LogHub::shared().flush();
  LogHub::shared().removeSink(sink);
  setDefaultLogLevel(savedMask);
  QStringList lines;
  for (const LogRecord& record : sink->records()) lines.append(record.text);
  EXPECT_EQ(lines.filter(QStringLiteral("SmartFormatter: process date")),
            QStringList{QStringLiteral("SmartFormatter: process date '3/8'")})
      << "only while the formatter's debug logging is on";
  EXPECT_FALSE(lines.filter(QStringLiteral("DATEFORMATTER: CHRONO PARSING")).isEmpty());
}

TEST_F(SmartDateFormatterTest, TimesOfDay) {
  const struct {
    const char* pattern;
    const char* text;
    const char* expected;
    const char* proves;
  } rows[] = {
      {"h:mm a", "0930", "09:30", "a leading zero: read directly"},
      {"h:mm a", "045", "00:45", "leading zero and 10-59: minutes"},
      {"h:mm a", "0015", "00:15", "leading 00: minutes"},
      {"HH:mm", "15:30", "15:30", "24-hour pattern: read directly"},
      {"h:mm a", "3p", "15:00", ""},
      {"h:mm a", "12a", "00:00", ""},
      {"h:mm a", "3", "03:00", "a bare hour is morning"},
      {"h:mm a", "930", "09:30", "hundreds are hours"},
      {"h:mm a", "1415", "14:15", ""},
      {"h:mm a", "3:30 pm", "15:30", ""},
  };
  for (const auto& row : rows) {
    auto formatter = times(row.pattern);
    EXPECT_EQ(wallClock(parse(*formatter, row.text)),
              QStringLiteral("2024-03-05 ") + QLatin1String(row.expected))
        << row.text << ": " << row.proves;
  }
  // A morning hint from a date at 9: a text read as 15:00 comes back as 03:00; the hint
  // date is also the base day.
  auto hinted = times("h:mm a");
  hinted->setAMHintForDate(DXCalendarDate(2024, 3, 20, 9, 0, 0, berlin));
  EXPECT_EQ(wallClock(parse(*hinted, "tea at 3pm")), QStringLiteral("2024-03-20 03:00"));
  // A day period typed with the time wins over the hint.
  hinted->setAMHintForDate(DXCalendarDate(2024, 3, 20, 9, 0, 0, berlin));
  EXPECT_EQ(wallClock(parse(*hinted, "3:00 pm")), QStringLiteral("2024-03-20 15:00"));
}

TEST_F(SmartDateFormatterTest, PrintingAndFieldWidth) {
  auto formatter = dates("M/d/yy");
  formatter->setUseRelativeDates(false);
  EXPECT_EQ(formatter->stringForObjectValue(local(1790, 7, 4)), QStringLiteral("7/4"));
  EXPECT_EQ(formatter->stringForObjectValue(local(2060, 7, 4)), QStringLiteral("7/4/2060"));
  EXPECT_EQ(formatter->stringForObjectValue(local(2024, 7, 4)), QStringLiteral("7/4/24"));
  EXPECT_EQ(formatter->dateFormat(), QStringLiteral("M/d/yy"));
  formatter->setShouldOmitYearFor1800OrLess(false);
  EXPECT_EQ(formatter->stringForObjectValue(local(1790, 7, 4)), QStringLiteral("7/4/1790"));

  QString measured;
  const double width = formatter->widthForDateFieldForDate(
      std::nullopt,
      [&](const QString& text, double) {
        measured = text;
        return 40.2;
      },
      20);
  EXPECT_EQ(measured, QStringLiteral("12/30/88"));
  EXPECT_EQ(width, 55);

  const auto copy = formatter->copy();
  EXPECT_EQ(copy->dateFormat(), QStringLiteral("M/d/yy"));
  EXPECT_FALSE(copy->shouldOmitYearFor1800OrLess());
  EXPECT_EQ(
      SmartDateFormatter::maxLengthOfStringsInArray({QStringLiteral("ab"), QStringLiteral("abcd")}),
      4u);
  EXPECT_EQ(SmartDateFormatter::maxLengthOfStringsInArray({}), 0u);
}
