#include "RecordTestSupport.h"

#include <gtest/gtest.h>

using namespace recordtest;

TEST(Fields, LabelFamilyOnValuesAndRecords) {
  struct Row {
    std::uint64_t label;
    std::function<void(Field&)> change;
    std::uint64_t expected;
  };
  const Row rows[] = {
      {0x2003, [](Field& f) { f.setAsWorkLabel(); }, 0x1003}, // the home bit is replaced
      {0x2003, [](Field& f) { f.setModifier(0); }, 0x2003},
      {0x2003, [](Field& f) { f.setModifier(0x0FFF); }, 0x2003},
      {0x2003, [](Field& f) { f.clearModifiers(); }, 3},
      {0x2003, [](Field& f) { f.setSubLabelType(5); }, 0x2005},
  };
  RecordFixture fx;
  fx.run([&] {
    for (const Row& r : rows) {
      Field value;
      value.fieldLabelType = r.label;
      r.change(value);
      EXPECT_EQ(value.fieldLabelType, r.expected);
    }
    auto record = fx.insert<FieldDataMO>(QStringLiteral("FieldData"));
    EXPECT_EQ(record->fieldTypeInt() + record->fieldLabelTypeInt() + record->fieldPrefInt(), 0u);
    EXPECT_EQ(record->fieldSortInt(), 0);
    record->setFieldLabelTypeInt(0x2003);
    record->setAsWorkLabel();
    EXPECT_EQ(record->fieldLabelTypeInt(), 0x1003u);
    EXPECT_TRUE(record->isWorkLabel() && !record->isHomeLabel());
    EXPECT_TRUE(record->hasModifier(0x0001)) << "any shared bit counts";
  });
}

TEST(Fields, ValuesDictionariesAndGeoText) {
  RecordFixture fx;
  fx.run([&] {
    auto record = fx.insert<FieldDataMO>(QStringLiteral("FieldData"));
    record->setFieldDictAsDictionary(basis::Value::Dictionary{});
    EXPECT_TRUE(record->value(QStringLiteral("fieldDict")).isNull());
    EXPECT_FALSE(record->fieldDictAsDictionary());
    record->setFieldDictAsDictionary(basis::Value::Dictionary{{"city", "Bern"}, {"zip", 3000}});
    EXPECT_EQ((*record->fieldDictAsDictionary())["zip"], basis::Value("3000"));
    record->setFieldTypeInt(18);
    record->setFieldString(QStringLiteral("+41 31"));
    Field copy = record->field();
    record->setFieldString(QStringLiteral("changed"));
    EXPECT_EQ(copy.fieldType, 18u);
    EXPECT_EQ(copy.fieldString, QStringLiteral("+41 31"));
    EXPECT_EQ(record->userNameFromIMField(), QStringLiteral("changed"));

    struct Row {
      std::optional<QString> text;
      QString latitude, longitude;
    };
    const Row rows[] = {
        {QStringLiteral("GEO: 46.9 ,\t7.4 ;u=10"), "46.9", "7.4"},
        {QStringLiteral("12.5"), "12.5", "12.5"},
        {std::nullopt, "", ""},
    };
    for (const Row& r : rows) {
      record->setFieldString(r.text);
      QString latitude = "x", longitude = "x";
      record->getGeoFieldLatitude(latitude, longitude);
      EXPECT_EQ(latitude, r.latitude);
      EXPECT_EQ(longitude, r.longitude);
    }
    EXPECT_EQ(record->displayStringForGeoField(), QStringLiteral(", "));
  });
}

TEST(Fields, ValueObjectAndKeys) {
  Field f;
  EXPECT_TRUE(f.isEmpty());
  f.fieldType = 18;
  EXPECT_TRUE(f.isEmpty());
  f.fieldString = QString();
  EXPECT_FALSE(f.isEmpty()) << "an empty text counts";
  EXPECT_EQ(Field::fieldKeyStringWithType(18, 3), QStringLiteral("1179651"));
  EXPECT_EQ(Field::fieldTypeFromKeyString(QStringLiteral("1179651")), 18);
  EXPECT_EQ(Field::fieldTypeFromKeyString(QStringLiteral("phone")), 0);
  EXPECT_EQ(Field::fieldLabelFromKey(0x120003), 3u);
  EXPECT_EQ(Field::fieldTypeFromKey(0x120003), 18);
}

TEST(Fields, LegacyGoogleUidOfCardMirrors) {
  RecordFixture fx;
  fx.run([&] {
    auto mirror = fx.card(fx.book())->realSyncableInfo();
    struct Row {
      basis::Value stored;
      std::optional<QString> expected;
    };
    const Row rows[] = {{"OLD", QStringLiteral("OLD")},
                        {"CARD", std::nullopt},
                        {"", std::nullopt},
                        {5, std::nullopt}};
    for (const Row& r : rows) {
      mirror->setXPropsDict({{"GoogleContactOldUID", r.stored}});
      EXPECT_EQ(mirror->legacyGoogleContactUID(), r.expected);
    }
    auto bookMirror = fx.book(nullptr, QStringLiteral("B2"))->objectInfo();
    EXPECT_FALSE(as<SyncableContactMO>(bookMirror));
    EXPECT_FALSE(as<SyncableBookMO>(mirror));
    mirror->setRealObjectData(nullptr);
    EXPECT_FALSE(mirror->objectData());
  });
}
