#pragma once
// SyncableObjectMO: the sync mirror of a card or book (entity "SyncableObject" and its
// sub-entities). It carries what the sync engines need and the data record does not:
// the uid, the three time stamps that decide whether the record must be pushed, the
// push and mark flags, the x-props dictionary, the link to the server-side identity and,
// for books, the owning account and the local-network publisher.
//
// A mirror outlives its data record: a deleted card or book leaves its mirror without
// objectData, standing for the deletion until the account's sync engine sent it.
// A mirror is synced when ownerLastModTime is set and equals lastModTime and
// pendingSync is false.
//
// Threads: instance operations on the queue of the mirror's context. The process-wide
// flags (edit, undo/redo, sync in progress and the syncing account) are plain variables
// used on the main thread only.

#include "RecordValues.h"

#include "basis/values/Value.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QHash>

#include <optional>

namespace zentact {

class BookMO;
class BonjourPublisherMO;
class CommonDataMO;
class ContactMO;
class RemoteObjectMO;
class RemoteServiceMO;
class SyncableBookMO;
class SyncableContactMO;

struct SyncableObjectAttribute {
  static QString objectData() { return QStringLiteral("objectData"); }
  static QString remoteObject() { return QStringLiteral("remoteObject"); }
  static QString dateTimeAnyInternalModification() { return QStringLiteral("localReceivedTime"); }
  static QString pendingSync() { return QStringLiteral("pendingSync"); }
};
struct SyncableChildAttribute {
  static QString parentContainer() { return QStringLiteral("parentContainer"); }
};
struct SyncableContainerAttribute {
  static QString ownedBy() { return QStringLiteral("ownedBy"); }
  static QString publishedToBonjour() { return QStringLiteral("publishedToBonjour"); }
};

// The default delay of a sync after a user change.
inline constexpr double kDefaultSyncDelay = 6.0;

class SyncableObjectMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("SyncableObject"));
  }

  QString uid() const { return stringValueOrEmpty(*this, QStringLiteral("uid")); }
  void setUid(const std::optional<QString>& uid);
  void assignUID();
  // "*" and a UUID: the placeholder mirror of a deleted card.
  void assignFakeUID();

  std::shared_ptr<CommonDataMO> objectData() const;
  void setObjectData(const std::shared_ptr<CommonDataMO>& record);
  std::shared_ptr<RemoteObjectMO> remoteObject() const;
  void setRemoteObject(const std::shared_ptr<RemoteObjectMO>& remote);

  // Each date setter writes only when the value differs.
  std::optional<basis::Date> dateTimeUserModification() const;
  void setDateTimeUserModification(const std::optional<basis::Date>& date);
  std::optional<basis::Date> dateTimeAnyInternalModification() const;
  void setDateTimeAnyInternalModification(const std::optional<basis::Date>& date);
  std::optional<basis::Date> syncedDateTime() const;
  void setSyncedDateTime(const std::optional<basis::Date>& date);
  std::optional<QString> lastModBy() const {
    return stringValue(*this, QStringLiteral("lastModBy"));
  }
  // A short text naming who changed the object last.
  void setLastModBy(const std::optional<QString>& who) {
    setValue(QStringLiteral("lastModBy"), who ? basis::Value(*who) : basis::Value());
  }
  bool pendingSyncBool() const;
  void setPendingSyncBool(bool on);
  bool transMarkBool() const;
  void setTransMarkBool(bool on);
  bool isSynced() const;

  bool isContainer() const;
  bool isChild() const;
  bool isSyncableContainer() const;
  bool isSyncableChild() const;

  // Empty when absent or not a dictionary; an empty dictionary stores none.
  basis::Value::Dictionary xPropsDict() const;
  void setXPropsDict(const basis::Value::Dictionary& props);
  bool userExplicitlyUnsubscribedBool() const;
  void setUserExplicitlyUnsubscribedBool(bool on);

  // The mirror itself for a book; the mirror of the card's book for a card.
  std::shared_ptr<SyncableBookMO> parentSyncableContainer() const;
  // The book is subscribed from, or shared with, other Macs on the local network.
  bool isLAN() const;

  // --- Recording and announcing changes
  // A content modification at the date (now for none).
  void updateModAndReceivedTimeTo(const std::optional<basis::Date>& date, bool withModBy,
                                  bool isSyncing, bool informUIDuringSync, bool saveDBIfPossible,
                                  double syncDelay = kDefaultSyncDelay);
  // Any other change (received from a server, sharing or subscription).
  void updateInternalModificationDateTo(const std::optional<basis::Date>& date, bool isSyncing,
                                        bool informUIDuringSync,
                                        double syncDelay = kDefaultSyncDelay);
  void pushChangeToPublishers(const store::ManagedObjectContextPtr& context, double syncDelay,
                              bool isSyncing);
  void tickleBonjourPublisher(bool listChanged, basis::Date time,
                              const store::ManagedObjectContextPtr& context);
  void informUIOfChange();
  void delaySyncWithOwner() { delaySyncWithOwnerFor(-1.0); }
  void delaySyncWithOwnerFor(double seconds);
  void greatlyDelaySyncWithOwner(bool greatly);
  // Moves the card to the book under a new mirror (this one stays as the card's deletion
  // in the old book); extras get new uids, and map (when given) learns old uid -> new
  // uid of the mirror and each extra. None, changing nothing, unless the card may be
  // deleted and the book takes cards.
  std::shared_ptr<SyncableContactMO> moveChildToContainer(
      const std::shared_ptr<BookMO>& target, QHash<QString, QString>* extraUIDMap,
      bool moveDetachedEventsToo, const store::ManagedObjectContextPtr& context);

  // --- Conflicts
  // Reports a conflict of this mirror's record to the run's summary (silently without a
  // reason); with deleteOriginal the record is deleted later in the main-queue context,
  // after the deciding context's next save when it is a private context with changes,
  // and only when the record did not change after the decision. showForDeletedObject
  // and networkErrorCode are only logged.
  void informOfConflictAndDeleteOriginal(bool deleteOriginal, bool showForDeletedObject,
                                         const std::optional<QString>& reason,
                                         long long networkErrorCode,
                                         const store::ManagedObjectContextPtr& context,
                                         bool isSyncing);
  // Deletes the record now and marks its own mirror modified, so that the deletion is
  // pushed; a shared book stops being published. Nothing is saved.
  void deleteObjectDataForConflict(const std::shared_ptr<CommonDataMO>& record,
                                   const store::ManagedObjectContextPtr& context, bool isSyncing,
                                   bool informUIDuringSync);
  // The next conflict of the record on an Exchange or Graph account is reported silently.
  void ignoreConflictWhenStored();

  // Before validation of an insert or update (never of a deletion): a missing uid and
  // missing modification times are filled in.
  void willSave() override;

  // --- Process-wide state (main thread)
  static void editInProgress(bool on);
  static bool isEditInProgress();
  static void setUndoRedoInProgress(bool on);
  static bool isUndoRedoInProgress();
  static bool isSyncInProgress();
  // A sync run of the account starts (true) or ends (false); the first run's account
  // stays the current one until a run ends.
  static void serviceTaskSyncInProgress(bool start, const store::ManagedObjectPtr& service);
  static void suspendSyncInProgress();
  static void resumeSyncInProgress();
  // The current syncing account in the context (the main-queue context in the
  // application); none once it cannot be fetched.
  static std::shared_ptr<RemoteServiceMO> currentSyncingRemoteService(
      const store::ManagedObjectContextPtr& context);
  static void flushAllCaches() {}

protected:
  virtual void fillDefaults();
};

class SyncableChildMO : public SyncableObjectMO {
public:
  using SyncableObjectMO::SyncableObjectMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("SyncableChild"));
  }
  std::shared_ptr<BookMO> parentContainer() const;
  void setParentContainer(const std::shared_ptr<BookMO>& book);
  QString containerPathToServiceUID() const;
  QString childPathToServiceUID() const;

protected:
  void fillDefaults() override;
};

class SyncableContainerMO : public SyncableObjectMO {
public:
  using SyncableObjectMO::SyncableObjectMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("SyncableContainer"));
  }
  std::shared_ptr<RemoteServiceMO> ownedBy() const;
  void setOwnedBy(const std::shared_ptr<RemoteServiceMO>& service);
  std::shared_ptr<RemoteServiceMO> getRemoteService() const { return ownedBy(); }
  std::shared_ptr<BonjourPublisherMO> publishedToBonjour() const;
  void setPublishedToBonjour(const std::shared_ptr<BonjourPublisherMO>& publisher);
  // Only books that no account owns may be shared on the local network.
  bool canBePublishedByUsViaBonjour() const;
  QString containerPathToServiceUID() const;
  // Reports the whole book to the conflict summary (silently without a reason).
  void containerErrorWithReason(const std::optional<QString>& reason);
};

// The mirror of a book.
class SyncableBookMO : public SyncableContainerMO {
public:
  using SyncableContainerMO::SyncableContainerMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("SyncableBook"));
  }
  // The book, or none once it is gone.
  std::shared_ptr<BookMO> realObjectData() const;
  void setRealObjectData(const std::shared_ptr<BookMO>& book);
};

// The mirror of a card.
class SyncableContactMO : public SyncableChildMO {
public:
  using SyncableChildMO::SyncableChildMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("SyncableContact"));
  }
  // The card, or none once it was deleted (the mirror stays for the next push).
  std::shared_ptr<ContactMO> realObjectData() const;
  void setRealObjectData(const std::shared_ptr<ContactMO>& card);
  std::shared_ptr<BookMO> realParentContainer() const { return parentContainer(); }
  void setRealParentContainer(const std::shared_ptr<BookMO>& book) { setParentContainer(book); }
  // The identifier a Google contact carried before (x-props "GoogleContactOldUID"): none
  // when absent, empty, not text or equal to the current uid.
  std::optional<QString> legacyGoogleContactUID() const;
};

// Remembers a book that stopped being shared on the local network until peers heard.
class UnpublishedContainerMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("UnpublishedContainer"));
  }
};

} // namespace zentact
