#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::linkTo;
using testing::makeParser;
using testing::opt;
using testing::u8;

ParsedName name(const char* first, const char* last, const char* prefix = nullptr) {
  return ParsedName(std::nullopt, opt(prefix), opt(first), std::nullopt, opt(last), std::nullopt);
}

TEST(TitleWordTest, TitleShapes) {
  for (const char* yes : {"Sales Stuff", "CEO", "VP."})
    EXPECT_TRUE(Parsella::titleIsMultiWordOrExecutive(u8(yes))) << yes;
  for (const char* no : {"Manager", "..."})
    EXPECT_FALSE(Parsella::titleIsMultiWordOrExecutive(u8(no))) << no;
  for (const char* yes : {"Chief Happiness Officer", "Customer Success Manager", "Manager"})
    EXPECT_TRUE(Parsella::titleLooksFunctional(u8(yes))) << yes;
  for (const char* no : {"Head of Operations", "Senior Manager", ""})
    EXPECT_FALSE(Parsella::titleLooksFunctional(u8(no))) << no;
  EXPECT_TRUE(Parsella::isKnownJobTitlePhrase(u8("Manager")));
  EXPECT_FALSE(Parsella::isKnownJobTitlePhrase(u8("Anna")));
  EXPECT_TRUE(Parsella::isMailtoPseudoLabel(u8(" <MAILTO:> ")));
  EXPECT_TRUE(Parsella::isMailtoPseudoLabel(u8("mailto:?subject=x")));
  EXPECT_FALSE(Parsella::isMailtoPseudoLabel(u8("mailto:anna@example.com")));
}

TEST(TitleWordTest, ParticlesBeforeSurname) {
  RangeMap ranges;
  EXPECT_EQ(Parsella::particleWordsPrecedingSurname(u8("Berg"), u8("Jan van der Berg"), ranges),
            (QStringList{u8("van"), u8("der")}));
  EXPECT_EQ(Parsella::particleWordsPrecedingSurname(u8("Berg"), u8("Jan Berg"), ranges),
            std::nullopt);
  // The last occurrence inside the name range counts.
  const QString text = u8("Berg AG\nJan van Berg von Berg\nBerg");
  ranges[ParsedRangeType::name()] = {8, 21};
  EXPECT_EQ(Parsella::particleWordsPrecedingSurname(u8("berg"), text, ranges),
            (QStringList{u8("von")}));
}

TEST(TitleLineTest, EmailLabels) {
  const auto parser = makeParser();
  for (const char* yes : {"Email:", "E-Dovi", "e mail", "Work Email", "Personal e-mail #", "dovi"})
    EXPECT_TRUE(parser->isEmailLabelText(u8(yes))) << yes;
  for (const char* no : {"Email me", "Sales mail", "Anna"})
    EXPECT_FALSE(parser->isEmailLabelText(u8(no))) << no;
}

TEST(TitleLineTest, SplitOfTitleAndCompany) {
  const auto parser = makeParser();
  const auto rebalanced =
      parser->rebalanceJobTitleCompanySplit(u8("Head"), u8("Customer Success Acme"));
  EXPECT_EQ(rebalanced.title, u8("Head Customer Success"));
  EXPECT_EQ(rebalanced.company, u8("Acme"));
  EXPECT_EQ(rebalanced.companyWordCount, 1);
  const auto unchanged =
      parser->rebalanceJobTitleCompanySplit(u8("Senior"), u8("Customer Success Acme"));
  EXPECT_EQ(unchanged.title, u8("Senior"));
  EXPECT_EQ(unchanged.companyWordCount, 3);

  const auto links = linkTo("https://www.acme.com/");
  EXPECT_EQ(parser->splitSingleLineJobTitleAndCompany(u8("Engineer Acme"), links), std::nullopt);
  EXPECT_EQ(parser->splitSingleLineJobTitleAndCompany(u8("Software Engineer Acme"), links),
            (std::pair{u8("Software Engineer"), u8("Acme")}));
  EXPECT_EQ(parser->splitSingleLineJobTitleAndCompany(u8("Software Engineer Acme"), {}),
            std::nullopt);
  EXPECT_TRUE(Parsella::textMatchesLinkDomain(u8("Acme Corp"), links));
  EXPECT_FALSE(Parsella::textMatchesLinkDomain(u8("Globex"), links));
}

TEST(TitleLineTest, CompetingPersonsAndKeys) {
  const auto parser = makeParser();
  const auto ann = std::optional(name("Ann", "Lee"));
  EXPECT_TRUE(parser->lineNamesCompetingPerson(u8("Bob Lee"), ann));
  EXPECT_FALSE(parser->lineNamesCompetingPerson(u8("Bob Smith"), ann));
  EXPECT_FALSE(parser->lineNamesCompetingPerson(u8("Lee"), ann));
  EXPECT_FALSE(parser->lineNamesCompetingPerson(u8("Bob Lee"), std::nullopt));
  EXPECT_EQ(Parsella::foldedAlphanumericKey(u8("Müller & Söhne GmbH")), u8("mullersohnegmbh"));

  const LabelMap emails{{u8("work"), u8("anna@acme.com")}};
  EXPECT_TRUE(parser->isUncorroboratedPipeAcronymLine(u8("Anna Berg | CEO | XYZ"), emails, {}));
  EXPECT_FALSE(parser->isUncorroboratedPipeAcronymLine(u8("Anna Berg | CEO | ACME"), emails, {}));
  EXPECT_FALSE(parser->isUncorroboratedPipeAcronymLine(u8("Anna Berg XYZ"), emails, {}));
  EXPECT_EQ(parser->filteredPipeMetadataComponents(
                {u8("Acme"), u8("Tel."), u8("+49 30 1234567"), u8("www.acme.com"), u8("Sales")}),
            (QStringList{u8("Acme"), u8("Sales")}));
}

TEST(TitleLineTest, CompanyLineBeforeAddressBlock) {
  const auto parser = makeParser();
  const LabelMap emails{{u8("work"), u8("anna@acme.com")}};
  const QStringList lines{u8("Acmewerk"), u8("Hauptstrasse 5"), u8("10115 Berlin")};
  EXPECT_TRUE(parser->leadingLineLooksLikeCompanyBeforeAddressBlock(lines, std::nullopt,
                                                                    std::nullopt, emails));
  EXPECT_FALSE(parser->leadingLineLooksLikeCompanyBeforeAddressBlock(lines, std::nullopt,
                                                                     u8("Acme"), emails));
  EXPECT_FALSE(
      parser->leadingLineLooksLikeCompanyBeforeAddressBlock(lines, std::nullopt, std::nullopt, {}));
  EXPECT_FALSE(parser->leadingLineLooksLikeCompanyBeforeAddressBlock(
      {u8("Acmewerk"), u8("Sales")}, std::nullopt, std::nullopt, emails));
}

TEST(PersonLineTest, PersonNameLines) {
  const auto parser = makeParser();
  EXPECT_TRUE(parser->lineLooksLikePersonName(u8("Anna Berg")));
  for (const char* no : {"  ", "EMEA", "north  America", "anna@berg.de", "WWW.berg.de",
                         "+1 (555) 123-4567", "Anna", "Acme GmbH", "Sales Manager"})
    EXPECT_FALSE(parser->lineLooksLikePersonName(u8(no))) << no;
}

TEST(PersonLineTest, CompanyLineChoice) {
  const auto parser = makeParser();
  EXPECT_EQ(parser->bestCompanyLine({u8("Foo"), u8("Bar")}, std::nullopt, {}, {}), std::nullopt);
  EXPECT_EQ(parser->bestCompanyLine({u8("Globex")}, std::nullopt, {}, {}), u8("Globex"));
  EXPECT_EQ(parser->bestCompanyLine({u8("Anna Berg")}, std::nullopt, {}, {}), std::nullopt);
  const QStringList withTitle{u8("Foo"), u8("Bar"), u8("Sales Manager"), u8("Baz")};
  EXPECT_EQ(parser->bestCompanyLine(withTitle, u8("Sales Manager"), {}, {}), u8("Bar"));
  EXPECT_EQ(parser->bestCompanyLine(withTitle, u8(" Sales Manager"), {}, {}), std::nullopt);
  // Identifier evidence (80) beats position (20); domain and identifier (180) beat both.
  EXPECT_EQ(parser->bestCompanyLine({u8("Foo"), u8("Globex GmbH"), u8("Sales Manager")},
                                    u8("Sales Manager"), {}, {}),
            u8("Globex GmbH"));
  const LabelMap emails{{u8("work"), u8("anna@acme.com")}};
  EXPECT_EQ(parser->bestCompanyLine({u8("Globex GmbH"), u8("Acme GmbH")}, std::nullopt, emails, {}),
            u8("Acme GmbH"));
  EXPECT_EQ(parser->bestCompanyLine({u8("EMEA"), u8("Sales Manager")}, std::nullopt, {}, {}),
            std::nullopt);
  EXPECT_EQ(parser->bestCompanyLine({u8("acme.com")}, std::nullopt, emails, {}), u8("acme.com"));
}

TEST(PersonLineTest, LinesAgainstTheName) {
  const auto john = std::optional(name("John", "Smith"));
  for (const char* yes : {"  JOHN SMITH ", "Smith John", "johnsmith", "John S",
                          "Dr. John Smith, PhD", "Smithson Johnny"})
    EXPECT_TRUE(Parsella::lineMatchesParsedName(u8(yes), john)) << yes;
  EXPECT_FALSE(Parsella::lineMatchesParsedName(u8("John"), john));
  EXPECT_FALSE(Parsella::lineMatchesParsedName(u8("John Smith"), name("John", nullptr)));

  const auto anna = std::optional(name("Anna", "Berg", "Dr."));
  for (const char* yes : {"Berg", "DR", "Anna-Berg", "Annaberg GmbH"})
    EXPECT_TRUE(Parsella::lineLooksLikeParsedName(u8(yes), anna)) << yes;
  EXPECT_FALSE(Parsella::lineLooksLikeParsedName(u8("Anna Smith"), anna));
  EXPECT_TRUE(Parsella::lineMatchesFormattedName(u8("anna berg"), name("Anna", "Berg")));

  const ParsedName berg = name("Anna", "Berg");
  const std::pair<QSet<QString>, int> scores[] = {{{u8("annaberg")}, 3},
                                                  {{u8("aberg")}, 2},
                                                  {{u8("berga")}, 2},
                                                  {{u8("bergmann")}, 1},
                                                  {{u8("info")}, 0},
                                                  {{u8("info"), u8("aberg")}, 2},
                                                  {{}, 0}};
  for (const auto& [parts, score] : scores)
    EXPECT_EQ(Parsella::emailLocalPartNameScore(berg, parts), score);
  EXPECT_EQ(Parsella::emailLocalPartNameScore(name(nullptr, "Berg"), {u8("berg")}), 0);
}

TEST(PersonLineTest, NameLineContent) {
  const auto parser = makeParser();
  const auto john = std::optional(name("John", "Smith"));
  auto check = [&](const char* text, basis::TextRange candidate = {0, 0}) {
    const QString t = u8(text);
    RangeMap ranges{{ParsedRangeType::name(), {0, 10}}};
    return parser->nameLineHasOtherContent(john, ranges, Parsella::trimmedLinesWithRanges(t),
                                           candidate);
  };
  EXPECT_FALSE(check("John Smith\nAcme"));
  EXPECT_TRUE(check("John Smith | CEO"));
  EXPECT_TRUE(check("John Smith +1 555 0100"));
  EXPECT_TRUE(check("John Smith\nAcme", {5, 3}));
  EXPECT_TRUE(parser->nameLineHasOtherContent(
      john, {}, Parsella::trimmedLinesWithRanges(u8("John Smith")), {}));
}

TEST(PersonLineTest, TrailingSuffixes) {
  const auto parser = makeParser();
  parser->setNameSuffixRegexp(basis::Regex(u"^(PhD|MBA|III|V)$"));
  const ParsedName john = name("John", "Smith");
  const std::pair<const char*, const char*> cases[] = {
      {"John Smith, PhD", "PhD"},         {"JOHN SMITH \u2013 MBA", "MBA"},
      {"John Smith III", "III"},          {"John Smith V", "V"},
      {"John Smith V +1 555 0100", "V"},  {"John Smith V Corp", nullptr},
      {"Hello John Smith, PhD", nullptr}, {"John Smith", nullptr}};
  for (const auto& [line, expected] : cases) {
    const auto found = parser->trailingNameSuffix(john, u8(line));
    EXPECT_EQ(found, expected ? std::optional(u8(expected)) : std::nullopt) << line;
  }
  EXPECT_EQ(parser->trailingNameSuffix(ParsedName(), u8("John Smith PhD")), std::nullopt);
}

} // namespace
} // namespace zentact
