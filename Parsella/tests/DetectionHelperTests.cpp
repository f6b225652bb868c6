#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::opt;
using testing::u8;

TEST(AddressBlockTest, StartIndexReachesOneOrTwoLinesUp) {
  const auto parser = testing::makeParser();
  const QStringList signature = {u8("Pat Sample"), u8("Sample Widgets Inc"), u8("123 Main Street"),
                                 u8("Springfield, IL 62704")};
  EXPECT_EQ(parser->preferredTraditionalAddressStartIndexForDetectedLine(
                3, signature, signature[3], u8("Pat Sample"), u8("Sample Widgets Inc"), {}, {}),
            2);

  const QStringList block = {u8("123 Main Street"), u8("Springfield"), u8("USA")};
  auto start = [&](qsizetype index) {
    return parser->preferredTraditionalAddressStartIndexForDetectedLine(
        index, block, block.value(index), std::nullopt, std::nullopt, {}, {});
  };
  EXPECT_EQ(start(2), 0);
  EXPECT_EQ(start(1), 0);
  EXPECT_EQ(start(0), 0);
  // Past the last line: the last line is the line above.
  EXPECT_EQ(parser->preferredTraditionalAddressStartIndexForDetectedLine(
                3, block, u8("10115 Berlin"), std::nullopt, std::nullopt, {}, {}),
            3);

  // A line above that is the company or holds a found phone number is never taken.
  const QStringList withCompany = {u8("12 Acme Street"), u8("Springfield, IL 62704")};
  EXPECT_EQ(parser->preferredTraditionalAddressStartIndexForDetectedLine(
                1, withCompany, withCompany[1], std::nullopt, u8("12 Acme Street"), {}, {}),
            1);
  EXPECT_EQ(parser->preferredTraditionalAddressStartIndexForDetectedLine(
                1, withCompany, withCompany[1], std::nullopt, std::nullopt, {},
                {{u8("other"), u8("12")}}),
            1);
}

TEST(AddressBlockTest, StandaloneLocalityLines) {
  const auto parser = testing::makeParser();
  const struct {
    const char* line;
    bool locality;
  } rows[] = {
      {"Boston", true},
      {"  Hamburg ", true},
      {"Alpha beta gamma delta epsilon", false},
      {"Suite 5", false},
      {"Sample Widgets GmbH", false},
      {"ann@x.org", false},
      {"www.example.com", false},
      {"+49 30 1234567", false},
      {"Germany", false},
      {"Senior Engineer", false},
      {"Anna Berg", false},
      {"", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(parser->looksLikeStandaloneLocalityLine(u8(row.line)), row.locality) << row.line;
}

TEST(DetectionHelperTest, MailtoValues) {
  const auto parser = testing::makeParser();
  const struct {
    const char* value;
    const char* address;
  } rows[] = {
      {"MAILTO:Ann.Lee@Example.COM?subject=Hi", "ann.lee@example.com"},
      {"  mailto:ann@example.com#top  ", "ann@example.com"},
      {"ann@example.com", "ann@example.com"},
      {"mailto:?subject=Hi", nullptr},
      {"mailto:", nullptr},
      {"mailto:@example.com", nullptr},
      {"mailto:%40example.com", nullptr},
      {"mailto:ann%40example.com", "ann%40example.com"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(parser->sanitizeMailtoEmailAddress(u8(row.value)), opt(row.address)) << row.value;
}

TEST(DetectionHelperTest, VisibleEvidenceAndSmallTests) {
  const auto parser = testing::makeParser();
  const QString plain = u8("ann@example.com");
  EXPECT_EQ(parser->acceptedVisibleEmailEvidence(plain, {0, 0}, QString()),
            parser->sanitizedVisibleEmailEvidenceIgnoringURLPath(plain));
  // A URL-path payload is kept only when the text before it names its host.
  const QString text = u8("Acme Corp acme.com/ann@acme.com");
  const QString payload = u8("acme.com/ann@acme.com");
  EXPECT_EQ(parser->acceptedVisibleEmailEvidence(payload, fullRange(text), text), std::nullopt);

  EXPECT_TRUE(Parsella::anyTokenLooksLikeWebAddress({u8("Call"), u8("WWW.Example.com")}));
  EXPECT_FALSE(Parsella::anyTokenLooksLikeWebAddress({u8("example.com")}));
  EXPECT_FALSE(Parsella::anyTokenLooksLikeWebAddress({}));
  EXPECT_EQ(Parsella::handlePrefix(u8("jo_doe.2, Berlin")), u8("jo_doe.2"));
  EXPECT_EQ(Parsella::handlePrefix(u8("#tag")), QString());
  EXPECT_EQ(Parsella::atSignCount(u8("a@b@c")), 2);
  EXPECT_EQ(Parsella::trimmedLines({u8(" \tAcme \n"), QString()}),
            (QStringList{u8("Acme \n"), QString()}));

  EXPECT_EQ(parser->firstCompanyIdentifierLine({u8("Anna Berg"), u8("Acme GmbH"), u8("X Ltd")}),
            u8("Acme GmbH"));
  EXPECT_EQ(parser->firstCompanyIdentifierLine({u8("Anna Berg")}), std::nullopt);
  parser->setCompanyNameIdentifierRegexp(std::nullopt);
  EXPECT_EQ(parser->firstCompanyIdentifierLine({u8("Acme GmbH")}), std::nullopt);
}

TEST(DetectionHelperTest, CompanyCandidateAgainstValueDomains) {
  const auto parser = testing::makeParser();
  EXPECT_TRUE(parser->companyCandidateMatchesValueDomain(u8("Acme Solutions"),
                                                         {u8("www.acmesolutions.com")}));
  EXPECT_FALSE(
      parser->companyCandidateMatchesValueDomain(u8("Acme Solutions"), {u8("www.other.com")}));
  // Not an organisation name, a value without a dot, or the candidate itself.
  EXPECT_FALSE(parser->companyCandidateMatchesValueDomain(u8("Acme"), {u8("acme.com")}));
  EXPECT_FALSE(parser->companyCandidateMatchesValueDomain(u8("Acme Group"), {u8("acmegroup")}));
  EXPECT_FALSE(parser->companyCandidateMatchesValueDomain(u8("Acme Group"), {}));
}

TEST(MatchContextTest, LinksAndMailtoByTheirSurroundings) {
  const QString email = u8("Write to ann@example.com today");
  const qsizetype domain = email.indexOf(u8("example.com"));
  EXPECT_TRUE(Parsella::linkMatchIsInsideEmailToken({domain, 11}, email));
  const QString host = u8("Visit example.com today");
  EXPECT_FALSE(Parsella::linkMatchIsInsideEmailToken({6, 11}, host));
  EXPECT_FALSE(Parsella::linkMatchIsInsideEmailToken({6, 0}, host));

  const QString url = u8("see https://x.org/p?to=ann@y.org and https://x.org/ann@y.org");
  EXPECT_TRUE(Parsella::matchStartIsInsideURL(url.indexOf(u8("ann@")), url));
  EXPECT_TRUE(Parsella::matchStartIsInsideURL(url.lastIndexOf(u8("ann@")), url));
  EXPECT_FALSE(Parsella::matchStartIsInsideURL(0, url));
  EXPECT_FALSE(Parsella::matchStartIsInsideURL(4, u8("see ann@y.org")));

  const QString path = u8("x https://site.org/mailto:ann@y.org y");
  const qsizetype at = path.indexOf(u8("mailto:"));
  EXPECT_TRUE(Parsella::mailtoMatchIsInsideURLPath({at, 7}, path));
  EXPECT_FALSE(Parsella::mailtoMatchIsInsideURLPath({2, 7}, u8("x mailto:ann@y.org")));
  EXPECT_EQ(Parsella::token({at, 7}, path), u8("https://site.org/mailto:ann@y.org"));
  EXPECT_EQ(Parsella::token({40, 1}, path), std::nullopt);

  const QString mailto = u8("mailto:ann@y.org?subject=Hi#top");
  const auto part = Parsella::mailtoAddressRange(mailto, fullRange(mailto));
  ASSERT_TRUE(part);
  EXPECT_EQ(mailto.mid(part->location, part->length), u8("ann@y.org"));
  const QString empty = u8("MAILTO:?x");
  EXPECT_EQ(Parsella::mailtoAddressRange(empty, fullRange(empty)), std::nullopt);
  EXPECT_EQ(Parsella::mailtoAddressRange(u8("ann@y.org"), {0, 9}), std::nullopt);
}

TEST(MatchContextTest, PipePairs) {
  const auto parser = testing::makeParser();
  const QString text = u8("Sales|info@acme.com|acme.com");
  EXPECT_TRUE(parser->isFollowedByPipeWebsite({6, 13}, text));
  EXPECT_FALSE(parser->isFollowedByPipeWebsite({20, 8}, text));
  EXPECT_FALSE(parser->isFollowedByPipeWebsite({0, 5}, u8("Sales|word")));

  // A capitalised word before the address and a website after it: the address alone.
  EXPECT_EQ(parser->emailFromPipePair(u8("Sales|info@acme.com"), text, {0, 19}),
            u8("info@acme.com"));
  EXPECT_EQ(parser->emailFromPipePair(u8(" Ann@Acme.com "), text, {0, 5}), u8("ann@acme.com"));
  // A surname glued after its particles belongs to the address.
  const QString particle = u8("Jan van berg|berg@x.org");
  EXPECT_EQ(parser->emailFromPipePair(u8("berg|berg@x.org"), particle, {8, 15}), u8("berg@x.org"));
  // Without particle and website the candidate stays whole.
  EXPECT_EQ(parser->emailFromPipePair(u8("abc|def@x.org"), u8("Jan abc|def@x.org"), {4, 13}),
            u8("abc|def@x.org"));
}

} // namespace
} // namespace zentact
