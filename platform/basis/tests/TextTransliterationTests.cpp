#include "basis/text/Transliteration.h"

#include <gtest/gtest.h>

#include <QString>

TEST(TextTransliteration, MarksKatakanaAndTransformIds) {
  struct Row {
    QString text;
    QString stripped;
    const char* proves;
  };
  const Row rows[] = {
      {u"Crème Brûlée"_qs, u"Creme Brulee"_qs, "precomposed letters lose their marks"},
      {u"Cre\u0300me"_qs, u"Creme"_qs, "decomposed marks"},
      {u"Øresund"_qs, u"Øresund"_qs, "a stroke is no combining mark"},
      {u"Hello"_qs, u"Hello"_qs, "nothing to strip"},
      {u"😀é"_qs, u"😀e"_qs, "astral text survives"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(basis::strippingMarks(row.text), row.stripped) << row.proves;

  EXPECT_EQ(basis::katakanaToHiragana(u"カタカナ and ｶﾞ"), u"かたかな and が"_qs);
  EXPECT_EQ(basis::transliterated(u"Ærøskøbing", u"Latin-ASCII"), u"AEroskobing"_qs);
  EXPECT_EQ(basis::transliterated(u"ABC", u"Any-Lower"), u"abc"_qs);
  EXPECT_EQ(basis::transliterated(u"abc", u"No-Such-Transform"), std::nullopt);
  EXPECT_EQ(basis::transliterated(u"abc", u""), std::nullopt);
}
