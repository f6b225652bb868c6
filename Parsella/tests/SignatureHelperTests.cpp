#include "ParsellaTestSupport.h"

#include "Parsella/Pipeline/Orderings.h"

namespace zentact {
namespace {

QString u8(const char* text) {
  return QString::fromUtf8(text);
}

basis::Url url(const char* text) {
  return *basis::Url::fromString(QString::fromUtf8(text));
}

TEST(SignatureTokenTest, TokensHostsAndRegistrableDomains) {
  EXPECT_EQ(Parsella::normalizeSignatureToken(u8("M\u00fcller & S\u00f6hne GmbH")),
            u8("muellersoehnegmbh"));
  EXPECT_EQ(Parsella::normalizeSignatureToken(u8("Caf\u00e9-Bar 24")), u8("cafebar24"));
  EXPECT_EQ(Parsella::normalizeSignatureToken(u8("\u00c4RZTE")), u8("aerzte"));
  EXPECT_EQ(Parsella::normalizeSignatureToken(u8(" \u2014 & \u2014 ")), QString());

  EXPECT_EQ(Parsella::normalizeDomainHost(std::nullopt), std::nullopt);
  EXPECT_EQ(Parsella::normalizeDomainHost(u8("  Www.Example.com ")), u8("example.com"));
  EXPECT_EQ(Parsella::normalizeDomainHost(u8("HTTPS://x.com")), u8("https://x.com"));
  EXPECT_EQ(Parsella::normalizeDomainHost(u8("   ")), std::nullopt);
  EXPECT_EQ(Parsella::normalizeDomainHost(u8("www.")), QString());

  const struct {
    const char* host;
    const char* domain;
  } rows[] = {
      {"  WWW.Example.COM ", "example.com"},
      {"a.b.example.co.uk", "example.co.uk"},
      {"example.co.uk", "example.co.uk"},
      {"co.uk", "co.uk"},
      {"school.k12.ca.us", "school.k12.ca.us"},
      {"k12.ca.us", "ca.us"},
      {"shop.city.sample.jp", "shop.city.sample.jp"},
      {"shop.city.co.jp", "city.co.jp"},
      {"shop.example.gov.bd", "example.gov.bd"},
      {"shop.example.com.mx", "com.mx"},
      {"a..example..com", "example.com"},
      {"www.www.example.com", "example.com"},
      {"localhost", "localhost"},
      {"www.", ""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Parsella::registrableDomain(u8(row.host)), u8(row.domain)) << row.host;
  EXPECT_EQ(Parsella::registrableDomain(u8("   ")), std::nullopt);

  EXPECT_EQ(Parsella::normalizedRegistrableDomainStem(u8("m\u00fcller-bau.de")), u8("muellerbau"));
  EXPECT_EQ(Parsella::normalizedRegistrableDomainStem(u8("...")), std::nullopt);
  EXPECT_EQ(Parsella::normalizedRegistrableDomainStemOfHost(u8("www.shop.Example.co.uk")),
            u8("example"));

  EXPECT_EQ(
      Parsella::normalizedLinkDomainStems({ParsedLink(u8("Web"), url("https://www.acme.example")),
                                           ParsedLink(u8("x"), url("mailto:a@b.c")),
                                           ParsedLink(u8("y"), url("https://bad_host.com"))}),
      (QSet<QString>{u8("acme")}));
  EXPECT_EQ(Parsella::normalizedEmailLocalParts(
                {{u8("a"), u8("j.doe@example.com")}, {u8("b"), u8("@@")}}),
            (QSet<QString>{u8("jdoe")}));
  EXPECT_EQ(Parsella::normalizedEmailLocalParts({{u8("a"), u8("---@example.com")}}),
            (QSet<QString>{QString()}));
  EXPECT_EQ(
      Parsella::sharedEmailAndLinkDomain({{u8("w"), u8("ann@dovi.example.com")}},
                                         {ParsedLink(u8("Web"), url("https://www.example.com"))}),
      u8("example.com"));
  EXPECT_EQ(Parsella::sharedEmailAndLinkDomain(
                {{u8("a"), u8("a@example.de")}, {u8("b"), u8("b@example.co.uk")}},
                {ParsedLink(u8("1"), url("https://example.de")),
                 ParsedLink(u8("2"), url("https://example.co.uk"))}),
            u8("example.co.uk"));
  EXPECT_EQ(Parsella::sharedEmailAndLinkDomain({{u8("a"), u8("a@example.de")}}, {}), std::nullopt);
  for (const char* yes : {"example.com", "3.14"})
    EXPECT_TRUE(Parsella::looksLikeBareDomain(u8(yes))) << yes;
  for (const char* no : {"example .com", "a@example.com", "example"})
    EXPECT_FALSE(Parsella::looksLikeBareDomain(u8(no))) << no;
  EXPECT_EQ(Parsella::letterDigitRuns(u8("Acme-Widgets, 24/7")),
            (QStringList{"Acme", "Widgets", "24", "7"}));

  const auto parser = testing::makeParser();
  EXPECT_EQ(parser->restoringLeadingCompanySymbol(u8(".Studio")), u8(".Studio"));
  EXPECT_EQ(parser->restoringLeadingCompanySymbol(u8("*Brand*")), u8("Brand"));
  EXPECT_EQ(parser->restoringLeadingCompanySymbol(u8("\u2022 Acme")), u8("Acme"));
}

TEST(OrderingsTest, ScoreThenLengthThenTextOrder) {
  QStringList strings = {u8("bb"), u8("ccc"), u8("aaa")};
  sortLongestFirst(strings);
  EXPECT_EQ(strings, (QStringList{"aaa", "ccc", "bb"}));
  std::vector<ScoredLine> lines = {{20, u8("Acme")}, {100, u8("B")},  {20, u8("Acme Widgets")},
                                   {-10, u8("Zed")}, {0, u8("Zeta")}, {0, u8("beta")}};
  sortScoredLines(lines);
  QStringList order;
  for (const auto& l : lines) order.append(l.line);
  EXPECT_EQ(order, (QStringList{"B", "Acme Widgets", "Acme", "Zeta", "beta", "Zed"}));
  std::vector<ScoredSpan> spans = {{5, u8("Caf\u00e9"), {9, 4}}, {5, u8("Cafe\u0301"), {1, 5}}};
  sortScoredSpans(spans);
  EXPECT_EQ(spans[0].range.location, 9) << "equal keys keep their input order";
}

TEST(SignatureLineTest, LinesWithRangesAndLineTests) {
  const auto parser = testing::makeParser();
  const QString text = u8("  Jane Doe  \n\n\tCEO\n");
  const auto lines = Parsella::trimmedLinesWithRanges(text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, u8("Jane Doe"));
  EXPECT_EQ(lines[0].range, (basis::TextRange{2, 8}));
  EXPECT_EQ(lines[1].range, (basis::TextRange{15, 3}));
  EXPECT_EQ(Parsella::trimmedLinesWithRanges(u8("a\r\nb")).size(), 1u);
  EXPECT_EQ(Parsella::rangeOfTrimmedLine(1, text), (basis::TextRange{15, 3}));
  EXPECT_EQ(Parsella::rangeOfTrimmedLine(-1, text), std::nullopt);
  EXPECT_EQ(Parsella::rangeOfTrimmedLine(2, text), std::nullopt);

  parser->setEnhancedPhoneRegex(std::nullopt);
  parser->setFormattedContactNumberRegexp(std::nullopt);
  EXPECT_TRUE(parser->looksLikePhoneLine(u8("+1 (555) 010-0199")));
  EXPECT_FALSE(parser->looksLikePhoneLine(u8("12345")));
  EXPECT_FALSE(parser->looksLikePhoneLine(u8("Tel 1234567")));
  EXPECT_TRUE(Parsella::looksLikeURLLine(u8("WWW.Example.com")));
  EXPECT_TRUE(Parsella::looksLikeURLLine(u8("Https://x")));
  EXPECT_FALSE(Parsella::looksLikeURLLine(u8(" www.example.com")));
  EXPECT_TRUE(Parsella::lineContainsBareDomainWord(u8("Visit example.com today")));
  EXPECT_TRUE(Parsella::lineContainsBareDomainWord(u8("Web: (example.com)")));
  EXPECT_FALSE(Parsella::lineContainsBareDomainWord(u8("example.com")));
  EXPECT_FALSE(Parsella::lineContainsBareDomainWord(u8("Visit Example.com")));
}

TEST(SignatureLineTest, CompanyLinesAgainstDomainStems) {
  const struct {
    const char* line;
    const char* stem;
    bool matches;
  } rows[] = {
      {"Acme Widgets Inc.", "acme", true},
      {"Acme Widgets", "acmewidgets", true},
      {"Nordfeld Cargo Traders", "nct", true},
      {"Blue Sky Media GmbH", "bluesky", true},
      {"Hollow Pine", "hp", false},
      {"M\u00fcller Bau", "muellerbau", true},
      {"M\u00fcller Bau GmbH", "mueller", false},
      {"Acme", "", false},
      {"\u2014 \u2014 \u2014", "x", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Parsella::explicitCompanyLineMatchesDomainStem(u8(row.line), u8(row.stem)),
              row.matches)
        << row.line;
  EXPECT_FALSE(Parsella::companyLineMatchesAnyDomainStem(u8("Acme"), {}));

  const QString text = u8("example.com news\nSee example.com");
  const ParsedLink link(u8("Website"), url("https://www.example.com"));
  RangeMap ranges;
  ranges[ParsedRangeType::link(link.url())] = {21, 11};
  EXPECT_EQ(Parsella::rangeOfDomainDerivedValue(u8("Example.com"), text, {link}, ranges),
            (basis::TextRange{21, 11}));
  EXPECT_EQ(Parsella::rangeOfDomainDerivedValue(u8("example.com"), text, {link}, {}),
            (basis::TextRange{0, 11}));
  EXPECT_EQ(Parsella::rangeOfDomainDerivedValue(u8("NEWS"), text, {}, {}),
            (basis::TextRange{12, 4}));
  EXPECT_EQ(Parsella::rangeOfDomainDerivedValue(u8("acme"), text, {}, {}), std::nullopt);
}

TEST(SignatureLineTest, MetadataSegments) {
  for (const char* yes : {"Registergericht Berlin", "Sitz der Gesellschaft: K\u00f6ln",
                          "Registered Office: 1 Main Street", "Aufsichtsrat: Dr. A. Muster",
                          "VAT 123", "VAT No", "Register: x"})
    EXPECT_TRUE(Parsella::looksLikeLegalMetadataSegment(u8(yes))) << yes;
  for (const char* no : {"VAT", "Register now", "Acme GmbH"})
    EXPECT_FALSE(Parsella::looksLikeLegalMetadataSegment(u8(no))) << no;
  for (const char* yes : {"NCT", " AB1 ", "B2"})
    EXPECT_TRUE(Parsella::pipeMetadataComponentLooksLikeStandaloneAcronym(u8(yes))) << yes;
  for (const char* no : {"I", "ABCDEF", "U.S.", "Ibm"})
    EXPECT_FALSE(Parsella::pipeMetadataComponentLooksLikeStandaloneAcronym(u8(no))) << no;
  for (const char* yes : {"E", "Emails", "E-Mail:", "Website", "w.", "Tel.", " M "})
    EXPECT_TRUE(Parsella::pipeMetadataComponentIsStandaloneContactLabel(u8(yes))) << yes;
  EXPECT_FALSE(Parsella::pipeMetadataComponentIsStandaloneContactLabel(u8("Handy")));
  EXPECT_EQ(Parsella::valueAfterContactLabel(u8("Web: www.example.de")), u8("www.example.de"));
  for (const char* same : {"E: x", "Note: text", "Tel:   ", "plain"})
    EXPECT_EQ(Parsella::valueAfterContactLabel(u8(same)), u8(same)) << same;
  EXPECT_TRUE(Parsella::looksLikeWebAddress(u8("shop.example-group.com/contact"), false));
  EXPECT_TRUE(Parsella::looksLikeWebAddress(u8("Example.de"), true));
  EXPECT_FALSE(Parsella::looksLikeWebAddress(u8("Example.de"), false));
  for (const char* no : {"example.de1", "example..de", "example_de.com", "example"})
    EXPECT_FALSE(Parsella::looksLikeWebAddress(u8(no), true)) << no;
  EXPECT_TRUE(Parsella::looksLikeWebAddress(u8("HTTP://X"), false));
  for (const char* yes : {"Head of Sales", "VP Engineering", "Chief Executive Officer"})
    EXPECT_TRUE(Parsella::looksLikeTitleCaseWords(u8(yes))) << yes;
  for (const char* no : {"iPhone Expert", "McDonald Group", "O'Brien Law", "Jean-Luc Picard",
                         "A B C D E", "\u2014 42 \u2014"})
    EXPECT_FALSE(Parsella::looksLikeTitleCaseWords(u8(no))) << no;
  EXPECT_EQ(Parsella::strippingLegalMetadata(u8("Acme GmbH | HRB 12345 | Sitz: Berlin")),
            u8("Acme GmbH"));
  EXPECT_EQ(Parsella::strippingLegalMetadata(u8("Acme GmbH | Berlin")), u8("Acme GmbH | Berlin"));
  EXPECT_EQ(Parsella::strippingLegalMetadata(u8(" HRB 12345 ")), u8(" HRB 12345 "));
}

class JobTitleTest : public ::testing::Test {
protected:
  void SetUp() override {
    Parsella::flushCaches();
    Parsella::prewarmCaches(std::nullopt);
    Parsella::setCachedJobTitleSet(QSet<QString>{u8("ceo"), u8("cto"), u8("engineer"),
                                                 u8("head of sales"), u8("software engineer")});
  }
  void TearDown() override { Parsella::flushCaches(); }
};

TEST_F(JobTitleTest, KeywordsPhrasesAndTheTwoWordRule) {
  for (const char* yes : {"CEO & Founder", "Senior Software-Engineer", "CTO/Founder"})
    EXPECT_TRUE(Parsella::lineContainsJobTitleKeyword(u8(yes))) << yes;
  for (const char* no : {"Head of Sales", "Engineering"})
    EXPECT_FALSE(Parsella::lineContainsJobTitleKeyword(u8(no))) << no;
  EXPECT_TRUE(Parsella::looksLikeJobTitlePhrase(u8("Head of Sales"), 3, false));
  EXPECT_TRUE(Parsella::looksLikeJobTitlePhrase(u8("Software Engineer"), 2, false));
  EXPECT_TRUE(Parsella::looksLikeJobTitlePhrase(u8("Chief Happiness Officer"), 3, false));
  EXPECT_FALSE(Parsella::looksLikeJobTitlePhrase(u8("Head of Sales"), 3, true));
  EXPECT_FALSE(Parsella::looksLikeJobTitlePhrase(u8("Head of Sales"), 4, false));

  const auto parser = testing::makeParser();
  EXPECT_EQ(parser->sanitizeJobTitleCandidate(u8(" | Head of Sales | ")), u8("Head of Sales"));
  const LabelMap emails = {{u8("work"), u8("ann@acme.example")}, {u8("x"), u8("b@-bad.example")}};
  EXPECT_EQ(parser->normalizedEmailDomainStems(emails), (QSet<QString>{u8("acme")}));
  const auto split = parser->splitTwoWordTitleAndCompany(u8("CEO Acme"), emails);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->first, u8("CEO"));
  EXPECT_EQ(split->second, u8("Acme"));
  for (const char* no : {"CEO Acme Inc", "Acme CEO", "CEO CTO"})
    EXPECT_FALSE(parser->splitTwoWordTitleAndCompany(u8(no), emails)) << no;
  EXPECT_FALSE(parser->splitTwoWordTitleAndCompany(u8("CEO Acme"), {}));

  std::optional<QString> company = u8("geschaeftsfuehrer");
  RangeMap ranges;
  ranges[ParsedRangeType::companyName()] = {0, 3};
  const ParsedName titled(u8("Gesch\u00e4ftsf\u00fchrer"), std::nullopt, u8("Ann"), std::nullopt,
                          std::nullopt, std::nullopt);
  Parsella::dropCompanyMatchingJobTitle(titled, company, ranges);
  EXPECT_EQ(company, std::nullopt);
  EXPECT_TRUE(ranges.empty());
  company = u8("Acme");
  Parsella::dropCompanyMatchingJobTitle(titled, company, ranges);
  EXPECT_EQ(company, u8("Acme"));
  EXPECT_TRUE(Parsella::isRegionLine(u8(" Asia   Pacific ")));
  EXPECT_TRUE(Parsella::isRegionLine(u8("\u00c9MEA")));
  EXPECT_FALSE(Parsella::isRegionLine(u8("EMEA Sales")));
}

TEST_F(JobTitleTest, GreetingsAndPipeComponents) {
  const auto parser = testing::makeParser();
  for (const char* yes : {"Hi,", "Hello Maria", "Kind regards,", "BEST REGARDS",
                          "Met vriendelijke groet", "Regards from the whole team", "Groetenweg 4",
                          "Thanks,", "Un saludo,", "Amitiés ,", "Cheers!"})
    EXPECT_TRUE(parser->looksLikeGreetingLine(u8(yes))) << yes;
  for (const char* no : {"Hillary Jones", "Chief Hiring Officer", "... !", "Acme, Inc.",
                         "Thanks a lot for all your help,", "Room 4,"})
    EXPECT_FALSE(parser->looksLikeGreetingLine(u8(no))) << no;

  EXPECT_EQ(parser->sanitizedPipeComponents(u8("| Ann || CEO |")), (QStringList{"Ann", "CEO"}));
  for (const char* yes : {"Web: Example.com", "example.com", "x@y", "+49 30 1234567", "www.x"})
    EXPECT_TRUE(parser->signaturePipeComponentLooksLikeContactData(u8(yes))) << yes;
  for (const char* no : {"   ", "Example.com", "Acme"})
    EXPECT_FALSE(parser->signaturePipeComponentLooksLikeContactData(u8(no))) << no;
  for (const char* yes : {"NORDFELD MEDIA", "Acme Stud\u00edo", "Acme GmbH"})
    EXPECT_TRUE(parser->pipeLeadingSegmentLooksLikeOrganizationName(u8(yes))) << yes;
  for (const char* no : {"Germany", "CEO Group", "a@b Group", "Ann Lee"})
    EXPECT_FALSE(parser->pipeLeadingSegmentLooksLikeOrganizationName(u8(no))) << no;
}

TEST(PipeSurnameTailTest, SurnameTailsBeforeAPipe) {
  EXPECT_TRUE(Parsella::pipePrefixLooksLikeSurnameTail(u8("Berg|aberg@example.com"),
                                                       u8("aberg@example.com")));
  EXPECT_FALSE(Parsella::pipePrefixLooksLikeSurnameTail(u8("Sales|aberg@example.com"),
                                                        u8("aberg@example.com")));
  EXPECT_FALSE(Parsella::pipePrefixLooksLikeSurnameTail(u8("--|a@b.c"), u8("a@b.c")));
  const QString text = u8("Anna van der Berg|avanderberg@example.com");
  const qsizetype at = text.indexOf(u8("Berg|"));
  EXPECT_EQ(Parsella::surnameParticles(at, text), u8("van der"));
  EXPECT_EQ(Parsella::wordBeforeSurnameParticles(at, text), u8("Anna"));
  EXPECT_TRUE(
      Parsella::pipePrefixFollowsSurnameParticle(u8("Berg|avanderberg@example.com"), text, at));
  EXPECT_FALSE(Parsella::pipePrefixFollowsSurnameParticle(u8("der Berg|x@y.z"), text, at));
  EXPECT_TRUE(Parsella::pipePrefixSpellsParticleSurname(u8("Berg|avanderberg@example.com"),
                                                        u8("avanderberg@example.com"), text, at));
  EXPECT_FALSE(Parsella::labelPunctuationPrecedes(0, u8("x")));
  EXPECT_TRUE(Parsella::labelPunctuationPrecedes(7, u8("Email:  x")));
  EXPECT_FALSE(Parsella::labelPunctuationPrecedes(7, u8("Email   x")));
  const basis::RegexMatch match({basis::TextRange{0, 5}});
  EXPECT_FALSE(Parsella::keyValueMatch(match, {5, 3}));
  EXPECT_TRUE(Parsella::keyValueMatch(match, {4, 3}));
}

} // namespace
} // namespace zentact
