#include "Fundex/String/StringLanguage.h"

#include "basis/core/Error.h"
#include "basis/text/Normalization.h"

#include <gtest/gtest.h>

using namespace zentact::strings;

TEST(StringLanguage, Diacritics) {
  EXPECT_EQ(stripAllDiacritics(u"Crème Brûlée"), u"Creme Brulee");
  EXPECT_EQ(stripAllDiacritics(u"plain"), u"plain");
  EXPECT_EQ(stripKnownDiacriticsOnly(u"\u064E\u0628"), u"\u0628"); // a lone fatha at the start goes
  EXPECT_EQ(stripKnownDiacriticsOnly(u"\u0628\u064E"), u"\u0628\u064E"); // on a letter it stays
  EXPECT_EQ(stripKnownDiacriticsOnly(u"a\n\u0651b"), u"a\nb"); // after a line break it goes
  EXPECT_EQ(stripKnownDiacriticsOnly(u"plain"), u"plain");
  const basis::Locale english(QStringLiteral("en_US"));
  EXPECT_EQ(latinized(u"Ñandú Çà", english), u"Nandu Ca");
  QString text = QStringLiteral("café");
  EXPECT_EQ(latinize(text, english), u"cafe");
}

TEST(StringLanguage, Slugs) {
  const basis::Locale english(QStringLiteral("en_US"));
  struct Row {
    const char16_t* text;
    const char16_t* slug;
  } rows[] = {
      {u"Hello World!", u"hello-world"},
      {u"Crème & Brûlée", u"creme-&-brulee"},
      {u"  Hi  ", u"hi"},
      {u"a   b", u"a--b"}, // one pass over "--": three hyphens become two
      {u"---", u""},
      {u"R&D Team", u"r&d-team"},
  };
  for (const Row& row : rows) EXPECT_EQ(toSlug(row.text, english), row.slug);
}

TEST(StringLanguage, ArabicAndProminentLanguage) {
  EXPECT_TRUE(isArabic(u"مرحبا"));
  EXPECT_FALSE(isArabic(u"Hello"));
  EXPECT_TRUE(isArabic(u"Hello\nب"));

  const basis::Locale english(QStringLiteral("en_US"));
  const basis::Locale german(QStringLiteral("de_DE"));
  const basis::Locale arabic(QStringLiteral("ar_EG"));
  EXPECT_EQ(prominentLanguage(u"", german), u"de");
  EXPECT_EQ(prominentLanguage(u"The quick brown fox jumps over the lazy dog near the river bank.",
                              german),
            u"en");
  EXPECT_EQ(prominentLanguage(u"مرحبا بكم في هذا المكان الجميل، نتمنى لكم إقامة سعيدة", german),
            u"ar");
  // A German text for an English user reads as the user's language; for a German user as German.
  const char16_t* germanText =
      u"Der schnelle braune Fuchs springt über den faulen Hund und läuft weiter.";
  EXPECT_EQ(prominentLanguage(germanText, english), u"en");
  EXPECT_EQ(prominentLanguage(germanText, german), u"de");
  // Persian reads as Arabic; an Italian text reads as English for an Arabic user.
  EXPECT_EQ(
      prominentLanguage(u"این یک متن فارسی است که برای آزمایش تشخیص زبان نوشته شده است", german),
      u"ar");
  EXPECT_EQ(prominentLanguage(
                u"Questa è una frase italiana scritta per provare il riconoscimento della lingua.",
                arabic),
            u"en");
  EXPECT_FALSE(isProminentLanguage(u"", u"en", english));
  EXPECT_TRUE(isProminentLanguage(
      u"The quick brown fox jumps over the lazy dog near the river bank.", u"en", german));
}

TEST(StringLanguage, Tokens) {
  EXPECT_EQ(tokenizeIntoWords(u"Hello, world! It's 5 o'clock.", true),
            (QStringList{"Hello", "world", "It's", "5", "o'clock"}));
  EXPECT_EQ(tokenizeIntoWords(u"Hello, world!", false), (QStringList{"Hello", ",", "world", "!"}));
  EXPECT_TRUE(tokenizeIntoWords(u"", true).isEmpty());

  const auto [names, others] = tokenizeIntoHumanNames(u"Alexandria");
  EXPECT_TRUE(names.isEmpty());
  EXPECT_EQ(others, QStringList{"Alexandria"});
  EXPECT_THROW(tokenizeIntoHumanNames(u"Anna Berg"), basis::Exception); // no name tagger here

  EXPECT_EQ(words(u"Hello, world! How are you?"),
            (QStringList{"Hello", "world", "How", "are", "you"}));
  EXPECT_EQ(wordCount(u"Hello, world! How are you?"), 5);
  EXPECT_TRUE(words(u"...").isEmpty());
  EXPECT_EQ(words(u"tab\tand\u2028line"), (QStringList{"tab", "and", "line"}));

  EXPECT_EQ(mostCommonCharacter(u"a b a"), u"a");
  EXPECT_EQ(mostCommonCharacter(u"  "), std::nullopt);
  const auto accented =
      mostCommonCharacter(u"e\u0301 \u00e9 x x"); // canonical forms count together
  ASSERT_TRUE(accented);
  EXPECT_TRUE(basis::canonicallyEqual(*accented, u"\u00e9"));
  const auto one = mostCommonCharacter(u"abc");
  ASSERT_TRUE(one);
  EXPECT_TRUE(QStringList({"a", "b", "c"}).contains(*one));
}
