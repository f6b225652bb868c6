#include "ZentactModel/Shared/Utilities/DateTextPreparation.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

namespace Parser = ContactDateParser;

basis::DateFormatter formatterIn(const char* identifier) {
  basis::DateFormatter formatter;
  formatter.setLocale(basis::Locale(QString::fromLatin1(identifier)));
  return formatter;
}

TEST(DateTextPreparation, NormalizingDropsFillerWords) {
  const basis::Locale english(QStringLiteral("en_US"));
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"On 3rd of March 2020", "3 March 2020"},
      {"on Monday, the 5th of May", "the 5 May"},
      {"Monday morning", "Monday morning"},
      {"Fri 12/05", "12/05"},
      {"Friday", "Friday"},
      {"Tue. March 5", "March 5"},
      {"1st", "1"},
      {"first of May", "first of May"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Parser::normalizedDateText(QString::fromUtf8(c.text), english),
              QString::fromUtf8(c.expected))
        << c.text;
  // The locale's own weekday names, then the English ones.
  EXPECT_EQ(Parser::normalizedDateText(QStringLiteral("Montag, 5. Mai"),
                                       basis::Locale(QStringLiteral("de_DE"))),
            QStringLiteral("5. Mai"));
  EXPECT_EQ(Parser::normalizedDateText(QStringLiteral("Monday 5 Mai"),
                                       basis::Locale(QStringLiteral("de_DE"))),
            QStringLiteral("5 Mai"));
}

TEST(DateTextPreparation, MonthNamesAreWholeWords) {
  const auto english = formatterIn("en_US");
  EXPECT_TRUE(Parser::containsMonthName(QStringLiteral("5 may"), english));
  EXPECT_TRUE(Parser::containsMonthName(QStringLiteral("SEPT 5"), english) ||
              Parser::containsMonthName(QStringLiteral("Sep 5"), english));
  EXPECT_FALSE(Parser::containsMonthName(QStringLiteral("mayday"), english));
  EXPECT_FALSE(Parser::containsMonthName(QStringLiteral("12/05"), english));
  EXPECT_FALSE(Parser::containsMonthName(QString(), english));
  EXPECT_TRUE(Parser::containsMonthName(QStringLiteral("5. März"), formatterIn("de_DE")));
}

TEST(DateTextPreparation, NumericTextsAndDigitValues) {
  for (const char* numeric : {"12/05/2020", "12 . 05", "", "\u200F12-05"})
    EXPECT_TRUE(Parser::isNumericDateText(QString::fromUtf8(numeric))) << numeric;
  EXPECT_FALSE(Parser::isNumericDateText(QStringLiteral("12 May")));
  EXPECT_EQ(Parser::digitValue(QStringLiteral("07")), 7);
  EXPECT_EQ(Parser::digitValue(QStringLiteral("\u0663\u0662")), 32);
  EXPECT_EQ(Parser::digitValue(QStringLiteral("x5")), 5);
}

TEST(DateTextPreparation, TwoDigitYearWindowAndWholeStringParsing) {
  basis::Calendar gregorian;
  gregorian.setTimeZone(basis::TimeZone::utc());
  basis::DateComponents reference;
  reference.setValue(basis::CalendarUnit::year, 2025);
  reference.setValue(basis::CalendarUnit::month, 3);
  reference.setValue(basis::CalendarUnit::day, 15);
  const auto start = Parser::twoDigitYearStartDate(gregorian, *gregorian.date(reference));
  ASSERT_TRUE(start);
  const auto parts = gregorian.components(
      basis::CalendarUnit::year | basis::CalendarUnit::month | basis::CalendarUnit::day, *start);
  EXPECT_EQ(parts.value(basis::CalendarUnit::year), 1926);
  EXPECT_EQ(parts.value(basis::CalendarUnit::month), 1);
  EXPECT_EQ(parts.value(basis::CalendarUnit::day), 1);

  auto formatter = formatterIn("en_US_POSIX");
  formatter.setDateFormat(QStringLiteral("M/d/y"));
  formatter.setTimeZone(basis::TimeZone::utc());
  EXPECT_TRUE(Parser::parseWholeString(QStringLiteral("12/05/1990"), formatter));
  EXPECT_FALSE(Parser::parseWholeString(QStringLiteral("12/05/1990 at noon"), formatter));
}

} // namespace
} // namespace zentact
