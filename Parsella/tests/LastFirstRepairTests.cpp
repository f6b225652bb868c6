#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::linkTo;
using testing::opt;
using testing::u8;

struct State {
  std::optional<ParsedName> name;
  std::optional<QString> company;
  RangeMap ranges;
  QString remainder;
};

// The line read last-first ("Jan van der Berg": family Jan, given "van der Berg").
State repair(NameOrder order, const char* line, const char* family, const char* given,
             const LabelMap& emails, const std::vector<ParsedLink>& links = {},
             std::optional<QString> company = std::nullopt, const char* prefix = nullptr) {
  Parsella parser(order, std::nullopt, false);
  const QString text = u8(line);
  State s{
      ParsedName(std::nullopt, opt(prefix), opt(given), std::nullopt, opt(family), std::nullopt),
      std::move(company),
      {{ParsedRangeType::companyName(), {0, 1}}},
      text};
  parser.repairLastFirstName(text, text, s.remainder, s.name, s.company, emails, links, s.ranges);
  return s;
}

const LabelMap kJan{{u8("work"), u8("jan.vanderberg@example.org")}};

TEST(LastFirstRepairTest, RepairsConfirmedNames) {
  const State s = repair(NameOrder::lastFirst, "Jan van der Berg", "Jan", "van der Berg", kJan);
  EXPECT_EQ(s.name->firstName(), opt("Jan"));
  EXPECT_EQ(s.name->lastName(), opt("van der Berg"));
  EXPECT_EQ(s.ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 16}));
  EXPECT_EQ(s.ranges.count(ParsedRangeType::companyName()), 0u);
  EXPECT_TRUE(s.remainder.isEmpty());

  const State titled = repair(NameOrder::lastFirst, "Dr. Jan van der Berg", "Jan", "van der Berg",
                              kJan, {}, std::nullopt, "Dr.");
  EXPECT_EQ(titled.ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 20}));
}

TEST(LastFirstRepairTest, LeavesUnconfirmedOrUnsuitableNamesAlone) {
  struct Case {
    NameOrder order;
    const char* line;
    const char* family;
    const char* given;
    LabelMap emails;
    std::optional<QString> company;
  };
  const Case cases[] = {
      {NameOrder::firstLast, "Jan van der Berg", "Jan", "van der Berg", kJan, std::nullopt},
      {NameOrder::lastFirst, "Jan van der Berg\nAcme", "Jan", "van der Berg", kJan, std::nullopt},
      {NameOrder::lastFirst, "Jan van der Berg", "Jan", "van der Berg", {}, std::nullopt},
      {NameOrder::lastFirst, "van der Berg", "van der", "Berg", kJan, std::nullopt},
      {NameOrder::lastFirst,
       "Jan van der Berg",
       "Jan",
       "van der Berg",
       {{u8("work"), u8("office@example.org")}},
       std::nullopt},
      {NameOrder::lastFirst, "Jan van der Berg", "Jan", "van der Berg", kJan, u8("Globex")},
      {NameOrder::lastFirst, "Jan van www.berg.de", "Jan", "van www.berg.de", kJan, std::nullopt},
  };
  for (const auto& c : cases) {
    const State s = repair(c.order, c.line, c.family, c.given, c.emails, {}, c.company);
    EXPECT_EQ(s.name->lastName(), opt(c.family)) << c.line;
    EXPECT_EQ(s.ranges.count(ParsedRangeType::name()), 0u) << c.line;
    EXPECT_EQ(s.remainder, u8(c.line)) << c.line;
  }
}

TEST(LastFirstRepairTest, SplitsTheCompanyOffTheLine) {
  const State s = repair(NameOrder::lastFirst, "Pieter van Acme", "Pieter", "van Acme",
                         {{u8("work"), u8("pieter@acme.com")}});
  EXPECT_EQ(s.name->firstName(), opt("Pieter"));
  EXPECT_EQ(s.name->lastName(), opt("van"));
  EXPECT_EQ(s.company, opt("Acme"));
  EXPECT_EQ(s.ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 10}));
  EXPECT_EQ(s.ranges.at(ParsedRangeType::companyName()), (basis::TextRange{11, 4}));
}

} // namespace
} // namespace zentact
