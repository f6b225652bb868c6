#pragma once
// store::ManagedObjectContext: a scratch pad of objects over a store or a parent context.
//
// Queues: a main-queue context works on basis::DispatchQueue::main(); a private context
// on its own serial queue. Every member except perform(), performAndWait(), queue() and
// the constructors is called on the context's queue (inside perform/performAndWait, or
// on the main thread for a main-queue context). Objects of a context are used only on
// its queue; work crossing queues passes ObjectIDs (or their URIs). Builds other than
// Release check this at every entry point of contexts and objects (settings accessors
// aside) and abort with a message naming the context when it is broken.
//
// Saving: a root context (over a PersistentStore) writes all its changes in one SQLite
// transaction, checking each updated row's version; a child context pushes its changes
// into its parent (which waits for its own save). A failed save leaves the store and
// the context's changes as they were.
//
// Notifications (basis::NotificationCenter::defaultCenter(), sender = the context):
//   kObjectsDidChangeNotification  after processPendingChanges, userInfo arrays of URIs
//                                  under "inserted", "updated", "deleted", "refreshed",
//                                  "invalidated"; after reset() only "invalidatedAll"
//                                  (true). Changes merged from other contexts count as
//                                  "inserted", "refreshed" and "deleted".
//   kWillSaveNotification          before a save
//   kDidSaveNotification           after a save, arrays of URIs under "inserted",
//                                  "updated", "deleted" (permanent IDs), the store UUID
//                                  under "store", the history token data under
//                                  "historyToken" (root saves)
// Another context over the same store merges a did-save with mergeChangesFromDidSave();
// one with automaticallyMergesChangesFromParent set does it on its own queue for saves of
// its parent or of contexts on the same store. Transactions of the persistent history
// (other processes' saves) merge with mergeChangesFromHistory().
//
// didTurnIntoFault() runs on an object when reset() lets it go, when its deletion is
// saved, when a merged deletion or a batch delete removes it, and when it is refreshed.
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

#include <any>
#include <functional>
#include <memory>

namespace store {

inline constexpr const char* kObjectsDidChangeNotification =
    "NSManagedObjectContextObjectsDidChangeNotification";
inline constexpr const char* kWillSaveNotification = "NSManagedObjectContextWillSaveNotification";
inline constexpr const char* kDidSaveNotification = "NSManagedObjectContextDidSaveNotification";
inline constexpr const char* kInvalidatedAllObjectsKey = "invalidatedAll";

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
  ConcurrencyType concurrencyType() const { return type_; }
  // Runs the block on the context's queue later. Any thread.
  void perform(std::function<void()> block);
  // Runs the block on the context's queue and waits; runs it at once when called on that
  // queue already. Any thread (but never from a queue the context's queue waits on).
  void performAndWait(const std::function<void()>& block);

  const PersistentStorePtr& persistentStore() const { return store_; }
  const ManagedObjectContextPtr& parent() const { return parent_; }
  const ModelPtr& model() const { return store_->model(); }

  const QString& name() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  // Stored with every history transaction of this context's saves.
  const QString& transactionAuthor() const { return transactionAuthor_; }
  void setTransactionAuthor(const QString& author) { transactionAuthor_ = author; }
  // Whatever callers keep with the context (cached fetch requests, closures, objects),
  // by key; it lives as long as the context.
  using UserInfo = QHash<QString, std::any>;
  UserInfo& userInfo() { return userInfo_; }
  const UserInfo& userInfo() const { return userInfo_; }
  MergePolicy mergePolicy() const { return mergePolicy_; }
  void setMergePolicy(MergePolicy policy) { mergePolicy_ = policy; }
  // On (the default): a fault whose row is gone reads absent values and counts as
  // deleted. Off: reading it throws StoreException (133000).
  bool shouldDeleteInaccessibleFaults() const { return deleteInaccessibleFaults_; }
  void setShouldDeleteInaccessibleFaults(bool on) { deleteInaccessibleFaults_ = on; }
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
  // busy 132001, store failure 134030). Nothing is written on failure. Before
  // validating, willSave() runs on every inserted and updated object; values it sets
  // are validated and saved with the rest.
  [[nodiscard]] bool save(basis::Error* error = nullptr);
  // Drops every unsaved change.
  void rollback();
  // Forgets every registered object (objects held elsewhere leave the context) and posts
  // objects-did-change with "invalidatedAll".
  void reset();
  // Turns the object back into a fault (mergeChanges false: drops its changes), or
  // rereads it keeping its unsaved changes (mergeChanges true).
  void refresh(const ManagedObjectPtr& object, bool mergeChanges);
  // Refreshes every registered object: unchanged ones become faults, changed ones reread
  // their unchanged values.
  void refreshAllObjects();
  // Reads see the store's latest state at every fetch and fault; there is no pinned
  // generation to move, so this only says so (true).
  [[nodiscard]] bool setQueryGenerationFromCurrent(basis::Error* error = nullptr);

  // The registered object for the ID, or a fault for it (no store access).
  ManagedObjectPtr objectWithID(const ObjectID& id);
  // The object with its values loaded; nullptr and ObjectVanished (133000) when the
  // row is gone.
  ManagedObjectPtr existingObject(const ObjectID& id, basis::Error* error = nullptr);
  // Gives inserted objects their permanent IDs now.
  [[nodiscard]] bool obtainPermanentIDs(const QList<ManagedObjectPtr>& objects,
                                        basis::Error* error = nullptr);

  // Fetches; throws StoreException for an unknown entity or key, and for store failures.
  QList<ManagedObjectPtr> fetch(const FetchRequest& request);
  QList<ObjectID> fetchObjectIDs(const FetchRequest& request);
  long long count(const FetchRequest& request);
  // Dictionary results (propertiesToFetch, returnsDistinctResults); "objectID" among
  // the properties gives each object's URI.
  basis::Value::Array fetchDictionaries(const FetchRequest& request);
  // Deletes the matching rows in the store directly (no objects loaded, pending changes
  // ignored, no delete rules; links to the rows are cleared); returns their IDs. The
  // rows leave this context (reported as deleted); objects whose links were cleared
  // are refreshed. Other contexts learn of it through the history. Root contexts only.
  QList<ObjectID> batchDelete(const FetchRequest& request);

  // Merges a did-save notification of another context on the same store.
  void mergeChangesFromDidSave(const basis::Notification& notification);
  // Merges one transaction of the persistent history (of any process): its inserts are
  // reported, its updates refresh registered objects, its deletions remove them.
  void mergeChangesFromHistory(const HistoryTransaction& transaction);
  // Merges a change dictionary ("inserted", "updated", "deleted": arrays of URIs, as
  // HistoryTransaction::changeDictionary() gives) into each context on its own queue,
  // waiting for each.
  static void mergeChangesFromRemoteContextSave(const basis::Value& changes,
                                                const QList<ManagedObjectContextPtr>& contexts);

  // Whether this build checks that contexts and objects are used on their queue.
  static constexpr bool kChecksQueues =
#ifdef ZENTACT_STORE_QUEUE_CHECKS
      true;
#else
      false;
#endif

private:
  friend class ManagedObject;
  // Aborts when the caller is not on the context's queue (when kChecksQueues).
  void checkQueue() const;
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
  // What a child's save hands its parent for one object: the values of the keys it
  // changed (every key of an inserted object) and its to-many additions and removals.
  struct ChildChange {
    ObjectSnapshot snapshot;
    bool inserted = false;
    QList<int> attributes, toOne;
    QHash<int, QPair<QList<ObjectID>, QList<ObjectID>>> toMany;
  };
  void acceptChildChanges(const QList<ChildChange>& changes, const QList<ObjectID>& deleted);
  void mergeChanges(const QList<ObjectID>& inserted, const QList<ObjectID>& updated,
                    const QList<ObjectID>& deleted);
  // A fault's row is gone: the object reads absent values and counts as deleted.
  void markInaccessible(ManagedObject* object);
  // The predicate with the objects, IDs and URIs it compares identities with made this
  // context's objects (or URIs, against "objectID"), so that evaluation compares by ID.
  predicate::PredicatePtr localized(const predicate::PredicatePtr& predicate,
                                    const EntityDescription* entity);
  void rekey(ManagedObject* object, const ObjectID& id);
  // Gives objects[i] the ID ids[i] (a null ID leaves it as it is).
  void rekeyAll(const QList<ManagedObjectPtr>& objects, const QList<ObjectID>& ids);
  void clearChangeLists();
  void forget(ManagedObject* object, bool invalidated);
  const EntityDescription* entityNamed(const QString& name) const;
  // Candidates of a fetch with this context's changes applied, unsorted (fetch order).
  QList<ManagedObjectPtr> candidates(const FetchRequest& request, bool* sortedByStore);
  QList<ManagedObjectPtr> fetchObjects(const FetchRequest& request);
  // What a context and its ancestors hold unsaved, for a child's fetch: the IDs of every
  // changed object, the inserted and updated ones of the fetched entity, and whether
  // anything is unsaved at all.
  struct PendingIDs {
    QSet<ObjectID> changed;
    QList<ObjectID> live;
    bool any = false;
  };
  void collectPending(const EntityDescription* entity, bool subentities, PendingIDs& out);
  // Whether unsaved changes here or in an ancestor take part in the fetch (filling
  // `ancestors` for a child).
  bool pendingChangesCount(const FetchRequest& request, const EntityDescription* entity,
                           PendingIDs& ancestors);
  // The registered object for a fetched row, made or filled from it (its values taken
  // when `refresh`, keeping unsaved changes).
  ManagedObjectPtr adopt(ObjectSnapshot&& row, bool refresh);
  void prefetch(const QList<ManagedObjectPtr>& objects, const QStringList& keyPaths);
  void postDidSave(const QList<ObjectID>& inserted, const QList<ObjectID>& updated,
                   const QList<ObjectID>& deleted, long long transaction);

  ConcurrencyType type_;
  basis::DispatchQueue queue_;
  PersistentStorePtr store_;
  ManagedObjectContextPtr parent_;
  QString name_, transactionAuthor_;
  UserInfo userInfo_;
  MergePolicy mergePolicy_ = MergePolicy::Error;
  bool deleteInaccessibleFaults_ = true;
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
