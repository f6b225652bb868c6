#include "VantoCore/Text/CSVEscaping.h"

#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <gtest/gtest.h>

namespace {

using namespace zentact;

TEST(CSVEscaping, QuotesOnlyWhatNeedsQuotes) {
  struct Row {
    const char* why;
    QString input;
    QString escaped;
  } rows[] = {
      {"empty stays empty and unquoted", "", ""},
      {"plain text stays", "Jane Doe", "Jane Doe"},
      {"tabs, semicolons and outer spaces do not quote", " a\tb;c ", " a\tb;c "},
      {"a single low-9 quote becomes a quoted comma", QString(QChar(0x201A)), "\",\""},
      {"angle quotes become commas too", QString(QChar(0x2039)) + "x" + QChar(0x203A), "\",x,\""},
      {"no-break spaces become plain spaces, unquoted",
       QString("a") + QChar(0x00A0) + "b" + QChar(0x202F) + "c", "a b c"},
      {"a double quote is doubled and the value wrapped", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"CR LF stays inside quotes", "one\r\ntwo", "\"one\r\ntwo\""},
      {"a formula gets an apostrophe", "=SUM(A1:A2)", "'=SUM(A1:A2)"},
      {"a formula with a comma is defused, then quoted", "=HYPERLINK(\"x\",1)",
       "\"'=HYPERLINK(\"\"x\"\",1)\""},
      {"phone numbers keep their plus", "+49 30 1234", "+49 30 1234"},
      {"negative numbers keep their minus", "-12", "-12"},
      {"social handles keep their at sign", "@jane", "@jane"},
  };
  for (const Row& row : rows) EXPECT_EQ(escapedForCSV(row.input), row.escaped) << row.why;
  EXPECT_EQ(quotedForCSV(QString(QChar(0x201A))), QString(QChar(0x201A)))
      << "quoting alone does not replace";
  EXPECT_EQ(escapedForCSV(std::optional<QString>()), QString()) << "absent is an empty field";
}

TEST(CSVEscaping, DatesAreInvariant) {
  const basis::Date date = basis::Date(3600 * 5.5);
  const QString expected = QStringLiteral("2001-01-01T05:30:00Z");
  EXPECT_EQ(formattedForCSV(date), expected);
  basis::Locale::setCurrent(basis::Locale(QStringLiteral("ar_EG")));
  basis::TimeZone::setDefaultZone(*basis::TimeZone::withIdentifier(QStringLiteral("Asia/Kolkata")));
  EXPECT_EQ(formattedForCSV(date), expected) << "the user's locale and zone do not matter";
  basis::Locale::resetCurrent();
  basis::TimeZone::resetDefaultZone();
}

} // namespace
