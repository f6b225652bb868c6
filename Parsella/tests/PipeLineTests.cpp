#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::u8;

TEST(PipeLineTest, WebsiteComponents) {
  const struct {
    const char* component;
    const char* url;
  } rows[] = {
      {"web: example.com", "https://example.com"},
      {"www.example.com/", "https://www.example.com"},
      {"HTTP://Example.com", "HTTP://example.com"},
      {"word", nullptr},
      {"example.", nullptr},
      {"ann@example.com", nullptr},
      {"  ", nullptr},
  };
  for (const auto& row : rows) {
    const auto url = Parsella::pipeDelimitedWebsiteURL(u8(row.component));
    if (!row.url) {
      EXPECT_FALSE(url) << row.component;
      continue;
    }
    ASSERT_TRUE(url) << row.component;
    EXPECT_EQ(url->host(), u8(row.url).mid(u8(row.url).indexOf(u8("//")) + 2).toLower());
    EXPECT_EQ(url->absoluteString().toLower(), u8(row.url).toLower());
  }
}

struct Running {
  LinkSet links;
  LabelMap emails;
  LabelMap phones;
  RangeMap ranges;
};

bool parseLine(const Parsella& parser, const QString& line, Running& r,
               const std::optional<QString>& original = std::nullopt) {
  return parser.parsePipeDelimitedContactLine(line, fullRange(line), line, r.links, r.emails,
                                              r.phones, r.ranges, std::nullopt, original);
}

TEST(PipeLineTest, LinesThatAreNotContactData) {
  const auto parser = testing::makeParser();
  Running r;
  EXPECT_FALSE(parseLine(*parser, u8("Anna Berg | Engineer | Acme"), r));
  EXPECT_FALSE(parseLine(*parser, u8("+49 30 1234567 | +49 30 7654321"), r));
  EXPECT_TRUE(r.phones.isEmpty());
  EXPECT_TRUE(r.ranges.empty());
}

TEST(PipeLineTest, LabelledNumbersAndMixedContactData) {
  const auto parser = testing::makeParser();
  Running r;
  const QString mobile = u8("Mobile | +49 170 1234567");
  EXPECT_TRUE(parseLine(*parser, mobile, r));
  EXPECT_EQ(r.phones, (LabelMap{{u8("other"), u8("+491701234567")}}));
  EXPECT_EQ(r.ranges.at(ParsedRangeType::phoneNumber(u8("other"))), (basis::TextRange{9, 15}));
  EXPECT_TRUE(parseLine(*parser, u8("Tel | +49 30 7654321"), r));
  EXPECT_EQ(r.phones.value(u8("other-2")), u8("+49307654321"));

  Running mixed;
  EXPECT_TRUE(parseLine(*parser, u8("030 1234567 | ann@acme.com"), mixed));
  EXPECT_EQ(mixed.emails.value(u8("other")), u8("ann@acme.com"));
  EXPECT_EQ(mixed.phones.value(u8("other")), u8("0301234567"));
}

TEST(PipeLineTest, WebsitesAndAddresses) {
  const auto parser = testing::makeParser();
  Running r;
  const QString line = u8("Anna Berg | acme.com | anna@acme.com");
  EXPECT_TRUE(parseLine(*parser, line, r));
  const basis::Url url = *basis::Url::fromString(u8("https://acme.com"));
  EXPECT_TRUE(r.links.contains(ParsedLink(u8("Website"), url)));
  EXPECT_EQ(r.ranges.at(ParsedRangeType::link(url)), (basis::TextRange{12, 8}));
  EXPECT_EQ(r.emails, (LabelMap{{u8("other"), u8("anna@acme.com")}}));

  // Already present: not stored again, still handled; a mailto range under the old label.
  Running again;
  again.emails.insert(u8("work"), u8("anna@acme.com"));
  EXPECT_TRUE(parseLine(*parser, u8("Email | mailto:anna@acme.com"), again));
  EXPECT_EQ(again.emails.size(), 1);
  EXPECT_EQ(again.ranges.at(ParsedRangeType::emailAddress(u8("work"))), (basis::TextRange{15, 13}));

  // "Email" is a label word, not the head of a split address.
  Running label;
  EXPECT_TRUE(parseLine(*parser, u8("Email|ann@acme.com"), label));
  EXPECT_EQ(label.emails.value(u8("other")), u8("ann@acme.com"));
}

TEST(PipeLineTest, RangesMappedIntoTheOriginalText) {
  const auto parser = testing::makeParser();
  Running r;
  const QString original = u8("Anna Berg\n\nMobile | +49 170 1234567");
  EXPECT_TRUE(parseLine(*parser, u8("Mobile | +49 170 1234567"), r, original));
  EXPECT_EQ(r.ranges.at(ParsedRangeType::phoneNumber(u8("other"))), (basis::TextRange{20, 15}));
}

TEST(PipeLineTest, LinksOnlyLinesAndGluedWebsites) {
  const auto parser = testing::makeParser();
  const QString text = u8("Acme|acme.com\nann@acme.com | www.acme.com");
  EXPECT_TRUE(parser->lineHoldingComponentContainsOnlyLinks(u8("ANN@acme.com"), text));
  EXPECT_FALSE(parser->lineHoldingComponentContainsOnlyLinks(u8("Acme|"), text));
  EXPECT_FALSE(parser->lineHoldingComponentContainsOnlyLinks(u8("nowhere"), text));

  LinkSet links;
  links.insert(ParsedLink(u8("Website"), *basis::Url::fromString(u8("https://www.acme.com"))));
  std::optional<ParsedName> name = parser->parseName(u8("Anna Berg acme.com"));
  std::optional<QString> company = u8("ACME.com");
  RangeMap ranges = {{ParsedRangeType::companyName(), {0, 4}}};
  const QString glued = u8("Anna Berg acme.com|ann@acme.com");
  parser->reconcilePipeTokensWithLinks(glued, name, company, links, ranges);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->localizedString(NameOrder::firstLast, true), u8("Anna Berg"));
  EXPECT_EQ(ranges.at(ParsedRangeType::name()), (basis::TextRange{0, 9}));
  EXPECT_EQ(company, std::nullopt);
  EXPECT_FALSE(ranges.contains(ParsedRangeType::companyName()));

  // The company stays when the piece's line holds only e-mail and web addresses.
  std::optional<QString> kept = u8("acme.com");
  std::optional<ParsedName> none;
  parser->reconcilePipeTokensWithLinks(u8("acme.com|ann@acme.com"), none, kept, links, ranges);
  EXPECT_EQ(kept, u8("acme.com"));
}

} // namespace
} // namespace zentact
