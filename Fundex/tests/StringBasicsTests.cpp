#include "Fundex/String/StringBasics.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zentact::strings;

TEST(StringBasics, ContainsAndCount) {
  EXPECT_TRUE(contains(u"Hello", u"ELL", false));
  EXPECT_FALSE(contains(u"Hello", u"ELL", true));
  EXPECT_FALSE(contains(u"Hello", u"", false));        // the empty text is never found
  EXPECT_TRUE(contains(u"cafe\u0301", u"caf\u00e9"));  // decomposed matches precomposed
  EXPECT_TRUE(contains(u"STRASSE", u"straße", false)); // full case folding

  EXPECT_EQ(countOf(u"banana", u"an"), 2);
  EXPECT_EQ(countOf(u"aaaa", u"aa"), 2); // occurrences do not overlap
  EXPECT_EQ(countOf(u"Banana", u"b", false), 1);
  EXPECT_EQ(countOf(u"Banana", u"b", true), 0);
  EXPECT_EQ(countOf(u"abc", u""), 0);

  EXPECT_TRUE(startsWith(u"Hello", u"HE", false));
  EXPECT_FALSE(startsWith(u"Hello", u"HE", true));
  EXPECT_TRUE(startsWith(u"e\u0301t\u00e9", u"\u00e9")); // canonical forms are equal
  EXPECT_FALSE(startsWith(u"\u00e9t\u00e9", u"e"));      // "e" is not the character "é"
  EXPECT_TRUE(endsWith(u"report.PDF", u".pdf", false));
  EXPECT_FALSE(endsWith(u"report.PDF", u".pdf", true));
}

TEST(StringBasics, CharactersInOrder) {
  struct Row {
    const char16_t* text;
    const char16_t* other;
    bool expected;
    const char* proves;
  } rows[] = {
      {u"Hello World", u"hwd", true, "gaps and case are ignored"},
      {u"Hello World", u"dw", false, "order matters"},
      {u"Hello", u"", true, "every text holds the empty text"},
      {u"ab", u"abc", false, "a shorter text cannot hold a longer one"},
      {u"", u"a", false, "the empty text holds nothing"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(containsCharactersSequentially(row.text, row.other), row.expected) << row.proves;
}

TEST(StringBasics, BoolReadsCandidateAsLiteralText) {
  struct Row {
    const char16_t* text;
    std::optional<bool> expected;
    const char* proves;
  } rows[] = {
      {u"1", true, "digit one"},
      {u"Yes", true, "case is ignored"},
      {u" TRUE ", true, "ends are trimmed"},
      {u"  yes\n", true, "line breaks are trimmed"},
      {u"0", false, "digit zero"},
      {u"no", false, "no"},
      {u"False", false, "false"},
      {u"e", true, "a piece of the word true"},
      {u"n", false, "first found in no"},
      {u"10", std::nullopt, "not a piece of any word"},
      {u"truth", std::nullopt, "longer than the word"},
      {u"maybe", std::nullopt, "unknown word"},
      {u"", std::nullopt, "the empty candidate never passes"},
      {u"   ", std::nullopt, "white space alone is empty once trimmed"},
      {u".", std::nullopt, "a pattern character is literal text, not 'any character'"},
      {u"t.ue", std::nullopt, "no pattern matching inside the words"},
      {u"(", std::nullopt, "text that is no valid pattern is just text"},
      {u"[tf]", std::nullopt, "a character class is literal text"},
  };
  for (const Row& row : rows) EXPECT_EQ(boolValue(row.text), row.expected) << row.proves;
}

TEST(StringBasics, WhitespaceAndTruncation) {
  EXPECT_EQ(trimmed(u" \t\nx y\u2028 "), u"x y");
  EXPECT_TRUE(isWhitespace(u""));
  EXPECT_TRUE(isWhitespace(u" \n\t"));
  EXPECT_FALSE(isWhitespace(u" a "));
  EXPECT_EQ(removeExtraSpaces(u"  a \n\n b\tc  "), u"a b c");
  EXPECT_EQ(removeExtraSpaces(u" \n\t "), u"");
  EXPECT_EQ(replaceLineBreaksWithSpaces(u"line one\r\nline   two"), u"line one line two");
  EXPECT_EQ(withoutSpacesAndNewLines(u"a b\nc\td"), u"abc\td");

  EXPECT_EQ(truncate(u"Hello, world", 5, true), u"Hello...");
  EXPECT_EQ(truncate(u"Hello, world", 20, true), u"Hello, world");
  EXPECT_EQ(truncate(u"Hello, world", 5, false), u"Hello");
  EXPECT_EQ(truncated(u"Hello", 0, u"…"), u"…");
  EXPECT_EQ(truncated(u"👍🏽👍🏽x", 1), u"👍🏽"); // a character is a grapheme cluster
  QString text = u"Hello"_qs;
  EXPECT_EQ(truncateInPlace(text, 0, u"!"), u"Hello"); // length 0 leaves it alone
  EXPECT_EQ(truncateInPlace(text, 2, u"!"), u"He!");
  EXPECT_EQ(text, u"He!");

  EXPECT_EQ(safelyTruncatedToUTF8Bytes(u"abcdef", 3), u"abc");
  EXPECT_EQ(safelyTruncatedToUTF8Bytes(u"abc\u00e9", 4), u"abc\u00e9"); // inside é: whole text
  EXPECT_EQ(safelyTruncatedToUTF8Bytes(u"abc\u00e9", 3), u"abc");
  EXPECT_EQ(safelyTruncatedToUTF8Bytes(u"abce\u0301x", 4), u"abce\u0301x"); // inside a cluster
  EXPECT_EQ(safelyTruncatedToUTF8Bytes(u"abc", 0), u"abc");
}

TEST(StringBasics, Case) {
  EXPECT_EQ(lowercasingFirstLetter(u"Hello", u"en"_qs), u"hello");
  EXPECT_EQ(lowercasingFirstLetter(u"", u"en"_qs), u"");
  EXPECT_EQ(lowercasingFirstLetter(u"Istanbul", u"tr"_qs),
            u"\u0131stanbul"); // dotless i in Turkish
  QString word = u"élan"_qs;
  EXPECT_EQ(firstCharacterUppercased(word), u"Élan");
  QString empty;
  EXPECT_EQ(firstCharacterUppercased(empty), u"");
  QString sharpS = u"\u00DFtra\u00DFe"_qs;
  EXPECT_EQ(firstCharacterUppercased(sharpS), u"SStra\u00DFe") << "one character may become two";
  QString blank = u" lower"_qs;
  EXPECT_EQ(firstCharacterUppercased(blank), u" lower");

  struct Row {
    const char16_t* text;
    const char16_t* expected;
  } rows[] = {
      {u"hello world", u"helloWorld"},
      {u"Hello Big World", u"helloBigWorld"},
      {u"HELLO", u"hello"},
      {u" hello world", u" elloWorld"}, // the remembered first character is the space
      {u"", u""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(camelCased(row.text), row.expected) << QString::fromUtf16(row.text).toStdString();
  QString camel = u"make it so"_qs;
  EXPECT_EQ(camelize(camel), u"makeItSo");
  EXPECT_EQ(camel, u"makeItSo");
}

TEST(StringBasics, CharacterClasses) {
  EXPECT_TRUE(isDigits(u""));
  EXPECT_TRUE(isDigits(u"١٢٣")); // digits of any script
  EXPECT_FALSE(isDigits(u"12a"));
  EXPECT_FALSE(isAlphabetic(u""));
  EXPECT_TRUE(isAlphabetic(u"abc"));
  EXPECT_FALSE(isAlphabetic(u"abc1"));
  EXPECT_FALSE(isAlphaNumeric(u""));
  EXPECT_TRUE(isAlphaNumeric(u"abc1"));
  EXPECT_FALSE(isAlphaNumeric(u"ab c1"));
  EXPECT_FALSE(isAlphaNumeric(u"abc")); // needs a digit too
  EXPECT_TRUE(isHex(u"#ff00AA"));
  EXPECT_TRUE(isHex(u"#"));
  EXPECT_FALSE(isHex(u"0x1F"));
  EXPECT_FALSE(isHex(u""));
  EXPECT_TRUE(isPalindrome(u"A man, a plan, a canal: Panama"));
  EXPECT_TRUE(isPalindrome(u"x"));
  EXPECT_FALSE(isPalindrome(u"ab"));
  EXPECT_FALSE(isPalindrome(u""));
  EXPECT_FALSE(isPalindrome(u"123"));
  EXPECT_FALSE(hasUniqueCharacters(u""));
  EXPECT_TRUE(hasUniqueCharacters(u"abc"));
  EXPECT_TRUE(hasUniqueCharacters(u"aA"));
  EXPECT_FALSE(hasUniqueCharacters(u"aba"));
}

TEST(StringBasics, NumericFollowsTheLocale) {
  const basis::Locale english(u"en_US"_qs);
  const basis::Locale german(u"de_DE"_qs);
  EXPECT_TRUE(isNumeric(u"3.5", english));
  EXPECT_TRUE(isNumeric(u" 1,234.5 \n", english));
  EXPECT_TRUE(isNumeric(u"3,5", german));
  EXPECT_FALSE(isNumeric(u"3.5x", english));
  EXPECT_FALSE(isNumeric(u"", english));
  EXPECT_FALSE(isNumeric(u"  ", english));
}

TEST(StringBasics, EscapingAndHash) {
  EXPECT_EQ(escapeForSQL(u"O'Brien"), u"O''Brien");
  EXPECT_EQ(escapeForSQL(u"O''Brien"), u"O''Brien"); // escaping twice changes nothing
  EXPECT_EQ(escapeForSQL(u"'''"), u"''''");
  EXPECT_EQ(simpleHash(u""), 5381u);
  EXPECT_EQ(simpleHash(u"a"), 683484u);
  EXPECT_EQ(simpleHash(u"abc"), 11023925981u);
  EXPECT_LT(simpleHash(u"a much longer text that passes through the mask many times"), 1ull << 63);
}
