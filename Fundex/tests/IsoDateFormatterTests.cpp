#include "DateTestFixture.h"
#include "Fundex/Formatter/ISO8601Formatters.h"

#include <gtest/gtest.h>

using namespace zentact;
using namespace zentact::testing;
using basis::Date;

namespace {

std::optional<Date> readDateTime(const char* text) {
  return DateDecodingStrategy::formatDateAndTimeString(QString::fromLatin1(text));
}

} // namespace

TEST(IsoDateFormatters, SharedFormattersWriteTheirForms) {
  const Date date = utcDate(2024, 3, 5, 14, 7, 9.123);
  EXPECT_EQ(SharedFormatters::iso8601().string(date), QStringLiteral("2024-03-05T14:07:09Z"));
  EXPECT_EQ(SharedFormatters::iso8601withFractionalSeconds().string(date),
            QStringLiteral("2024-03-05T14:07:09.123Z"));
  EXPECT_EQ(SharedFormatters::iso8601DateOnly().string(date), QStringLiteral("2024-03-05"));
  EXPECT_EQ(SharedFormatters::iso8601withFractionalSecondsLegacy().string(date),
            QStringLiteral("2024-03-05T14:07:09.123Z"));
  EXPECT_EQ(SharedFormatters::iso8601withFractionalSecondsUTC().string(date),
            QStringLiteral("2024-03-05T14:07:09.1230000"));
  EXPECT_EQ(SharedFormatters::iso8601withDateOnlyLegacy().string(date),
            QStringLiteral("2024-03-05"));
}

TEST(IsoDateFormatters, DateTimeReadingOrder) {
  const struct {
    const char* text;
    std::optional<Date> expected;
    const char* proves;
  } rows[] = {
      {"2024-03-05T14:07:09Z", utcDate(2024, 3, 5, 14, 7, 9), "internet date-time"},
      {"2024-03-05T14:07:09.0000000", utcDate(2024, 3, 5, 14, 7, 9),
       "seven digits without designator, as UTC"},
      {"2024-03-05T14:07:09.123Z", utcDate(2024, 3, 5, 14, 7, 9.123), "fraction and designator"},
      {"2024-03-05T14:07:09.123+01:00", utcDate(2024, 3, 5, 13, 7, 9.123), "numeric offset"},
      {"2024-03-05", utcDate(2024, 3, 5), "a calendar date reads as midnight UTC"},
      {"05/03/2024", std::nullopt, "no ISO form"},
      {"", std::nullopt, "empty"},
  };
  for (const auto& row : rows) {
    const auto date = readDateTime(row.text);
    ASSERT_EQ(date.has_value(), row.expected.has_value()) << row.proves;
    if (date) {
      EXPECT_NEAR(date->secondsSinceReferenceDate(), row.expected->secondsSinceReferenceDate(),
                  1e-6)
          << row.proves;
    }
  }
  // The first two formatters refuse a fraction with a designator.
  EXPECT_FALSE(SharedFormatters::iso8601().date(QStringLiteral("2024-03-05T14:07:09.123Z")));
  EXPECT_FALSE(SharedFormatters::iso8601withFractionalSecondsUTC().date(
      QStringLiteral("2024-03-05T14:07:09.123Z")));
  EXPECT_FALSE(DateDecodingStrategy::formatDateString(QStringLiteral("2024-03-05T14:07:09Z")));
  EXPECT_EQ(DateDecodingStrategy::formatDateString(QStringLiteral("2024-03-05")),
            utcDate(2024, 3, 5));
}

TEST(IsoDateFormatters, JsonStrategies) {
  basis::Json json = {{"a", "2024-03-05T14:07:09Z"},
                      {"empty", ""},
                      {"bad", "05/03/2024"},
                      {"n", 5},
                      {"full", "2024-03-05T14:07:09Z"}};
  const basis::JsonDecoder in(json);
  EXPECT_EQ(DateDecodingStrategy::iso8601withFractionalSeconds(in.child("a")),
            utcDate(2024, 3, 5, 14, 7, 9));
  EXPECT_EQ(DateDecodingStrategy::iso8601withFractionalSeconds(in.child("empty")),
            Date::distantPast());
  EXPECT_EQ(DateDecodingStrategy::iso8601DateOnly(in.child("empty")), Date::distantPast());
  try {
    DateDecodingStrategy::iso8601withFractionalSeconds(in.child("bad"));
    FAIL() << "05/03/2024 was read";
  } catch (const basis::CodingException& error) {
    EXPECT_EQ(error.path(), QStringLiteral("bad"));
    EXPECT_EQ(error.reason(), QStringLiteral("Cannot parse date: 05/03/2024"));
  }
  EXPECT_THROW(DateDecodingStrategy::iso8601withFractionalSeconds(in.child("n")),
               basis::CodingException);
  EXPECT_THROW(DateDecodingStrategy::iso8601DateOnly(in.child("full")), basis::CodingException);

  basis::Json out;
  basis::JsonEncoder encoder(out);
  DateEncodingStrategy::iso8601withFractionalSeconds(encoder, utcDate(2024, 3, 5, 14, 7, 9.999));
  EXPECT_EQ(out, "2024-03-05T14:07:09Z"); // no fraction, no rounding up
  DateEncodingStrategy::iso8601DateOnly(
      encoder, utcDate(2024, 3, 6, 1, 30)); // 23:30 at -02:00 the day before
  EXPECT_EQ(out, "2024-03-06");
  DateEncodingStrategy::iso8601withFractionalSeconds(encoder, Date::distantPast());
  EXPECT_TRUE(out.is_null());
  DateEncodingStrategy::iso8601DateOnly(encoder, Date::distantPast());
  EXPECT_TRUE(out.is_null());
}

TEST(IsoDateFormatters, MillisecondConveniences) {
  EXPECT_EQ(iso8601StringWithFractionalSeconds(utcDate(2024, 3, 5, 14, 7, 9.123)),
            QStringLiteral("2024-03-05T14:07:09.123Z"));
  const auto read = dateFromIso8601String(QStringLiteral("2024-03-05T14:07:09.123+0100"));
  ASSERT_TRUE(read);
  EXPECT_NEAR(read->secondsSinceReferenceDate(),
              utcDate(2024, 3, 5, 13, 7, 9.123).secondsSinceReferenceDate(), 1e-6);
  EXPECT_FALSE(dateFromIso8601String(QStringLiteral("2024-03-05T14:07:09Z")));
}
