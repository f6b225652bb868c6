// The account task's lookups of remote objects, the attachment pass, capabilities by account
// kind, local books and refusal evidence; the manager's application state, reachability,
// restarts and held objects; the user's change records.

#include "TaskTestSupport.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Sync/ServiceTasks/UserChangeInfo.h"
#include "basis/notify/NotificationCenter.h"
#include "os/NetworkReachability.h"
#include "os/SystemSleepWatch.h"

namespace {

using namespace tasktest;

class Extensions : public TaskFixture {
protected:
  // A task in a run (its context live) for an account of the kind.
  std::shared_ptr<FakeAccountTask> running(const QString& kind, long long type = 0) {
    service = account(QStringLiteral("A"), kind);
    if (type) service->setServiceTypeInt(type);
    EXPECT_TRUE(main()->save());
    auto task = accountTask(service);
    task->onStart = [](FakeAccountTask&) {};
    manager->addTask(task, nullptr);
    manager->wakeup();
    fixture.loop.drain();
    return task;
  }
  std::shared_ptr<RemoteServiceMO> service;
};

TEST_F(Extensions, RemoteObjectLookupsFollowTheAccountsLetterCaseRule) {
  struct Row {
    QString kind;
    long long type;
    bool canIgnore;
    bool found;
  };
  for (const Row& row :
       {Row{kExchangeServiceName, 7, false, true}, Row{kCardDAVServiceName, 2, false, false},
        Row{kExchangeServiceName, 7, true, false}}) {
    auto task = running(row.kind, row.type);
    auto context = task->taskContext();
    context->performAndWait([&] {
      ASSERT_TRUE(task->makeRemoteObjectForID(QStringLiteral("abc-1")));
      ASSERT_TRUE(context->save());
      const auto found =
          task->remoteObjectForID(QStringLiteral("ABC-1"), nullptr, row.canIgnore, context);
      EXPECT_EQ(bool(found), row.found) << row.kind.toStdString() << row.canIgnore;
      EXPECT_FALSE(task->remoteObjectsWithRemoteIDPrefix(QString(), nullptr, context));
    });
    manager->removeTask(task);
    main()->deleteObject(service);
    ASSERT_TRUE(main()->save());
    fixture.loop.drain();
  }
}

TEST_F(Extensions, LookupsRefuseDeletedAndForeignContainers) {
  auto task = running(kCardDAVServiceName);
  auto context = task->taskContext();
  auto foreign = std::dynamic_pointer_cast<BookMO>(main()->insertNewObject(QStringLiteral("Book")));
  context->performAndWait([&] {
    EXPECT_FALSE(task->remoteObjectsForIDs({QStringLiteral("x")}, foreign, false, context));
    auto book = std::dynamic_pointer_cast<BookMO>(context->insertNewObject(QStringLiteral("Book")));
    context->deleteObject(book);
    EXPECT_FALSE(task->remoteObjectsForIDs({QStringLiteral("x")}, book, false, context));
  });
  EXPECT_EQ(
      log.count(QStringLiteral("CardDAV Synchronization (A): refusing remote-object lookup for "
                               "cross-context container")),
      1);
  EXPECT_EQ(
      log.count(QStringLiteral("CardDAV Synchronization (A): refusing remote-object lookup for "
                               "deleted container")),
      1);
}

TEST_F(Extensions, AttachmentPassKeepsOneKeyPerAttachment) {
  auto task = running(kCardDAVServiceName);
  auto context = task->taskContext();
  context->performAndWait([&] {
    auto a = context->insertNewObject(QStringLiteral("FileAttachmentExtra"));
    auto b = context->insertNewObject(QStringLiteral("FileAttachmentExtra"));
    EXPECT_EQ(RemoteServiceTask::attachmentFileSyncKey(nullptr),
              QStringLiteral("(null-attachment)"));
    EXPECT_EQ(RemoteServiceTask::attachmentFileSyncKey(b), b->objectID().uriRepresentation());
    a->setValue(QStringLiteral("uid"), basis::Value(QStringLiteral("U1")));
    task->beginAttachmentFileSyncPass();
    task->deferAttachmentForCurrentFileSyncPass(a);
    task->deferAttachmentForCurrentFileSyncPass(a);
    EXPECT_TRUE(task->isAttachmentDeferredForCurrentFileSyncPass(a));
    EXPECT_FALSE(task->isAttachmentDeferredForCurrentFileSyncPass(b));
    task->beginAttachmentFileSyncPass();
    EXPECT_TRUE(task->isAttachmentDeferredForCurrentFileSyncPass(a))
        << "a pass in progress keeps them";
    task->finishAttachmentFileSyncPass();
    task->beginAttachmentFileSyncPass();
    EXPECT_FALSE(task->isAttachmentDeferredForCurrentFileSyncPass(a));
  });
}

TEST_F(Extensions, CapabilitiesByAccountKind) {
  EXPECT_TRUE(RemoteServiceTask::serviceSupportsAddingContainers(nullptr, nullptr, nullptr));
  auto dummy = std::dynamic_pointer_cast<BookMO>(main()->insertNewObject(QStringLiteral("Book")));
  EXPECT_FALSE(RemoteServiceTask::serviceSupportsUnsubscribing(nullptr, *dummy));
  auto graph = account(QStringLiteral("G"), kMSGraphServiceName);
  graph->setServiceTypeInt(24);
  EXPECT_FALSE(RemoteServiceTask::serviceSupportsAttachments(graph.get()));
  auto other = account(QStringLiteral("O"), QStringLiteral("Other"));
  EXPECT_FALSE(RemoteServiceTask::serviceSupportsAddingContainers(other.get(), nullptr, nullptr));
  EXPECT_TRUE(RemoteServiceTask::serviceSupportsAttachments(other.get()));

  RemoteServiceTask::registerEngineHooks(kExchangeServiceName,
                                         {[](BookMO&, RemoteServiceMO&) { return 2; },
                                          [](RemoteServiceMO&, long long* order, bool* hint) {
                                            if (order) *order = 4;
                                            if (hint) *hint = true;
                                            return true;
                                          },
                                          nullptr, nullptr, nullptr, nullptr});
  auto exchange = account(QStringLiteral("E"), kExchangeServiceName);
  EXPECT_FALSE(RemoteServiceTask::serviceSupportsUnsubscribing(exchange.get(), *dummy))
      << "public folders cannot be unsubscribed";
  long long order = 0;
  bool hint = false;
  EXPECT_TRUE(RemoteServiceTask::serviceSupportsAddingContainers(exchange.get(), &order, &hint));
  EXPECT_EQ(order, 4);
  EXPECT_TRUE(hint);
  RemoteServiceTask::registerEngineHooks(kExchangeServiceName, {});
  EXPECT_FALSE(RemoteServiceTask::meCard(*exchange));
}

TEST_F(Extensions, LocalContainersByModifiedAndSynced) {
  auto task = running(kCardDAVServiceName);
  auto context = task->taskContext();
  context->performAndWait([&] {
    auto owner = task->taskRemoteService();
    auto makeMirror = [&](bool withBook, bool withRemote, bool modified) {
      auto mirror = std::dynamic_pointer_cast<SyncableBookMO>(
          context->insertNewObject(QStringLiteral("SyncableBook")));
      mirror->setOwnedBy(owner);
      if (withBook) {
        auto book =
            std::dynamic_pointer_cast<BookMO>(context->insertNewObject(QStringLiteral("Book")));
        book->setObjectInfo(mirror);
      }
      if (withRemote) mirror->setRemoteObject(task->makeRemoteObjectForID(QStringLiteral("/b")));
      const basis::Date t(100);
      mirror->setSyncedDateTime(modified ? std::nullopt : std::optional(t));
      mirror->setDateTimeUserModification(modified ? std::nullopt : std::optional(t));
      return mirror;
    };
    makeMirror(true, true, false);   // synced, unchanged
    makeMirror(true, false, false);  // never synced: counts as modified
    makeMirror(false, false, false); // neither book nor identity: never listed
    makeMirror(true, true, true);    // both times absent: unchanged
    EXPECT_EQ(task->getLocalContainers(owner, false, false).size(), 3);
    EXPECT_EQ(task->getLocalContainers(owner, true, false).size(), 1);
    EXPECT_EQ(task->getLocalContainers(owner, true, true).size(), 2);
  });
}

TEST_F(Extensions, RefusalEvidenceIsLoggedOnce) {
  auto task = running(kCardDAVServiceName);
  task->recordAccountRefusal(403, true, false);
  EXPECT_FALSE(task->accountAccessRefused());
  task->recordAccountRefusal(401, false, false);
  task->recordAccountRefusal(401, false, false);
  EXPECT_TRUE(task->accountAccessRefused());
  EXPECT_EQ(log.count(QStringLiteral("The account supplied refusal evidence for its sync request. "
                                     "account=\"CardDAV Synchronization\" account_uid=a status=401 "
                                     "account_rooted=false permission_reason=not_supplied")),
            1);
}

TEST_F(Extensions, ApplicationStateAndReachability) {
  basis::NotificationCenter::defaultCenter().post(kApplicationDidResignActiveNotification);
  EXPECT_TRUE(manager->isAppInBackgroundState());
  manager->setupAppStateObservation();
  basis::NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
  EXPECT_FALSE(manager->isAppInBackgroundState());

  struct FakeMonitor : ReachabilityMonitor {
    Status status = Status::reachableViaWiFi;
    int starts = 0;
    Status currentStatus() const override { return status; }
    void setReachableOnWWAN(bool) override {}
    void startNotifier() override { ++starts; }
    void stopNotifier() override {}
  };
  auto monitor = std::make_shared<FakeMonitor>();
  TaskManager::setReachabilityFactory([&](const QString&) { return monitor; });
  manager->stopReachabilityChecker();
  manager->startReachabilityChecker();
  manager->startReachabilityChecker();
  EXPECT_EQ(monitor->starts, 1);
  monitor->status = ReachabilityMonitor::Status::notReachable;
  monitor->unreachableHandler();
  EXPECT_FALSE(manager->internetReachable());
  monitor->status = ReachabilityMonitor::Status::reachableViaWiFi;
  monitor->reachableHandler();
  EXPECT_TRUE(manager->internetReachable());
  EXPECT_EQ(log.count(QStringLiteral("[REACHABILITY] Internet IS Reachable: Reachable via WiFi")),
            1);
  TaskManager::setReachabilityFactory({});

  // The system's monitor answers from the route tables and watches until stopped.
  auto system = makeSystemReachabilityMonitor(TaskManager::reachabilityProbeHost());
  EXPECT_EQ(system->currentStatus() != ReachabilityMonitor::Status::notReachable,
            os::NetworkReachability::status() == os::NetworkReachability::Status::reachable);
  system->startNotifier();
  system->stopNotifier();
  EXPECT_EQ(log.count(QStringLiteral("[REACHABILITY] the route watch could not start")), 0);
}

TEST_F(Extensions, SleepAndWakeReachTheTasks) {
  auto task = std::make_shared<CountingTask>(QStringLiteral("T"));
  manager->addTask(task, nullptr);
  auto watch = watchSystemSleep(
      manager, {QStringLiteral("/usr/bin/printf"), QStringLiteral("%s\\n"),
                QStringLiteral("/o: org.freedesktop.login1.Manager.PrepareForSleep (true,)")});
  watch->waitUntilFinished();
  fixture.loop.drain();
  EXPECT_TRUE(task->isSystemAsleep());
  manager->awakeFromSystemSleep();
  fixture.loop.drain();
  EXPECT_FALSE(task->isSystemAsleep());
}

TEST_F(Extensions, RestartWithoutADelegateRemovesAndWarns) {
  TaskManager::registerTaskClass(kCardDAVServiceName,
                                 [] { return std::make_shared<FakeAccountTask>(); });
  auto a = account(QStringLiteral("R"));
  auto task = accountTask(a);
  manager->addTask(task, nullptr);
  auto fresh = manager->restartRemoteServiceTask(task);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, task);
  manager->setDelegate(nullptr);
  EXPECT_FALSE(manager->restartRemoteServiceTask(fresh));
  EXPECT_FALSE(manager->taskWithUid(QStringLiteral("R")));
  EXPECT_EQ(log.count(QStringLiteral(
                "TaskManager: cannot restart R without a host launch-timing policy")),
            1);
}

TEST_F(Extensions, HeldObjectsLiveUntilTheTurnEnds) {
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> weak = held;
  TaskManager::temporaryRetain(held);
  TaskManager::temporaryRetain(std::make_shared<int>(2));
  held.reset();
  EXPECT_FALSE(weak.expired());
  fixture.loop.drain();
  EXPECT_TRUE(weak.expired());
}

TEST(UserChanges, KeepTheirCreationTime) {
  basis::ScopedTestClock clock(basis::Date(500));
  UserChangeInfo info(UserChangeType::modified, QStringLiteral("cal"), std::nullopt);
  EXPECT_EQ(info.changeTime(), basis::Date(500));
  EXPECT_EQ(info.calendarUID(), QStringLiteral("cal"));
  EXPECT_FALSE(info.eventUID());
}

} // namespace
