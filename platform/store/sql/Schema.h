#pragma once
// Internal to the store: where one model's entities and properties sit in one store
// file — the number of each entity in the Z_ENT column, the column of each attribute
// and to-one key, the join table of each many-to-many pair and which of its two
// columns is whose.
//
// The model's own names and positions only seed a new file. The file records its
// layout (toValue()) and keeps it across model versions: a later version that adds an
// entity anywhere in the model, or gives a sub-entity an attribute a sibling already
// has, finds the old rows where they are and gets fresh numbers, columns and tables for
// what it adds. A property is known by its declaring entity and its name.
//
// Immutable once made; any thread may read it.

#include "basis/values/Value.h"
#include "store/model/Model.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace store::sql {

class Schema {
public:
  // A column or join table a version adds to an existing file.
  struct Addition {
    QString table;
    QString column;
    // Stored in the rows of `entityNumbers` that exist already (null: nothing).
    basis::Value fill;
    QList<int> entityNumbers;
  };

  Schema() = default;
  // The layout of a new file: the model's own numbers and names.
  static Schema fresh(const Model& model);
  // The recorded layout extended by what the model adds. Throws StoreException
  // (IncompatibleModel) when the model changes what was recorded in a way that cannot
  // be inferred: an entity moved to another table, a property's type or kind changed,
  // a required attribute or to-one relationship without a default added to an entity
  // that has rows already.
  static Schema infer(const Model& model, const basis::Value& recorded);

  basis::Value toValue() const;
  // What infer() added to the recorded layout (empty for fresh() and for a recorded
  // layout the model matches).
  const QList<Addition>& additions() const { return additions_; }

  int number(const EntityDescription* entity) const { return of(entity).number; }
  // nullptr for a number no entity of the model has (an entity a later version dropped).
  const EntityDescription* entity(int number) const { return byNumber_.value(number); }
  const QString& column(const EntityDescription* entity, const AttributeDescription& a) const {
    return of(entity).attributes[std::size_t(a.index)];
  }
  // To-one relationships: the foreign-key column in the root table.
  const QString& column(const EntityDescription* entity, const RelationshipDescription& r) const {
    return of(entity).relationships[std::size_t(r.index)];
  }
  // Many-to-many (or to-many without inverse): the join table, and the column that
  // holds this side's key.
  const QString& joinTable(const EntityDescription* entity,
                           const RelationshipDescription& r) const {
    return of(entity).relationships[std::size_t(r.index)];
  }
  bool joinOwner(const EntityDescription* entity, const RelationshipDescription& r) const {
    return of(entity).owner[std::size_t(r.index)];
  }
  QString joinColumn(const EntityDescription* entity, const RelationshipDescription& r) const {
    return joinOwner(entity, r) ? QStringLiteral("Z_SRC") : QStringLiteral("Z_DST");
  }
  QString otherJoinColumn(const EntityDescription* entity, const RelationshipDescription& r) const {
    return joinOwner(entity, r) ? QStringLiteral("Z_DST") : QStringLiteral("Z_SRC");
  }
  // "3,4,5": the numbers of the entities, for "Z_ENT IN (...)".
  QString numberList(const QList<const EntityDescription*>& entities) const;

private:
  struct Entry {
    int number = 0;
    std::vector<QString> attributes;
    // To-one: the column; many-to-many: the join table; foreign-key to-many: empty.
    std::vector<QString> relationships;
    std::vector<bool> owner;
  };
  const Entry& of(const EntityDescription* entity) const { return *entries_.find(entity); }
  void index(const Model& model);

  QHash<const EntityDescription*, Entry> entries_;
  QHash<int, const EntityDescription*> byNumber_;
  // The recorded form: entity numbers and properties by "Entity.property".
  basis::Value::Dictionary entities_, properties_;
  QList<Addition> additions_;
};

} // namespace store::sql
