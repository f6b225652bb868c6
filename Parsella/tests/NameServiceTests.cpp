// The name and company repairs of the final assembly.
#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::opt;
using testing::u8;

TEST(NameServiceTest, FirstLineOverlapping) {
  const auto lines = Parsella::trimmedLinesWithRanges(u8("Ann Lee\nAcme\n"));
  EXPECT_EQ(Parsella::firstLine({2, 3}, lines)->text, u8("Ann Lee"));
  EXPECT_EQ(Parsella::firstLine({7, 2}, lines)->text, u8("Acme"));
  EXPECT_FALSE(Parsella::firstLine({7, 1}, lines)) << "touching is no overlap";
  EXPECT_FALSE(Parsella::firstLine({2, 0}, lines)) << "an empty range overlaps nothing";
}

TEST(NameServiceTest, LineAndComponentTests) {
  const auto parser = testing::makeParser();
  EXPECT_TRUE(parser->allLinesAreGreetings({}));
  EXPECT_TRUE(parser->allLinesAreGreetings({u8("Hi Ann,"), u8("Best regards")}));
  EXPECT_FALSE(parser->allLinesAreGreetings({u8("Hi Ann,"), u8("Acme")}));
  EXPECT_TRUE(parser->componentsContainContactData({u8("Sales"), u8("www.acme.com")}));
  EXPECT_FALSE(parser->componentsContainContactData({u8("Sales"), u8("Acme")}));
  EXPECT_TRUE(Parsella::laterComponentsContainLegalMetadata({u8("Acme"), u8("HRB 12345")}));
  EXPECT_FALSE(Parsella::laterComponentsContainLegalMetadata({u8("HRB 12345")}));
  EXPECT_EQ(Parsella::rangesSortedByStart({{10, 1}, {3, 2}, {3, 1}}),
            (std::vector<basis::TextRange>{{3, 2}, {3, 1}, {10, 1}}));
}

TEST(NameServiceTest, NameReadAgainFromItsLine) {
  const auto parser = testing::makeParser();
  const struct {
    const char* text;
    const char* nameText; // the name as found, at the start of the text
    const char* last;
    const char* suffix;
    const char* company = nullptr;
  } rows[] = {
      {"John Smith Jr.\nGlobex", "John Smith", "Smith", "Jr."},
      {"Daan van Dijk\nGrachtsoft", "Daan van", "van Dijk", nullptr},
      // Lines that are more than a name keep the name as found.
      {"Anna Berg CEO\nAcme", "Anna Berg", "Berg", nullptr},
      {"Anna Berg 2\nAcme", "Anna Berg", "Berg", nullptr},
      {"Anna Berg Acme\nx", "Anna Berg", "Berg", nullptr, "Acme"},
      {"Anna Berg", "Anna", nullptr, nullptr},
  };
  for (const auto& row : rows) {
    const QString text = u8(row.text);
    std::optional<ParsedName> name = parser->parseName(u8(row.nameText));
    std::optional<QString> company = opt(row.company);
    RangeMap ranges = {{ParsedRangeType::name(), {0, u8(row.nameText).size()}}};
    parser->repairNameFromLines(text, name, company, ranges);
    EXPECT_EQ(name->lastName(), opt(row.last)) << row.text;
    EXPECT_EQ(name->suffix(), opt(row.suffix)) << row.text;
    if (name->lastName() != parser->parseName(u8(row.nameText)).lastName() || row.suffix)
      EXPECT_EQ(ranges.at(ParsedRangeType::name()), (basis::TextRange{0, text.indexOf(u'\n')}));
  }
}

TEST(NameServiceTest, RemainderAfterName) {
  const auto parser = testing::makeParser();
  const std::vector<ParsedLink> links = testing::linkTo("https://acme.com");
  auto run = [&](const char* text, const char* remainder, const char* company = nullptr) {
    std::optional<ParsedName> name = parser->parseName(u8("Ann Lee"));
    std::optional<QString> companyName = opt(company);
    RangeMap ranges;
    QString rest = u8(remainder);
    parser->parseRemainderAfterName(u8(text), u8(text), rest, name, companyName, {}, links, ranges);
    return std::tuple{name->jobTitle(), companyName, ranges, rest};
  };
  {
    const auto [title, company, ranges, rest] =
        run("Ann Lee, CTO at Acme | acme.com", ", CTO at Acme ");
    EXPECT_EQ(rest, u8("CTO at Acme"));
    EXPECT_EQ(title, u8("Cto"));
    EXPECT_EQ(company, u8("Acme"));
    EXPECT_EQ(ranges.at(ParsedRangeType::companyName()), (basis::TextRange{16, 4}));
  }
  {
    const auto [title, company, ranges, rest] =
        run("Ann Lee - Acme Widgets Inc. acme.com", " - Acme Widgets Inc.", "Other");
    EXPECT_EQ(title, std::nullopt);
    EXPECT_EQ(company, u8("Other")) << "a company found before stays";
  }
  {
    const auto [title, company, ranges, rest] = run("Ann Lee acme.com", " ");
    EXPECT_EQ(title, std::nullopt);
    EXPECT_EQ(company, std::nullopt);
  }
}

TEST(NameServiceTest, SuffixTitleAndCompanyRepairs) {
  const auto parser = testing::makeParser();
  {
    std::optional<ParsedName> name =
        ParsedName(u8("Jr."), std::nullopt, u8("John"), std::nullopt, u8("Smith"), std::nullopt);
    std::optional<QString> company = u8("John Smith");
    RangeMap ranges = {{ParsedRangeType::companyName(), {0, 10}}};
    parser->repairNameAfterJobTitle(u8("John Smith Jr."), name, company, {}, ranges);
    EXPECT_EQ(name->jobTitle(), std::nullopt);
    EXPECT_EQ(name->suffix(), u8("Jr."));
    EXPECT_EQ(company, std::nullopt);
    EXPECT_TRUE(ranges.empty());
  }
  {
    const QString text = u8("Markus Lehmann\nmarkus@lehmann-design.de\nLehmann Design");
    const LabelMap emails = {{u8("other"), u8("markus@lehmann-design.de")}};
    std::optional<ParsedName> name = parser->parseName(u8("Markus Lehmann"));
    std::optional<QString> company = u8("Design");
    RangeMap ranges;
    parser->repairNameAndCompany(text, name, company, emails, {}, ranges);
    EXPECT_EQ(company, u8("Lehmann Design"));
    EXPECT_EQ(ranges.at(ParsedRangeType::companyName()),
              (basis::TextRange{text.indexOf(u8("Lehmann Design")), 14}));
    // Without a domain that spells the line the company stays.
    std::optional<QString> other = u8("Design");
    parser->repairNameAndCompany(text, name, other, {}, {}, ranges);
    EXPECT_EQ(other, u8("Design"));
  }
}

} // namespace
} // namespace zentact
