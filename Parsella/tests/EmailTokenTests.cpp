#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

using testing::makeParser;
using testing::u8;

TEST(EmailTokenTest, HashLabelledTokens) {
  const auto parser = makeParser();
  auto find = [&](const char* text) {
    const QString t = u8(text);
    const qsizetype at = t.indexOf(u8("anna@"));
    return parser->hashLabelledEmailToken(at, at + 12, t);
  };
  const auto labelled = find("Mail Email#anna@acme.com today");
  ASSERT_TRUE(labelled);
  EXPECT_EQ(labelled->first, u8("anna@acme.com"));
  EXPECT_EQ(labelled->second, (basis::TextRange{11, 13}));
  const auto doubled = find("E-mail##anna@acme.com");
  ASSERT_TRUE(doubled);
  EXPECT_EQ(doubled->second, (basis::TextRange{8, 13}));
  // "Work" alone is no e-mail label.
  for (const char* none :
       {"Work#anna@acme.com", "Business#anna@acme.com", "#anna@acme.com", "Email# <anna@acme.com>",
        "anna@acme.com", "Email#https://x.io/p/anna@acme.com"})
    EXPECT_EQ(find(none), std::nullopt) << none;
  EXPECT_EQ(parser->hashLabelledEmailToken(5, 2, u8("Work#anna@acme.com")), std::nullopt);
}

TEST(EmailTokenTest, HyphenExtendedTokens) {
  const auto parser = makeParser();
  const QString text = u8("Mail: anna-berg@acme.com");
  const qsizetype at = text.indexOf(u8("berg"));
  EXPECT_EQ(parser->hyphenExtendedEmailToken(at, text.size(), text), u8("anna-berg@acme.com"));
  EXPECT_EQ(parser->hyphenExtendedEmailToken(at - 1, text.size(), text), std::nullopt);
  EXPECT_EQ(parser->hyphenExtendedEmailToken(0, 3, text), std::nullopt);
}

TEST(EmailTokenTest, NumberAndCharacterTests) {
  EXPECT_TRUE(Parsella::containsMatchingNumber({u8("+49 (30) 123-45")}, u8("493012345")));
  EXPECT_TRUE(Parsella::containsMatchingNumber({u8("x 12345 y")}, u8("2345")));
  EXPECT_FALSE(Parsella::containsMatchingNumber({u8("+49 30 12345")}, QString()));
  EXPECT_FALSE(Parsella::containsMatchingNumber({u8("office")}, u8("123")));

  const std::vector<basis::TextRange> ranges{{0, 5}, {10, 0}};
  EXPECT_TRUE(Parsella::rangeOverlapsAny(ranges, 4, 6));
  EXPECT_FALSE(Parsella::rangeOverlapsAny(ranges, 5, 9));
  EXPECT_FALSE(Parsella::rangeOverlapsAny(ranges, 3, 3));
  EXPECT_FALSE(Parsella::rangeOverlapsAny(ranges, 9, 11));

  EXPECT_EQ(Parsella::digitsOnly(u8("+49 (30) \u0661\u0662")), u8("4930\u0661\u0662"));
  EXPECT_TRUE(Parsella::isAllDigits(u8("42")));
  EXPECT_TRUE(Parsella::isAllDigits(QString()));
  EXPECT_FALSE(Parsella::isAllDigits(u8("4-2")));
  EXPECT_FALSE(Parsella::isDigitsPunctuationAndSpaces(u8("+4 (2) 1-3")));
  EXPECT_TRUE(Parsella::isDigitsPunctuationAndSpaces(u8("(2) 1-3")));

  LinkSet links;
  links.insert(ParsedLink(u8("Website"), *basis::Url::fromString(u8("https://a.io"))));
  links.insert(ParsedLink(u8("Twitter"), *basis::Url::fromString(u8("https://b.io"))));
  EXPECT_EQ(Parsella::linkTypes(links), (QStringList{u8("Website"), u8("Twitter")}));
}

} // namespace
} // namespace zentact
