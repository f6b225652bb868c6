#include "ZentactModel/Shared/Utilities/ContactColumnSortCollation.h"

#include <gtest/gtest.h>

#include <QHash>

namespace zentact {
namespace {

namespace Collation = ContactColumnSortCollation;
using Choice = ContactColumnSortChoice;

class Row : public basis::KeyValueCoding {
public:
  explicit Row(QHash<QString, basis::Value> values) : values_(std::move(values)) {}
  basis::KeyValue valueForKey(const QString& key) const override {
    if (!values_.contains(key)) undefinedKey(key);
    return values_.value(key);
  }

private:
  QHash<QString, basis::Value> values_;
};

Row namedRow(const QString& lastFirst, const QString& noPhonetic = QString()) {
  return Row({{QStringLiteral("lastFirstSort"), lastFirst},
              {QStringLiteral("lastFirstNoPhoneticSort"), noPhonetic},
              {QStringLiteral("firstLastSort"), lastFirst},
              {QStringLiteral("firstLastNoPhoneticSort"), noPhonetic},
              {QStringLiteral("companySort"), QStringLiteral(" ")}});
}

class SortCollation : public ::testing::Test {
protected:
  void TearDown() override { basis::Locale::resetCurrent(); }
  static basis::Locale locale(const char* identifier) {
    return basis::Locale(QString::fromLatin1(identifier));
  }
  static QString token(const char* text, const char* identifier) {
    return Collation::sectionHeaderTokenForPrimarySortString(QString::fromUtf8(text),
                                                             locale(identifier));
  }
  static QString title(const char* text, const char* identifier) {
    return Collation::visibleSectionHeaderTitleForPrimarySortString(QString::fromUtf8(text),
                                                                    locale(identifier));
  }
};

TEST_F(SortCollation, RawValuesAndDescriptors) {
  EXPECT_EQ(Collation::sortChoiceFromRawValue(0), Choice::byLastName);
  EXPECT_EQ(Collation::sortChoiceFromRawValue(5), Choice::byLastName);
  EXPECT_EQ(Collation::sortChoiceFromRawValue(~0ull), Choice::byLastName);
  EXPECT_EQ(Collation::sortChoiceFromRawValue(1), Choice::byFirstName);
  EXPECT_EQ(Collation::sortChoiceFromRawValue(4), Choice::byTag);

  const auto keysOf = [](Choice choice, bool phonetic) {
    QStringList keys;
    for (const auto& descriptor : Collation::sortDescriptors(choice, phonetic)) {
      EXPECT_TRUE(descriptor.ascending());
      keys << descriptor.keyPath() + QLatin1Char(' ') + descriptor.selectorName();
    }
    return keys.join(QLatin1Char(','));
  };
  EXPECT_EQ(keysOf(Choice::byCompany, true),
            QStringLiteral("retainedSort ,companySort localizedStandardCompare:,lastFirstSort "
                           "localizedStandardCompare:,containerSort ,modTimeSort "));
  EXPECT_EQ(keysOf(Choice::byFirstName, false),
            QStringLiteral("retainedSort ,firstLastNoPhoneticSort localizedStandardCompare:,"
                           "containerSort ,modTimeSort "));
  EXPECT_EQ(keysOf(Choice::byAddressBook, false),
            QStringLiteral("retainedSort ,containerSort ,lastFirstNoPhoneticSort "
                           "localizedStandardCompare:,modTimeSort "));
  EXPECT_EQ(keysOf(Choice::byTag, true),
            QStringLiteral("retainedSort ,tagSort ,lastFirstSort localizedStandardCompare:,"
                           "containerSort ,modTimeSort "));
}

TEST_F(SortCollation, RowsTakeTheirChoicesSortString) {
  basis::Locale::setCurrent(locale("en_US"));
  const Row row = namedRow(QStringLiteral("Zoë"), QStringLiteral("émile"));
  EXPECT_EQ(Collation::sectionHeaderToken(row, Choice::byLastName, true), QStringLiteral("Z"));
  EXPECT_EQ(Collation::sectionHeaderToken(row, Choice::byFirstName, false), QStringLiteral("E"));
  EXPECT_EQ(Collation::sectionHeaderToken(row, Choice::byCompany, false), QStringLiteral("#"));
  for (Choice choice : {Choice::byAddressBook, Choice::byTag}) {
    const auto presentation = Collation::sectionPresentation(row, choice, true);
    EXPECT_EQ(presentation.groupingToken(), QStringLiteral("#"));
    EXPECT_EQ(presentation.visibleTitle(), QStringLiteral("#"));
  }
}

TEST_F(SortCollation, TextsWithoutALeadingLetterFallInTheNoLetterSection) {
  for (const char* text : {"", "   ", "\n", "42 Street", "@home", "😀 smile"})
    EXPECT_EQ(token(text, "en_US"), QStringLiteral("#")) << text;
}

TEST_F(SortCollation, TokensFoldAccentsAndWidthButTitlesKeepExemplarLetters) {
  basis::Locale::setCurrent(locale("en_US"));
  for (const char* identifier : {"en_US", "fr_FR", "de_DE", "ja_JP", "sv_SE"}) {
    EXPECT_EQ(token("zoë", identifier), QStringLiteral("Z")) << identifier;
    EXPECT_EQ(token("   zoë", identifier), QStringLiteral("Z")) << identifier;
  }
  EXPECT_EQ(token("Émile", "fr_FR"), QStringLiteral("E"));
  EXPECT_EQ(title("Émile", "fr_FR"), QStringLiteral("É"));
  EXPECT_EQ(title("Émile", "en_US"), QStringLiteral("E"));
  EXPECT_EQ(token("ｂｅｔａ", "en_US"), QStringLiteral("B"));

  // Swedish keeps Å; the current (English) collation sorts it after A, so it joins A.
  EXPECT_EQ(token("Åsa", "sv_SE"), QStringLiteral("A"));
  basis::Locale::setCurrent(locale("sv_SE"));
  EXPECT_EQ(token("Åsa", "sv_SE"), QStringLiteral("Å"));
  EXPECT_EQ(token("Émile", "sv_SE"), QStringLiteral("E"));
}

TEST_F(SortCollation, JapaneseLocalesFoldSmallAndVoicedKana) {
  basis::Locale::setCurrent(locale("ja_JP"));
  EXPECT_EQ(token("がっこう", "ja_JP"), QStringLiteral("か"));
  EXPECT_EQ(token("かがく", "ja_JP"), QStringLiteral("か"));
  EXPECT_EQ(token("ぁ", "ja_JP"), QStringLiteral("あ"));
  // Elsewhere only accents fold: small kana keep their own sections.
  EXPECT_EQ(token("ぁ", "en_US"), QStringLiteral("ぁ"));
}

TEST_F(SortCollation, LatinBuckets) {
  basis::Locale::setCurrent(locale("en_US"));
  EXPECT_EQ(Collation::latinSectionBucketForHeaderToken(QStringLiteral("Ö")), QStringLiteral("O"));
  EXPECT_EQ(Collation::latinSectionBucketForHeaderToken(QStringLiteral("Ж")), QStringLiteral("Ж"));
  EXPECT_EQ(Collation::latinSectionBucketForHeaderToken(QStringLiteral("AB")),
            QStringLiteral("AB"));
  // Two units (astral letter) are never bucketed.
  EXPECT_EQ(Collation::latinSectionBucketForHeaderToken(QStringLiteral("𝐀")), QStringLiteral("𝐀"));

  const QString oUmlaut = QStringLiteral("Ö");
  const auto bucket = [&](std::initializer_list<const char*> headers) {
    QStringList list;
    for (const char* header : headers) list << QString::fromUtf8(header);
    return Collation::latinSectionBucketForHeaderToken(oUmlaut, list);
  };
  EXPECT_EQ(bucket({"O", "Ö", "P"}), QStringLiteral("O"));
  EXPECT_EQ(bucket({"Ö", "P"}), oUmlaut);
  EXPECT_EQ(bucket({"O", "Ö"}), oUmlaut);
  EXPECT_EQ(bucket({"O", "P"}), oUmlaut);
  EXPECT_EQ(bucket({"O", "Ö", "Q"}), oUmlaut);
}

} // namespace
} // namespace zentact
