#pragma once
// Shared pieces of the record-class tests: a store with the current model and a private
// context, in-memory keychains, and fakes of the services the records call (task
// manager, local-network peers, queries by plain fetches).

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/CommonServiceMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/RecordServices.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Store/Migration.h"
#include "basis/testing/TestSupport.h"
#include "secrets/Keychain.h"
#include "store/ManagedObjectContext.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace recordtest {

using namespace zentact;

struct FakeTask : AccountSyncTask {
  QStringList calls;
  void notePendingChangesWithDelay(double s) override {
    calls.append(QStringLiteral("pending ") + QString::number(s));
  }
  void delaySyncIfNeededFor(double s) override {
    calls.append(QStringLiteral("delay ") + QString::number(s));
  }
  void greatlyDelaySyncIfNeeded(bool g) override {
    calls.append(QStringLiteral("greatly ") + QString::number(g));
  }
  void forceSync() override { calls.append(QStringLiteral("force")); }
  void noteSyncNeededIfOnline() override { calls.append(QStringLiteral("online")); }
  void tickle() override { calls.append(QStringLiteral("tickle")); }
  bool runningBackground = false;
  void serviceWillBeDeleted() override { calls.append(QStringLiteral("willBeDeleted")); }
  bool isRunningBackgroundTask() override { return runningBackground; }
  void exit() override { calls.append(QStringLiteral("exit")); }
};

struct FakeTaskManager : RecordTaskManager {
  QHash<QString, std::shared_ptr<FakeTask>> tasks;
  QStringList events;
  QList<std::function<void()>> later;
  bool syncing = false;
  bool unsubscribable = true;
  QHash<QString, QByteArray> markers;

  std::shared_ptr<FakeTask> task(const QString& uid) {
    auto& t = tasks[uid];
    if (!t) t = std::make_shared<FakeTask>();
    return t;
  }
  std::shared_ptr<AccountSyncTask> taskForServiceUID(const QString& uid) override {
    return tasks.value(uid);
  }
  std::shared_ptr<AccountSyncTask> taskWithUid(const QString& uid) override {
    return tasks.value(uid);
  }
  bool isSyncInProgress() override { return syncing; }
  bool saveDBIfPossibleByForce(bool, bool) override {
    events.append(QStringLiteral("save"));
    return true;
  }
  void informDelegateObjectUpdatedOutsideOfSync(const std::shared_ptr<SyncableObjectMO>&) override {
    events.append(QStringLiteral("updatedOutsideOfSync"));
  }
  void informDelegateObjectReceivedDuringSync(const store::ObjectID&) override {
    events.append(QStringLiteral("received"));
  }
  void informDelegateInboxNotificationsChanged() override {
    events.append(QStringLiteral("inbox"));
  }
  void informDelegateSubscribedContainersChanged() override {
    events.append(QStringLiteral("subscribed"));
  }
  void refreshServerListIfNeeded(RemoteServiceMO&) override {
    events.append(QStringLiteral("refresh"));
  }
  void runOnDatabaseThreadAsync(std::function<void()> block) override { later.append(block); }
  void performBlockAsyncIfNeeded(std::function<void()> block) override { block(); }
  QByteArray syncDataSnapshotMarker(const RemoteServiceMO& service) override {
    return markers.value(service.uid());
  }
  bool deleteSynthesizedNotificationsForContainer(BookMO&) override { return false; }
  bool serviceSupportsUnsubscribing(RemoteServiceMO&, BookMO&) override { return unsubscribable; }
  bool exchangeSupportsAttachments(RemoteServiceMO&) override { return true; }
  store::ManagedObjectContextPtr mainContext;
  store::ManagedObjectContextPtr mainQueueContext() override { return mainContext; }
  // reason (or "-" for none) -> collected titles or, silently, uids.
  QHash<QString, QStringList> conflicts;
  bool containerConflict = false;
  void collectConflictTitle(const std::optional<QString>& title, bool isContainer,
                            const std::optional<QString>& reason) override {
    if (!title || !reason) return;
    conflicts[*reason].append(*title);
    containerConflict = containerConflict || isContainer;
  }
  void collectConflictForObjects(const QList<store::ManagedObjectPtr>& objects,
                                 const std::optional<QString>& reason) override {
    for (const auto& o : objects) {
      const auto record = std::dynamic_pointer_cast<CommonDataMO>(o);
      if (reason) {
        conflicts[*reason].append(record ? record->titleStr().value_or(QString()) : QString());
        containerConflict = containerConflict || (record && record->isContainer());
      } else {
        conflicts[QStringLiteral("-")].append(record ? record->uid() : QString());
      }
    }
  }
  bool deleteNoticeNow = true;
  void informDelegateRemoteServiceWillBeAdded(const std::shared_ptr<RemoteServiceMO>&) override {
    events.append(QStringLiteral("willBeAdded"));
  }
  void informDelegateRemoteServiceWillBeDeleted(const std::shared_ptr<RemoteServiceMO>&) override {
    events.append(QStringLiteral("willBeDeleted"));
  }
  bool informDelegateRemoteServiceDidDeleteAfterDatabaseSave(
      const std::shared_ptr<RemoteServiceMO>&) override {
    events.append(QStringLiteral("didDelete"));
    return deleteNoticeNow;
  }
  static QString named(const QString& event, const std::shared_ptr<RemoteServiceMO>& s) {
    return event + (s ? QStringLiteral(" ") + s->uid() : QStringLiteral(" none"));
  }
  void informDelegateChangesSentToService(const std::shared_ptr<RemoteServiceMO>& s) override {
    events.append(named(QStringLiteral("changesSent"), s));
  }
  void informDelegateInitialSyncPulledContainers(
      const std::shared_ptr<RemoteServiceMO>& s) override {
    events.append(named(QStringLiteral("pulledContainers"), s));
  }
  void informDelegateInitialSyncCompleted(const std::shared_ptr<RemoteServiceMO>& s) override {
    events.append(named(QStringLiteral("initialSyncCompleted"), s));
  }
  void informDelegateMeCardChanged(const std::shared_ptr<RemoteServiceMO>& s) override {
    events.append(named(QStringLiteral("meCard"), s));
  }
  QString urlSummary(const RemoteServiceMO& service) override { return service.uid(); }
  void drain() {
    const auto blocks = std::exchange(later, {});
    for (const auto& b : blocks) b();
  }
};

struct FakePeers : RecordPeers {
  QStringList flushed;
  std::optional<QString> userName = QStringLiteral("Me");
  void flushBonjourCache(const QString& uid) override { flushed.append(uid); }
  std::optional<QString> addressBookUserName() override { return userName; }
};

// The queries as plain fetches and filters, enough for the record classes.
struct FakeQueries : RecordQueries {
  template <class T>
  static QList<std::shared_ptr<T>> all(const store::ManagedObjectContextPtr& c,
                                       const QString& entity) {
    QList<std::shared_ptr<T>> out;
    for (const auto& o : c->fetch(store::FetchRequest(entity)))
      if (auto t = std::dynamic_pointer_cast<T>(o)) out.append(t);
    return out;
  }
  static QList<std::shared_ptr<SyncableContactMO>> ofBook(BookMO& book,
                                                          const store::ManagedObjectContextPtr& c) {
    QList<std::shared_ptr<SyncableContactMO>> out;
    for (const auto& m : all<SyncableContactMO>(c, QStringLiteral("SyncableContact")))
      if (m->parentContainer().get() == &book) out.append(m);
    return out;
  }
  std::shared_ptr<BonjourPublisherMO> bonjourPublisher(
      const store::ManagedObjectContextPtr& c) override {
    const auto found = all<BonjourPublisherMO>(c, QStringLiteral("BonjourPublisher"));
    return found.isEmpty() ? nullptr : found.first();
  }
  QList<std::shared_ptr<SyncableBookMO>> syncableContainersForUID(
      const QString& uid, const store::ManagedObjectContextPtr& c) override {
    QList<std::shared_ptr<SyncableBookMO>> out;
    for (const auto& m : all<SyncableBookMO>(c, QStringLiteral("SyncableBook")))
      if (m->uid() == uid) out.append(m);
    return out;
  }
  QList<std::shared_ptr<SyncableContactMO>> syncableChildrenForUID(
      const QString& uid, BookMO* container, bool caseInsensitive, bool,
      const store::ManagedObjectContextPtr& c) override {
    QList<std::shared_ptr<SyncableContactMO>> out;
    for (const auto& m : all<SyncableContactMO>(c, QStringLiteral("SyncableContact"))) {
      if (m->uid().compare(uid, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0)
        continue;
      if (container && m->parentContainer().get() != container) continue;
      out.append(m);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      return a->objectData() && !b->objectData();
    });
    return out;
  }
  QList<std::shared_ptr<SyncableContactMO>> allSyncableObjectsInContainer(
      BookMO& book, bool withDeleted, const store::ManagedObjectContextPtr& c) override {
    auto out = ofBook(book, c);
    if (!withDeleted) out.removeIf([](const auto& m) { return !m->objectData(); });
    return out;
  }
  QList<std::shared_ptr<SyncableContactMO>> syncableObjectsInContainer(
      BookMO& book, const std::optional<basis::Date>& since,
      const store::ManagedObjectContextPtr& c) override {
    auto out = ofBook(book, c);
    out.removeIf([&](const auto& m) {
      if (!since) return !m->objectData();
      const auto t = m->dateTimeAnyInternalModification();
      return !(m->pendingSyncBool() || (t && *t >= *since));
    });
    return out;
  }
  QList<std::shared_ptr<SyncableContactMO>> modifiedSyncableObjectsInContainer(
      BookMO& book, const store::ManagedObjectContextPtr& c) override {
    auto out = ofBook(book, c);
    out.removeIf([](const auto& m) {
      const auto synced = m->syncedDateTime();
      return synced && synced == m->dateTimeUserModification() && !m->pendingSyncBool();
    });
    return out;
  }
  QList<std::shared_ptr<RemoteServiceMO>> remoteServices(
      const store::ManagedObjectContextPtr& c) override {
    return all<RemoteServiceMO>(c, QStringLiteral("RemoteService"));
  }
};

// A fresh store and private context with the fakes installed.
class RecordFixture {
public:
  RecordFixture() {
    secrets::installKeychains({std::make_shared<secrets::MemoryKeychain>(), keychain});
    installRecordServices({taskManager, peers, queries});
    store = store::PersistentStore::open(
        basis::testing::makeTempDir() + QStringLiteral("/records.vsql"),
        zentact::managedObjectModel(kLatestDBVersion));
    context = store::ManagedObjectContext::make(
        store::ManagedObjectContext::ConcurrencyType::PrivateQueue, store);
    taskManager->mainContext = context;
  }
  ~RecordFixture() {
    installRecordServices({});
    secrets::installKeychains({});
  }
  void run(const std::function<void()>& block) { context->performAndWait(block); }

  template <class T>
  std::shared_ptr<T> insert(const QString& entity) {
    return std::dynamic_pointer_cast<T>(context->insertNewObject(entity));
  }
  std::shared_ptr<RemoteServiceMO> account(const QString& kind,
                                           const QString& uid = QStringLiteral("ACCOUNT")) {
    auto a = insert<RemoteServiceMO>(QStringLiteral("RemoteService"));
    a->setValue(QStringLiteral("serviceName"), kind);
    a->setValue(QStringLiteral("uid"), uid);
    return a;
  }
  std::shared_ptr<BonjourPublisherMO> publisher() {
    auto p = insert<BonjourPublisherMO>(QStringLiteral("BonjourPublisher"));
    p->setValue(QStringLiteral("uid"), QStringLiteral("PUBLISHER"));
    return p;
  }
  // A book and its mirror, linked, owned by the account (none: this Mac's).
  std::shared_ptr<BookMO> book(const std::shared_ptr<RemoteServiceMO>& owner = nullptr,
                               const QString& uid = QStringLiteral("BOOK")) {
    auto b = insert<BookMO>(QStringLiteral("Book"));
    auto m = insert<SyncableBookMO>(QStringLiteral("SyncableBook"));
    m->setUid(uid);
    m->setOwnedBy(owner);
    b->setObjectInfo(m);
    return b;
  }
  std::shared_ptr<ContactMO> card(const std::shared_ptr<BookMO>& inBook,
                                  const QString& uid = QStringLiteral("CARD")) {
    auto c = insert<ContactMO>(QStringLiteral("Contact"));
    auto m = insert<SyncableContactMO>(QStringLiteral("SyncableContact"));
    m->setUid(uid);
    m->setParentContainer(inBook);
    c->setObjectInfo(m);
    c->setParentContainerDirect(inBook);
    return c;
  }
  std::shared_ptr<RemoteObjectMO> remote(const std::shared_ptr<SyncableObjectMO>& mirror,
                                         std::uint64_t access) {
    auto r = insert<RemoteObjectMO>(QStringLiteral("RemoteObject"));
    r->setRemoteAccessInt(access);
    mirror->setRemoteObject(r);
    return r;
  }

  std::shared_ptr<secrets::MemoryKeychain> keychain = std::make_shared<secrets::MemoryKeychain>();
  std::shared_ptr<FakeTaskManager> taskManager = std::make_shared<FakeTaskManager>();
  std::shared_ptr<FakePeers> peers = std::make_shared<FakePeers>();
  std::shared_ptr<FakeQueries> queries = std::make_shared<FakeQueries>();
  store::PersistentStorePtr store;
  store::ManagedObjectContextPtr context;
};

} // namespace recordtest
