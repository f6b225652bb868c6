#pragma once
// store::FetchRequest: what a context fetches. A plain value; any thread may build one.
//
// The entity's sub-entities are included unless includesSubentities is off. Filters
// are key equalities (all must hold), checked in memory on every candidate object, so
// unsaved changes count; the store narrows the candidates in SQL first. Sorting compares
// values plainly (numbers by value, text by UTF-16 units); a sort on a relationship or
// unknown key throws StoreException. Batch size only changes how rows are read, never
// the results.

#include "basis/values/Value.h"
#include "store/ObjectID.h"

#include <QList>
#include <QString>

namespace store {

struct SortDescriptor {
  QString key;
  bool ascending = true;
};

class FetchRequest {
public:
  enum class ResultType { ManagedObject, ManagedObjectID, Dictionary, Count };

  struct KeyEquals {
    // An attribute, or a to-one relationship compared by the destination's ID.
    QString key;
    basis::Value value;
    ObjectID objectID;
  };

  explicit FetchRequest(QString entityName = {}) : entityName(std::move(entityName)) {}

  QString entityName;
  bool includesSubentities = true;
  QList<KeyEquals> filters;
  QList<SortDescriptor> sortDescriptors;
  long long fetchLimit = 0;  // 0: no limit
  long long fetchOffset = 0;
  long long fetchBatchSize = 0;
  ResultType resultType = ResultType::ManagedObject;
  // Dictionary results: the attributes to give (every attribute when empty).
  QStringList propertiesToFetch;
  // Dictionary results: drop repeated dictionaries.
  bool returnsDistinctResults = false;
  // Unsaved inserts, updates and deletes of the context and its ancestors count.
  bool includesPendingChanges = true;
  // Objects already registered take the fetched values (unsaved changes are kept).
  bool shouldRefreshRefetchedObjects = false;

  // Filters on an attribute, or on a to-one relationship's destination.
  FetchRequest& where(const QString& key, const basis::Value& value) {
    filters.append({key, value, {}});
    return *this;
  }
  FetchRequest& where(const QString& key, const ObjectID& destination) {
    filters.append({key, {}, destination});
    return *this;
  }
};

} // namespace store
