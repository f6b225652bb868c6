// The task manager's saves of the main-queue context, conflicts, the deferred notice of a
// deleted account, the cache flush, the publication of sync changes, the delegate's
// coalesced notices and the completed outcomes of account runs.

#include "TaskTestSupport.h"

#include "ZentactModel/Entities/SyncableObjectMO.h"

namespace {

using namespace tasktest;

class ManagerSaves : public TaskFixture {
protected:
  // An unsaved change in the main-queue context.
  store::ManagedObjectPtr change() { return main()->insertNewObject(QStringLiteral("Label")); }
  ~ManagerSaves() override { SyncableObjectMO::editInProgress(false); }
};

TEST_F(ManagerSaves, EditsBlockSavesUnlessForcedForUserEdits) {
  change();
  SyncableObjectMO::editInProgress(true);
  EXPECT_FALSE(manager->saveDBIfPossibleByForce(false));
  EXPECT_FALSE(manager->saveDBIfPossibleByForce(true));
  EXPECT_TRUE(main()->hasChanges());
  EXPECT_TRUE(manager->saveDBIfPossibleByForce(true, true));
  EXPECT_FALSE(main()->hasChanges());
}

TEST_F(ManagerSaves, BackgroundSyncAllowsSavesWithoutDeletionsOnly) {
  auto sync = accountTask(account(QStringLiteral("A")));
  sync->onStart = [](FakeAccountTask&) {};
  manager->addTask(sync, nullptr);
  manager->wakeup();
  ASSERT_TRUE(manager->isBackgroundTaskSyncInProgress(false));
  advance(10);
  auto object = change();
  EXPECT_TRUE(manager->saveDBIfPossibleByForce(false));
  EXPECT_FALSE(main()->hasChanges());
  advance(10);
  main()->deleteObject(object);
  EXPECT_FALSE(manager->saveDBIfPossibleByForce(false));
  EXPECT_TRUE(main()->hasChanges());
}

TEST_F(ManagerSaves, SaveTimingFollowsTheUser) {
  change();
  ASSERT_TRUE(manager->saveDBIfPossibleByForce(false));
  advance(3);
  change();
  manager->userActivity(now().addingTimeInterval(-0.5));
  EXPECT_FALSE(manager->saveDBIfPossibleByForce(false)) << "typed 0.5 s ago, saved 3 s ago";
  manager->userActivity(std::nullopt);
  manager->userActivity(now().addingTimeInterval(-2));
  EXPECT_TRUE(manager->saveDBIfPossibleByForce(false)) << "idle for 2 s";
}

TEST_F(ManagerSaves, SuspendedSavesBlockForThirtyMinutesAndLaunchGatesSaves) {
  manager->suspendAutomaticDBSaves();
  advance(20 * 60);
  change();
  EXPECT_FALSE(manager->saveDBIfPossibleByForce(true));
  advance(11 * 60);
  EXPECT_TRUE(manager->saveDBIfPossibleByForce(true));

  delegate->launched = false;
  change();
  EXPECT_FALSE(manager->saveDBIfPossibleByForce(true));
  EXPECT_TRUE(main()->hasChanges());
}

TEST_F(ManagerSaves, ConflictsDrainOnce) {
  manager->collectConflictTitle(QStringLiteral("Ann"), false, QStringLiteral("notes_stripped"));
  manager->collectConflictForObjects({main()->insertNewObject(QStringLiteral("SyncableContact"))},
                                     std::nullopt);
  auto summary = manager->drainConflictSummary();
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->conflictsByReason().value(QStringLiteral("notes_stripped")),
            QSet<QString>{QStringLiteral("Ann")});
  EXPECT_FALSE(summary->hasContainerConflicts());
  EXPECT_FALSE(manager->drainConflictSummary());
  manager->collectConflictTitle(std::nullopt, true, QStringLiteral("x"));
  EXPECT_FALSE(manager->drainConflictSummary()) << "a title and a reason are both needed";
}

TEST_F(ManagerSaves, DeletionNoticeWaitsForTheSaveThatIncludesIt) {
  auto a = account(QStringLiteral("DEL"));
  change();
  main()->deleteObject(a);
  EXPECT_FALSE(manager->informDelegateRemoteServiceDidDeleteAfterDatabaseSaveForRemoteService(a));
  EXPECT_FALSE(delegate->calls.contains(QStringLiteral("lifecycle 5 - 0")));
  ASSERT_TRUE(manager->saveDBIfPossibleByForce(true));
  EXPECT_TRUE(delegate->calls.contains(QStringLiteral("lifecycle 5 - 0")));
}

TEST_F(ManagerSaves, RolledBackDeletionSendsNoNotice) {
  auto a = account(QStringLiteral("KEEP"));
  change();
  main()->deleteObject(a);
  manager->informDelegateRemoteServiceDidDeleteAfterDatabaseSaveForRemoteService(a);
  main()->rollback();
  delegate->launched = false; // no save attempt: the manager only looks at the clean context
  manager->saveDBIfPossibleByForce(true);
  EXPECT_FALSE(delegate->calls.contains(QStringLiteral("lifecycle 5 - 0")));
  EXPECT_FALSE(manager->pendingRemoteServiceDidDeleteObjectID());
}

TEST_F(ManagerSaves, CachesFlushAfterFiveMinutesIdleOrTenMinutesAtTheFirstPause) {
  advance(299);
  manager->clearTaskCacheIfNeeded();
  EXPECT_FALSE(delegate->calls.contains(QStringLiteral("flush")));
  advance(1);
  manager->clearTaskCacheIfNeeded();
  EXPECT_EQ(delegate->calls.count(QStringLiteral("flush")), 1);
  // An active user keeps the caches up to ten minutes, then they go at a 5-second pause.
  for (int i = 0; i < 600; i += 4) {
    advance(4);
    manager->userActivity(now());
    manager->clearTaskCacheIfNeeded();
  }
  EXPECT_EQ(delegate->calls.count(QStringLiteral("flush")), 1);
  advance(5);
  manager->clearTaskCacheIfNeeded();
  EXPECT_EQ(delegate->calls.count(QStringLiteral("flush")), 2);
}

class Publication : public TaskFixture {
protected:
  QSet<store::ObjectID> savedIDs(int count) {
    QSet<store::ObjectID> ids;
    QList<store::ManagedObjectPtr> objects;
    for (int i = 0; i < count; ++i)
      objects.append(main()->insertNewObject(QStringLiteral("Label")));
    EXPECT_TRUE(main()->save());
    for (const auto& o : objects) ids.insert(o->objectID());
    return ids;
  }
};

TEST_F(Publication, ClosedAdmissionDropsReports) {
  manager->closeSyncChangePublicationAdmission();
  manager->informDelegateObjectsReceivedDuringSync(savedIDs(1), false);
  EXPECT_TRUE(manager->updatedObjectIDs().isEmpty());
  TaskManager::openSyncChangePublicationAdmissionAfterStoreReplacement();
  EXPECT_TRUE(manager->acceptsSyncChangePublications());
}

TEST_F(Publication, ReportsCoalesceIntoOneBatchAfterTheQuietPeriod) {
  for (int i = 0; i < 3; ++i) manager->informDelegateObjectsReceivedDuringSync(savedIDs(1), false);
  advance(5.4);
  EXPECT_TRUE(delegate->otherBatches.isEmpty());
  advance(0.2);
  ASSERT_EQ(delegate->otherBatches.size(), 1);
  EXPECT_EQ(delegate->otherBatches.first().size(), 3);
  EXPECT_EQ(log.count(QStringLiteral("TaskManager: [DBCHANGES] informing of cloudkit changes: 3")),
            1);
}

TEST_F(Publication, ImmediateReportArrivesInTheNextTurnAndDeletedObjectsAreSkipped) {
  auto ids = savedIDs(2);
  const auto gone = *ids.begin();
  main()->deleteObject(main()->objectWithID(gone));
  ASSERT_TRUE(main()->save());
  manager->informDelegateObjectsReceivedDuringSync(ids, true);
  EXPECT_TRUE(delegate->otherBatches.isEmpty());
  fixture.loop.drain();
  ASSERT_EQ(delegate->otherBatches.size(), 1);
  EXPECT_EQ(delegate->otherBatches.first().size(), 1);
  EXPECT_TRUE(manager->updatedObjectIDs().isEmpty());
  EXPECT_EQ(manager->checkforDBChangesAndPostImmediately(false), 0);
}

TEST_F(Publication, BoundedFlushTellsTheHostEvenWithNothingPending) {
  delegate->bounded = true;
  manager->flushPendingSyncChangesToUI();
  EXPECT_EQ(delegate->calls.count(QStringLiteral("host")), 1);
  delegate->bounded = std::nullopt;
  manager->flushPendingSyncChangesToUI();
  EXPECT_EQ(delegate->calls.count(QStringLiteral("host")), 1);
}

TEST_F(Publication, BoundedDeliveriesKeepTwoSecondsApartWhileABackgroundTaskWaits) {
  delegate->bounded = true;
  auto task = std::make_shared<CountingTask>(QStringLiteral("BG"), true);
  task->setNextWakeup(basis::Date::distantFuture());
  manager->addTask(task, nullptr);
  manager->blockTask(task);
  manager->informDelegateObjectsReceivedDuringSync(savedIDs(1), true, nullptr);
  fixture.loop.drain();
  ASSERT_EQ(delegate->otherBatches.size(), 1);
  advance(0.5);
  manager->informDelegateObjectsReceivedDuringSync(savedIDs(1), false, nullptr);
  manager->checkforDBChangesAndPostImmediately(false);
  EXPECT_EQ(manager->syncChangePublicationState(), SyncChangePublicationState::scheduled);
  advance(1.4);
  EXPECT_EQ(delegate->otherBatches.size(), 1);
  advance(0.2);
  EXPECT_EQ(delegate->otherBatches.size(), 2) << "1.5 s after the request";
  manager->cancelPostingToUI();
}

TEST_F(Publication, CancelStopsAScheduledDelivery) {
  delegate->bounded = true;
  manager->informDelegateObjectsReceivedDuringSync(savedIDs(1), false, nullptr);
  manager->checkforDBChangesAndPostImmediately(false);
  ASSERT_EQ(manager->syncChangePublicationState(), SyncChangePublicationState::scheduled);
  manager->cancelPostingToUI();
  advance(10);
  EXPECT_TRUE(delegate->otherBatches.isEmpty());
  EXPECT_TRUE(manager->updatedObjectIDs().isEmpty());
}

TEST_F(Publication, BroadcastsCoalescePerKind) {
  for (int i = 0; i < 10; ++i) {
    manager->informDelegateInboxNotificationsChanged();
    advance(0.01);
  }
  EXPECT_EQ(log.count(QStringLiteral("[Database Controller] inbox  notificationChanged")), 10);
  advance(0.25);
  EXPECT_EQ(delegate->calls.count(QStringLiteral("inbox")), 1);

  auto a = account(QStringLiteral("A")), b = account(QStringLiteral("B"));
  manager->informDelegateInitialSyncCompletedToService(a);
  manager->informDelegateInitialSyncCompletedToService(b);
  advance(0.3);
  EXPECT_EQ(delegate->calls.filter(QStringLiteral("initial")),
            QStringList{QStringLiteral("initial B")});
}

TEST_F(Publication, LifecycleEventsOnlyForDelegatesThatTakeThem) {
  auto a = account(QStringLiteral("A"));
  manager->informDelegateRemoteServiceStatusChanged(a, true);
  EXPECT_TRUE(delegate->calls.contains(QStringLiteral("lifecycle 2 A 1")));
  delegate->lifecycle = false;
  manager->informDelegateRemoteServiceDidUpdate(a);
  EXPECT_FALSE(delegate->calls.contains(QStringLiteral("lifecycle 3 A 1")));
  main()->deleteObject(a);
  delegate->lifecycle = true;
  manager->informDelegateRemoteServiceStatusChanged(a, false);
  EXPECT_FALSE(delegate->calls.contains(QStringLiteral("lifecycle 2 A 0")));
}

class Outcomes : public TaskFixture {};

TEST_F(Outcomes, RefusedThenHealthyLogsOnceAndRemovalForgets) {
  auto service = account(QStringLiteral("ABC"));
  auto task = accountTask(service);
  manager->addTask(task, nullptr);
  task->setAccountAccessRefused(true);
  task->recordCompletedOutcomeWithState(RemoteServiceState::networkError, false, false);
  EXPECT_EQ(manager->completedServiceOutcomes().value(QStringLiteral("ABC")), 2);
  task->setAccountAccessRefused(false);
  task->recordCompletedOutcomeWithState(RemoteServiceState::idle, true, false);
  EXPECT_EQ(manager->completedServiceOutcomes().value(QStringLiteral("ABC")), 1);
  EXPECT_EQ(log.count(QStringLiteral("TaskManager published account sync evidence after provider "
                                     "finalization. account=\"CardDAV Synchronization\" "
                                     "account_uid=abc health=healthy")),
            1);
  // Staying healthy, a network error, and a state above 10 log nothing more.
  task->recordCompletedOutcomeWithState(RemoteServiceState::networkError, false, false);
  task->recordCompletedOutcomeWithState(static_cast<RemoteServiceState>(11), false, false);
  EXPECT_EQ(log.count(QStringLiteral("TaskManager published")), 2);

  auto impostor = accountTask(service);
  impostor->setCompletedSyncOutcome(CompletedSyncOutcome::refused);
  manager->publishCompletedOutcomeForTask(impostor, false, false);
  EXPECT_EQ(manager->completedServiceOutcomes().value(QStringLiteral("ABC")), 1);

  manager->removeTask(task);
  EXPECT_FALSE(manager->completedServiceOutcomes().contains(QStringLiteral("ABC")));
}

} // namespace
