#pragma once
// store::ManagedObjectContext: a scratch pad of objects over a store or a parent context.
//
// Queues: a main-queue context works on basis::DispatchQueue::main(); a private context
// on its own serial queue. Every member except perform(), performAndWait(), queue() and
// the constructors is called on the context's queue (inside perform/performAndWait, or
// on the main thread for a main-queue context). Objects of a context are used only on
// its queue; work crossing queues passes ObjectIDs (or their URIs).
//
// Saving: a root context (over a PersistentStore) writes all its changes in one SQLite
// transaction, checking each updated row's version; a child context pushes its changes
// into its parent (which waits for its own save). A failed save leaves the store and
// the context's changes as they were.
//
// Notifications (basis::NotificationCenter::defaultCenter(), sender = the context):
//   kObjectsDidChangeNotification  after processPendingChanges, userInfo arrays of URIs
//                                  under "inserted", "updated", "deleted", "refreshed",
//                                  "invalidated"
//   kWillSaveNotification          before a save
//   kDidSaveNotification           after a save, arrays of URIs under "inserted",
//                                  "updated", "deleted" (permanent IDs), the store UUID
//                                  under "store", the history token data under
//                                  "historyToken" (root saves)
// Another context over the same store merges a did-save with mergeChangesFromDidSave();
// one with automaticallyMergesChangesFromParent set does it on its own queue for saves of
// its parent or of contexts on the same store.
//
// Ownership: the context holds its registered objects, its parent (shared) and its
// store; it owns its private queue.

#include "basis/core/Error.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/notify/ObservationToken.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/PersistentStore.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>

namespace store {

inline constexpr const char* kObjectsDidChangeNotification =
    "NSManagedObjectContextObjectsDidChangeNotification";
inline constexpr const char* kWillSaveNotification = "NSManagedObjectContextWillSaveNotification";
inline constexpr const char* kDidSaveNotification = "NSManagedObjectContextDidSaveNotification";

class ManagedObjectContext;
using ManagedObjectContextPtr = std::shared_ptr<ManagedObjectContext>;

class ManagedObjectContext : public std::enable_shared_from_this<ManagedObjectContext> {
public:
  enum class ConcurrencyType { MainQueue, PrivateQueue };
  using MergePolicy = PersistentStore::MergePolicyKind;

  // A root context over the store.
  static ManagedObjectContextPtr make(ConcurrencyType type, PersistentStorePtr store);
  // A child of `parent`.
  static ManagedObjectContextPtr makeChild(ConcurrencyType type, ManagedObjectContextPtr parent);
  ~ManagedObjectContext();

  const basis::DispatchQueue& queue() const { return queue_; }
  // Runs the block on the context's queue later. Any thread.
  void perform(std::function<void()> block);
  // Runs the block on the context's queue and waits; runs it at once when called on that
  // queue already. Any thread (but never from a queue the context's queue waits on).
  void performAndWait(const std::function<void()>& block);

  const PersistentStorePtr& persistentStore() const { return store_; }
  const ManagedObjectContextPtr& parent() const { return parent_; }
  const ModelPtr& model() const { return store_->model(); }

  QString name;
  // Stored with every history transaction of this context's saves.
  QString transactionAuthor;
  basis::Value userInfo = basis::Value(basis::Value::Dictionary());
  MergePolicy mergePolicy = MergePolicy::Error;
  void setAutomaticallyMergesChangesFromParent(bool on);
  bool automaticallyMergesChangesFromParent() const { return autoMerge_; }

  // A new object of the entity, inserted. Throws StoreException for an unknown or
  // abstract entity.
  ManagedObjectPtr insertNewObject(const QString& entityName);
  void insert(const ManagedObjectPtr& object);
  void deleteObject(const ManagedObjectPtr& object);

  QList<ManagedObjectPtr> insertedObjects() const;
  QList<ManagedObjectPtr> updatedObjects() const;
  QList<ManagedObjectPtr> deletedObjects() const;
  QList<ManagedObjectPtr> registeredObjects() const;
  bool hasChanges() const;

  // Applies delete rules (cascade, nullify) to objects deleted since the last call and
  // posts objects-did-change for what changed since then.
  void processPendingChanges();

  // Saves; false and the error on failure (validation 1550-1600, merge conflict 133020,
  // busy 132001, store failure 134030). Nothing is written on failure.
  bool save(basis::Error* error = nullptr);
  // Drops every unsaved change.
  void rollback();
  // Forgets every registered object (objects held elsewhere leave the context).
  void reset();
  // Turns the object back into a fault (mergeChanges false: drops its changes), or
  // rereads it keeping its unsaved changes (mergeChanges true).
  void refresh(const ManagedObjectPtr& object, bool mergeChanges);

  // The registered object for the ID, or a fault for it (no store access).
  ManagedObjectPtr objectWithID(const ObjectID& id);
  // The object with its values loaded; nullptr and ObjectVanished (133000) when the
  // row is gone.
  ManagedObjectPtr existingObject(const ObjectID& id, basis::Error* error = nullptr);
  // Gives inserted objects their permanent IDs now.
  bool obtainPermanentIDs(const QList<ManagedObjectPtr>& objects, basis::Error* error = nullptr);

  // Fetches; throws StoreException for an unknown entity or key, and for store failures.
  QList<ManagedObjectPtr> fetch(const FetchRequest& request);
  QList<ObjectID> fetchObjectIDs(const FetchRequest& request);
  long long count(const FetchRequest& request);
  // Dictionary results (propertiesToFetch, returnsDistinctResults).
  basis::Value::Array fetchDictionaries(const FetchRequest& request);
  // Deletes the matching rows in the store directly (no objects loaded, pending changes
  // ignored); returns their IDs and removes them from this context. Root contexts only.
  QList<ObjectID> batchDelete(const FetchRequest& request);

  // Merges a did-save notification of another context on the same store.
  void mergeChangesFromDidSave(const basis::Notification& notification);

private:
  friend class ManagedObject;
  ManagedObjectContext(ConcurrencyType type, PersistentStorePtr store,
                       ManagedObjectContextPtr parent);
  void registerObject(const ManagedObjectPtr& object);
  // Takes every object out of the registry, its links broken and its context cleared.
  void releaseRegistered();
  void objectDidChange(ManagedObject* object);
  void fulfillFault(ManagedObject* object);
  QList<ObjectID> toManyIDs(const ManagedObject* object, const RelationshipDescription& r);
  // What this context holds for the ID (its current values), else what its parent or
  // the store holds. For children reading through their parents.
  std::optional<ObjectSnapshot> snapshotFor(const ObjectID& id);
  QList<ObjectID> toManyFor(const ObjectID& id, const RelationshipDescription& r);
  void validate(QList<basis::Error>& errors);
  bool saveToStore(basis::Error* error);
  void saveToParent();
  void acceptChildChanges(const QList<ObjectSnapshot>& inserted,
                          const QList<ObjectSnapshot>& updated,
                          const QHash<ObjectID, QHash<int, QList<ObjectID>>>& toMany,
                          const QList<ObjectID>& deleted);
  void rekey(ManagedObject* object, const ObjectID& id);
  // Gives objects[i] the ID ids[i] (a null ID leaves it as it is).
  void rekeyAll(const QList<ManagedObjectPtr>& objects, const QList<ObjectID>& ids);
  void clearChangeLists();
  void forget(ManagedObject* object, bool invalidated);
  const EntityDescription* entityNamed(const QString& name) const;
  // Candidates of a fetch with this context's changes applied, unsorted (fetch order).
  QList<ManagedObjectPtr> candidates(const FetchRequest& request, bool* sortedByStore);
  QList<ManagedObjectPtr> fetchObjects(const FetchRequest& request);
  void postDidSave(const QList<ObjectID>& inserted, const QList<ObjectID>& updated,
                   const QList<ObjectID>& deleted, long long transaction);

  ConcurrencyType type_;
  basis::DispatchQueue queue_;
  PersistentStorePtr store_;
  ManagedObjectContextPtr parent_;
  bool autoMerge_ = false;
  basis::ObservationToken mergeObservation_;
  QHash<ObjectID, ManagedObjectPtr> registered_;
  // Changes in order of occurrence; inserted and deleted objects carry their own flags,
  // updated ones a set for membership.
  QList<ManagedObjectPtr> inserted_, deleted_;
  QSet<const ManagedObject*> updatedSet_;
  QList<ManagedObjectPtr> updated_;
  // Changes since the last objects-did-change.
  QList<ObjectID> pendingInserted_, pendingUpdated_, pendingDeleted_, pendingRefreshed_,
      pendingInvalidated_;
  QList<ManagedObjectPtr> unprocessedDeletes_;
  bool saving_ = false;
};

} // namespace store
