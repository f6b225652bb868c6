#include "Fundex/String/StringOffsets.h"

#include <gtest/gtest.h>

using namespace zentact::strings;

TEST(StringOffsets, PlainAccessors) {
  EXPECT_EQ(characterAt(u"Hello", 1), u"e");
  EXPECT_EQ(charactersInRange(u"Hello", 1, 3), u"el");
  EXPECT_EQ(charactersInClosedRange(u"Hello", 1, 3), u"ell");
  EXPECT_EQ(charactersFrom(u"Hello", 2), u"llo");
  EXPECT_EQ(charactersThrough(u"Hello", 1), u"He");
  EXPECT_EQ(charactersUpTo(u"Hello", 1), u"H");
  EXPECT_EQ(characterAt(u"👍🏽ab", 1), u"a"); // the emoji with its modifier is one character
  // On a view of part of a text, offsets count from the view's start.
  const QStringView part = QStringView(u"xxHello").mid(2);
  EXPECT_EQ(characterAt(part, 0), u"H");
  EXPECT_THROW(characterAt(u"abc", 3), StringRangeError);
  EXPECT_THROW(charactersInRange(u"abc", 2, 1), StringRangeError);
}

TEST(StringOffsets, SafeAccessorsAndSlicing) {
  EXPECT_EQ(safeCharacterAt(u"abc", 3), std::nullopt);
  EXPECT_EQ(safeCharacterAt(u"abc", -1), std::nullopt);
  EXPECT_EQ(safeCharacterAt(u"abc", 2), u"c");
  EXPECT_EQ(safeCharacters(u"abc", 0, 3), u"abc");
  EXPECT_EQ(safeCharacters(u"abc", 0, 4), std::nullopt);
  EXPECT_EQ(safeCharactersClosed(u"abc", 1, 2), u"bc");
  EXPECT_EQ(safeCharactersClosed(u"abc", 1, 3), std::nullopt);

  EXPECT_EQ(slicing(u"Hello", 1, 3), u"ell");
  EXPECT_EQ(slicing(u"Hello", 3, 10), u"lo");
  EXPECT_EQ(slicing(u"Hello", 5, 1), std::nullopt);
  EXPECT_EQ(slicing(u"Hello", 0, 0), u"");
  EXPECT_EQ(slicing(u"Hello", -1, 2), std::nullopt);
  QString text = QStringLiteral("Hello");
  EXPECT_EQ(sliceFromTo(text, 1, 9), u"Hello"); // the end lies beyond the text
  EXPECT_EQ(sliceFromTo(text, 1, 3), u"el");
  QString other = QStringLiteral("Hello");
  EXPECT_EQ(sliceAt(other, -1), u"Hello");
  EXPECT_EQ(sliceAt(other, 2), u"llo");
  EXPECT_EQ(slice(other, 1, 0), u"");
}

TEST(StringOffsets, FillingAffixesAndOrder) {
  EXPECT_EQ(paddingStart(u"7", 3, u"0"), u"007");
  EXPECT_EQ(paddingStart(u"ab", 7, u"xyz"), u"xyzxyab");
  EXPECT_EQ(paddingStart(u"hello", 3, u"x"), u"hello");
  EXPECT_EQ(paddingEnd(u"ab", 5, u"-"), u"ab---");
  EXPECT_EQ(paddingEnd(u"ab", 5, u""), u"ab"); // nothing to cycle: unchanged
  QString padded = QStringLiteral("5");
  EXPECT_EQ(padStart(padded, 2, u"0"), u"05");
  EXPECT_EQ(padEnd(padded, 4, u"👍🏽"), u"05👍🏽👍🏽");

  EXPECT_EQ(removingPrefix(u"unhappy", u"un"), u"happy");
  EXPECT_EQ(removingPrefix(u"unhappy", u"x"), u"unhappy");
  EXPECT_EQ(removingPrefix(u"e\u0301tude", u"\u00e9"), u"tude"); // canonical forms are equal
  EXPECT_EQ(removingSuffix(u"file.txt", u".txt"), u"file");
  EXPECT_EQ(withPrefix(u"reload", u"re"), u"reload");
  EXPECT_EQ(withPrefix(u"load", u"re"), u"reload");
  EXPECT_EQ(repeated(u"ab", 3), u"ababab");
  EXPECT_EQ(repeated(u"ab", 0), u"");
  EXPECT_EQ(repeated(u"ab", -2), u"");
  QString word = QStringLiteral("abc");
  EXPECT_EQ(reverse(word), u"cba");
  QString mixed = QStringLiteral("e\u0301👍🏽x");
  EXPECT_EQ(reverse(mixed), u"x👍🏽e\u0301");
}
