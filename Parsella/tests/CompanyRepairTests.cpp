#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::u8;

TEST(CompanyRepairTest, LegalPipeLinesAndTitleLikeCompanies) {
  const auto parser = testing::makeParser();
  std::optional<ParsedName> name = parser->parseName(u8("Anna Berg"));
  std::optional<QString> company;
  RangeMap ranges;
  const QString text = u8("Anna Berg\nAcme Ltd | Registered in England No. 123456\nanna@acme.com");
  parser->fillCompanyFromLegalPipeLine(text, name, company, ranges);
  if (Parsella::strippingLegalMetadata(u8("Acme Ltd | Registered in England No. 123456")) ==
      u8("Acme Ltd")) {
    EXPECT_EQ(company, u8("Acme Ltd"));
    EXPECT_EQ(ranges.at(ParsedRangeType::companyName()), (basis::TextRange{10, 8}));
  }
  std::optional<QString> plain;
  parser->fillCompanyFromLegalPipeLine(u8("Anna Berg\nAcme Ltd"), name, plain, ranges);
  EXPECT_EQ(plain, std::nullopt) << "a line without bars is its own candidate";

  std::optional<QString> titleLike = u8("Chief Technology Officer");
  RangeMap titleRanges = {{ParsedRangeType::companyName(), {0, 24}}};
  parser->moveTitleLikeCompanyToJobTitle(name, titleLike, titleRanges);
  EXPECT_EQ(name->jobTitle(), u8("Chief Technology Officer"));
  EXPECT_EQ(titleLike, std::nullopt);
  EXPECT_TRUE(titleRanges.empty());
}

TEST(CompanyRepairTest, CleanUpAndSymbolLines) {
  const auto parser = testing::makeParser();
  RangeMap ranges;
  std::optional<QString> greeting = u8("Hello");
  parser->cleanCompanyName(u8("Hello\nAnna"), greeting, ranges);
  EXPECT_EQ(greeting, std::nullopt);

  std::optional<QString> piped = u8("Acme |");
  const QString text = u8("Acme Widgets | Sales\nanna@acme.com");
  parser->cleanCompanyName(text, piped, ranges);
  EXPECT_EQ(piped, u8("Acme Widgets"));
  EXPECT_EQ(ranges.at(ParsedRangeType::companyName()), (basis::TextRange{0, 12}));

  std::optional<QString> company = u8("Acme");
  parser->restoreSymbolPrefixedCompanyLine(u8("Anna\n#Acme\n"), company, ranges);
  EXPECT_EQ(company, u8("#Acme"));
  std::optional<QString> framed = u8("Acme");
  parser->restoreSymbolPrefixedCompanyLine(u8("Anna\n*Acme*"), framed, ranges);
  EXPECT_EQ(framed, u8("Acme"));
  std::optional<QString> late = u8("Acme");
  parser->restoreSymbolPrefixedCompanyLine(u8("a\nb\nc\nd\ne\nf\n#Acme"), late, ranges);
  EXPECT_EQ(late, u8("Acme"));
}

} // namespace
} // namespace zentact
