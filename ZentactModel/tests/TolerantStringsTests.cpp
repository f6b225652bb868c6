#include "ZentactModel/Shared/Utilities/TolerantStrings.h"

#include "basis/time/Locale.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

class TolerantStrings : public ::testing::Test {
protected:
  void TearDown() override { basis::Locale::resetCurrent(); }
  static void useLocale(const char* identifier) {
    basis::Locale::setCurrent(basis::Locale(QString::fromLatin1(identifier)));
  }
};

TEST_F(TolerantStrings, KanaFoldsOnlyHiraganaAndOnlyForJapaneseUsers) {
  const QString gakkou = QStringLiteral("がっこう");
  EXPECT_EQ(japaneseKanaFoldingMap().size(), 35);
  EXPECT_EQ(stringByFoldingJapaneseKana(gakkou), QStringLiteral("かつこう"));
  EXPECT_EQ(stringByFoldingJapaneseKana(QStringLiteral("ガ Latin")), QStringLiteral("ガ Latin"));
  // A kana with a combining voicing mark is one character that is not in the table.
  const QString combined = QStringLiteral("か\u3099");
  EXPECT_EQ(stringByFoldingJapaneseKana(combined), combined);

  useLocale("ja_JP");
  EXPECT_EQ(stringByRemovingJapaneseDiacritics(gakkou), QStringLiteral("かつこう"));
  EXPECT_TRUE(
      isEqualToCaseAndJapaneseDiacriticalInsensitiveString(gakkou, QStringLiteral("かつこう")));
  useLocale("en_US");
  EXPECT_EQ(stringByRemovingJapaneseDiacritics(gakkou), gakkou);
  EXPECT_FALSE(
      isEqualToCaseAndJapaneseDiacriticalInsensitiveString(gakkou, QStringLiteral("かつこう")));
}

TEST_F(TolerantStrings, SwedishCollationKeepsItsOwnLetters) {
  const QString asa = QStringLiteral("Åsa");
  useLocale("sv_SE");
  EXPECT_EQ(stringWithDiacriticsRemoved(asa), asa);
  EXPECT_FALSE(isEqualToCaseAndDiacriticalInsensitiveString(asa, QStringLiteral("Asa")));
  EXPECT_TRUE(isEqualToCaseAndDiacriticalInsensitiveString(asa, QStringLiteral("åsa")));
  useLocale("en_US");
  EXPECT_EQ(stringWithDiacriticsRemoved(asa), QStringLiteral("Asa"));
  EXPECT_TRUE(isEqualToCaseAndDiacriticalInsensitiveString(asa, QStringLiteral("Asa")));
  EXPECT_TRUE(isEqualToCaseAndDiacriticalInsensitiveString(asa, QStringLiteral("åsa")));
  EXPECT_FALSE(isEqualToCaseAndDiacriticalInsensitiveString(asa, std::nullopt));
}

TEST_F(TolerantStrings, ComparisonsForgiveCaseAndAccentsAndReadNumbers) {
  useLocale("en_US");
  EXPECT_EQ(
      localizedCaseAndDiacriticInsensitiveCompare(QStringLiteral("Élan"), QStringLiteral("elan")),
      0);
  EXPECT_LT(localizedCaseAndDiacriticInsensitiveCompare(QStringLiteral("file2"),
                                                        QStringLiteral("file10")),
            0);
  EXPECT_EQ(localizedCaseAndDiacriticInsensitiveCompare(QStringLiteral("Ａ"), QStringLiteral("a")),
            0);
  EXPECT_GT(localizedCaseAndDiacriticInsensitiveCompare(QString(), std::nullopt), 0);
  EXPECT_LT(localizedFinderCompare(QStringLiteral("file2"), QStringLiteral("file10")), 0);
  EXPECT_GT(localizedFinderCompare(QStringLiteral("a"), std::nullopt), 0);

  EXPECT_TRUE(isEqualToCaseAndJapaneseDiacriticalInsensitiveString(QStringLiteral("résumé"),
                                                                   QStringLiteral("RÉSUMÉ")));
  EXPECT_FALSE(isEqualToCaseAndJapaneseDiacriticalInsensitiveString(QStringLiteral("résumé"),
                                                                    QStringLiteral("resume")));
}

} // namespace
} // namespace zentact
