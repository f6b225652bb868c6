#include "basis/time/DateFormatter.h"
#include "basis/time/ISO8601DateFormatter.h"

#include "TimeTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using basis::Date;
using basis::DateFormatter;
using basis::ISO8601DateFormatter;
using basis::Locale;
using timetest::utc;
using timetest::zone;

namespace {

DateFormatter machineFormatter(const char* pattern, const char* zoneName = "UTC") {
  DateFormatter formatter;
  formatter.setLocale(Locale::enUSPOSIX());
  formatter.setTimeZone(zone(zoneName));
  formatter.setDateFormat(QString::fromLatin1(pattern));
  return formatter;
}

DateFormatter localeFormatter(const char* locale) {
  DateFormatter formatter;
  formatter.setLocale(Locale(QString::fromLatin1(locale)));
  formatter.setTimeZone(zone("UTC"));
  return formatter;
}

std::string text(std::optional<Date> d) {
  return d ? std::to_string(d->unixTime()) : "none";
}

} // namespace

TEST(DateFormatter, MachinePatternsWriteExactText) {
  const Date at = utc(2024, 3, 5, 14, 7, 9.123);
  EXPECT_EQ(machineFormatter("yyyy-MM-dd'T'HH:mm:ss.SSSXXXXX").string(at),
            "2024-03-05T14:07:09.123Z");
  EXPECT_EQ(machineFormatter("yyyy-MM-dd'T'HH:mm:ss.SSSSSSS").string(at),
            "2024-03-05T14:07:09.1230000");
  EXPECT_EQ(machineFormatter("yyyy-MM-dd HH:mm:ss ZZZ", "America/New_York").string(at),
            "2024-03-05 09:07:09 -0500");
  EXPECT_EQ(machineFormatter("yyyy-MM-dd'T'HH:mm:ss.SSSXXXXX", "Asia/Kolkata").string(at),
            "2024-03-05T19:37:09.123+05:30");
  EXPECT_EQ(machineFormatter("yyyyMMdd").string(at), "20240305");
}

TEST(DateFormatter, StrictParsingReadsOnlyWholeValidText) {
  struct Row {
    const char* pattern;
    const char* text;
    std::optional<Date> expected;
    const char* why;
  };
  const Row rows[] = {
      {"yyyy-MM-dd", "2024-03-05", utc(2024, 3, 5), "plain date, midnight in the zone"},
      {"yyyy-MM-dd", "2024-02-30", std::nullopt, "30 February does not exist"},
      {"yyyy-MM-dd", "2024-13-01", std::nullopt, "month 13 does not exist"},
      {"yyyy-MM-dd", "2024-03-05x", std::nullopt, "trailing text"},
      {"yyyy-MM-dd", "2024-03", std::nullopt, "text ends early"},
      {"yyyy-MM-dd", " 2024-03-05", std::nullopt, "leading white space"},
      {"yyyy-MM-dd", "2024-3-5", std::nullopt, "fields shorter than the pattern"},
      {"yyyy-MM-dd", "", std::nullopt, "empty text"},
      {"yyyyMMdd", "123", std::nullopt, "too short for the pattern"},
      {"yyyy-MM-dd'T'HH:mm:ss.SSSSSSS", "2024-03-05T14:07:09.0000000", utc(2024, 3, 5, 14, 7, 9),
       "seven fraction digits"},
      {"yyyy-MM-dd'T'HH:mm:ss.SSSSSSS", "2024-03-05T14:07:09.1230000Z", std::nullopt,
       "a designator after the fraction"},
      {"yyyy-MM-dd'T'HH:mm:ss.SSSXXXXX", "2024-03-05T14:07:09.123+01:00",
       utc(2024, 3, 5, 13, 7, 9.123), "offset with colon"},
      {"yyyy-MM-dd'T'HH:mm:ss.SSSXXXXX", "2024-03-05T14:07:09.123Z", utc(2024, 3, 5, 14, 7, 9.123),
       "Z designator"},
      {"yyyy-MM-dd'T'HH:mm:ss.SSSZ", "2024-03-05T14:07:09.123+0100", utc(2024, 3, 5, 13, 7, 9.123),
       "basic offset"},
      {"yyyy-MM-dd'T'HH:mm:ss.SSSZ", "2024-03-05T14:07:09Z", std::nullopt, "fraction missing"},
      {"MM/dd/yyyy", "13/15/2023", std::nullopt, "month 13 is not rolled over"},
      {"HH:mm", "24:30", std::nullopt, "hour 24"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.why) + ": " + row.text);
    const DateFormatter formatter = machineFormatter(row.pattern);
    EXPECT_FALSE(formatter.isLenient());
    EXPECT_EQ(text(formatter.date(QString::fromLatin1(row.text))), text(row.expected));
  }
  DateFormatter lenient = machineFormatter("MM/dd/yyyy");
  lenient.setLenient(true);
  EXPECT_EQ(text(lenient.date("13/15/2023")), text(utc(2024, 1, 15))); // lenient rolls over
}

TEST(DateFormatter, MissingFieldsComeFromTheDefaultDateAndTwoDigitYearsFromTheWindow) {
  DateFormatter time = machineFormatter("HH:mm");
  EXPECT_EQ(text(time.date("10:30")), text(utc(2000, 1, 1, 10, 30)));
  time.setDefaultDate(utc(2024, 5, 6));
  EXPECT_EQ(text(time.date("10:30")), text(utc(2024, 5, 6, 10, 30)));
  DateFormatter birthday = machineFormatter("MM-dd");
  EXPECT_EQ(text(birthday.date("02-29")), text(utc(2000, 2, 29))); // 2000 is a leap year

  // A zone read by one parse does not leak into the next one's default fields.
  DateFormatter zoned = machineFormatter("HH:mm XXX");
  zoned.setDefaultDate(utc(2000, 1, 1, 1));
  EXPECT_EQ(text(zoned.date("10:30 -05:00")), text(utc(2000, 1, 1, 15, 30)));
  EXPECT_EQ(text(zoned.date("10:30 Z")), text(utc(2000, 1, 1, 10, 30)));

  DateFormatter shortYear = machineFormatter("yy-MM-dd");
  shortYear.setTwoDigitStartDate(utc(1950, 1, 1));
  EXPECT_EQ(text(shortYear.date("49-06-01")), text(utc(2049, 6, 1)));
  EXPECT_EQ(text(shortYear.date("50-06-01")), text(utc(1950, 6, 1)));
}

TEST(DateFormatter, StylesFollowTheLocale) {
  DateFormatter formatter = localeFormatter("en_US");
  EXPECT_EQ(formatter.string(utc(2024, 3, 5)), ""); // no styles, no pattern: empty text
  formatter.setDateStyle(DateFormatter::Style::mediumStyle);
  const QString english = formatter.string(utc(2024, 3, 5, 14, 7));
  EXPECT_TRUE(english.contains("Mar") && english.contains("2024")) << english.toStdString();
  EXPECT_FALSE(english.contains("14"));                 // no time part
  formatter.setLocale(Locale(QStringLiteral("de_DE"))); // styles re-made for the new locale
  EXPECT_EQ(formatter.string(utc(2024, 3, 5, 14, 7)), "05.03.2024");
  formatter.setTimeStyle(DateFormatter::Style::shortStyle);
  EXPECT_TRUE(formatter.string(utc(2024, 3, 5, 14, 7)).contains("14:07"));
  formatter.setDateStyle(DateFormatter::Style::none);
  EXPECT_EQ(formatter.string(utc(2024, 3, 5, 14, 7)), "14:07");
}

TEST(DateFormatter, TemplatesGiveEachLocaleItsOwnShape) {
  struct Row {
    const char* locale;
    const char* skeleton;
    const char* shapeStart;
    const char* why;
  };
  const Row rows[] = {
      {"en_US", "MMddyyyy", "MM", "US dates are month first"},
      {"en_GB", "MMddyyyy", "dd", "British dates are day first"},
      {"de_DE", "MMddyyyy", "dd", "German dates are day first"},
      {"ja_JP", "MMddyyyy", "y", "Japanese dates are year first"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const auto pattern = DateFormatter::dateFormatFromTemplate(
        row.skeleton, Locale(QString::fromLatin1(row.locale)));
    ASSERT_TRUE(pattern);
    EXPECT_TRUE(pattern->startsWith(QString::fromLatin1(row.shapeStart))) << pattern->toStdString();
  }
  // German numeric dates use dots: neither slash form reads, as the month-order test expects.
  DateFormatter german = localeFormatter("de_DE");
  german.setLocalizedDateFormatFromTemplate("MMddyyyy");
  EXPECT_FALSE(german.date("12/15/2023"));
  EXPECT_FALSE(german.date("15/12/2023"));
  EXPECT_TRUE(german.date(german.string(utc(2023, 12, 15))));
  DateFormatter us = localeFormatter("en_US");
  us.setLocalizedDateFormatFromTemplate("MMddyyyy");
  EXPECT_EQ(text(us.date("12/15/2023")), text(utc(2023, 12, 15)));
  // The hour field of the locale: a day period in the US, none in Germany.
  EXPECT_TRUE(
      DateFormatter::dateFormatFromTemplate("j", Locale(QStringLiteral("en_US")))->contains('a'));
  EXPECT_FALSE(
      DateFormatter::dateFormatFromTemplate("j", Locale(QStringLiteral("de_DE")))->contains('a'));
  // Names through templates: 5 March 2024 is a Tuesday.
  struct Name {
    const char* skeleton;
    const char* expected;
  };
  for (const Name& name : {Name{"EEE", "Tue"}, Name{"EEEEE", "T"}, Name{"EEEE", "Tuesday"},
                           Name{"MMM", "Mar"}, Name{"MMMMM", "M"}, Name{"MMMM", "March"}}) {
    us.setLocalizedDateFormatFromTemplate(QString::fromLatin1(name.skeleton));
    EXPECT_EQ(us.string(utc(2024, 3, 5, 12)), QString::fromLatin1(name.expected)) << name.skeleton;
  }
}

TEST(DateFormatter, SymbolsOfTheLocale) {
  const DateFormatter en = localeFormatter("en_US");
  ASSERT_EQ(en.monthSymbols().size(), 12);
  EXPECT_EQ(en.monthSymbols().first(), "January");
  EXPECT_EQ(en.shortMonthSymbols().at(2), "Mar");
  EXPECT_EQ(en.veryShortMonthSymbols().at(2), "M");
  ASSERT_EQ(en.weekdaySymbols().size(), 7);
  EXPECT_EQ(en.weekdaySymbols().first(), "Sunday"); // Sunday first whatever the week rules
  EXPECT_EQ(en.shortWeekdaySymbols().at(1), "Mon");
  EXPECT_EQ(en.veryShortWeekdaySymbols().at(2), "T");
  EXPECT_EQ(en.amSymbol(), "AM");
  EXPECT_EQ(en.pmSymbol(), "PM");
  const DateFormatter de = localeFormatter("de_DE");
  EXPECT_EQ(de.monthSymbols().at(2), QString::fromUtf8("März"));
  EXPECT_EQ(de.weekdaySymbols().first(), "Sonntag");
}

TEST(DateFormatter, NewFormattersTakeTheDefaultZoneOfTheirMoment) {
  timetest::ScopedDefaultZone tokyo(zone("Asia/Tokyo"));
  DateFormatter formatter;
  formatter.setDateFormat("HH:mm");
  EXPECT_EQ(formatter.timeZone().identifier(), "Asia/Tokyo");
  EXPECT_EQ(formatter.string(utc(2024, 1, 1)), "09:00");
  basis::TimeZone::setDefaultZone(zone("Europe/London"));
  EXPECT_EQ(formatter.string(utc(2024, 1, 1)), "09:00"); // a made formatter keeps its zone
  DateFormatter later;
  later.setDateFormat("HH:mm");
  EXPECT_EQ(later.string(utc(2024, 1, 1)), "00:00");
}

TEST(DateFormatter, OneSharedFormatterServesManyThreads) {
  const DateFormatter shared = machineFormatter("yyyy-MM-dd'T'HH:mm:ss");
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        const Date at = utc(2020 + t, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0);
        const QString written = shared.string(at);
        if (shared.date(written) != at) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(ISO8601DateFormatter, OptionSetsWriteTheirForms) {
  using F = ISO8601DateFormatter;
  struct Row {
    F::Options options;
    const char* zone;
    Date date;
    const char* expected;
  };
  const Date at = utc(2024, 3, 5, 14, 7, 9.123);
  const Row rows[] = {
      {F::withInternetDateTime, "GMT", at, "2024-03-05T14:07:09Z"},
      {0xF73, "GMT", at, "2024-03-05T14:07:09.123Z"},
      {0x113, "GMT", at, "2024-03-05"},
      {F::withInternetDateTime, "GMT", utc(2024, 3, 5, 14, 7, 9.999),
       "2024-03-05T14:07:09Z"},                             // no rounding up
      {0x113, "GMT", utc(2024, 3, 6, 1, 30), "2024-03-06"}, // 23:30 at -02:00 is the 6th in UTC
      {F::withInternetDateTime, "America/New_York", at, "2024-03-05T09:07:09-05:00"},
      {F::withInternetDateTime | F::withSpaceBetweenDateAndTime, "GMT", at, "2024-03-05 14:07:09Z"},
      {F::withYear | F::withMonth | F::withDay | F::withTime | F::withTimeZone, "GMT", at,
       "20240305T140709Z"},
      {F::withYear | F::withWeekOfYear | F::withDay | F::withDashSeparatorInDate, "GMT", at,
       "2024-W10-02"},
      {F::withYear | F::withWeekOfYear | F::withDay, "GMT", utc(2016, 10, 8), "2016W4006"},
      {F::withWeekOfYear | F::withDay | F::withDashSeparatorInDate, "GMT", at, "W10-02"},
      {F::withYear | F::withDay | F::withDashSeparatorInDate, "GMT", at, "2024-065"},
      {F::withDay, "GMT", at, "065"},
      {F::withYear | F::withMonth | F::withDay | F::withDashSeparatorInDate | F::withTimeZone,
       "Europe/Berlin", at, "2024-03-05+0100"},
      {F::withTime | F::withColonSeparatorInTime | F::withTimeZone, "America/New_York", at,
       "09:07:09-0500"},
      {F::withInternetDateTime, "Africa/Monrovia", utc(1960, 1, 1), "1959-12-31T23:15:30-00:44:30"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(F::string(row.date, zone(row.zone), row.options), QString::fromLatin1(row.expected));
  }
}

TEST(ISO8601DateFormatter, ReadingTakesOnlyItsOwnForm) {
  using F = ISO8601DateFormatter;
  const F internet;
  const F fractional(0xF73);
  const F dateOnly(0x113);
  struct Row {
    const F* formatter;
    const char* text;
    std::optional<Date> expected;
    const char* why;
  };
  const Row rows[] = {
      {&internet, "2024-03-05T14:07:09Z", utc(2024, 3, 5, 14, 7, 9), "internet date-time"},
      {&internet, "2024-03-05T14:07:09+01:00", utc(2024, 3, 5, 13, 7, 9), "numeric offset"},
      {&internet, "2024-03-05T14:07:09.123Z", std::nullopt, "no fraction expected"},
      {&fractional, "2024-03-05T14:07:09.123Z", utc(2024, 3, 5, 14, 7, 9.123), "fraction"},
      {&fractional, "2024-03-05T14:07:09.123+01:00", utc(2024, 3, 5, 13, 7, 9.123),
       "fraction and offset"},
      {&fractional, "2024-03-05T14:07:09Z", std::nullopt, "fraction required"},
      {&dateOnly, "2024-03-05", utc(2024, 3, 5), "calendar date as midnight UTC"},
      {&dateOnly, "2024-03-05T14:07:09Z", std::nullopt, "nothing after the day"},
      {&internet, "05/03/2024", std::nullopt, "not ISO 8601"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.why) + ": " + row.text);
    EXPECT_EQ(text(row.formatter->date(QString::fromLatin1(row.text))), text(row.expected));
  }
  // The user's locale does not change machine text.
  timetest::ScopedCurrentLocale arabic("ar_EG");
  EXPECT_EQ(F().string(utc(2024, 3, 5)), "2024-03-05T00:00:00Z");
}
