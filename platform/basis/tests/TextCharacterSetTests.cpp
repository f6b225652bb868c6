#include "basis/text/CharacterSet.h"

#include <gtest/gtest.h>

#include <QString>

using basis::CharacterSet;

TEST(TextCharacterSet, StandardSetsFollowUnicodeProperties) {
  struct Row {
    char32_t scalar;
    bool whitespace, withNewlines, newline, control, letter, digit, alphanumeric, punctuation;
    const char* proves;
  };
  // clang-format off
  const Row rows[] = {
      {U' ',     1, 1, 0, 0, 0, 0, 0, 0, "space is Zs"},
      {U'\t',    1, 1, 0, 1, 0, 0, 0, 0, "tab is white space and a control"},
      {0x00A0,   1, 1, 0, 0, 0, 0, 0, 0, "no-break space is Zs"},
      {0x3000,   1, 1, 0, 0, 0, 0, 0, 0, "ideographic space is Zs"},
      {U'\n',    0, 1, 1, 1, 0, 0, 0, 0, "LF is a newline, not white space"},
      {0x000B,   0, 1, 1, 1, 0, 0, 0, 0, "VT"},
      {0x000D,   0, 1, 1, 1, 0, 0, 0, 0, "CR"},
      {0x0085,   0, 1, 1, 1, 0, 0, 0, 0, "NEL"},
      {0x2028,   0, 1, 1, 0, 0, 0, 0, 0, "line separator is Zl"},
      {0x2029,   0, 1, 1, 0, 0, 0, 0, 0, "paragraph separator is Zp"},
      {0x001F,   0, 0, 0, 1, 0, 0, 0, 0, "unit separator is Cc only"},
      {0x200B,   0, 0, 0, 1, 0, 0, 0, 0, "zero-width space is Cf, not white space"},
      {0xFEFF,   0, 0, 0, 1, 0, 0, 0, 0, "BOM is Cf"},
      {U'é',     0, 0, 0, 0, 1, 0, 1, 0, "letter"},
      {0x0301,   0, 0, 0, 0, 1, 0, 1, 0, "a combining mark counts as a letter"},
      {0x4E2D,   0, 0, 0, 0, 1, 0, 1, 0, "ideograph"},
      {U'7',     0, 0, 0, 0, 0, 1, 1, 0, "ASCII digit"},
      {0x0663,   0, 0, 0, 0, 0, 1, 1, 0, "Arabic-Indic digit is Nd"},
      {0x00BD,   0, 0, 0, 0, 0, 0, 1, 0, "½ is N but not Nd"},
      {0x2167,   0, 0, 0, 0, 0, 0, 1, 0, "Roman numeral is Nl"},
      {U'-',     0, 0, 0, 0, 0, 0, 0, 1, "hyphen-minus is P"},
      {0x00BF,   0, 0, 0, 0, 0, 0, 0, 1, "inverted question mark"},
      {U'$',     0, 0, 0, 0, 0, 0, 0, 0, "a currency sign is a symbol, not punctuation"},
      {U'+',     0, 0, 0, 0, 0, 0, 0, 0, "plus is a symbol"},
      {0x1F600,  0, 0, 0, 0, 0, 0, 0, 0, "emoji is a symbol"},
      {0x1D400,  0, 0, 0, 0, 1, 0, 1, 0, "astral letter"},
  };
  // clang-format on
  for (const auto& r : rows) {
    EXPECT_EQ(CharacterSet::whitespace().contains(r.scalar), r.whitespace) << r.proves;
    EXPECT_EQ(CharacterSet::whitespaceAndNewlines().contains(r.scalar), r.withNewlines) << r.proves;
    EXPECT_EQ(CharacterSet::newlines().contains(r.scalar), r.newline) << r.proves;
    EXPECT_EQ(CharacterSet::controlCharacters().contains(r.scalar), r.control) << r.proves;
    EXPECT_EQ(CharacterSet::letters().contains(r.scalar), r.letter) << r.proves;
    EXPECT_EQ(CharacterSet::decimalDigits().contains(r.scalar), r.digit) << r.proves;
    EXPECT_EQ(CharacterSet::alphanumerics().contains(r.scalar), r.alphanumeric) << r.proves;
    EXPECT_EQ(CharacterSet::punctuation().contains(r.scalar), r.punctuation) << r.proves;
  }
}

TEST(TextCharacterSet, PropertySetsDifferFromTheCategorySets) {
  struct Row {
    char32_t scalar;
    bool alphabetic, uppercase, numeric, unicodeWhitespace;
    const char* proves;
  };
  // clang-format off
  const Row rows[] = {
      {U'a',   1, 0, 0, 0, "a lower-case letter"},
      {U'Q',   1, 1, 0, 0, "an upper-case letter"},
      {0x2160, 1, 1, 1, 0, "Roman numeral one is alphabetic, upper case and numeric"},
      {0x0301, 0, 0, 0, 0, "a combining acute is a letter-category mark but not alphabetic"},
      {0x00BD, 0, 0, 1, 0, "one half has a numeric type"},
      {0x4E94, 1, 0, 1, 0, "the ideograph five is numeric"},
      {U'\n',  0, 0, 0, 1, "LF is White_Space"},
      {0x0085, 0, 0, 0, 1, "so is NEL"},
      {0x200B, 0, 0, 0, 0, "the zero-width space is not"},
  };
  // clang-format on
  for (const Row& row : rows) {
    EXPECT_EQ(CharacterSet::alphabetic().contains(row.scalar), row.alphabetic) << row.proves;
    EXPECT_EQ(CharacterSet::uppercase().contains(row.scalar), row.uppercase) << row.proves;
    EXPECT_EQ(CharacterSet::numerics().contains(row.scalar), row.numeric) << row.proves;
    EXPECT_EQ(CharacterSet::unicodeWhitespace().contains(row.scalar), row.unicodeWhitespace)
        << row.proves;
  }
}

TEST(TextCharacterSet, BuiltSetsInversionAndTrimming) {
  const auto crlf = CharacterSet::fromCharacters(u"\r\n");
  EXPECT_TRUE(crlf.contains(U'\r'));
  EXPECT_FALSE(crlf.contains(U' '));
  const auto withEmoji = CharacterSet::fromCharacters(u"a😀");
  EXPECT_TRUE(withEmoji.contains(0x1F600)) << "a surrogate pair adds one scalar";
  EXPECT_FALSE(withEmoji.contains(0xD83D)) << "and not its halves";
  EXPECT_TRUE(withEmoji.containsScalarAt(u"x😀", 1));
  EXPECT_FALSE(withEmoji.containsScalarAt(u"x😀", 3)) << "out of range is not a member";

  const auto hex = CharacterSet::fromRange(U'0', U'9').united(CharacterSet::fromRange(U'a', U'f'));
  EXPECT_TRUE(hex.contains(U'c'));
  EXPECT_FALSE(hex.contains(U'g'));
  EXPECT_TRUE(hex.inverted().contains(U'g'));
  EXPECT_FALSE(hex.inverted().contains(U'5'));
  EXPECT_TRUE(CharacterSet::fromRange(U'z', U'a').isEmpty()) << "a reversed range is empty";
  EXPECT_TRUE(CharacterSet::fromRange(0, 0x110000).isEmpty()) << "beyond Unicode is empty";
  EXPECT_FALSE(CharacterSet().contains(U'a'));
  EXPECT_FALSE(CharacterSet::letters().contains(0x110000));

  struct Row {
    QString text;
    QString expected;
    const char* proves;
  };
  const Row rows[] = {
      {u"\u00A0 a b\u3000\t"_qs, u"a b"_qs, "Unicode spaces at both ends, inner kept"},
      {u"\na\n"_qs, u"\na\n"_qs, "newlines are not white space"},
      {u" \t "_qs, u""_qs, "only white space"},
      {u""_qs, u""_qs, "empty"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(basis::trimmed(row.text, CharacterSet::whitespace()), row.expected) << row.proves;
  }
  EXPECT_EQ(basis::trimmed(u"😀x😀", CharacterSet::fromCharacters(u"😀")), u"x"_qs)
      << "astral characters trim as whole scalars";
  EXPECT_EQ(basis::findFirstOf(u"ab\r\ncd", crlf), (basis::TextRange{2, 1}));
  EXPECT_EQ(basis::findFirstOf(u"ab\r\ncd", crlf, 4), basis::TextRange{});
  EXPECT_EQ(basis::findFirstNotOf(u"  😀x", CharacterSet::whitespace()), (basis::TextRange{2, 2}));
  EXPECT_EQ(basis::findFirstNotOf(u"  ", CharacterSet::whitespace()), basis::TextRange{});
}
