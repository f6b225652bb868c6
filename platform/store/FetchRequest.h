#pragma once
// store::FetchRequest: what a context fetches. A plain value; any thread may build one.
//
// The entity's sub-entities are included unless includesSubentities is off. The
// predicate decides in memory (the reference); the store narrows the rows in SQL first
// with what of it translates. Sort descriptors order plainly in SQL when they can
// ("compare:" on an attribute), otherwise in memory. The result kind is the context
// member called (fetch, fetchObjectIDs, count, fetchDictionaries). A key the objects do
// not know fails the fetch with a StoreException.

#include "predicate/Predicate.h"
#include "predicate/SortDescriptor.h"
#include "store/ObjectID.h"

#include <QList>
#include <QString>

namespace store {

class FetchRequest {
public:
  explicit FetchRequest(QString entityName = {}) : entityName(std::move(entityName)) {}

  QString entityName;
  bool includesSubentities = true;
  // nullptr: every object.
  predicate::PredicatePtr predicate;
  QList<predicate::SortDescriptor> sortDescriptors;
  long long fetchLimit = 0; // 0: no limit
  long long fetchOffset = 0;
  // Accepted from callers that tune reading; every row is read in one pass, so it never
  // changes the results.
  long long fetchBatchSize = 0;
  // Dictionary results: the attributes and to-one relationships to give (every
  // attribute when empty); a to-one gives its destination's URI.
  QStringList propertiesToFetch;
  // Dictionary results: drop repeated dictionaries.
  bool returnsDistinctResults = false;
  // Unsaved inserts, updates and deletes of the context and its ancestors count.
  bool includesPendingChanges = true;
  // Objects already registered take the fetched values (unsaved changes are kept).
  bool shouldRefreshRefetchedObjects = false;
  // Relationship key paths ("fields", "person.books") whose destinations load with the
  // fetch, one query per step of each path, instead of one per object on first read.
  // Contexts over the store only; a child context reads them through its parent later.
  QStringList relationshipKeyPathsForPrefetching;

  // Adds "key == value" to the predicate (with AND).
  FetchRequest& where(const QString& key, const basis::Value& value);
  // Adds "key.objectID == <the ID's URI>" for a to-one relationship ("objectID == ..."
  // for the key "self"); a null ID adds "key == nil".
  FetchRequest& where(const QString& key, const ObjectID& id);
  FetchRequest& sortedBy(const QString& key, bool ascending = true);
};

} // namespace store
