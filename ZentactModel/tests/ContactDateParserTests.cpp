#include "ZentactModel/Shared/Utilities/ContactDateParser.h"

#include "basis/time/TimeZone.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using namespace ContactDateParser;

// Reads "<date part> at <time>" texts as the rewritten ISO date and a time, and a time
// alone as a time; anything else as nothing.
class ScriptedNaturalParser : public NaturalLanguageDateParser {
public:
  int calls = 0;
  std::vector<NaturalDateResult> parse(const QString& text, basis::Date,
                                       const basis::Calendar&) override {
    ++calls;
    NaturalDateResult result;
    result.text = text;
    if (text.startsWith(QLatin1String("at "))) {
      result.hour = {15, true};
      return {result};
    }
    if (text.size() >= 10 && text.at(4) == u'-') {
      result.year = {text.left(4).toLongLong(), true};
      result.month = {text.mid(5, 2).toLongLong(), true};
      result.day = {text.mid(8, 2).toLongLong(), true};
      result.hour = {15, true};
      result.yearText = text.left(4);
      return {result};
    }
    return {};
  }
};

struct Expected {
  std::optional<long long> year, month, day;
};

TEST(ContactDateParser, ReadsTypedDates) {
  basis::Calendar calendar;
  calendar.setLocale(basis::Locale(QStringLiteral("en_US")));
  calendar.setTimeZone(basis::TimeZone::gmt());
  basis::DateComponents march15;
  march15.year = 2025;
  march15.month = 3;
  march15.day = 15;
  march15.hour = 12;
  const basis::Date reference = *calendar.date(march15);

  const struct {
    std::optional<QString> text;
    bool allowsOmittedYear;
    std::optional<Expected> expected;
  } cases[] = {
      {std::nullopt, false, std::nullopt},
      {QStringLiteral("   "), false, std::nullopt},
      {QStringLiteral("2024-02-29"), false, Expected{2024, 2, 29}},
      {QStringLiteral("2023-02-29"), false, std::nullopt},
      {QStringLiteral("5/12"), true, Expected{std::nullopt, 5, 12}},
      {QStringLiteral("5/12"), false, Expected{2025, 5, 12}},
      {QStringLiteral("1/12"), false, Expected{2025, 1, 12}},
      {QStringLiteral("12/24"), false, Expected{2025, 12, 24}},
      {QStringLiteral("2/29"), false, std::nullopt},
      {QStringLiteral("12/05/1990"), false, Expected{1990, 12, 5}},
      {QStringLiteral("1990/12/05"), false, Expected{1990, 12, 5}},
      {QStringLiteral("5/12/3/4"), false, std::nullopt},
      {QStringLiteral("on Tuesday, March 5th"), false, Expected{2025, 3, 5}},
      {QStringLiteral("on Tuesday, March 5th"), true, Expected{std::nullopt, 3, 5}},
      {QStringLiteral("March 2020"), false, Expected{2020, 3, std::nullopt}},
      {QStringLiteral("May 5 at 3pm"), false, Expected{2025, 5, 5}},
      {QStringLiteral("May 5 at 3pm"), true, Expected{std::nullopt, 5, 5}},
      {QStringLiteral("at 3pm"), false, std::nullopt},
  };
  for (const auto& c : cases) {
    ScriptedNaturalParser parser;
    const auto got =
        componentsFromString(c.text, calendar, c.allowsOmittedYear, reference, &parser);
    const std::string what = c.text.value_or(QStringLiteral("(none)")).toStdString() +
                             (c.allowsOmittedYear ? " (year may be omitted)" : "");
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << what;
    if (!got) continue;
    EXPECT_EQ(got->year, c.expected->year) << what;
    EXPECT_EQ(got->month, c.expected->month) << what;
    EXPECT_EQ(got->day, c.expected->day) << what;
    EXPECT_FALSE(got->hour) << what;
  }

  // Past the formatters, long text never reaches the free-text parser.
  ScriptedNaturalParser parser;
  EXPECT_FALSE(
      componentsFromString(QString(61, QLatin1Char('x')), calendar, false, reference, &parser));
  EXPECT_EQ(parser.calls, 0);
  // Without a free-text parser, what the formatters cannot read gives nothing.
  EXPECT_FALSE(componentsFromString(QStringLiteral("May 5 at 3pm"), calendar, false, reference));
}

} // namespace
} // namespace zentact
