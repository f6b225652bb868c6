#include "CorvaneAppKit/markdown-model/CQMarkdownSourceAlignment.h"

#include "MarkdownTestSupport.h"

#include <gtest/gtest.h>

using namespace zentact::markdown;
using basis::TextRange;

TEST(MarkdownSourceAlignment, OffsetMapsAndPieces) {
  const auto escaped = textOffsetMap(QStringLiteral("a\\*b"), QStringLiteral("a*b"), 10);
  ASSERT_TRUE(escaped);
  EXPECT_EQ(escaped->entries(), (std::vector<std::pair<qsizetype, qsizetype>>{
                                    {10, 0}, {11, 1}, {12, 1}, {13, 2}, {14, 3}}));
  EXPECT_EQ(textForSourceRange({11, 3}, QStringLiteral("a*b"), *escaped), QStringLiteral("*b"));
  EXPECT_EQ(textForSourceRange({11, 1}, QStringLiteral("a*b"), *escaped), std::nullopt);

  const auto reference = textOffsetMap(QStringLiteral("x &amp; y"), QStringLiteral("x & y"), 0);
  ASSERT_TRUE(reference);
  for (qsizetype inside = 3; inside <= 6; ++inside) EXPECT_FALSE(reference->value(inside));
  EXPECT_EQ(textForSourceRange({2, 5}, QStringLiteral("x & y"), *reference), QStringLiteral("&"));
  EXPECT_EQ(textForSourceRange({4, 3}, QStringLiteral("x & y"), *reference), std::nullopt);

  const auto blanks = textOffsetMap(QStringLiteral("abc  \t"), QStringLiteral("abc"), 0);
  ASSERT_TRUE(blanks);
  EXPECT_EQ(blanks->value(6), 3);
  EXPECT_FALSE(textOffsetMap(QStringLiteral("ab"), QStringLiteral("abc"), 0));
  EXPECT_FALSE(textOffsetMap(QStringLiteral("abx"), QStringLiteral("abc"), 0));
}

TEST(MarkdownSourceAlignment, CharacterReferences) {
  const std::pair<const char*, std::optional<QString>> rows[] = {
      {"&#0;", QStringLiteral("\uFFFD")},
      {"&#xD800;", QStringLiteral("\uFFFD")},
      {"&#x110000;", QStringLiteral("\uFFFD")},
      {"&#65;", QStringLiteral("A")},
      {"&#x41;", QStringLiteral("A")},
      {"&#12345678;", std::nullopt},
      {"&#x1234567;", std::nullopt},
      {"&#;", std::nullopt},
      {"&#x;", std::nullopt},
      {"&amp;", QStringLiteral("&")},
      {"&AMP;", QStringLiteral("&")},
      {"&hellip;", QStringLiteral("\u2026")},
      {"&nosuchname;", std::nullopt},
  };
  for (const auto& [text, expected] : rows)
    EXPECT_EQ(decodedCharacterReference(QString::fromUtf8(text)), expected) << text;
  // The ";" may lie at most 63 Characters after the "&".
  EXPECT_FALSE(
      characterReference(QStringLiteral("&") + QString(63, u'x') + QStringLiteral(";"), 0));
  const auto amp = characterReference(QStringLiteral("a&amp;b"), 1);
  ASSERT_TRUE(amp);
  EXPECT_EQ(amp->decoded, QStringLiteral("&"));
  EXPECT_EQ(amp->after, 6);
  EXPECT_EQ(amp->sourceLength, 5);
}
