#include "Fundex/String/StringEmoji.h"

#include <gtest/gtest.h>

using namespace zentact::strings;

TEST(StringEmoji, TheEmojiRuleLooksAtEveryScalar) {
  struct Row {
    const char16_t* character;
    bool expected;
    const char* proves;
  } rows[] = {
      {u"😀", true, "emoji presentation"},
      {u"A", false, "a letter"},
      {u"#", false, "keycap base alone"},
      {u"5", false, "digit alone"},
      {u"#\uFE0F\u20E3", true, "keycap sequence"},
      {u"👍🏽", true, "base with skin-tone modifier"},
      {u"👨\u200D👩\u200D👧", true, "family joined by ZWJ"},
      {u"🇩🇪", true, "flag of two regional indicators"},
      {u"©", true, "Emoji without Emoji_Presentation"},
      {u"a\uFE0F", false, "a letter with a variation selector"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(isEmojiClusterForQuarnel(row.character), row.expected) << row.proves;
}

TEST(StringEmoji, FindStripAndRangeTest) {
  EXPECT_FALSE(containsEmoji(u"Hello"));
  EXPECT_TRUE(containsEmoji(u"Hi 👋"));
  EXPECT_FALSE(containsEmoji(u""));
  EXPECT_EQ(strippingEmoji(u"  Hello 👋  "), u"Hello");
  EXPECT_EQ(strippingEmoji(u"Hello\n"), u"Hello\n"); // no emoji: unchanged
  EXPECT_EQ(strippingEmoji(u"👋\nHi"), u"\nHi");      // line breaks are not trimmed
  EXPECT_TRUE(lastCharacterIsEmoji(u"Hi 👋"));
  EXPECT_FALSE(lastCharacterIsEmoji(u"👋 Hi"));
  EXPECT_FALSE(lastCharacterIsEmoji(u""));

  struct Row {
    const char16_t* text;
    bool expected;
    const char* proves;
  } rows[] = {
      {u"Hi \u2600", true, "U+2600 is in a range"},
      {u"\u2460", false, "just above the range ending at U+2454"},
      {u"\u24B6", false, "circled letter"},
      {u"\u2702", true, "dingbat"},
      {u"\u2139", false, "an emoji by properties but not by range"},
      {u"#", false, "number sign"},
      {u"", false, "empty text"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(containsEmojiCodePoint(row.text), row.expected) << row.proves;
}

TEST(StringEmoji, SortKeySkipsOnlyTheLeadingRun) {
  EXPECT_EQ(sortKeyByIgnoringEmojiPrefix(u"🎂 Birthdays"), u"Birthdays");
  EXPECT_EQ(sortKeyByIgnoringEmojiPrefix(u"🎂"), u"");
  EXPECT_EQ(sortKeyByIgnoringEmojiPrefix(u"Birthdays 🎂"), u"Birthdays 🎂");
  EXPECT_EQ(sortKeyByIgnoringEmojiPrefix(u" Anna"), u" Anna");
  EXPECT_EQ(sortKeyByIgnoringEmojiPrefix(u"⭐⭐ Top"), u"Top");
  EXPECT_EQ(sortKeyByIgnoringEmojiPrefix(u"🎂 🎉 Party"), u"🎉 Party");
  EXPECT_EQ(sortKeyByIgnoringEmojiPrefix(u""), u"");

  const basis::Locale english(QStringLiteral("en_US"));
  EXPECT_EQ(
      localizedCaseAndDiacriticInsensitiveCompareIgnoringEmojiPrefix(u"🎂 bob", u"Bob", english), 0);
  EXPECT_EQ(
      localizedCaseAndDiacriticInsensitiveCompareIgnoringEmojiPrefix(u"⭐ Zed", u"Anna", english),
      1);
  EXPECT_EQ(
      localizedCaseAndDiacriticInsensitiveCompareIgnoringEmojiPrefix(u"Élodie", u"elodie", english),
      0);
}
