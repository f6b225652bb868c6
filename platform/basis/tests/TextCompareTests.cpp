#include "basis/text/CaseMapping.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Collator.h"
#include "basis/text/Graphemes.h"
#include "basis/text/Normalization.h"
#include "basis/text/Regex.h"
#include "basis/text/Transliteration.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_set>
#include <vector>

TEST(TextCompare, CanonicalEqualityAndHashDifferFromLiteral) {
  struct Row {
    QString a;
    QString b;
    bool literal;
    bool canonical;
    const char* proves;
  };
  const Row rows[] = {
      {u"é"_qs, u"e\u0301"_qs, false, true, "precomposed and decomposed"},
      {u"\u1E69"_qs, u"s\u0323\u0307"_qs, false, true, "marks reordered by combining class"},
      {u"s\u0307\u0323"_qs, u"s\u0323\u0307"_qs, false, true,
       "mark order that canonical ordering fixes"},
      {u"\u212B"_qs, u"Å"_qs, false, true, "the Angstrom sign is a singleton of Å"},
      {u"ﬁ"_qs, u"fi"_qs, false, false, "a compatibility ligature is not canonical"},
      {u"a"_qs, u"A"_qs, false, false, "case differs"},
      {u"abc"_qs, u"abc"_qs, true, true, "identical"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.a == row.b, row.literal) << row.proves;
    EXPECT_EQ(basis::canonicallyEqual(row.a, row.b), row.canonical) << row.proves;
    if (row.canonical) {
      EXPECT_EQ(basis::canonicalHash(row.a), basis::canonicalHash(row.b)) << row.proves;
    }
  }
  std::unordered_set<QString, basis::CanonicalHasher, basis::CanonicalEquality> names{u"José"_qs};
  EXPECT_TRUE(names.count(u"Jose\u0301"_qs));
  EXPECT_EQ(basis::normalized(u"e\u0301"_qs, basis::NormalizationForm::NFC), u"é"_qs);
  EXPECT_EQ(basis::normalized(u"ﬁ"_qs, basis::NormalizationForm::NFKC), u"fi"_qs);
}

TEST(TextCompare, CaseMappingWithAndWithoutLocale) {
  struct Row {
    QString text;
    QString locale;
    QString upper;
    QString lower;
    const char* proves;
  };
  const Row rows[] = {
      {u"straße"_qs, {}, u"STRASSE"_qs, u"straße"_qs, "ß upper-cases to SS"},
      {u"iI"_qs, {}, u"II"_qs, u"ii"_qs, "default mapping"},
      {u"iI"_qs, u"tr"_qs, u"İI"_qs, u"iı"_qs, "Turkish dotted and dotless i"},
      {u"iI"_qs, u"tr-TR"_qs, u"İI"_qs, u"iı"_qs, "BCP 47 locale identifier"},
      {u"ΌΣΟΣ"_qs, {}, u"ΌΣΟΣ"_qs, u"όσος"_qs, "Greek final sigma"},
      {u"😀a"_qs, {}, u"😀A"_qs, u"😀a"_qs, "astral text is kept"},
      {u""_qs, u"tr"_qs, u""_qs, u""_qs, "empty"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(basis::toUpper(row.text, row.locale), row.upper) << row.proves;
    EXPECT_EQ(basis::toLower(row.text, row.locale), row.lower) << row.proves;
  }
}

TEST(TextCompare, FoldingByCaseDiacriticsAndWidth) {
  using namespace basis;
  struct Row {
    QString a;
    QString b;
    FoldOptions options;
    QString locale;
    bool equal;
    const char* proves;
  };
  const Row rows[] = {
      {u"Straße"_qs, u"STRASSE"_qs, FoldCase, {}, true, "full case folding"},
      {u"Crème"_qs, u"creme"_qs, FoldCase, {}, false, "case folding keeps accents"},
      {u"Crème"_qs, u"creme"_qs, FoldCase | FoldDiacritics, {}, true, "diacritics folded too"},
      {u"Cre\u0300me"_qs, u"Crème"_qs, 0, {}, true, "canonical forms are equal with no option"},
      {u"Ａｂｃ１"_qs, u"Abc1"_qs, FoldWidth, {}, true, "full-width ASCII"},
      {u"ｶﾞ"_qs, u"ガ"_qs, FoldWidth, {}, true, "half-width katakana with voiced mark"},
      {u"Ａｂｃ"_qs, u"abc"_qs, FoldWidth, {}, false, "width folding alone keeps case"},
      {u"I"_qs, u"ı"_qs, FoldCase, u"tr"_qs, true, "Turkish capital I folds to dotless i"},
      {u"I"_qs, u"i"_qs, FoldCase, u"tr"_qs, false, "and not to dotted i"},
      {u"I"_qs, u"i"_qs, FoldCase, {}, true, "without a locale it does"},
      {u"Ø"_qs,
       u"o"_qs,
       FoldCase | FoldDiacritics,
       {},
       false,
       "a letter with a stroke is its own letter"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(basis::equalFolded(row.a, row.b, row.options, row.locale), row.equal) << row.proves;
  }
  EXPECT_EQ(basis::folded(u"Ｃrème"_qs, FoldCase | FoldDiacritics | FoldWidth), u"creme"_qs);
}

TEST(TextCompare, CollationOrders) {
  const auto insensitive = basis::Collator::caseAndDiacriticInsensitive(u"en");
  const auto standard = basis::Collator::standard(u"en");
  struct Row {
    const basis::Collator* collator;
    QString a;
    QString b;
    int sign;
    const char* proves;
  };
  const Row rows[] = {
      {&insensitive, u"Élodie"_qs, u"elodie"_qs, 0, "case and accent ignored"},
      {&insensitive, u"Ｅlodie"_qs, u"elodie"_qs, 0, "width ignored"},
      {&insensitive, u"e\u0301"_qs, u"É"_qs, 0, "canonical forms"},
      {&insensitive, u"apple"_qs, u"Banana"_qs, -1, "alphabetic, not code point order"},
      {&standard, u"file2"_qs, u"file10"_qs, -1, "numbers by value"},
      {&standard, u"File2"_qs, u"file10"_qs, -1, "numbers before case"},
      {&standard, u"file"_qs, u"File"_qs, -1, "case only breaks ties"},
      {&standard, u"resume"_qs, u"résumé"_qs, -1, "accents break ties"},
      {&standard, u"x"_qs, u"x"_qs, 0, "identical"},
  };
  for (const auto& row : rows) {
    const int result = row.collator->compare(row.a, row.b);
    EXPECT_EQ((result > 0) - (result < 0), row.sign) << row.proves;
    const int reversed = row.collator->compare(row.b, row.a);
    EXPECT_EQ((reversed > 0) - (reversed < 0), -row.sign) << row.proves;
  }

  // Locale rules: Swedish sorts ä after z, German next to a.
  const basis::Collator swedish(u"sv", {});
  const basis::Collator german(u"de", {});
  EXPECT_GT(swedish.compare(u"ä", u"z"), 0);
  EXPECT_LT(german.compare(u"ä", u"z"), 0);
  // The POSIX locale (LANG=C) means no locale chosen: root order, case-insensitive strengths
  // honoured, not ASCII code-point order.
  const auto posix = basis::Collator::caseAndDiacriticInsensitive(u"en_US_POSIX");
  EXPECT_LT(posix.compare(u"apple", u"Zoo"), 0);
  EXPECT_LT(posix.compare(u"Élan", u"Zoo"), 0);
  EXPECT_EQ(posix.compare(u"élan", u"ELAN"), 0);

  std::vector<QString> names{u"file10"_qs, u"file1"_qs, u"File2"_qs, u"file2"_qs};
  std::sort(names.begin(), names.end(),
            [&](const QString& a, const QString& b) { return standard.lessThan(a, b); });
  EXPECT_EQ(names, (std::vector<QString>{u"file1"_qs, u"file2"_qs, u"File2"_qs, u"file10"_qs}));
}

TEST(TextCompare, OneCollatorServesManyThreads) {
  const auto collator = basis::Collator::standard(u"en");
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (collator.compare(u"file2", u"file10") >= 0) ++wrong;
        if (collator.compare(u"b", u"a") <= 0) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(TextCompare, NullTextIsEmptyTextEverywhere) {
  const QString null;
  EXPECT_EQ(basis::graphemeCount(null), 0);
  EXPECT_EQ(basis::scalarCount(null), 0);
  EXPECT_TRUE(basis::isGraphemeBoundary(null, 0));
  EXPECT_EQ(basis::graphemeRangeAt(null, 0), std::nullopt);
  EXPECT_EQ(basis::utf16IndexFromGrapheme(null, 0), 0);
  EXPECT_TRUE(basis::canonicallyEqual(null, u""));
  EXPECT_FALSE(basis::canonicallyEqual(null, u"\u0301"));
  EXPECT_EQ(basis::canonicalHash(null), basis::canonicalHash(u""));
  EXPECT_TRUE(basis::toUpper(null, u"tr").isEmpty());
  EXPECT_TRUE(
      basis::folded(null, basis::FoldCase | basis::FoldDiacritics | basis::FoldWidth).isEmpty());
  EXPECT_EQ(basis::Collator::standard(u"en").compare(null, u""), 0);
  EXPECT_LT(basis::Collator::standard(u"en").compare(null, u"a"), 0);
  EXPECT_TRUE(basis::trimmed(null, basis::CharacterSet::whitespace()).isEmpty());
  EXPECT_TRUE(basis::strippingMarks(null).isEmpty());
  EXPECT_FALSE(basis::Regex(u"x*").allMatches(null).empty()) << "an empty match in empty text";
  EXPECT_FALSE(basis::Regex(u"x").hasMatch(null));
}
