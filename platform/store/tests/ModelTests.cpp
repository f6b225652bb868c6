#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace store;
using storetest::libraryModel;

TEST(StoreModel, EntitiesInheritAttributesAndRelationshipsInOrder) {
  ModelPtr m = libraryModel();
  EXPECT_EQ(m->name(), "Library");
  const EntityDescription* field = m->entity("Field");
  const EntityDescription* email = m->entity("EmailField");
  ASSERT_TRUE(field && email);
  EXPECT_TRUE(field->isAbstract());
  EXPECT_EQ(email->superentity(), field);
  EXPECT_TRUE(email->isKindOf(field));
  EXPECT_FALSE(field->isKindOf(email));
  EXPECT_EQ(field->subentities().size(), 2);
  // Inherited properties keep their indexes, so one vector layout serves the hierarchy.
  EXPECT_EQ(email->attribute("label")->index, field->attribute("label")->index);
  EXPECT_EQ(email->attribute("verified")->index, 2);
  EXPECT_EQ(email->relationship("person")->inverse, m->entity("Person")->relationship("fields"));
  EXPECT_EQ(email->tableName(), field->tableName());
  EXPECT_EQ(m->entity("Person")->relationship("books")->joinTable,
            m->entity("Book")->relationship("authors")->joinTable);
  EXPECT_TRUE(m->entity("Person")->relationship("fields")->isForeignKeyToMany());
  EXPECT_EQ(m->entity("Nobody"), nullptr);
}

TEST(StoreModel, VersionHashFollowsTheTablesNotTheDetails) {
  const QByteArray base =
      R"({"name":"M","entities":[{"name":"A","attributes":[{"name":"x","type":"string"}]}]})";
  const QByteArray otherDefault =
      R"({"name":"M","entities":[{"name":"A","class":"AMO","attributes":[{"name":"x","type":"string","default":"d"}]}]})";
  const QByteArray otherType =
      R"({"name":"M","entities":[{"name":"A","attributes":[{"name":"x","type":"integer64"}]}]})";
  EXPECT_EQ(Model::fromJson(base)->versionHash(), Model::fromJson(otherDefault)->versionHash());
  EXPECT_NE(Model::fromJson(base)->versionHash(), Model::fromJson(otherType)->versionHash());
  EXPECT_NE(libraryModel(1)->versionHash(), libraryModel(2)->versionHash());
}

TEST(StoreModel, BadDescriptorsFailWithAMessage) {
  struct Row {
    const char* json;
    const char* proves;
  } rows[] = {
      {"[]", "not an object"},
      {"{\"name\":\"M\",\"entities\":[]}", "no entities"},
      {"{\"name\":\"M\",\"entities\":[{\"name\":\"A b\"}]}", "entity name is no identifier"},
      {"{\"name\":\"M\",\"entities\":[{\"name\":\"A\",\"attributes\":[{\"name\":\"x\",\"type\":"
       "\"float\"}]}]}",
       "unknown type"},
      {"{\"name\":\"M\",\"entities\":[{\"name\":\"A\",\"attributes\":[{\"name\":\"x\",\"type\":"
       "\"integer16\",\"default\":\"s\"}]}]}",
       "default of the wrong kind"},
      {"{\"name\":\"M\",\"entities\":[{\"name\":\"A\",\"parent\":\"B\"}]}", "unknown parent"},
      {"{\"name\":\"M\",\"entities\":[{\"name\":\"A\",\"parent\":\"A\"}]}", "inherits from itself"},
      {"{\"name\":\"M\",\"entities\":[{\"name\":\"A\",\"relationships\":[{\"name\":\"r\","
       "\"destination\":\"Z\"}]}]}",
       "unknown destination"},
      {"{\"name\":\"M\",\"entities\":[{\"name\":\"A\",\"relationships\":[{\"name\":\"r\","
       "\"destination\":\"A\",\"inverse\":\"q\"}]}]}",
       "unknown inverse"},
      {"{\"name\":\"M\",\"entities\":[{\"name\":\"A\",\"attributes\":[{\"name\":\"x\",\"type\":"
       "\"string\"},{\"name\":\"x\",\"type\":\"string\"}]}]}",
       "property declared twice"},
      {"{\"name\":\"M\",\"entities\":[{\"name\":\"A\",\"relationships\":[{\"name\":\"r\","
       "\"destination\":\"A\",\"deleteRule\":\"explode\"}]}]}",
       "unknown delete rule"},
  };
  for (const Row& row : rows) {
    EXPECT_THROW(Model::fromJson(row.json), ModelException) << row.proves;
  }
}

TEST(StoreModel, VersionsFolderFindsModelsByNameAndHash) {
  ModelVersions versions =
      ModelVersions::loadDirectory(basis::testing::testDataDir() + QStringLiteral("/models"));
  EXPECT_EQ(versions.versionNames(), QStringList({"Library_1", "Library_2"}));
  EXPECT_EQ(versions.currentModel()->version(), "2");
  EXPECT_EQ(versions.modelWithHash(libraryModel(1)->versionHash())->version(), "1");
  EXPECT_EQ(versions.modelWithHash(QStringLiteral("nope")), nullptr);
  EXPECT_THROW(
      ModelVersions::loadDirectory(basis::testing::testHome() + QStringLiteral("/missing")),
      ModelException);
}
