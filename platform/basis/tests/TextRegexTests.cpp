#include "basis/text/Regex.h"

#include <gtest/gtest.h>

#include <QString>

using basis::Regex;
using basis::TextRange;

TEST(TextRegex, MatchRangesAreUtf16AfterAstralCharacters) {
  const Regex link(u"https?://(\\S+)");
  struct Row {
    QString text;
    std::optional<TextRange> whole;
    std::optional<TextRange> host;
    const char* proves;
  };
  const Row rows[] = {
      {u"see http://a.b"_qs, TextRange{4, 10}, TextRange{11, 3}, "plain text"},
      {u"😀 http://a.b"_qs, TextRange{3, 10}, TextRange{10, 3},
       "an emoji before the link shifts it by two"},
      {u"👨‍👩‍👧http://a.b"_qs, TextRange{8, 10}, TextRange{15, 3},
       "a ZWJ family shifts it by eight"},
      {u"no link"_qs, std::nullopt, std::nullopt, "no match"},
  };
  for (const auto& row : rows) {
    const auto match = link.firstMatch(row.text);
    ASSERT_EQ(match.has_value(), row.whole.has_value()) << row.proves;
    if (!match) continue;
    EXPECT_EQ(match->range(), *row.whole) << row.proves;
    EXPECT_EQ(match->range(1), *row.host) << row.proves;
    EXPECT_EQ(match->captured(row.text, 1), u"a.b"_qs) << row.proves;
  }
}

TEST(TextRegex, OptionsGroupsFindAllAndWholeMatch) {
  struct Row {
    QString pattern;
    Regex::Options options;
    QString text;
    qsizetype matchCount;
    const char* proves;
  };
  const Row rows[] = {
      {u"abc"_qs, 0, u"ABC abc"_qs, 1, "case-sensitive by default"},
      {u"abc"_qs, Regex::CaseInsensitive, u"ABC abc"_qs, 2, "case-insensitive"},
      {u"^x"_qs, 0, u"x\nx"_qs, 1, "^ only at the start"},
      {u"^x"_qs, Regex::AnchorsMatchLines, u"x\nx"_qs, 2, "^ at each line"},
      {u"a.b"_qs, 0, u"a\nb"_qs, 0, "dot stops at a newline"},
      {u"a.b"_qs, Regex::DotMatchesLineSeparators, u"a\nb"_qs, 1, "dot-all"},
      {u"a+b"_qs, Regex::IgnoreMetacharacters, u"aab a+b"_qs, 1, "literal pattern"},
      {u"a b # comment"_qs, Regex::AllowCommentsAndWhitespace, u"ab"_qs, 1,
       "comments and free spacing"},
      {u""_qs, 0, u"anything"_qs, 0, "the empty pattern matches nothing"},
      {u"x*"_qs, 0, u"ab"_qs, 3, "empty matches advance through the text"},
  };
  for (const auto& row : rows) {
    const Regex regex(row.pattern, row.options);
    EXPECT_EQ(static_cast<qsizetype>(regex.allMatches(row.text).size()), row.matchCount)
        << row.proves;
  }

  const Regex date(u"(\\d{4})-(\\d\\d)(?:-(\\d\\d))?");
  EXPECT_EQ(date.numberOfCaptureGroups(), 3);
  const auto match = date.firstMatch(u"on 2024-02");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->numberOfRanges(), 4);
  EXPECT_EQ(match->range(3), TextRange{}) << "an optional group that did not take part";
  EXPECT_TRUE(match->captured(u"on 2024-02", 3).isNull());
  EXPECT_TRUE(date.matchesEntirely(u"2024-02-29"));
  EXPECT_FALSE(date.matchesEntirely(u"on 2024-02-29")) << "a match inside is not a whole match";
  EXPECT_FALSE(Regex(u"").matchesEntirely(u"")) << "the empty pattern never matches";

  // A range limits the search, and a range outside the text finds nothing.
  const Regex digit(u"\\d");
  EXPECT_EQ(digit.firstMatch(u"1a2b3", TextRange{1, 3})->range(), (TextRange{2, 1}));
  EXPECT_FALSE(digit.firstMatch(u"1a2", TextRange{2, 5}));
  EXPECT_FALSE(digit.firstMatch(u"1a2", TextRange{-1, 1}));
}

TEST(TextRegex, TemplateReplacement) {
  struct Row {
    QString pattern;
    QString text;
    QString replacement;
    QString expected;
    const char* proves;
  };
  const Row rows[] = {
      {u"(\\w+)@(\\w+)"_qs, u"mail ann@host now"_qs, u"$2 at $1"_qs, u"mail host at ann now"_qs,
       "groups by number"},
      {u"b"_qs, u"abcb"_qs, u"[$0]"_qs, u"a[b]c[b]"_qs,
       "$0 is the whole match, all matches replaced"},
      {u"(a)"_qs, u"a"_qs, u"$10"_qs, u"a0"_qs, "$10 with one group is group 1 then 0"},
      {u"(a)"_qs, u"a"_qs, u"\\$1"_qs, u"$1"_qs, "a backslash makes $ literal"},
      {u"(a)"_qs, u"a"_qs, u"$x"_qs, u"$x"_qs, "$ without a digit is literal"},
      {u"(a)"_qs, u"a"_qs, u"$2"_qs, u""_qs, "a group that does not exist inserts nothing"},
      {u"😀"_qs, u"a😀b😀"_qs, u"-"_qs, u"a-b-"_qs, "astral matches"},
      {u"z"_qs, u"abc"_qs, u"-"_qs, u"abc"_qs, "no match leaves the text"},
      {u""_qs, u"abc"_qs, u"-"_qs, u"abc"_qs, "the empty pattern replaces nothing"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Regex(row.pattern).replacing(row.text, row.replacement), row.expected) << row.proves;
  }
  EXPECT_EQ(Regex(u"a").replacing(u"aaaa", u"b", TextRange{1, 2}), u"abba"_qs)
      << "only inside the range";
}

TEST(TextRegex, BadPatternsAreClearErrorsAndEscapingIsLiteral) {
  try {
    Regex bad(u"a(b");
    FAIL() << "an unclosed group must not compile";
  } catch (const basis::RegexError& error) {
    EXPECT_EQ(error.pattern(), u"a(b"_qs);
    EXPECT_TRUE(error.message().contains(u"a(b")) << error.message().toStdString();
  }
  EXPECT_FALSE(Regex::tryCompile(u"[z-a]"));
  EXPECT_FALSE(Regex::tryCompile(u"*"));
  EXPECT_TRUE(Regex::tryCompile(u""));

  const QString tricky = u"a.b*c(d)[e]{2}^$|\\+?"_qs;
  const Regex literal(Regex::escapedPattern(tricky));
  EXPECT_TRUE(literal.matchesEntirely(tricky));
  EXPECT_FALSE(literal.hasMatch(u"axb"));
}

TEST(TextRegex, BoundedSearchAndCountingFindWhatAPlainSearchFinds) {
  const QString header =
      u"(?:^|[;\\r\\n]\\s*)((?:[A-Z0-9_-]+\\.)?[A-Z0-9_-]+(?:;[^:\\r\\n]*)*:)"_qs;
  const Regex plain(header, Regex::CaseInsensitive);
  const Regex bounded(header, Regex::CaseInsensitive, u':');
  const QString texts[] = {
      u"X-A:1;X-B:2;item1.X-C;TYPE=x:3"_qs,
      u"X-A:1;X-B:2;tail without a colon"_qs,
      u"no colon at all"_qs,
      u""_qs,
      u"X-A:😀;X-B;P=\"q\":2"_qs,
  };
  for (const QString& text : texts) {
    const auto expected = plain.allMatches(text);
    const auto found = bounded.allMatches(text);
    ASSERT_EQ(found.size(), expected.size()) << text.toStdString();
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].range(), expected[i].range()) << text.toStdString();
      EXPECT_EQ(found[i].range(1), expected[i].range(1)) << text.toStdString();
    }
    EXPECT_EQ(bounded.countMatches(text, 100), qsizetype(expected.size())) << text.toStdString();
    EXPECT_EQ(bounded.countMatches(text, 1), expected.empty() ? 0 : 1) << text.toStdString();
  }
  EXPECT_EQ(bounded.countMatches(u"X-A:1;X-B:2", 5, TextRange{5, 6}), 1) << "within the range";
  EXPECT_EQ(plain.countMatches(u"X-A:1", 0), 0) << "a limit of 0 counts nothing";
}
