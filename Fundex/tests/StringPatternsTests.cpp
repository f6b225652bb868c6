#include "Fundex/CharacterSet/RFC3986CharacterSets.h"
#include "Fundex/String/StringPatterns.h"

#include <gtest/gtest.h>

using namespace zentact::strings;

TEST(StringPatterns, EmailExpression) {
  struct Row {
    const char* text;
    bool expected;
    const char* proves;
  } rows[] = {
      {"first.last@mail.example.com", true, "dotted local part, three labels"},
      {"anna@Example.com", true, "domain starting upper-case"},
      {"anna@example.COM", true, "upper-case last label"},
      {"anna@[192.168.0.1]", true, "address literal"},
      {"jörg@exämple.de", false, "labels before the last dot are ASCII only"},
      {"jörg@example.de", true, "letters of any script in the local part"},
      {"anna@example", false, "one label"},
      {"anna@exAmple.com", false, "upper-case inside a label a dot follows"},
      {"anna.@example.com", false, "local part ends in a dot"},
      {"a@b@example.com", false, "two at signs"},
      {"\"a b\"@example.com", false, "quoted local part with a space"},
      {"", false, "empty"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(isValidEmail(QString::fromUtf8(row.text)), row.expected) << row.proves;
}

TEST(StringPatterns, DetectorTests) {
  EXPECT_TRUE(isEmailAddress(u"anna@example.com"));
  EXPECT_FALSE(isEmailAddress(u"https://example.com"));
  EXPECT_FALSE(
      isEmailAddress(u"https://example.com then anna@example.com")); // only the first link counts
  EXPECT_TRUE(isEmailAddress(u"write to anna@example.com soon"));
  EXPECT_FALSE(isEmailAddress(u""));
  EXPECT_TRUE(isLink(u"visit https://example.com today"));
  EXPECT_FALSE(isLink(u"hello"));
  EXPECT_FALSE(isLink(u""));
  EXPECT_TRUE(isURL(u"https://example.com/path"));
  EXPECT_TRUE(isURL(u"custom://word")); // by its shape
  EXPECT_FALSE(isURL(u"visit https://example.com"));
  EXPECT_FALSE(isURL(u""));
}

TEST(StringPatterns, ParserTests) {
  EXPECT_TRUE(isValidUrl(QStringLiteral("relative/path")));
  EXPECT_FALSE(isValidUrl(QStringLiteral("has space")));
  EXPECT_FALSE(isValidSchemedUrl(QStringLiteral("relative/path")));
  EXPECT_TRUE(isValidSchemedUrl(QStringLiteral("x-app:open")));
  EXPECT_TRUE(isValidHttpsUrl(QStringLiteral("https://example.com")));
  EXPECT_FALSE(isValidHttpsUrl(QStringLiteral("http://example.com")));
  EXPECT_FALSE(isValidHttpsUrl(QStringLiteral("HTTPS://example.com")));
  EXPECT_TRUE(isValidHttpUrl(QStringLiteral("http://example.com")));
  EXPECT_TRUE(isValidFileUrl(QStringLiteral("file:///tmp/a")));
  EXPECT_FALSE(isValidFileUrl(QStringLiteral("https://example.com")));
}

TEST(StringPatterns, Expressions) {
  EXPECT_TRUE(matches(u"abc123", u"[0-9]+"));
  EXPECT_FALSE(matches(u"abc", u"(unbalanced"));
  EXPECT_FALSE(matches(u"abc", u"")); // the empty pattern matches nothing
  EXPECT_TRUE(matches(u"abc", basis::Regex(u"B", basis::Regex::CaseInsensitive)));
  EXPECT_EQ(matchesForRegexInText(u"a1b22c333", u"[0-9]+"), (QStringList{"1", "22", "333"}));
  EXPECT_TRUE(matchesForRegexInText(u"abc", u"(").isEmpty());
  QString text = QStringLiteral("Hello HELLO hello");
  EXPECT_EQ(removingRegexMatches(text, u"hello", u""), QStringLiteral("  "));
  QString unchanged = QStringLiteral("abc");
  EXPECT_EQ(removingRegexMatches(unchanged, u"(", u"x"), QStringLiteral("abc"));
  EXPECT_EQ(
      replacingOccurrences(u"a1b2c3", basis::Regex(u"([0-9])"), u"<$1>", basis::TextRange{0, 4}),
      QStringLiteral("a<1>b<2>c3"));
  EXPECT_TRUE(matches(u"a.b*c", regexEscaped(u"a.b*c")));
  EXPECT_FALSE(matches(u"axb", regexEscaped(u"a.b")));
}

TEST(StringPatterns, Rfc3986Sets) {
  EXPECT_TRUE(zentact::rfc3986Allowed().contains(U'é'));
  EXPECT_TRUE(zentact::rfc3986Allowed().contains(U'/'));
  EXPECT_FALSE(zentact::rfc3986AllowedWithoutForwardSlash().contains(U'/'));
  EXPECT_TRUE(zentact::rfc3986AllowedWithoutForwardSlash().contains(U'?'));
  for (const char32_t c : {U'&', U'=', U'#'}) {
    EXPECT_FALSE(zentact::rfc3986Allowed().contains(c));
    EXPECT_FALSE(zentact::rfc3986AllowedWithoutForwardSlash().contains(c));
  }
}
