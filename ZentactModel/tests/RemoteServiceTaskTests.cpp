// The account task: runs and their finalization (back-off, follow-ups, bookkeeping), run
// requests and pushes, the factory, sync data, and the mark-and-sweep.

#include "TaskTestSupport.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/QueriesBindings.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"
#include "ZentactModel/Sync/TaskManager/SyncServiceBindings.h"

namespace {

using namespace tasktest;
using S = RemoteServiceState;

class AccountTask : public TaskFixture {
protected:
  // A registered task of an enabled account whose engine ends each run in `state`.
  std::shared_ptr<FakeAccountTask> started(const QString& uid, S state = S::idle,
                                           double interval = 900) {
    service = account(uid, kCardDAVServiceName, interval);
    auto task = accountTask(service);
    task->onStart = [state](FakeAccountTask& t) { t.syncCompletedOrFailedWithNewState(state); };
    manager->addTask(task, delegate);
    return task;
  }
  // Runs the task once now and lets its finalization finish.
  void runOnce(const std::shared_ptr<FakeAccountTask>& task) {
    task->setNextWakeup(now());
    manager->wakeup();
    fixture.loop.drain();
  }
  double untilWakeup(const ServiceTask& task) const {
    return task.nextWakeup().timeIntervalSince(now());
  }
  std::shared_ptr<RemoteServiceMO> service;
};

TEST_F(AccountTask, StateNames) {
  EXPECT_EQ(syncStateName(S::idle), QStringLiteral("IDLE"));
  EXPECT_EQ(syncStateName(S::retryLater), QStringLiteral("RETRY LATER"));
  EXPECT_EQ(syncStateName(static_cast<S>(11)), QString());
}

TEST_F(AccountTask, DisabledAccountEndsTheRunWithoutAStep) {
  auto task = started(QStringLiteral("A"));
  service->setServiceEnabledBool(false);
  runOnce(task);
  EXPECT_EQ(task->starts, 0);
  EXPECT_EQ(task->syncState(), S::disabled);
  EXPECT_EQ(task->nextWakeup(), basis::Date::distantFuture());
  EXPECT_FALSE(manager->taskIsBlocked(task.get()));
}

TEST_F(AccountTask, RateLimitEndsRunsUntilItsDate) {
  auto task = started(QStringLiteral("A"));
  task->setQuotaRetryAfterDate(now().addingTimeInterval(100));
  runOnce(task);
  EXPECT_EQ(task->starts, 0);
  EXPECT_EQ(task->syncState(), S::quotaError);
  EXPECT_NEAR(untilWakeup(*task), 100, 1e-6) << "the rate-limit date is later than the retry";
  ASSERT_TRUE(service->unarchivedLastSyncError());
  EXPECT_TRUE(service->unarchivedLastSyncError()->localizedDescription().startsWith(
      QStringLiteral("Rate limited. Will retry after ")));
  advance(100);
  EXPECT_EQ(task->starts, 1);
  EXPECT_FALSE(task->quotaRetryAfterDate());
  EXPECT_EQ(task->syncState(), S::idle);
}

TEST_F(AccountTask, NetworkErrorsBackOffAndSuccessResets) {
  auto task = started(QStringLiteral("A"), S::networkError);
  for (double expected : {15.0, 30.0, 60.0}) {
    runOnce(task);
    EXPECT_NEAR(untilWakeup(*task), expected, 1e-6);
  }
  EXPECT_EQ(task->syncState(), S::networkError);
  task->onStart = [](FakeAccountTask& t) { t.syncCompletedOrFailedWithNewState(S::idle); };
  runOnce(task);
  EXPECT_EQ(task->retryMultiplier(), 1.0);
  EXPECT_TRUE(delegate->calls.contains(QStringLiteral("state NETWORK ERROR")));
}

TEST_F(AccountTask, SuccessfulRunRecordsTheSyncAndWakesAfterTheInterval) {
  auto task = started(QStringLiteral("A"), S::idle, 900);
  const basis::Date start = now();
  runOnce(task);
  EXPECT_EQ(task->syncState(), S::idle);
  EXPECT_EQ(service->lastSuccessfulSyncStartTime(), start);
  EXPECT_EQ(service->lastSyncAttemptStartTime(), start);
  EXPECT_FALSE(service->unarchivedLastSyncError());
  EXPECT_NEAR(untilWakeup(*task), 900, 1e-6);
  EXPECT_TRUE(task->hasSyncedAtleastOnce());
  EXPECT_TRUE(manager->preferences()->initialSyncPerformed);
  EXPECT_EQ(manager->completedServiceOutcomes().value(QStringLiteral("A")), 1);
}

TEST_F(AccountTask, IdleWakeupsByPushAndSleepInterval) {
  struct Row {
    bool push;
    bool pullFallback;
    double interval;
    double expected;
  };
  // Without push and interval 0: 1500 s; push with pull fallback: 900 s; push only: 1800 s.
  for (const Row& row :
       {Row{false, true, 0, 1500}, Row{true, true, 0, 900}, Row{true, false, 0, 1800}}) {
    auto task = started(QStringLiteral("A%1%2").arg(int(row.push)).arg(int(row.pullFallback)),
                        S::idle, row.interval);
    task->push = row.push;
    task->pullFallback = row.pullFallback;
    runOnce(task);
    EXPECT_NEAR(untilWakeup(*task), row.expected, 1e-6) << row.push << row.pullFallback;
    manager->removeTask(task);
  }
}

TEST_F(AccountTask, UserEditDuringARunLeadsToAFollowUp) {
  auto task = started(QStringLiteral("A"));
  task->onStart = [](FakeAccountTask&) {}; // the run waits for the network
  runOnce(task);
  ASSERT_TRUE(task->isSyncInProgress());
  task->notePendingChangesWithDelay(6);
  EXPECT_TRUE(task->didObserveUserChangeDuringSync());
  const auto before = task->nextWakeup();
  task->syncCompletedOrFailedWithNewState(S::idle);
  fixture.loop.drain();
  EXPECT_NEAR(untilWakeup(*task), 15, 1e-6) << "the follow-up after the pending-changes delay";
  EXPECT_NE(task->nextWakeup(), before);
}

TEST_F(AccountTask, DeferredRequestsKeepTheShortestAndScheduleTheFollowUp) {
  auto task = started(QStringLiteral("A"));
  task->onStart = [](FakeAccountTask&) {};
  runOnce(task);
  task->requestResyncAfterCurrentSyncWithDelay(8);
  task->requestResyncAfterCurrentSyncWithDelay(3);
  task->requestResyncAfterCurrentSyncWithDelay(10);
  EXPECT_EQ(task->requestedResyncDelayAfterCurrentSync(), 3);
  task->syncCompletedOrFailedWithNewState(S::idle);
  fixture.loop.drain();
  EXPECT_NEAR(untilWakeup(*task), 3, 1e-6);
  EXPECT_EQ(
      log.count(QStringLiteral("CardDAV Synchronization (A): scheduling follow-up sync after "
                               "completion in 3.000 seconds (explicit deferred resync request")),
      1);
}

TEST_F(AccountTask, OfflineWithPendingResyncStillFollowsUp) {
  auto task = started(QStringLiteral("A"));
  task->onStart = [](FakeAccountTask&) {};
  runOnce(task);
  task->notePendingChangesWithDelay(0); // an immediate resync
  ASSERT_TRUE(task->resyncNeeded());
  task->syncCompletedOrFailedWithNewState(S::offline);
  fixture.loop.drain();
  // The wake-up went to the distant future, then the follow-up tickle brought it forward.
  EXPECT_NEAR(untilWakeup(*task), 15, 1e-6);
}

TEST_F(AccountTask, SecondEndRequestAndEndWithoutARunAreIgnored) {
  auto task = started(QStringLiteral("A"));
  task->syncCompletedOrFailedWithNewState(S::idle);
  EXPECT_EQ(log.count(QStringLiteral("CardDAV Synchronization (A): remote task already unblocked, "
                                     "ignore new state: IDLE (current: IDLE)")),
            1);
  task->onStart = [](FakeAccountTask& t) {
    t.syncCompletedOrFailedWithNewState(S::idle);
    t.syncCompletedOrFailedWithNewState(S::networkError);
  };
  runOnce(task);
  EXPECT_EQ(task->syncState(), S::idle);
}

TEST_F(AccountTask, ResetSyncTellsItsDelegateOnce) {
  struct Reset : RemoteServiceTaskDelegate {
    QList<bool> results;
    void resetSyncHasFinished(bool success, ServiceTask&) override { results.append(success); }
  };
  auto reset = std::make_shared<Reset>();
  auto task = started(QStringLiteral("A"));
  task->setNextWakeup(basis::Date::distantFuture());
  task->forceResetSync(reset);
  advance(1);
  fixture.loop.drain();
  EXPECT_EQ(reset->results, QList<bool>{true});
}

TEST_F(AccountTask, SyncRequestsAgainstTheNextWakeup) {
  auto task = started(QStringLiteral("A"));
  runOnce(task); // past the first wake-up's wider window
  task->setNextWakeup(now().addingTimeInterval(10));
  task->syncNeededWithChanges(true, 12);
  fixture.loop.drain();
  EXPECT_NEAR(untilWakeup(*task), 10, 1e-6) << "a later request leaves a near wake-up";
  task->syncNeededWithChanges(true, 6);
  fixture.loop.drain();
  EXPECT_NEAR(untilWakeup(*task), 6, 1e-6);
  EXPECT_EQ(task->nextSyncStartReason(), SyncStartReason::localChanges);
}

TEST_F(AccountTask, OfflineIgnoresOnlineRequests) {
  auto task = started(QStringLiteral("A"), S::offline);
  runOnce(task);
  ASSERT_EQ(task->syncState(), S::offline);
  task->noteSyncNeededIfOnline();
  fixture.loop.drain();
  EXPECT_EQ(task->nextWakeup(), basis::Date::distantFuture());
}

TEST_F(AccountTask, PushesOnlyForPushAccountsAndNotRightAfterARun) {
  auto polled = started(QStringLiteral("P"), S::idle, 900);
  polled->pushSyncNotificationReceivedWithData(QByteArray("x"), 0);
  EXPECT_EQ(polled->pushesReceived(), 0);

  auto pushed = started(QStringLiteral("Q"), S::idle, 0);
  runOnce(pushed);
  advance(3);
  const auto before = pushed->nextWakeup();
  pushed->pushSyncNotificationReceivedWithData(QByteArray("y"), 0);
  fixture.loop.drain();
  EXPECT_EQ(pushed->pushesReceived(), 1);
  EXPECT_EQ(pushed->nextWakeup(), before);
  EXPECT_EQ(log.count(QStringLiteral(
                "Notice: Push We synced less than a few seconds ago for service: Q, ignored.")),
            1);
  advance(10);
  pushed->pushSyncNotificationReceivedWithData(QByteArray("z"), 0);
  fixture.loop.drain();
  EXPECT_EQ(pushed->starts, 2) << "the push started a run at once";
  EXPECT_EQ(pushed->currentSyncStartReason(), SyncStartReason::push);
}

TEST_F(AccountTask, RefreshOfAllAccountsSkipsManualOnlyAccountsUnlessRepeated) {
  auto task = started(QStringLiteral("M"), S::idle, 30 * 86400.0);
  service->setLastSyncAttemptStartTime(now());
  ASSERT_TRUE(main()->save());
  task->setNextWakeup(basis::Date::distantFuture());
  ASSERT_TRUE(manager->prepareManualRefreshForAllTasks());
  EXPECT_TRUE(task->skipNextTickle());
  EXPECT_EQ(task->nextSyncStartReason(), SyncStartReason::none);
  advance(3);
  ASSERT_TRUE(manager->prepareManualRefreshForAllTasks());
  EXPECT_FALSE(task->skipNextTickle());
  EXPECT_EQ(task->nextSyncStartReason(), SyncStartReason::manualRefresh);
}

TEST_F(AccountTask, FactoryPicksTheTaskClassAndTheFirstWakeup) {
  QStringList made;
  TaskManager::registerTaskClass(kCardDAVServiceName, [&] {
    made.append(kCardDAVServiceName);
    return std::make_shared<FakeAccountTask>();
  });
  TaskManager::registerTaskClass(kExchangeServiceName, [&] {
    made.append(kExchangeServiceName);
    return std::make_shared<FakeAccountTask>();
  });
  auto both = account(QStringLiteral("B"));
  both->setServiceTypeInt(6);
  ASSERT_TRUE(manager->newTaskForRemoteService(both, false, false, 1));
  EXPECT_EQ(made, QStringList{kCardDAVServiceName}) << "the later row wins";

  auto unknown = account(QStringLiteral("U"), QStringLiteral("Other"));
  EXPECT_FALSE(manager->newTaskForRemoteService(unknown, false, false, 1));
  EXPECT_EQ(log.count(QStringLiteral("RemoteServiceTask: unknown service name Other (type: 0)")),
            1);

  struct Row {
    double interval;
    std::int64_t policy;
    double expected;
  };
  for (const Row& row : {Row{900, 1, 4}, Row{900, 0, 450}, Row{300, 0, 120}, Row{3600, 1, 3600}}) {
    auto exchange = account(QStringLiteral("E"), kExchangeServiceName, row.interval);
    exchange->setLastSyncAttemptStartTime(now());
    auto task = manager->newTaskForRemoteService(exchange, false, true, row.policy);
    ASSERT_TRUE(task);
    EXPECT_NEAR(untilWakeup(*task), row.expected, 1e-6) << row.interval << " " << row.policy;
  }
  // Push accounts with an interval of 0: due at the last attempt when synced recently, else
  // a second after it.
  auto recent = account(QStringLiteral("R"), kCardDAVServiceName, 0);
  recent->setLastSyncAttemptStartTime(now());
  recent->setLastSuccessfulSyncStartTime(now().addingTimeInterval(-600));
  EXPECT_NEAR(untilWakeup(*manager->newTaskForRemoteService(recent, false, true, 1)), 0, 1e-6);
  recent->setLastSuccessfulSyncStartTime(now().addingTimeInterval(-1800));
  EXPECT_NEAR(untilWakeup(*manager->newTaskForRemoteService(recent, false, true, 1)), 1, 1e-6);
}

TEST_F(AccountTask, AddingATaskWithARegisteredUidDoesNothing) {
  auto first = started(QStringLiteral("A"));
  auto second = accountTask(service);
  manager->addTask(second, nullptr);
  EXPECT_EQ(manager->allTasks().size(), 1);
  EXPECT_FALSE(second->terminationOwner());
}

TEST_F(AccountTask, SyncDataSnapshotsAndMarkers) {
  auto task = started(QStringLiteral("A"));
  task->onStart = [](FakeAccountTask&) {};
  runOnce(task);
  auto context = task->taskContext();
  QByteArray before =
      RemoteServiceTask::syncDataSnapshotMarkerForCacheValidationForService(service.get());
  context->performAndWait([&] {
    EXPECT_TRUE(task->syncData().isEmpty());
    EXPECT_EQ(task->previousSyncData().value(QStringLiteral("LAST_SYNC_DATA")).toInt64(), 1);
    task->syncData().insert(QStringLiteral("token"), basis::Value(QStringLiteral("t1")));
    task->saveSyncData();
    EXPECT_EQ(task->previousSyncData().value(QStringLiteral("token")).toString(),
              QStringLiteral("t1"));
    ASSERT_TRUE(context->save());
  });
  // Another thread (here the main one) sees the stored snapshot, never the working copy.
  context->performAndWait(
      [&] { task->syncData().insert(QStringLiteral("half"), basis::Value(true)); });
  main()->refreshAllObjects();
  const auto seen = RemoteServiceTask::appropriateSyncDataForService(*service, true);
  EXPECT_FALSE(seen.contains(QStringLiteral("half")));
  context->performAndWait([&] {
    task->updateSyncDataWith({});
    ASSERT_TRUE(context->save());
  });
  EXPECT_TRUE(
      task->previousSyncDataForUI(*service, nullptr).contains(QStringLiteral("LAST_SYNC_DATA")));
  (void)before;
}

TEST_F(AccountTask, AccountWithoutTaskMarkerFollowsItsStoredSyncData) {
  auto a = account(QStringLiteral("N"));
  const auto empty = RemoteServiceTask::syncDataSnapshotMarkerForCacheValidationForService(a.get());
  EXPECT_EQ(empty, RemoteServiceTask::emptySyncDataSnapshotMarker());
  RemoteServiceTask::updateSyncDataForService({{QStringLiteral("k"), basis::Value(1ll)}}, *a);
  EXPECT_NE(RemoteServiceTask::syncDataSnapshotMarkerForCacheValidationForService(a.get()), empty);
  RemoteServiceTask::updateSyncDataForService({}, *a);
  EXPECT_TRUE(a->unsafeInternalSyncData().isEmpty());
}

TEST_F(AccountTask, SweepDeletesWhatStaysMarked) {
  auto task = started(QStringLiteral("A"));
  task->onStart = [](FakeAccountTask&) {};
  runOnce(task);
  auto context = task->taskContext();
  context->performAndWait([&] {
    auto a = context->insertNewObject(QStringLiteral("Label"));
    auto b = context->insertNewObject(QStringLiteral("Label"));
    auto c = context->insertNewObject(QStringLiteral("Label"));
    EXPECT_EQ(task->setGarbageCollectionMarks({a, b, c}, QStringLiteral("Categories")), 3);
    EXPECT_EQ(task->setGarbageCollectionMarks({a, b, c}, QStringLiteral("Categories")), 3);
    task->clearGarbageCollectionMark(b);
    EXPECT_EQ(task->sweepGarbage(QStringLiteral("Categories"), nullptr), 2);
    EXPECT_TRUE(a->isDeleted());
    EXPECT_FALSE(b->isDeleted());
    EXPECT_EQ(task->sweepGarbage(QStringLiteral("Categories"), nullptr), 0);
    task->setGarbageCollectionMarks({b}, QStringLiteral("Containers"));
    EXPECT_EQ(task->sweepGarbage(QStringLiteral("Containers"),
                                 [](const store::ManagedObjectPtr&) { return false; }),
              0);
    EXPECT_EQ(task->markAndSweepCount(), 0);
  });
  EXPECT_EQ(log.count(QStringLiteral(
                "CardDAV Synchronization (A): [GC] Garbage collecting total Categories: 2")),
            1);
  // The total counts what the callback kept too; the answer only what was deleted.
  EXPECT_EQ(log.count(QStringLiteral(
                "CardDAV Synchronization (A): [GC] Garbage collecting total Containers: 1")),
            1);
}

TEST_F(AccountTask, SweepOfAMirrorWhoseCardIsGoneMarksItSynced) {
  auto task = started(QStringLiteral("A"));
  task->onStart = [](FakeAccountTask&) {};
  runOnce(task);
  auto context = task->taskContext();
  context->performAndWait([&] {
    auto mirror = std::dynamic_pointer_cast<SyncableObjectMO>(
        context->insertNewObject(QStringLiteral("SyncableContact")));
    auto remote = task->makeRemoteObjectForID(QStringLiteral("/cards/1.vcf"));
    mirror->setRemoteObject(remote);
    task->setGarbageCollectionMarks({mirror}, QStringLiteral("Cards"));
    EXPECT_EQ(task->sweepGarbage(QStringLiteral("Cards"), nullptr), 1);
    EXPECT_TRUE(remote->isDeleted());
    EXPECT_EQ(mirror->lastModBy(), QStringLiteral("GC"));
    EXPECT_FALSE(mirror->pendingSyncBool());
  });
  EXPECT_EQ(log.count(QStringLiteral("CardDAV Synchronization (A): [GC] ... collecting:")), 0);
}

TEST_F(AccountTask, RemoteContextPerformerRefusesASuspendedTask) {
  auto task = started(QStringLiteral("A"));
  task->onStart = [](FakeAccountTask&) {};
  runOnce(task);
  ASSERT_TRUE(task->taskContext());
  task->setIsSuspended(true);
  bool ran = false;
  std::optional<RemoteServiceSyncError::Kind> refused;
  auto body = [&] { ran = true; };
  auto call = [&]() -> basis::Task<void> {
    try {
      co_await task->performOnRemoteTaskContextAsync<void>(body);
    } catch (const RemoteServiceSyncError& e) {
      refused = e.kind();
    }
  };
  basis::detach(call(), basis::DispatchQueue::main());
  fixture.loop.drain();
  EXPECT_FALSE(ran);
  EXPECT_EQ(refused, RemoteServiceSyncError::Kind::syncSuspended);
  bool finalized = false;
  auto finalBody = [&] { finalized = true; };
  auto finalCall = [&]() -> basis::Task<void> {
    co_await task->performOnRemoteTaskContextForFinalizationAsync<void>(finalBody);
  };
  basis::detach(finalCall(), basis::DispatchQueue::main());
  fixture.loop.drain();
  EXPECT_TRUE(finalized);
}

TEST_F(AccountTask, ConflictsOfARunAreReportedPerRecordWhenItEnds) {
  auto task = started(QStringLiteral("A"));
  task->onStart = [](FakeAccountTask&) {};
  runOnce(task);
  auto context = task->taskContext();
  context->performAndWait([&] {
    for (const QString title : {QStringLiteral("Friends"), QStringLiteral("Work")}) {
      auto book =
          std::dynamic_pointer_cast<BookMO>(context->insertNewObject(QStringLiteral("Book")));
      book->setTitleStr(title);
      auto mirror = std::dynamic_pointer_cast<SyncableObjectMO>(
          context->insertNewObject(QStringLiteral("SyncableBook")));
      mirror->setObjectData(book);
      task->addConflict(mirror, title == u"Work" ? QStringLiteral("Forbidden") : QString(), 403);
    }
  });
  EXPECT_EQ(task->conflictCount(), 2);
  task->syncCompletedOrFailedWithNewState(S::idle);
  fixture.loop.drain();
  EXPECT_EQ(task->conflictCount(), 0);
  // Each record reports its own conflict: with its reason, or as a conflict of the record.
  EXPECT_EQ(recordTasks->conflicts.value(QStringLiteral("Forbidden")),
            QStringList{QStringLiteral("Work")});
  EXPECT_TRUE(recordTasks->containerConflict);
}

TEST_F(AccountTask, DeletingAndResolvingAreObservableAndTheAccountGoesWithItsTask) {
  auto task = started(QStringLiteral("D"));
  QStringList changes;
  auto record = [&](const basis::KeyValueChange& c) {
    changes.append(QStringLiteral("%1 %2>%3")
                       .arg(c.key)
                       .arg(int(c.oldValue.toBool().value_or(false)))
                       .arg(int(c.newValue.toBool().value_or(false))));
  };
  auto deleting = task->observeValue(QStringLiteral("isServiceDeleting"), record);
  auto resolving = task->observeValue(QStringLiteral("resolving"), record);

  // An engine that looks for its server; the end of the run stops the search on the main
  // queue.
  task->onStart = [](FakeAccountTask& t) {
    t.setIsResolving(true);
    t.syncCompletedOrFailedWithNewState(S::networkError);
  };
  runOnce(task);
  EXPECT_FALSE(task->isResolving());

  task->serviceWillBeDeleted();
  task->serviceWillBeDeleted();
  EXPECT_EQ(changes, (QStringList{"resolving 0>1", "resolving 1>0", "isServiceDeleting 0>1"}));

  // Leaving the task manager removes the account with what it owns.
  recordTasks->mainContext = main();
  installAccountServices({nullptr, nullptr, makeAccountQueries()});
  manager->removeTask(task);
  fixture.loop.drain();
  EXPECT_TRUE(service->isDeleted() || !service->managedObjectContext());
  installAccountServices({});
}

TEST_F(AccountTask, InstalledEnginesMakeTheirAccountsTasks) {
  installSyncEngines();
  auto made = manager->newTaskForRemoteService(account(QStringLiteral("C")), false, false, 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<CardDAVSyncTask>(made));
}

TEST(RemoteServiceSyncErrors, DescriptionsAndStates) {
  using K = RemoteServiceSyncError::Kind;
  EXPECT_EQ(RemoteServiceSyncError(K::internalErrorWithReason).errorDescription(),
            QStringLiteral("Internal error"));
  EXPECT_EQ(
      RemoteServiceSyncError(K::internalErrorWithReason, QStringLiteral("x")).errorDescription(),
      QStringLiteral("x"));
  EXPECT_EQ(RemoteServiceSyncError(K::syncSuspended).asErrorState(), S::retryLater);
  EXPECT_EQ(RemoteServiceSyncError(K::syncPostponed).asErrorState(), S::idle);
  EXPECT_EQ(RemoteServiceSyncError(K::remoteServiceDeleted).asErrorState(), S::networkError);
  EXPECT_EQ(RemoteServiceSyncError(K::remoteServiceDisabled).asErrorState(), S::disabled);
  EXPECT_FALSE(RemoteServiceSyncError(K::serverError, QStringLiteral("a")) ==
               RemoteServiceSyncError(K::serverError, QStringLiteral("b")));
}

} // namespace
