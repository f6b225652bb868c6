#include "basis/text/Scanner.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <limits>

using basis::CharacterSet;
using basis::Scanner;

TEST(TextScanner, TokensSkipSetAndLocation) {
  Scanner scanner(u"  BEGIN:VCARD\r\nFN;x=1:Ann Lee\r\n"_qs);
  EXPECT_TRUE(scanner.scanString(u"begin")) << "case-insensitive by default, skipping white space";
  EXPECT_EQ(scanner.location(), 7);
  EXPECT_FALSE(scanner.scanString(u"X"));
  EXPECT_EQ(scanner.location(), 7) << "a failed scan moves nothing";
  EXPECT_TRUE(scanner.scanString(u":"));
  EXPECT_EQ(scanner.scanUpToString(u"\r\n"), u"VCARD"_qs);
  EXPECT_EQ(scanner.scanCharacters(CharacterSet::letters()), u"FN"_qs) << "newline was skipped";
  EXPECT_EQ(scanner.scanUpToCharacters(CharacterSet::fromCharacters(u":")), u";x=1"_qs);
  scanner.setCharactersToBeSkipped(CharacterSet());
  EXPECT_TRUE(scanner.scanString(u":"));
  EXPECT_EQ(scanner.scanUpToString(u"\r\n"), u"Ann Lee"_qs)
      << "spaces kept once nothing is skipped";
  EXPECT_FALSE(scanner.isAtEnd());
  scanner.setCharactersToBeSkipped(CharacterSet::whitespaceAndNewlines());
  EXPECT_TRUE(scanner.isAtEnd()) << "only skippable characters remain";
  EXPECT_FALSE(scanner.scanUpToString(u"x")) << "nothing left to read";

  scanner.setLocation(1000);
  EXPECT_EQ(scanner.location(), scanner.string().size()) << "location is clamped";
  scanner.setLocation(2);
  scanner.setCaseSensitive(true);
  EXPECT_FALSE(scanner.scanString(u"begin"));
  EXPECT_TRUE(scanner.scanString(u"BEGIN"));

  Scanner upTo(u"abc"_qs);
  EXPECT_EQ(upTo.scanUpToString(u"zz"), u"abc"_qs) << "a missing stop reads to the end";
  EXPECT_TRUE(upTo.isAtEnd());
  Scanner atStop(u"zzabc"_qs);
  EXPECT_FALSE(atStop.scanUpToString(u"zz")) << "reading nothing fails";
}

TEST(TextScanner, IntegersSaturateAndHexTakesAPrefix) {
  struct SignedRow {
    QString text;
    std::optional<int64_t> value;
    qsizetype location;
    const char* proves;
  };
  const SignedRow signedRows[] = {
      {u" 42x"_qs, 42, 3, "leading white space skipped, stops at a non-digit"},
      {u"-7"_qs, -7, 2, "negative"},
      {u"+3"_qs, 3, 2, "explicit plus"},
      {u"9223372036854775807"_qs, INT64_MAX, 19, "the maximum"},
      {u"9223372036854775808"_qs, INT64_MAX, 19, "one past saturates"},
      {u"-9223372036854775808"_qs, INT64_MIN, 20, "the minimum"},
      {u"-99999999999999999999999"_qs, INT64_MIN, 24, "far below saturates, all digits consumed"},
      {u"-"_qs, std::nullopt, 0, "a sign alone is no number"},
      {u"x1"_qs, std::nullopt, 0, "no digits"},
      {u"٣"_qs, std::nullopt, 0, "only ASCII digits"},
  };
  for (const auto& row : signedRows) {
    Scanner scanner(row.text);
    EXPECT_EQ(scanner.scanInt64(), row.value) << row.proves;
    EXPECT_EQ(scanner.location(), row.location) << row.proves;
  }

  Scanner ints(u"2147483648 -2147483649 12"_qs);
  EXPECT_EQ(ints.scanInt(), std::numeric_limits<int>::max());
  EXPECT_EQ(ints.scanInt(), std::numeric_limits<int>::min());
  EXPECT_EQ(ints.scanInt(), 12);

  Scanner unsignedScanner(u"18446744073709551615 18446744073709551616 -1"_qs);
  EXPECT_EQ(unsignedScanner.scanUnsignedInt64(), UINT64_MAX);
  EXPECT_EQ(unsignedScanner.scanUnsignedInt64(), UINT64_MAX) << "saturates";
  EXPECT_EQ(unsignedScanner.scanUnsignedInt64(), std::nullopt) << "no sign for unsigned";

  struct HexRow {
    QString text;
    std::optional<uint64_t> value;
    qsizetype location;
    const char* proves;
  };
  const HexRow hexRows[] = {
      {u"ff"_qs, 0xFF, 2, "plain"},
      {u"0x1F;"_qs, 0x1F, 4, "prefix"},
      {u"0XaB"_qs, 0xAB, 4, "upper-case prefix, mixed-case digits"},
      {u"0xg"_qs, 0, 1, "a prefix without digits reads the 0"},
      {u"ffffffffffffffff"_qs, UINT64_MAX, 16, "the maximum"},
      {u"1ffffffffffffffff"_qs, UINT64_MAX, 17, "saturates"},
      {u"g"_qs, std::nullopt, 0, "no digits"},
  };
  for (const auto& row : hexRows) {
    Scanner scanner(row.text);
    EXPECT_EQ(scanner.scanHexInt64(), row.value) << row.proves;
    EXPECT_EQ(scanner.location(), row.location) << row.proves;
  }
}
