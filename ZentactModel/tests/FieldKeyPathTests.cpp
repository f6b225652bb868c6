#include "ZentactModel/Entities/FieldKeyPaths.h"

#include <gtest/gtest.h>

using namespace zentact;

TEST(FieldKeyPaths, TablesAndLookups) {
  EXPECT_EQ(FieldKeyPaths::fieldKeyDict().size(), 137);
  EXPECT_EQ(FieldKeyPaths::inverseFieldKeyDict().size(), 137);
  struct Row {
    QString key;
    std::optional<long long> number;
  };
  const Row rows[] = {
      {"phoneField.cellPhone", 1179651},
      {"dateField.birthDate", 196609},
      {"phoneField.noSuchPhone", 1179648}, // unknown sub-key: the generic key
      {"instantMessageURLField.microsoftTeamsIMService", 458752 + 102},
      {"relatedField.familyRelated", 983040 + 48},
      {"otherField", 19660800},
      {"nothing", std::nullopt},
  };
  for (const Row& r : rows)
    EXPECT_EQ(FieldKeyPaths::fieldKeyNumFromString(r.key), r.number) << r.key.toStdString();
  EXPECT_FALSE(FieldKeyPaths::stringFromFieldType(50, 0));
  EXPECT_EQ(FieldKeyPaths::stringFromFieldType(18, 13), QStringLiteral("phoneField"));
}

TEST(FieldKeyPaths, BuildingAndParsing) {
  EXPECT_EQ(FieldKeyPaths::keyPathForFieldType(18, 0x1003, QStringLiteral("Desk")),
            QStringLiteral("phoneField.cellPhone|work:Desk"));
  EXPECT_EQ(FieldKeyPaths::keyPathForFieldType(18, 0x3003, std::nullopt),
            QStringLiteral("phoneField.cellPhone|home"));
  const auto work =
      FieldKeyPaths::fieldFromKeyPath(QStringLiteral("phoneField.cellPhone|work:Desk:2"));
  ASSERT_TRUE(work);
  EXPECT_EQ(work->fieldType, 18u);
  EXPECT_EQ(work->labelType, 0x1003u);
  EXPECT_EQ(work->customLabel, QStringLiteral("Desk"));
  EXPECT_EQ(FieldKeyPaths::fieldFromKeyPath(QStringLiteral("phoneField.cellPhone|Work"))->labelType,
            3u);
  EXPECT_EQ(FieldKeyPaths::fieldFromKeyPath(QStringLiteral("urlField:"))->customLabel, QString(""));
  EXPECT_FALSE(FieldKeyPaths::fieldFromKeyPath(QStringLiteral("urlField"))->customLabel);
  EXPECT_FALSE(FieldKeyPaths::fieldFromKeyPath(QStringLiteral("bogus|home")));

  EXPECT_EQ(FieldKeyPaths::keyPathForFieldTypeStringListIndex(14, 2),
            QStringLiteral("organizationField#2"));
  EXPECT_EQ(FieldKeyPaths::stringListFieldFromKeyPath(QStringLiteral("organizationField#+1"))
                ->stringListIndex,
            1u);
  EXPECT_EQ(FieldKeyPaths::stringListFieldFromKeyPath(QStringLiteral("organizationField#x"))
                ->stringListIndex,
            0u);
  EXPECT_FALSE(FieldKeyPaths::stringListFieldFromKeyPath(QStringLiteral("bogus#1")));
  EXPECT_EQ(
      FieldKeyPaths::fieldDictFieldFromKeyPath(QStringLiteral("addressField/city/x"))->fieldDictKey,
      QStringLiteral("city"));
  EXPECT_EQ(FieldKeyPaths::attachmentTypeFromKeyPath(QStringLiteral("file")), 0u);
  EXPECT_EQ(FieldKeyPaths::keyPathForAttachmentType(4), QStringLiteral("key"));
  EXPECT_FALSE(FieldKeyPaths::keyPathForAttachmentType(5));
}

TEST(FieldKeyPaths, DateDictionaries) {
  const auto components = FieldKeyPaths::dateComponentsFromDictionary(basis::Value::Dictionary{
      {"day", " 12 "}, {"month", "March"}, {"year", 1990}, {"timezone", "Europe/Zurich"}});
  EXPECT_EQ(components.day, 12);
  EXPECT_FALSE(components.month);
  EXPECT_EQ(components.year, 1990);
  ASSERT_TRUE(components.timeZone);
  EXPECT_EQ(components.timeZone->identifier(), QStringLiteral("Europe/Zurich"));
  basis::DateComponents monthDay;
  monthDay.month = 2;
  monthDay.day = 29;
  monthDay.year = std::numeric_limits<long long>::max();
  EXPECT_EQ(FieldKeyPaths::dictionaryFromDateComponents(monthDay),
            (basis::Value::Dictionary{{"month", 2}, {"day", 29}}));
  EXPECT_FALSE(FieldKeyPaths::dictionaryFromDateComponents(basis::DateComponents{}));
  EXPECT_TRUE(FieldKeyPaths::dateComponentsFromDictionary(std::nullopt) == basis::DateComponents{});
}
