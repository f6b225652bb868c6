#pragma once
// Internal to the store: what contexts (and the store's own tests) use of a
// PersistentStore beyond its public members — rows by key, key allocation, saves and
// batch deletes — with the SQL those take. Not for other callers; the public header
// carries none of it.

#include "basis/values/Value.h"
#include "store/PersistentStore.h"
#include "store/sql/Schema.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace store::sql {

// One statement's filter and order over the root table of the entities fetched: a
// WHERE fragment ("" for every row) with its bound values, an ORDER BY fragment ("" for
// none), a limit (negative for none) and an offset.
struct Query {
  Query(QString where = {}, basis::Value::Array bindings = {}, QString orderBy = {},
        long long limit = -1, long long offset = 0)
      : where(std::move(where)),
        bindings(std::move(bindings)),
        orderBy(std::move(orderBy)),
        limit(limit),
        offset(offset) {}

  QString where;
  basis::Value::Array bindings;
  QString orderBy;
  long long limit = -1;
  long long offset = 0;
};

} // namespace store::sql

namespace store {

struct PersistentStore::SaveRequest {
  QList<ManagedObjectPtr> inserted, updated, deleted;
  MergePolicyKind policy = MergePolicyKind::Error;
  QString author, contextName;
};

struct PersistentStore::SaveResult {
  // By position in `inserted`: the permanent ID given to an object that had a temporary
  // one, a null ID for one that kept its own.
  QList<ObjectID> permanentIDs;
  // Objects whose values the merge policy changed: the merged snapshot to apply.
  QList<ObjectSnapshot> merged;
  // New row versions of updated objects (an inserted object's row starts at 1).
  QHash<const ManagedObject*, long long> versions;
  // Updated objects dropped because the store had deleted them (store-trump policies).
  QList<const ManagedObject*> vanished;
  long long transaction = 0;
};

namespace detail {

class StoreInternals {
public:
  using SaveRequest = PersistentStore::SaveRequest;
  using SaveResult = PersistentStore::SaveResult;

  // Where the model's entities and properties sit in the store's file.
  static const sql::Schema& schema(const PersistentStore& store) { return *store.schema_; }
  // A row by ID; none when it is gone.
  static std::optional<ObjectSnapshot> loadRow(const PersistentStore& store, const ObjectID& id) {
    return store.loadRow(id);
  }
  // The IDs on the far side of a to-many relationship of a saved object, in key order.
  static QList<ObjectID> loadToMany(const PersistentStore& store, const ObjectID& source,
                                    const RelationshipDescription& r) {
    return store.loadToMany(source, r);
  }
  // The destination rows of a relationship for many sources in one query: for a to-one,
  // the rows with the given keys (each paired with its own key); for a to-many, the rows
  // linked to each source key (paired with it): a join table's in the order
  // loadToMany() gives, a foreign key's in no set order (sort each source's by key).
  static QList<QPair<long long, ObjectSnapshot>> loadRelated(const PersistentStore& store,
                                                             const RelationshipDescription& r,
                                                             const QList<long long>& keys) {
    return store.loadRelated(r, keys);
  }
  // Rows of the entities that the query selects.
  static QList<ObjectSnapshot> fetchRows(const PersistentStore& store,
                                         const QList<const EntityDescription*>& entities,
                                         const sql::Query& query) {
    return store.fetchRows(entities, query);
  }
  static long long countRows(const PersistentStore& store,
                             const QList<const EntityDescription*>& entities,
                             const sql::Query& query) {
    return store.countRows(entities, query);
  }
  // Keys for new objects of the root entity, given out in one transaction.
  static QList<long long> allocateKeys(PersistentStore& store, const EntityDescription* root,
                                       int count) {
    return store.allocateKeys(root, count);
  }
  // One transaction (BEGIN IMMEDIATE); throws StoreException and leaves the file as it
  // was on any failure.
  static SaveResult save(PersistentStore& store, const SaveRequest& request) {
    return store.save(request);
  }
  // Deletes the rows the query selects and their join rows, clears the links other
  // rows hold to them (a new row version for each), and writes history for both; the
  // deleted IDs, and in `updated` the rows whose links were cleared.
  static QList<ObjectID> batchDelete(PersistentStore& store,
                                     const QList<const EntityDescription*>& entities,
                                     const sql::Query& query, const QString& author,
                                     const QString& contextName, QList<ObjectID>* updated) {
    return store.batchDelete(entities, query, author, contextName, updated);
  }
};

} // namespace detail
} // namespace store
