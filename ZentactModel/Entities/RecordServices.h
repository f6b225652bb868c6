#pragma once
// What the record classes ask of subsystems built above them: the task manager and the
// account sync tasks, the local-network protocol, the address-book identity and the
// model queries. Each is a small interface that its own subsystem
// implements and the application installs at launch; tests install fakes.
//
// Until something is installed the record classes behave as in a process without those
// subsystems: there is no task to tell, no publisher cache to flush, no user name. The
// queries are different: a record operation that needs one while none is installed
// throws RecordServiceMissing, because answering "nothing found" would silently make
// wrong records (a second book for a uid that exists, say).
//
// Threads: install before the first record operation; the calls arrive on the queue of
// the record's context (the task-manager calls that the design puts on the main thread
// say so below).

#include "basis/core/Error.h"
#include "basis/time/Date.h"
#include "store/ManagedObjectContext.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class BookMO;
class BonjourPublisherMO;
class CommonDataMO;
class ContactMO;
class ContactAttachmentExtraMO;
class RemoteServiceMO;
class SyncableBookMO;
class SyncableContactMO;
class SyncableObjectMO;

class RecordServiceMissing : public basis::Exception {
public:
  explicit RecordServiceMissing(const QString& what)
      : basis::Exception(QStringLiteral("No record service installed for ") + what) {}
};

// One account's sync task, as the records drive it.
class AccountSyncTask {
public:
  virtual ~AccountSyncTask() = default;
  virtual void notePendingChangesWithDelay(double seconds) = 0;
  virtual void delaySyncIfNeededFor(double seconds) = 0;
  virtual void greatlyDelaySyncIfNeeded(bool greatly) = 0;
  virtual void forceSync() = 0;
  virtual void noteSyncNeededIfOnline() = 0;
  virtual void tickle() = 0;
  // Account removal: the task disables its account and stops observing it.
  virtual void serviceWillBeDeleted() = 0;
  // A background task in the middle of a run: its account's data waits until it exits.
  virtual bool isRunningBackgroundTask() = 0;
  // Leaves the task manager (main thread).
  virtual void exit() = 0;
};

class RecordTaskManager {
public:
  virtual ~RecordTaskManager() = default;
  // The task of the account with that uid, or none.
  virtual std::shared_ptr<AccountSyncTask> taskForServiceUID(const QString& uid) = 0;
  // Any task by its uid ("Bonjour Publisher"), or none.
  virtual std::shared_ptr<AccountSyncTask> taskWithUid(const QString& uid) = 0;
  virtual bool isSyncInProgress() = 0;
  virtual bool saveDBIfPossibleByForce(bool force, bool fromUserEdits = false) = 0;
  virtual void informDelegateObjectReceivedDuringSync(const store::ObjectID& id) = 0;
  virtual void informDelegateInboxNotificationsChanged() = 0;
  // A card changed outside a sync (its attachment file was saved, say).
  virtual void informDelegateObjectUpdatedOutsideOfSync(
      const std::shared_ptr<SyncableObjectMO>& object) = 0;
  // Delivered later on the main thread.
  virtual void informDelegateSubscribedContainersChanged() = 0;
  virtual void refreshServerListIfNeeded(RemoteServiceMO& service) = 0;
  // Later on the database (main) thread; at once when already there (IfNeeded).
  virtual void runOnDatabaseThreadAsync(std::function<void()> block) = 0;
  virtual void performBlockAsyncIfNeeded(std::function<void()> block) = 0;
  // A marker that changes whenever the account's sync data changes; never empty-handed
  // for an account (its stored sync data, or the empty marker).
  virtual QByteArray syncDataSnapshotMarker(const RemoteServiceMO& service) = 0;
  virtual bool deleteSynthesizedNotificationsForContainer(BookMO& book) = 0;
  virtual bool serviceSupportsUnsubscribing(RemoteServiceMO& service, BookMO& book) = 0;
  virtual bool exchangeSupportsAttachments(RemoteServiceMO& service) = 0;

  // The main-queue context of the open store (the database thread's).
  virtual store::ManagedObjectContextPtr mainQueueContext() = 0;
  // The conflict summary of the current runs (any thread): a titled conflict under its
  // reason, or records reported without a reason (silently, by uid).
  virtual void collectConflictTitle(const std::optional<QString>& title, bool isContainer,
                                    const std::optional<QString>& reason) = 0;
  virtual void collectConflictForObjects(const QList<store::ManagedObjectPtr>& objects,
                                         const std::optional<QString>& reason) = 0;
  // Account events for the application, coalesced and delivered on the main thread.
  virtual void informDelegateRemoteServiceWillBeAdded(
      const std::shared_ptr<RemoteServiceMO>& service) = 0;
  virtual void informDelegateRemoteServiceWillBeDeleted(
      const std::shared_ptr<RemoteServiceMO>& service) = 0;
  // True when the application was told now; false when it hears after the next save.
  virtual bool informDelegateRemoteServiceDidDeleteAfterDatabaseSave(
      const std::shared_ptr<RemoteServiceMO>& service) = 0;
  virtual void informDelegateChangesSentToService(
      const std::shared_ptr<RemoteServiceMO>& service) = 0;
  virtual void informDelegateInitialSyncPulledContainers(
      const std::shared_ptr<RemoteServiceMO>& service) = 0;
  virtual void informDelegateInitialSyncCompleted(
      const std::shared_ptr<RemoteServiceMO>& service) = 0;
  virtual void informDelegateMeCardChanged(const std::shared_ptr<RemoteServiceMO>& service) = 0;
  // The account's addresses for log lines.
  virtual QString urlSummary(const RemoteServiceMO& service) = 0;
};

// The local-network protocol's response cache and the shared address-book identity.
class RecordPeers {
public:
  virtual ~RecordPeers() = default;
  // "list" drops the cached list of books; any other text the entries of that uid.
  virtual void flushBonjourCache(const QString& uid) = 0;
  virtual std::optional<QString> addressBookUserName() = 0;
};

// The model's queries that the records use.
class RecordQueries {
public:
  virtual ~RecordQueries() = default;
  virtual std::shared_ptr<BonjourPublisherMO> bonjourPublisher(
      const store::ManagedObjectContextPtr& context) = 0;
  virtual QList<std::shared_ptr<SyncableBookMO>> syncableContainersForUID(
      const QString& uid, const store::ManagedObjectContextPtr& context) = 0;
  // Mirrors that still have a card come first.
  virtual QList<std::shared_ptr<SyncableContactMO>> syncableChildrenForUID(
      const QString& uid, BookMO* container, bool caseInsensitive, bool prefetch,
      const store::ManagedObjectContextPtr& context) = 0;
  virtual QList<std::shared_ptr<SyncableContactMO>> allSyncableObjectsInContainer(
      BookMO& book, bool withDeletedObjects, const store::ManagedObjectContextPtr& context) = 0;
  virtual QList<std::shared_ptr<SyncableContactMO>> syncableObjectsInContainer(
      BookMO& book, const std::optional<basis::Date>& internallyModifiedSince,
      const store::ManagedObjectContextPtr& context) = 0;
  virtual QList<std::shared_ptr<SyncableContactMO>> modifiedSyncableObjectsInContainer(
      BookMO& book, const store::ManagedObjectContextPtr& context) = 0;
  virtual QList<std::shared_ptr<RemoteServiceMO>> remoteServices(
      const store::ManagedObjectContextPtr& context) = 0;
};

// What the account and sync subsystems know of an account.
class RecordAccountInfo {
public:
  virtual ~RecordAccountInfo() = default;
  // The CardDAV engine's server type of an account: its iCloud domain or known hosted
  // provider (kProvider… of CommonServiceMO.h), or none. The account names and the
  // duplicate detection both read it.
  virtual std::optional<QString> cardDAVServerType(const RemoteServiceMO& service) = 0;
  // The host kind of an Exchange account (kProviderOffice365, kProviderOutlook), or none.
  virtual std::optional<QString> exchangeServerType(const RemoteServiceMO& service) = 0;
  virtual std::optional<basis::Date> lastSuccessfulSyncStartTime(
      const RemoteServiceMO& service) = 0;
  virtual bool googleContactLabelsEnabled(const RemoteServiceMO& service) = 0;
  // The display form of a local-network subscription's alternate address.
  virtual QString urlWithoutPort(const QString& address) = 0;
};

// What the Exchange sync knows of a book's folder, for the access rules of its cards.
class RecordExchangeFolders {
public:
  virtual ~RecordExchangeFolders() = default;
  // 2 a public folder, 3 a mailbox opened as a delegate, 0 or 1 a user's own folder.
  virtual int typeOfContainer(BookMO& book, RemoteServiceMO& account, bool isSyncing) = 0;
};

struct RecordServices {
  std::shared_ptr<RecordTaskManager> taskManager;
  std::shared_ptr<RecordPeers> peers;
  std::shared_ptr<RecordQueries> queries;
  std::shared_ptr<RecordAccountInfo> accountInfo;
  std::shared_ptr<RecordExchangeFolders> exchangeFolders;
};

void installRecordServices(RecordServices services);
const RecordServices& recordServices();
// The installed queries; throws RecordServiceMissing when none is installed.
RecordQueries& recordQueries();

} // namespace zentact
