#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::u8;

TEST(DomainCompanyTest, CompanyFromTheSharedDomain) {
  const auto parser = testing::makeParser();
  const LabelMap emails = {{u8("other"), u8("anna@acme-consulting.com")}};
  const std::vector<ParsedLink> links = testing::linkTo("https://www.acme-consulting.com");
  std::optional<ParsedName> name = parser->parseName(u8("Anna Berg"));
  RangeMap ranges;

  // No shared domain: nothing is touched.
  std::optional<QString> untouched;
  parser->applyEmailDomainCompany(untouched, name, u8("Anna Berg"), {}, emails, {}, true, ranges);
  EXPECT_EQ(untouched, std::nullopt);

  // The line spelling the stem wins; without one the domain itself.
  const QString text = u8("Anna Berg\nAcme Consulting\nanna@acme-consulting.com");
  std::optional<QString> company;
  parser->applyEmailDomainCompany(company, name, text, {}, emails, links, true, ranges);
  EXPECT_EQ(company, u8("Acme Consulting"));
  EXPECT_EQ(ranges.at(ParsedRangeType::companyName()), (basis::TextRange{10, 15}));

  std::optional<QString> bare;
  RangeMap bareRanges = {{ParsedRangeType::companyName(), {0, 3}}};
  parser->applyEmailDomainCompany(bare, name, u8("Anna Berg\nx"), {}, emails, links, true,
                                  bareRanges);
  EXPECT_EQ(bare, u8("acme-consulting.com"));

  // A plain company stays; the flag off and no title keep an empty company empty.
  std::optional<QString> plain = u8("Globex");
  parser->applyEmailDomainCompany(plain, name, text, {}, emails, links, true, ranges);
  EXPECT_EQ(plain, u8("Globex"));
  std::optional<QString> none;
  parser->applyEmailDomainCompany(none, name, text, {}, emails, links, false, ranges);
  EXPECT_EQ(none, std::nullopt);

  // A company that is the city of an address gives way.
  std::optional<QString> city = u8("Springfield");
  const ParsedAddress address(u8("1 Main St"), std::nullopt, u8("Springfield"), std::nullopt,
                              std::nullopt, std::nullopt);
  parser->applyEmailDomainCompany(city, name, text, {address}, emails, links, false, ranges);
  EXPECT_EQ(city, u8("Acme Consulting"));
}

} // namespace
} // namespace zentact
