#pragma once
// store::Model: the entities of one model version, read from a JSON descriptor.
//
// A descriptor names the model, its version and its entities:
//   { "name": "ContactsDataModel", "version": "1_8_15",
//     "entities": [
//       { "name": "Field", "abstract": true, "class": "FieldMO",
//         "attributes": [ { "name": "label", "type": "string", "optional": true,
//                           "default": "", "indexed": true } ],
//         "relationships": [ { "name": "person", "destination": "Person",
//                              "inverse": "fields", "toMany": false, "optional": true,
//                              "deleteRule": "nullify" } ] },
//       { "name": "EmailField", "parent": "Field", ... } ] }
// Attribute types: "string", "integer16", "integer32", "integer64", "double", "bool",
// "date", "binary", "uuid" (a UUID is kept as its canonical text). Delete rules:
// "nullify" (the default), "cascade", "deny", "none". Names are identifiers
// ([A-Za-z_][A-Za-z0-9_]*), so they can name tables and columns.
//
// An entity sees the attributes and relationships of its ancestors first, then its
// own; every property has an index in that order, the same in every sub-entity, so
// objects keep their values in plain vectors.
//
// A model is immutable once loaded and shared (ModelPtr): any thread may read it.

#include "basis/core/Error.h"
#include "basis/values/Value.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace store {

class ModelException : public basis::Exception {
public:
  using Exception::Exception;
};

enum class AttributeType {
  String,
  Integer16,
  Integer32,
  Integer64,
  Double,
  Bool,
  Date,
  Binary,
  Uuid
};
enum class DeleteRule { Nullify, Cascade, Deny, None };

class EntityDescription;

struct AttributeDescription {
  QString name;
  AttributeType type = AttributeType::String;
  bool optional = true;
  bool indexed = false;
  // The value of a new object (null when the descriptor gives none).
  basis::Value defaultValue;
  // Index among the entity's attributes (ancestors' first).
  int index = 0;
  // Column in the root entity's table.
  QString column;
};

struct RelationshipDescription {
  QString name;
  const EntityDescription* destination = nullptr;
  const RelationshipDescription* inverse = nullptr;
  bool toMany = false;
  bool optional = true;
  DeleteRule deleteRule = DeleteRule::Nullify;
  // Index among the entity's relationships (ancestors' first).
  int index = 0;
  const EntityDescription* entity = nullptr;
  // To-one: the foreign-key column in the entity's root table.
  QString column;
  // Many-to-many, or to-many without inverse: the join table and which of its two
  // columns holds this side's key ("Z_SRC" or "Z_DST").
  QString joinTable;
  bool joinOwner = false;

  bool isManyToMany() const { return toMany && (!inverse || inverse->toMany); }
  // To-many stored as the inverse's foreign key.
  bool isForeignKeyToMany() const { return toMany && inverse && !inverse->toMany; }
};

class EntityDescription {
public:
  const QString& name() const { return name_; }
  // The registered class name ("ContactMO"); empty for plain objects.
  const QString& className() const { return className_; }
  bool isAbstract() const { return abstract_; }
  const EntityDescription* superentity() const { return super_; }
  const EntityDescription* rootEntity() const;
  const QList<const EntityDescription*>& subentities() const { return subs_; }
  // This entity and every descendant, depth first.
  QList<const EntityDescription*> selfAndDescendants() const;
  bool isKindOf(const EntityDescription* other) const;
  // Number stored in the entity column (1-based, in the model's entity order).
  int entityNumber() const { return number_; }
  // Table of the root entity, shared by the whole hierarchy.
  const QString& tableName() const { return table_; }

  const std::vector<AttributeDescription>& attributes() const { return attributes_; }
  const std::vector<RelationshipDescription>& relationships() const { return relationships_; }
  const AttributeDescription* attribute(const QString& name) const;
  const RelationshipDescription* relationship(const QString& name) const;

private:
  friend class Model;
  QString name_, className_, table_;
  bool abstract_ = false;
  const EntityDescription* super_ = nullptr;
  QList<const EntityDescription*> subs_;
  int number_ = 0;
  std::vector<AttributeDescription> attributes_;
  std::vector<RelationshipDescription> relationships_;
  QHash<QString, int> attributeIndex_, relationshipIndex_;
};

class Model;
using ModelPtr = std::shared_ptr<const Model>;

class Model {
public:
  // Throws ModelException naming what is wrong (unknown type, parent or destination,
  // inverse that does not point back, a name that is no identifier, ...).
  static ModelPtr fromJson(const QByteArray& descriptor);
  static ModelPtr fromFile(const QString& path);

  const QString& name() const { return name_; }
  const QString& version() const { return version_; }
  // SHA-256 (hex) over what the tables depend on: entities, their properties and
  // types. Two descriptors that differ only in defaults, delete rules or class names
  // have the same hash, so a store stays readable across such changes.
  const QString& versionHash() const { return hash_; }

  // Every entity, in descriptor order.
  const std::vector<std::unique_ptr<EntityDescription>>& entities() const { return entities_; }
  // nullptr for an unknown name.
  const EntityDescription* entity(const QString& name) const;
  const EntityDescription* entityByNumber(int number) const;
  QList<const EntityDescription*> rootEntities() const;

private:
  Model() = default;
  void resolve(const basis::Value& descriptor);
  void computeHash();
  QString name_, version_, hash_;
  std::vector<std::unique_ptr<EntityDescription>> entities_;
  QHash<QString, EntityDescription*> byName_;
};

// The versions of one model: a folder with "versions.json"
//   { "name": "TestModel", "current": "TestModel_2", "versions": ["TestModel_1", "TestModel_2"] }
// and one descriptor "<version name>.json" per version, oldest first.
class ModelVersions {
public:
  // Throws ModelException when the folder or a descriptor cannot be read.
  static ModelVersions loadDirectory(const QString& folder);

  const QString& name() const { return name_; }
  const QStringList& versionNames() const { return names_; }
  ModelPtr model(const QString& versionName) const;
  ModelPtr currentModel() const { return model(current_); }
  // The oldest version whose hash equals the given one; nullptr for none.
  ModelPtr modelWithHash(const QString& versionHash) const;

private:
  QString name_, current_;
  QStringList names_;
  QHash<QString, ModelPtr> models_;
};

} // namespace store
