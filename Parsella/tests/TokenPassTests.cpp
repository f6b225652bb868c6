#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::u8;

basis::Url url(const char* text) {
  return *basis::Url::fromString(u8(text));
}

TEST(LinkPassTest, HostsLinksAndPipeTokens) {
  const auto parser = testing::makeParser();
  LinkSet links;
  RangeMap ranges;
  const QString text =
      u8("Ann Lee <ann@acme.com> www.Acme.com|acme.org visit Example.com/ "
         "http://old.example.net/ mailto:x@y.org tel:+4930123");
  parser->detectLinks(text, links, ranges, std::nullopt, std::nullopt);
  const basis::Url acme = url("https://www.acme.com");
  const basis::Url org = url("https://acme.org");
  const basis::Url example = url("https://example.com");
  const basis::Url old = url("http://old.example.net");
  for (const auto& u : {acme, org, example, old})
    EXPECT_TRUE(links.contains(ParsedLink(u8("Website"), u))) << u.absoluteString().toStdString();
  EXPECT_EQ(links.size(), 4u) << "no link for the e-mail domain, mailto: or tel:";
  EXPECT_EQ(ranges.at(ParsedRangeType::link(org)),
            (basis::TextRange{text.indexOf(u8("acme.org")), 8}));
  EXPECT_EQ(ranges.at(ParsedRangeType::link(example)).location, text.indexOf(u8("Example.com")));

  // A link that cannot be placed in the original text keeps no range.
  LinkSet moved;
  RangeMap movedRanges;
  parser->detectLinks(u8("see acme.com"), moved, movedRanges, std::nullopt, u8("unrelated"));
  EXPECT_EQ(moved.size(), 1u);
  EXPECT_TRUE(movedRanges.empty());
}

TEST(TokenEmailPassTest, AddressesInTokens) {
  const auto parser = testing::makeParser();
  const struct {
    const char* text;
    std::vector<const char*> addresses;
    const char* firstVisible;
  } rows[] = {
      {"write (ann@acme.com) today", {"ann@acme.com"}, "ann@acme.com"},
      {"ann@acme.com:https://acme.com", {"ann@acme.com"}, "ann@acme.com"},
      {"ann@acme.com|acme.com", {"ann@acme.com"}, "ann@acme.com"},
      {"ann@acme.com:acme.org", {"ann@acme.com"}, "ann@acme.com"},
      {"ann@acme.com|bob@acme.com", {"ann@acme.com", "bob@acme.com"}, "ann@acme.com"},
      {"mailto:Ann@Acme.com?subject=hi", {"ann@acme.com"}, "Ann@Acme.com"},
      {"email#ann@acme.com", {"ann@acme.com"}, "ann@acme.com"},
      {"Ann Lee <ann@acme.com>", {}, nullptr},
      {"ann-at-acme.com", {}, nullptr},
  };
  for (const auto& row : rows) {
    LabelMap emails;
    RangeMap ranges;
    const QString text = u8(row.text);
    parser->detectTokenEmailAddresses(text, emails, ranges, std::nullopt, std::nullopt);
    QStringList expected;
    for (const char* a : row.addresses) expected.append(u8(a));
    EXPECT_EQ(emails.values(), expected) << row.text;
    if (row.firstVisible) {
      const auto range = ranges.at(ParsedRangeType::emailAddress(u8("other")));
      EXPECT_EQ(text.mid(range.location, range.length), u8(row.firstVisible)) << row.text;
    }
  }

  LabelMap emails{{u8("other"), u8("ann@acme.com")}};
  RangeMap ranges;
  parser->detectTokenEmailAddresses(u8("ann@acme.com bob@acme.com"), emails, ranges, std::nullopt,
                                    std::nullopt);
  EXPECT_EQ(emails,
            (LabelMap{{u8("other"), u8("ann@acme.com")}, {u8("other-2"), u8("bob@acme.com")}}));
  EXPECT_FALSE(ranges.contains(ParsedRangeType::emailAddress(u8("other"))));
}

TEST(TokenEmailPassTest, SlashLocalPartsAndGluedSuffixes) {
  EXPECT_TRUE(
      Parsella::slashLocalPartMatchesDisplayName(u8("ann.lee/acme@mail.com"), u8("Dr. Ann Lee")));
  EXPECT_FALSE(
      Parsella::slashLocalPartMatchesDisplayName(u8("ann.lee/acme@mail.com"), u8("Ann Berg")));
  EXPECT_FALSE(
      Parsella::slashLocalPartMatchesDisplayName(u8("ann.lee/a.b@mail.com"), u8("Ann Lee")));
  EXPECT_FALSE(
      Parsella::slashLocalPartMatchesDisplayName(u8("annlee/acme@mail.com"), u8("Ann Lee")));
  const QString glued = u8("ann@acme.com|http://x");
  EXPECT_EQ(Parsella::cutGluedEmailSuffix(fullRange(glued), glued), (basis::TextRange{0, 12}));
  const QString label = u8("ann@acme.com:work");
  EXPECT_EQ(Parsella::cutGluedEmailSuffix(fullRange(label), label), fullRange(label));
}

} // namespace
} // namespace zentact
