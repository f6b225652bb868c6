#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::linkTo;
using testing::makeParser;
using testing::opt;
using testing::u8;

ParsedName name(const char* first, const char* middle, const char* last) {
  return ParsedName(std::nullopt, std::nullopt, opt(first), opt(middle), opt(last), std::nullopt);
}

LabelMap mail(std::initializer_list<const char*> addresses) {
  LabelMap map;
  int i = 0;
  for (const char* a : addresses) map.insert(QStringLiteral("l%1").arg(i++), u8(a));
  return map;
}

TEST(NameEvidenceTest, DomainStemRules) {
  const auto parser = makeParser();
  EXPECT_TRUE(parser->domainStemEquals(u8("berg"), u8("berg.de")));
  EXPECT_FALSE(parser->genericDomainStemEquals(u8("berg"), u8("berg.de")));
  for (const char* domain : {"berg.com", "mail.berg.co.uk"}) {
    EXPECT_TRUE(parser->domainStemEquals(u8("berg"), u8(domain))) << domain;
    EXPECT_TRUE(parser->genericDomainStemEquals(u8("berg"), u8(domain))) << domain;
  }
  EXPECT_FALSE(parser->domainStemEquals(u8("berg"), u8("de")));
}

TEST(NameEvidenceTest, ParticleSurnameConfirmation) {
  const auto parser = makeParser();
  EXPECT_TRUE(parser->emailEvidenceConfirmsParticleSurname(
      name("Jan", nullptr, "van der Berg"), mail({"jan.vanderberg@example.org"}), std::nullopt));
  const ParsedName jan = name("Jan", nullptr, "van Berg");
  // The final word alone under a domain named after it says nothing about the person.
  EXPECT_FALSE(
      parser->emailEvidenceConfirmsParticleSurname(jan, mail({"jberg@berg.com"}), std::nullopt));
  EXPECT_TRUE(
      parser->emailEvidenceConfirmsParticleSurname(jan, mail({"jberg@acme.com"}), std::nullopt));
  EXPECT_TRUE(
      parser->emailEvidenceConfirmsParticleSurname(jan, mail({"jberg@acme.com"}), u8("Berg GmbH")));
  EXPECT_FALSE(
      parser->emailEvidenceConfirmsParticleSurname(jan, mail({"jberg@acme.com"}), u8("Berg")));
  EXPECT_TRUE(parser->emailEvidenceConfirmsParticleSurname(
      name("Jan", nullptr, "van der"), mail({"vandersmith@acme.com"}), std::nullopt));
  EXPECT_FALSE(parser->emailEvidenceConfirmsParticleSurname(jan, {}, std::nullopt));
}

TEST(NameEvidenceTest, LocalPartAndDomainTests) {
  const auto parser = makeParser();
  EXPECT_TRUE(parser->firstNameMatchesEmailLocalPart(name("Anna", nullptr, "Berg"), {},
                                                     u8("write to anna@example.com today")));
  EXPECT_FALSE(parser->firstNameMatchesEmailLocalPart(name("Anna", nullptr, "Berg"), {},
                                                      u8("https://example.com/anna@x.com")));
  EXPECT_TRUE(
      parser->surnameMatchesLinkOrEmailDomain(u8("van Berg"), mail({"a@berg.de"}), {}, QString()));
  EXPECT_TRUE(parser->surnameMatchesLinkOrEmailDomain(u8("Berg"), {}, linkTo("https://berg.io"),
                                                      QString()));
  EXPECT_FALSE(
      parser->surnameMatchesLinkOrEmailDomain(u8("Berg"), mail({"a@acme.de"}), {}, QString()));

  const ParsedName jan = name("Jan", nullptr, "van Berg");
  EXPECT_TRUE(parser->emailLocalPartMatchesSurnameFinalWord(jan, mail({"berg@acme.com"})));
  EXPECT_TRUE(parser->emailLocalPartMatchesSurnameFinalWord(jan, mail({"x.janberg@acme.com"})));
  EXPECT_FALSE(parser->emailLocalPartMatchesSurnameFinalWord(jan, mail({"jan@acme.com"})));
  const ParsedName hyphen = name("Jan", nullptr, "von M\u00fcller-L\u00fcdenscheidt");
  EXPECT_FALSE(parser->emailLocalPartMatchesSurnameFinalWord(
      hyphen, mail({"mueller-luedenscheidt@acme.com"})));
  EXPECT_FALSE(parser->emailLocalPartHasInitialAndSurnameFinalWord(
      hyphen, mail({"jmueller-luedenscheidt@acme.com"}), {}));

  EXPECT_TRUE(
      parser->emailLocalPartHasInitialAndSurnameFinalWord(jan, mail({"jberg@berg.com"}), {}));
  EXPECT_FALSE(
      parser->emailLocalPartHasInitialAndSurnameFinalWord(jan, mail({"jberg@acme.com"}), {}));
  EXPECT_TRUE(parser->emailLocalPartHasInitialAndSurnameFinalWord(jan, mail({"jberg@acme.com"}),
                                                                  linkTo("https://berg.nl")));

  const ParsedName vdb = name("Jan", nullptr, "van der Berg");
  EXPECT_TRUE(
      parser->emailLocalPartContainsParticleSurname(vdb, {}, u8("mailto:J.VanDerBerg@acme.com")));
  EXPECT_FALSE(parser->emailLocalPartContainsParticleSurname(vdb, {}, u8("J.Berg@acme.com")));
  EXPECT_TRUE(
      parser->emailLocalPartPipeSegmentMatchesSurnameFinalWord(jan, mail({"jan|berg@acme.com"})));
  EXPECT_FALSE(
      parser->emailLocalPartPipeSegmentMatchesSurnameFinalWord(jan, mail({"janberg@acme.com"})));
}

TEST(NameEvidenceTest, EvidenceCollection) {
  const auto parser = makeParser();
  const QStringList evidence = parser->emailAddressEvidence(
      mail({"Stored@Example.com"}), u8("Mail: <anna@berg.de>, anna@berg.de; https://x.io/b@c.de"));
  EXPECT_EQ(evidence, (QStringList{u8("Stored@Example.com"), u8("anna@berg.de")}));
}

TEST(ParticleRepairTest, OneNameText) {
  const auto parser = makeParser();
  struct Case {
    const char* text;
    const char* address;
    const char* middle;
    const char* last;
  };
  const Case cases[] = {
      {"Ludwig van Beethoven", "ludwigvanbeethoven@x.org", nullptr, "van Beethoven"},
      {"Anna Maria de la Cruz", "anna.delacruz@x.org", "Maria", "de la Cruz"},
      {"van Beethoven Ludwig", "ludwigvanbeethoven@x.org", nullptr, nullptr},
      {"Ludwig Beethoven van", "ludwigvanbeethoven@x.org", nullptr, nullptr},
      {"Ludwig van", "ludwigvan@x.org", nullptr, nullptr},
      {"Ludwig van Max Beethoven", "ludwigvanmaxbeethoven@x.org", nullptr, nullptr},
      {"Ludwig van Beethoven", "office@x.org", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    std::optional<ParsedName> result = name("Old", nullptr, "Name");
    RangeMap ranges;
    const QString text = u8(c.text);
    parser->repairParticleSurname(text, text, result, mail({c.address}), ranges);
    if (!c.last) {
      EXPECT_EQ(result->firstName(), opt("Old")) << c.text;
      EXPECT_TRUE(ranges.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(result->middleName(), opt(c.middle)) << c.text;
    EXPECT_EQ(result->lastName(), opt(c.last)) << c.text;
    EXPECT_EQ(ranges.at(ParsedRangeType::name()), fullRange(text)) << c.text;
  }
  // Not replaced without the range of its words.
  std::optional<ParsedName> kept = name("Old", nullptr, "Name");
  RangeMap ranges;
  parser->repairParticleSurname(u8("Ludwig van Beethoven"), u8("elsewhere"), kept,
                                mail({"ludwigvanbeethoven@x.org"}), ranges);
  EXPECT_EQ(kept->firstName(), opt("Old"));
}

TEST(ParticleRepairTest, TrailingParticlesMoveIntoTheSurname) {
  const auto parser = makeParser();
  struct Case {
    const char* middle;
    const char* address;
    const char* newMiddle;
    const char* newLast;
  };
  const Case cases[] = {
      {"van", "janvanberg@x.org", nullptr, "van Berg"},
      {"Maria van", "janvanberg@x.org", "Maria", "van Berg"},
      {"van der", "jan.derberg@x.org", "van", "der Berg"},
      {"van der", "office@x.org", "van der", "Berg"},
      {"van Maria", "janvanberg@x.org", "van Maria", "Berg"},
  };
  for (const auto& c : cases) {
    std::optional<ParsedName> n = name("Jan", c.middle, "Berg");
    std::optional<QString> company = u8("Berg");
    RangeMap ranges{{ParsedRangeType::companyName(), {0, 4}}};
    parser->moveTrailingParticlesToSurname(u8("Jan x"), n, company, mail({c.address}), ranges);
    EXPECT_EQ(n->middleName(), opt(c.newMiddle)) << c.middle << " " << c.address;
    EXPECT_EQ(n->lastName(), opt(c.newLast)) << c.middle << " " << c.address;
    const bool moved = u8(c.newLast) != u8("Berg");
    EXPECT_EQ(company.has_value(), !moved) << c.middle;
    EXPECT_EQ(ranges.count(ParsedRangeType::companyName()), moved ? 0u : 1u) << c.middle;
  }
  // Without a middle-name particle, the particles before the family name in the text.
  std::optional<ParsedName> n = name("Jan", "Piet", "Berg");
  std::optional<QString> company;
  RangeMap ranges;
  parser->moveTrailingParticlesToSurname(u8("Jan Piet van Berg"), n, company,
                                         mail({"jan.vanberg@x.org"}), ranges);
  EXPECT_EQ(n->lastName(), opt("van Berg"));
  EXPECT_EQ(n->middleName(), opt("Piet"));
}

TEST(ParticleRepairTest, CompanyAfterParticle) {
  const auto parser = makeParser();
  const QString text = u8("Anna de Acme");
  const ParsedName current = name("Anna", nullptr, "Acme");
  std::optional<ParsedName> result;
  std::optional<QString> company;
  RangeMap ranges;
  EXPECT_TRUE(parser->splitCompanyAfterSurnameParticle(
      text, current, u8("Anna"), u8("Acme"), mail({"anna@acme.com"}), {}, result, company, ranges));
  EXPECT_EQ(result->lastName(), opt("de"));
  EXPECT_EQ(company, opt("Acme"));
  EXPECT_EQ(ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 7}));
  EXPECT_EQ(ranges.at(ParsedRangeType::companyName()), (basis::TextRange{8, 4}));

  for (const auto& [addresses, word] :
       std::vector<std::pair<LabelMap, const char*>>{{{}, "Acme"},
                                                     {mail({"anna@acme.com"}), "Globex"},
                                                     {mail({"anna.deacme@acme.com"}), "Acme"}}) {
    std::optional<ParsedName> none;
    std::optional<QString> noCompany;
    RangeMap noRanges;
    EXPECT_FALSE(parser->splitCompanyAfterSurnameParticle(u8("Anna de ") + u8(word), current,
                                                          u8("Anna"), u8(word), addresses, {}, none,
                                                          noCompany, noRanges))
        << word;
    EXPECT_FALSE(none.has_value());
    EXPECT_TRUE(noRanges.empty());
  }
}

TEST(ParticleCompletionTest, FromTheJobTitle) {
  const auto parser = makeParser();
  auto run = [&](const char* text, const LabelMap& emails) {
    std::optional<ParsedName> n =
        ParsedName(u8("Berg"), std::nullopt, u8("Jan"), std::nullopt, u8("van der"), std::nullopt);
    std::optional<QString> company = u8("Berg");
    RangeMap ranges{{ParsedRangeType::companyName(), {12, 4}}};
    parser->completeParticleSurnameFromJobTitle(u8(text), n, company, emails, ranges);
    return std::tuple{*n, company, ranges};
  };
  const auto [done, company, ranges] = run("Jan van der Berg", mail({"jvanderberg@x.org"}));
  EXPECT_EQ(done.lastName(), opt("van der Berg"));
  EXPECT_EQ(done.jobTitle(), std::nullopt);
  EXPECT_EQ(company, std::nullopt);
  EXPECT_EQ(ranges.count(ParsedRangeType::companyName()), 0u);
  EXPECT_EQ(ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 16}));

  for (const auto& [text, emails] : std::vector<std::pair<const char*, LabelMap>>{
           {"Jan van der Berg", {}},
           {"Jan van der Sales Berg", mail({"jvanderberg@x.org"})},
           {"Jan van der Berg\nAcme", mail({"jvanderberg@x.org"})}}) {
    const auto [same, keptCompany, keptRanges] = run(text, emails);
    EXPECT_EQ(same.lastName(), opt("van der")) << text;
    EXPECT_EQ(keptCompany, opt("Berg")) << text;
  }
}

TEST(ParticleCompletionTest, FromTheNameLine) {
  const auto parser = makeParser();
  const QString text = u8("Jan van der Berg\nBerg\nHead of Sales");
  std::optional<ParsedName> n = name("Jan", nullptr, "van der");
  std::optional<QString> company = u8("Van der Berg");
  RangeMap ranges{{ParsedRangeType::name(), {0, 11}}, {ParsedRangeType::companyName(), {17, 4}}};
  parser->completeParticleSurnameFromNameLine(text, n, company, ranges);
  EXPECT_EQ(n->lastName(), opt("van der Berg"));
  EXPECT_EQ(ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 16}));
  EXPECT_EQ(company, std::nullopt);

  std::optional<ParsedName> unchanged = name("Jan", nullptr, "van der");
  std::optional<QString> none;
  RangeMap noRanges;
  parser->completeParticleSurnameFromNameLine(u8("Jan van der\nAcme"), unchanged, none, noRanges);
  EXPECT_EQ(unchanged->lastName(), opt("van der"));
  parser->completeParticleSurnameFromNameLine(u8("Jan van der Berg@x.org\nAcme"), unchanged, none,
                                              noRanges);
  EXPECT_EQ(unchanged->lastName(), opt("van der"));
  EXPECT_TRUE(noRanges.empty());
}

} // namespace
} // namespace zentact
