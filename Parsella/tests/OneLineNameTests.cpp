#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::linkTo;
using testing::makeParser;
using testing::opt;
using testing::u8;

ParsedName name(const char* first, const char* last) {
  return ParsedName(std::nullopt, std::nullopt, opt(first), std::nullopt, opt(last), std::nullopt);
}

struct State {
  std::optional<ParsedName> name;
  std::optional<QString> company;
  RangeMap ranges;
  QString remainder;
};

TEST(CompanySplitTest, ParticleSurnameAndCompany) {
  const auto parser = makeParser();
  auto run = [&](const char* text, ParsedName start, std::optional<QString> company,
                 const LabelMap& emails, const std::vector<ParsedLink>& links) {
    State s{start, company, {}, {}};
    parser->splitCompanyFromParticleSurname(u8(text), s.name, s.company, emails, links, s.ranges);
    return s;
  };
  const auto acme = linkTo("https://acme.com");
  const State split = run("Anna van Acme <x>", name("Anna", "van Acme"), std::nullopt, {}, acme);
  EXPECT_EQ(split.name->lastName(), opt("van"));
  EXPECT_EQ(split.company, opt("Acme"));
  EXPECT_EQ(split.ranges.at(ParsedRangeType::companyName()), (basis::TextRange{9, 4}));

  EXPECT_EQ(run("Anna van Acme", name("Anna", "van Acme"), std::nullopt, {}, acme).company,
            std::nullopt);
  EXPECT_EQ(run("Anna van Acme", name("Anna", "van Acme"), std::nullopt,
                {{u8("work"), u8("anna.vanacme@acme.com")}}, acme)
                .company,
            std::nullopt);
  EXPECT_EQ(run("Acme van <x>", name("Anna", "Acme van"), std::nullopt, {}, acme).company,
            std::nullopt);

  const State rosa = run("Anna de la Rosa Consulting <x>", name("Anna", "de la Rosa Consulting"),
                         std::nullopt, {}, linkTo("https://rosaconsulting.com"));
  EXPECT_EQ(rosa.name->lastName(), opt("de la"));
  EXPECT_EQ(rosa.company, opt("Rosa Consulting"));
  EXPECT_EQ(rosa.ranges.at(ParsedRangeType::companyName()), (basis::TextRange{11, 15}));

  const State joined = run("Anna van Berg", name("Anna", "van"), u8("Berg"),
                           {{u8("work"), u8("anna.vanberg@x.org")}}, {});
  EXPECT_EQ(joined.name->lastName(), opt("van Berg"));
  EXPECT_EQ(joined.company, std::nullopt);

  // On several lines a stem that is also the mailbox's domain says nothing.
  EXPECT_EQ(run("Anna van Acme\nSales", name("Anna", "van Acme"), std::nullopt,
                {{u8("work"), u8("anna@acme.com")}}, acme)
                .company,
            std::nullopt);
}

TEST(OneLineNameTest, CompanyRepeatingTheNameLine) {
  const auto parser = makeParser();
  const QString line = u8("Maria de Souza Imports");
  State s{name("Maria", "de Souza Imports"), line, {}, {}};
  parser->completeOneLineParticleName(line, line, s.remainder, s.name, s.company, {},
                                      linkTo("https://souzaimports.com"), s.ranges);
  EXPECT_EQ(s.name->lastName(), opt("de"));
  EXPECT_EQ(s.company, opt("Souza Imports"));
  EXPECT_EQ(s.ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 8}));

  State unchanged{name("Maria", "de Souza Imports"), line, {}, u8("rest")};
  parser->completeOneLineParticleName(line, line, unchanged.remainder, unchanged.name,
                                      unchanged.company, {}, {}, unchanged.ranges);
  EXPECT_EQ(unchanged.company, line);
  EXPECT_EQ(unchanged.remainder, u8("rest"));
}

TEST(OneLineNameTest, ParticleOnlyFamilyNames) {
  const auto parser = makeParser();
  const QString line = u8("Anna van Berg");
  State extended{name("Anna", "van"), std::nullopt, {}, u8("Berg")};
  parser->completeOneLineParticleName(line, line, extended.remainder, extended.name,
                                      extended.company, {{u8("work"), u8("anna.vanberg@x.org")}},
                                      {}, extended.ranges);
  EXPECT_EQ(extended.name->lastName(), opt("van Berg"));
  EXPECT_EQ(extended.company, std::nullopt);
  EXPECT_EQ(extended.ranges.at(ParsedRangeType::name()), fullRange(line));
  EXPECT_TRUE(extended.remainder.isEmpty());

  const QString acme = u8("Anna van Acme <x>");
  State split{name("Anna", "van"), std::nullopt, {}, u8("Acme")};
  parser->completeOneLineParticleName(acme, acme, split.remainder, split.name, split.company, {},
                                      linkTo("https://acme.com"), split.ranges);
  EXPECT_EQ(split.name->lastName(), opt("van"));
  EXPECT_EQ(split.company, opt("Acme"));
  EXPECT_EQ(split.ranges.at(ParsedRangeType::companyName()), (basis::TextRange{9, 4}));

  const QString plain = u8("Anna van Acme");
  State kept{name("Anna", "van"), std::nullopt, {}, u8("Acme")};
  parser->completeOneLineParticleName(plain, plain, kept.remainder, kept.name, kept.company, {},
                                      linkTo("https://acme.com"), kept.ranges);
  EXPECT_EQ(kept.company, std::nullopt);
  EXPECT_EQ(kept.remainder, u8("Acme"));

  for (const char* rest : {"a@b.de", "www.acme.com"}) {
    const QString text = u8("Anna van ") + u8(rest);
    State skipped{name("Anna", "van"), std::nullopt, {}, u8(rest)};
    parser->completeOneLineParticleName(text, text, skipped.remainder, skipped.name,
                                        skipped.company, {{u8("w"), u8("anna.vanb@x.org")}},
                                        linkTo("https://acme.com"), skipped.ranges);
    EXPECT_EQ(skipped.name->lastName(), opt("van")) << rest;
    EXPECT_TRUE(skipped.ranges.empty()) << rest;
  }
  State twoLines{name("Anna", "van"), std::nullopt, {}, u8("Berg")};
  parser->completeOneLineParticleName(
      u8("Anna van\nBerg"), QString(), twoLines.remainder, twoLines.name, twoLines.company,
      {{u8("work"), u8("anna.vanberg@x.org")}}, {}, twoLines.ranges);
  EXPECT_EQ(twoLines.name->lastName(), opt("van"));
}

} // namespace
} // namespace zentact
