// The task base: its fields, tickles, termination hand-shake, task context, check-ins,
// tracking for the interface and the block runners.

#include "TaskTestSupport.h"

#include "ZentactModel/Entities/OtherRecords.h"
#include "basis/tasks/TaskHandle.h"

namespace {

using namespace tasktest;

// What an awaited operation ended with.
struct Outcome {
  bool done = false;
  std::exception_ptr error;
};

basis::Task<void> capture(basis::Task<int> task, Outcome* out) {
  try {
    co_await std::move(task);
  } catch (...) {
    out->error = std::current_exception();
  }
  out->done = true;
}

class ServiceTaskBase : public TaskFixture {
protected:
  // A background task with a live task context (as during a run).
  std::shared_ptr<CountingTask> backgroundTask() {
    auto task = std::make_shared<CountingTask>(QStringLiteral("BG"), true);
    manager->addTask(task, nullptr);
    manager->blockTask(task);
    task->prepareToRun();
    task->run();
    return task;
  }
  // A new saved-or-not note object in the task context (a plain record of the store).
  store::ManagedObjectPtr insertIn(const store::ManagedObjectContextPtr& context) {
    store::ManagedObjectPtr object;
    context->performAndWait([&] { object = context->insertNewObject(QStringLiteral("Label")); });
    return object;
  }
};

TEST_F(ServiceTaskBase, NewTaskDefaultsAndYielding) {
  CountingTask task(QString{});
  task.setUid(QString());
  EXPECT_EQ(task.name(), QStringLiteral("No Name"));
  EXPECT_EQ(task.uid(), QString());
  EXPECT_EQ(task.sleepInterval(), 10.0);
  EXPECT_EQ(task.idlePriority(), 0.0);
  EXPECT_EQ(task.lastRunDate(), basis::Date::distantPast());
  EXPECT_EQ(task.nextWakeup(), now());
  task.setLastRunDate(now());
  advance(0.4);
  EXPECT_FALSE(task.timeToYield());
  task.setIdlePriority(0.25);
  EXPECT_TRUE(task.timeToYield());
}

TEST_F(ServiceTaskBase, HeldObserverTokensEndOneByOneOrAllTogether) {
  CountingTask task(QStringLiteral("T"));
  int ended = 0;
  const auto first = task.addObserverToken(basis::ObservationToken([&] { ++ended; }));
  const auto second = task.addObserverToken(basis::ObservationToken([&] { ++ended; }));
  EXPECT_EQ(task.addObserverToken(basis::ObservationToken()), 0u) << "an empty token is ignored";
  task.addObserverToken(basis::ObservationToken([&] { ++ended; }));
  task.removeObserverToken(second);
  EXPECT_EQ(ended, 1);
  task.removeObserverToken(second);
  task.removeObserverToken(0);
  EXPECT_EQ(ended, 1) << "unknown handles have no effect";
  EXPECT_EQ(task.observerTokenCount(), 2u);
  task.removeAllObserverTokens();
  EXPECT_EQ(ended, 3);
  task.removeObserverToken(first);
  EXPECT_EQ(ended, 3);
}

TEST_F(ServiceTaskBase, DelayedTickleRecordsOnlyLongDelaysAndStoppedTasksIgnoreTickles) {
  auto task = std::make_shared<CountingTask>(QStringLiteral("T"));
  manager->addTask(task, nullptr);
  task->delayedTickle(5);
  EXPECT_FALSE(task->lastDelayedTickle());
  task->delayedTickle(6);
  EXPECT_EQ(task->lastDelayedTickle(), now());
  EXPECT_NEAR(task->nextWakeup().timeIntervalSince(now()), 6, 1e-6);

  task->setIsSuspended(true);
  const auto before = task->nextWakeup();
  task->tickle();
  fixture.loop.drain();
  EXPECT_EQ(task->nextWakeup(), before);
}

TEST_F(ServiceTaskBase, BlockMovesOnlyForegroundTasks) {
  auto background = std::make_shared<CountingTask>(QStringLiteral("B"), true);
  auto foreground = std::make_shared<CountingTask>(QStringLiteral("F"));
  manager->addTask(background, nullptr);
  manager->addTask(foreground, nullptr);
  background->block();
  foreground->block();
  EXPECT_FALSE(background->isBlocked());
  EXPECT_TRUE(foreground->isBlocked());
}

TEST_F(ServiceTaskBase, TerminationReportsToOwnerThenToTheOldDelegate) {
  auto task = std::make_shared<CountingTask>(QStringLiteral("T"));
  manager->addTask(task, delegate);
  manager->removeTask(task);
  fixture.loop.drain();
  EXPECT_TRUE(manager->terminatingTasks().isEmpty()) << "the owner heard at once";
  EXPECT_EQ(delegate->calls, QStringList{QStringLiteral("terminated T")});
  task->terminate();
  fixture.loop.drain();
  EXPECT_EQ(delegate->calls.size(), 1) << "a second terminate does nothing";
}

TEST_F(ServiceTaskBase, SyncingTaskCompletesTerminationAfterFifteenSecondsWithWarning) {
  auto task = std::make_shared<CountingTask>(QStringLiteral("S"));
  task->syncing = true;
  manager->addTask(task, nullptr);
  manager->removeTask(task);
  advance(14);
  EXPECT_EQ(manager->terminatingTasks().size(), 1);
  advance(1);
  EXPECT_TRUE(manager->terminatingTasks().isEmpty());
  EXPECT_EQ(log.count(QStringLiteral(
                "Task No Name failed to notify termination completion after 15 seconds")),
            1);
}

TEST_F(ServiceTaskBase, ReplacementWaitsForTheOldTaskToFinishTerminating) {
  auto old = std::make_shared<CountingTask>(QStringLiteral("U"));
  old->syncing = true;
  manager->addTask(old, nullptr);
  manager->removeTask(old);
  auto fresh = std::make_shared<CountingTask>(QStringLiteral("U"));
  manager->addTask(fresh, nullptr);
  EXPECT_TRUE(manager->nextEnabledTasks().isEmpty());
  advance(15);
  EXPECT_EQ(fresh->runs, 1);
}

TEST_F(ServiceTaskBase, TaskContextIsASiblingAndForegroundTasksUseTheMainContext) {
  auto foreground = std::make_shared<CountingTask>(QStringLiteral("F"));
  manager->addTask(foreground, nullptr);
  EXPECT_EQ(foreground->taskContext(), main());
  EXPECT_TRUE(foreground->isCurrentTaskContext(main()));

  auto task = backgroundTask();
  auto context = task->taskContext();
  ASSERT_TRUE(context);
  EXPECT_NE(context, main());
  EXPECT_FALSE(context->parent()) << "attached to the store, not a child of the main context";
  EXPECT_TRUE(task->isObservingTaskContextSaves());

  auto terminated = std::make_shared<CountingTask>(QStringLiteral("X"), true);
  terminated->terminate();
  EXPECT_FALSE(terminated->taskContext());
}

TEST_F(ServiceTaskBase, CheckInSavesOnTheThirdChange) {
  auto task = backgroundTask();
  auto context = task->taskContext();
  insertIn(context);
  bool saved[4] = {};
  context->performAndWait([&] {
    for (bool& s : saved) s = task->checkInChangeToDBIfNeeded();
  });
  EXPECT_FALSE(saved[0]);
  EXPECT_FALSE(saved[1]);
  EXPECT_TRUE(saved[2]);
  EXPECT_FALSE(saved[3]) << "the count starts again after a save";
}

TEST_F(ServiceTaskBase, TrackedObjectsArePostedAtThreeTimesTheThreshold) {
  auto task = backgroundTask();
  auto context = task->taskContext();
  context->performAndWait([&] {
    for (int i = 0; i < 89; ++i)
      task->trackForPendingUIRefresh(context->insertNewObject(QStringLiteral("Label")));
  });
  fixture.loop.drain();
  EXPECT_EQ(task->trackedObjectCount(), 89);
  EXPECT_TRUE(manager->updatedObjectIDs().isEmpty());
  context->performAndWait(
      [&] { task->trackForPendingUIRefresh(context->insertNewObject(QStringLiteral("Label"))); });
  fixture.loop.drain();
  EXPECT_EQ(task->trackedObjectCount(), 0);
  EXPECT_EQ(manager->updatedObjectIDs().size(), 90);
}

TEST_F(ServiceTaskBase, TemporaryObjectsStayTrackedUntilSaved) {
  auto task = backgroundTask();
  auto context = task->taskContext();
  context->performAndWait([&] {
    auto object = context->insertNewObject(QStringLiteral("Label"));
    task->trackForPendingUIRefresh(object);
    // Below the threshold and not immediate: only pending changes are processed.
    EXPECT_FALSE(task->postPendingObjectsToUIForRefreshImmediately(false));
    EXPECT_EQ(task->trackedObjectCount(), 1);
    // Immediate: saved first, so the object's identifier is permanent and posted.
    EXPECT_TRUE(task->postPendingObjectsToUIForRefreshImmediately(true));
    EXPECT_EQ(task->trackedObjectCount(), 0);
  });
  fixture.loop.drain();
  // An immediate post reaches the delegate in the next turn of the main queue.
  ASSERT_EQ(delegate->otherBatches.size(), 1);
  EXPECT_EQ(delegate->otherBatches.first().size(), 1);
}

TEST_F(ServiceTaskBase, BlocksAfterCleanupAndAfterTerminationDrainedNeverRun) {
  auto task = backgroundTask();
  auto context = task->taskContext();
  task->cleanup();
  bool ran = false;
  task->performOnTaskContext([&] { ran = true; });
  fixture.loop.drain();
  EXPECT_FALSE(ran);

  auto other = backgroundTask();
  other->taskContext();
  bool finalized = false;
  manager->removeTask(other);
  other->performOnTaskContextForFinalization([&] { finalized = true; });
  fixture.loop.drain();
  EXPECT_TRUE(other->taskContextTerminationDrained());
  bool late = false;
  other->performOnTaskContextForFinalization([&] { late = true; });
  fixture.loop.drain();
  EXPECT_FALSE(late);
  (void)finalized;
}

TEST_F(ServiceTaskBase, EffectiveContextIsMainWhileNotSyncing) {
  auto task = backgroundTask();
  bool onMain = false;
  task->performOnEffectiveContext([&] { onMain = basis::DispatchQueue::isMainThread(); });
  fixture.loop.drain();
  EXPECT_TRUE(onMain);
}

TEST_F(ServiceTaskBase, AwaitablePerformersFailWithTheContextUnavailableError) {
  auto task = backgroundTask();
  task->cleanup();
  bool called = false;
  auto body = [&]() -> int {
    called = true;
    return 1;
  };
  Outcome out;
  basis::detach(capture(task->performOnTaskContextAsync<int>(body), &out),
                basis::DispatchQueue::main());
  fixture.loop.drain();
  ASSERT_TRUE(out.done);
  try {
    std::rethrow_exception(out.error);
  } catch (const basis::ErrorException& e) {
    EXPECT_EQ(e.error().code(), -1);
    EXPECT_TRUE(e.error().domain().isEmpty());
  }
  EXPECT_FALSE(called);
}

TEST_F(ServiceTaskBase, FailingBlockRestoresTheDepthAndTheExecutingTask) {
  auto task = backgroundTask();
  auto body = []() -> int { throw basis::Exception(QStringLiteral("boom")); };
  Outcome out;
  basis::detach(capture(task->performOnTaskContextAsync<int>(body), &out),
                basis::DispatchQueue::main());
  fixture.loop.drain();
  ASSERT_TRUE(out.done && out.error);
  EXPECT_EQ(task->performingWithinTaskContext(), 0);
  std::shared_ptr<ServiceTask> executing;
  task->taskContext()->performAndWait([&] { executing = executingTaskForCurrentThread(); });
  EXPECT_FALSE(executing);

  // The main-context form runs in a later turn and clears its flag on failure too.
  bool ran = false;
  auto failing = [&]() -> int {
    ran = true;
    throw basis::Exception(QStringLiteral("main"));
  };
  Outcome mainOut;
  basis::detach(capture(task->performOnMainContextAsync<int>(failing), &mainOut),
                basis::DispatchQueue::main());
  EXPECT_FALSE(ran);
  fixture.loop.drain();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(task->performingWithinMainContext());
  EXPECT_TRUE(mainOut.done && mainOut.error);
}

TEST_F(ServiceTaskBase, SavesOfOtherContextsDoNotCountAsCheckIns) {
  auto task = backgroundTask();
  auto context = task->taskContext();
  context->performAndWait([&] {
    task->checkInChangeToDBIfNeeded();
    EXPECT_EQ(task->pendingChangesForDBCheckin(), 1);
  });
  main()->insertNewObject(QStringLiteral("Label"));
  ASSERT_TRUE(main()->save());
  context->performAndWait([&] { EXPECT_EQ(task->pendingChangesForDBCheckin(), 1); });
  insertIn(context);
  context->performAndWait([&] {
    ASSERT_TRUE(context->save());
    EXPECT_EQ(task->pendingChangesForDBCheckin(), 0) << "the observer recorded the own save";
  });
}

TEST_F(ServiceTaskBase, RefreshedObjectOnlyForLiveObjectsOfTheTaskContext) {
  auto task = backgroundTask();
  auto context = task->taskContext();
  auto object = insertIn(context);
  context->performAndWait([&] {
    EXPECT_EQ(task->refreshedTaskContextManagedObjectFrom(object), object);
    EXPECT_FALSE(task->refreshedTaskContextManagedObjectFrom(nullptr));
    context->deleteObject(object);
    EXPECT_FALSE(task->refreshedTaskContextManagedObjectFrom(object));
  });
  auto foreign = main()->insertNewObject(QStringLiteral("Label"));
  context->performAndWait(
      [&] { EXPECT_FALSE(task->refreshedTaskContextManagedObjectFrom(foreign)); });
}

} // namespace
