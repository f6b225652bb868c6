#include "basis/time/MeasureFormatter.h"
#include "basis/time/RelativeDateTimeFormatter.h"

#include <gtest/gtest.h>

using basis::Locale;
using basis::MeasureFormatter;
using basis::RelativeDateTimeFormatter;

TEST(RelativeDateTimeFormatter, NamedAndNumericPhrases) {
  using R = RelativeDateTimeFormatter;
  const Locale en(QStringLiteral("en_US"));
  const R named(en, R::UnitsStyle::full, R::DateTimeStyle::named, R::Context::beginningOfSentence);
  const R numeric(en);
  struct Row {
    const R* formatter;
    double offset;
    R::Unit unit;
    const char* expected;
  };
  const Row rows[] = {
      {&named, -1, R::Unit::day, "Yesterday"},
      {&named, 1, R::Unit::day, "Tomorrow"},
      {&named, 0, R::Unit::day, "Today"},
      {&named, 0, R::Unit::second, "Now"},
      {&named, 3, R::Unit::day, "In 3 days"},
      {&numeric, -1, R::Unit::day, "1 day ago"},
      {&numeric, 5, R::Unit::minute, "in 5 minutes"},
      {&numeric, -2, R::Unit::hour, "2 hours ago"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.formatter->string(row.offset, row.unit).toStdString(), row.expected);
  }
  basis::DateComponents onlyDay;
  onlyDay.day = -1;
  EXPECT_EQ(named.string(onlyDay), "Yesterday");
  basis::DateComponents zeroSecond;
  zeroSecond.second = 0;
  EXPECT_EQ(named.string(zeroSecond), "Now");
  basis::DateComponents mixed;
  mixed.day = 0;
  mixed.hour = 2;
  EXPECT_EQ(numeric.string(mixed), "in 2 hours"); // the largest non-zero field
  // Another language gets its own words.
  const R german(Locale(QStringLiteral("de_DE")), R::UnitsStyle::full, R::DateTimeStyle::named);
  EXPECT_NE(german.string(-1, R::Unit::day), "yesterday");
  EXPECT_FALSE(german.string(-1, R::Unit::day).isEmpty());
}

TEST(MeasureFormatter, DurationsInSeveralUnitsAndWidths) {
  const Locale en(QStringLiteral("en_US"));
  using M = MeasureFormatter;
  const std::vector<M::Measure> hourAndMinutes = {{1, M::Unit::hour}, {5, M::Unit::minute}};
  EXPECT_EQ(M(en).string(hourAndMinutes), "1 hour, 5 minutes");
  EXPECT_EQ(M(en, M::Width::numeric).string(hourAndMinutes), "1:05");
  EXPECT_EQ(M(en).string(90, M::Unit::second), "90 seconds");
  EXPECT_EQ(M(en, M::Width::wide, 0).string(2.6, M::Unit::minute), "3 minutes");
  EXPECT_TRUE(M(en).string({}).isEmpty());
  const QString shortText = M(en, M::Width::shortWidth).string(hourAndMinutes);
  EXPECT_TRUE(shortText.contains("hr") && shortText.contains("min")) << shortText.toStdString();
  EXPECT_NE(M(Locale(QStringLiteral("de_DE"))).string(hourAndMinutes), "1 hour, 5 minutes");
}
