// The task manager's scheduler on the virtual clock: the wake-up timer, the choice of the
// task to start, caps, isolation, user activity, the blocked-task monitor and removal.

#include "TaskTestSupport.h"

namespace {

using namespace tasktest;

class Scheduler : public TaskFixture {};

TEST_F(Scheduler, TimerIdlesWithoutTasksAndTicksEverySecondWhileSuspended) {
  manager->setNextWakeup();
  EXPECT_EQ(manager->wakeupFireDate(), basis::Date::distantFuture());

  auto task = std::make_shared<CountingTask>(QStringLiteral("T"));
  manager->addTask(task, nullptr);
  manager->suspendTasks();
  manager->setNextWakeup();
  EXPECT_NEAR(manager->wakeupFireDate().timeIntervalSince(now()), 1.0, 1e-6);
  advance(3);
  EXPECT_EQ(task->runs, 0);
  manager->resumeTasks();
  advance(0.5);
  EXPECT_EQ(task->runs, 1);
}

TEST_F(Scheduler, OrderOfOverdueTasksByIdlePriorityThenLastRun) {
  const basis::Date at = now();
  CountingTask a(QStringLiteral("A")), b(QStringLiteral("B"));
  a.setNextWakeup(at.addingTimeInterval(-5));
  b.setNextWakeup(at.addingTimeInterval(-1));
  a.setIdlePriority(0.25);
  EXPECT_GT(TaskManager::compareWakeupTime(a, b, at), 0);
  a.setIdlePriority(0);
  a.setLastRunDate(at.addingTimeInterval(-10));
  b.setLastRunDate(at.addingTimeInterval(-100));
  EXPECT_GT(TaskManager::compareWakeupTime(a, b, at), 0) << "the task that ran longer ago first";
  // Not both overdue: the earlier due time first.
  b.setNextWakeup(at.addingTimeInterval(30));
  EXPECT_LT(TaskManager::compareWakeupTime(a, b, at), 0);
}

TEST_F(Scheduler, DisabledAccountSortsLastAndNeverStarts) {
  auto enabled = accountTask(account(QStringLiteral("ON")));
  auto off = account(QStringLiteral("OFF"));
  off->setServiceEnabledBool(false);
  ASSERT_TRUE(main()->save());
  auto disabled = accountTask(off);
  disabled->setNextWakeup(now().addingTimeInterval(-100));
  enabled->setNextWakeup(now().addingTimeInterval(50));
  EXPECT_LT(TaskManager::compareWakeupTime(*enabled, *disabled, now()), 0);
  manager->addTask(disabled, nullptr);
  advance(5);
  EXPECT_EQ(disabled->starts, 0);
  EXPECT_TRUE(manager->nextEnabledTasks().isEmpty());
}

TEST_F(Scheduler, FirstWakeupAllowsAccountsDueWithinThreeMinutesOnly) {
  auto task = accountTask(account(QStringLiteral("A")));
  task->setNextWakeup(now().addingTimeInterval(120));
  auto plain = std::make_shared<CountingTask>(QStringLiteral("P"));
  plain->setNextWakeup(now().addingTimeInterval(120));
  manager->addTask(task, nullptr);
  manager->addTask(plain, nullptr);
  manager->wakeup();
  fixture.loop.drain();
  EXPECT_EQ(task->starts, 1);
  EXPECT_EQ(plain->runs, 0);

  // After the first start, a task due in 2 seconds waits until it is due within 1.
  plain->setNextWakeup(now().addingTimeInterval(2));
  manager->wakeup();
  EXPECT_EQ(plain->runs, 0);
  advance(1.0);
  manager->wakeup();
  EXPECT_EQ(plain->runs, 1);
}

TEST_F(Scheduler, CapsConcurrentAccountSyncs) {
  // Six account tasks stay blocked in their runs (their engine step waits).
  QList<std::shared_ptr<FakeAccountTask>> running;
  for (int i = 0; i < 6; ++i) {
    auto t = accountTask(account(QStringLiteral("R%1").arg(i)));
    t->onStart = [](FakeAccountTask&) {};
    manager->addTask(t, nullptr);
    running.append(t);
  }
  for (int i = 0; i < 6; ++i) manager->wakeup();
  ASSERT_EQ(manager->blockedList().size(), 6);

  auto seventh = accountTask(account(QStringLiteral("S")));
  seventh->onStart = [](FakeAccountTask&) {};
  manager->addTask(seventh, nullptr);
  seventh->setNextWakeup(now());
  manager->wakeup();
  EXPECT_EQ(seventh->starts, 0);
  const auto since = seventh->postponedSince();
  ASSERT_TRUE(since);
  EXPECT_NEAR(seventh->nextWakeup().timeIntervalSince(now()), 10, 1e-6);
  advance(10);
  manager->wakeup();
  EXPECT_EQ(seventh->postponedSince(), since) << "set once";

  // A manual refresh still starts, and so do local changes whatever the count.
  seventh->prepareManualRefreshForSyncingTasks(false);
  manager->wakeup();
  EXPECT_EQ(seventh->starts, 1);
  auto local = accountTask(account(QStringLiteral("L")));
  manager->addTask(local, nullptr);
  local->setNextSyncStartReason(SyncStartReason::localChanges);
  for (int i = 0; i < 8; ++i) {
    auto t = accountTask(account(QStringLiteral("X%1").arg(i)));
    t->onStart = [](FakeAccountTask&) {};
    t->setNextSyncStartReason(SyncStartReason::manualRefresh);
    manager->addTask(t, nullptr);
    manager->wakeup();
  }
  ASSERT_GE(manager->totalBackgroundTaskCurrentlySyncing(), 15u);
  manager->wakeup();
  EXPECT_EQ(local->starts, 1);
}

TEST_F(Scheduler, IsolatedTaskWaitsForBackgroundSyncs) {
  auto sync = accountTask(account(QStringLiteral("A")));
  sync->onStart = [](FakeAccountTask&) {};
  manager->addTask(sync, nullptr);
  manager->wakeup();
  ASSERT_TRUE(sync->isSyncInProgress());
  auto isolated = std::make_shared<CountingTask>(QStringLiteral("I"));
  isolated->isolated = true;
  manager->addTask(isolated, nullptr);
  manager->wakeup();
  EXPECT_EQ(isolated->runs, 0);
  EXPECT_NEAR(isolated->nextWakeup().timeIntervalSince(now()), 5, 1e-6);
  sync->syncCompletedOrFailedWithNewState(RemoteServiceState::idle);
  fixture.loop.drain();
  advance(5);
  EXPECT_EQ(isolated->runs, 1);
}

TEST_F(Scheduler, IdlePriorityTaskWaitsForThePausedUser) {
  auto task = std::make_shared<CountingTask>(QStringLiteral("I"));
  task->setIdlePriority(0.25);
  manager->addTask(task, nullptr);
  manager->userActivity(now());
  manager->userActivity(now().addingTimeInterval(0.02));
  EXPECT_EQ(manager->userActivityCount(), 1) << "two reports 0.02 s apart count once";
  manager->wakeup();
  EXPECT_EQ(task->runs, 0);
  manager->userActivity(std::nullopt);
  manager->wakeup();
  EXPECT_EQ(task->runs, 1);
}

TEST_F(Scheduler, MonitorReportsLongBlockedTasks) {
  auto task = std::make_shared<CountingTask>(QStringLiteral("B"), true);
  task->setNextWakeup(basis::Date::distantFuture());
  manager->addTask(task, nullptr);
  manager->blockTask(task);
  // Wake-ups keep the manager running while the task stays blocked for 50 minutes.
  for (int minute = 0; minute < 50; ++minute) {
    advance(60);
    manager->wakeup();
  }
  EXPECT_EQ(task->hangs, 1);
  EXPECT_TRUE(log.lines().contains(
      QStringLiteral("TaskManager: task No Name (B) has been blocked for 45 minutes.")))
      << log.lines().join(u'\n').toStdString();
}

TEST_F(Scheduler, MonitorStaysQuietWhenTheManagerDidNotRun) {
  auto task = std::make_shared<CountingTask>(QStringLiteral("B"), true);
  task->setNextWakeup(basis::Date::distantFuture());
  manager->addTask(task, nullptr);
  manager->blockTask(task);
  advance(50 * 60);
  manager->monitorBlockedTasks();
  EXPECT_EQ(task->hangs, 0);
}

TEST_F(Scheduler, TickleWithDefaultDelayAndBlockedAccountTaskNotesSync) {
  auto task = accountTask(account(QStringLiteral("A")));
  task->onStart = [](FakeAccountTask&) {};
  manager->addTask(task, nullptr);
  manager->wakeup();
  ASSERT_TRUE(manager->taskIsBlocked(task.get()));
  manager->tickleTask(task, -1);
  EXPECT_NEAR(task->nextWakeup().timeIntervalSince(now()), 15, 1e-6);
  // A sync noted during a run without changes marks nothing for a background task.
  EXPECT_FALSE(task->resyncNeeded());
}

TEST_F(Scheduler, ThrowingTaskFailsAloneAndOthersRun) {
  auto bad = std::make_shared<CountingTask>(QStringLiteral("BAD"));
  bad->onRun = [](CountingTask&) { throw basis::Exception(QStringLiteral("broken")); };
  auto good = std::make_shared<CountingTask>(QStringLiteral("GOOD"));
  good->setNextWakeup(now().addingTimeInterval(1));
  manager->addTask(bad, nullptr);
  manager->addTask(good, nullptr);
  manager->wakeup();
  EXPECT_EQ(bad->runs, 1);
  EXPECT_FALSE(bad->isTaskRunning());
  advance(2);
  EXPECT_EQ(good->runs, 1);
  EXPECT_EQ(log.count(QStringLiteral("TaskManager: task No Name (BAD) failed: broken")), 1);
}

TEST_F(Scheduler, NetworkReturnNudgesRecentShortIntervalAccounts) {
  auto shortOne = account(QStringLiteral("S"), kCardDAVServiceName, 900);
  auto longOne = account(QStringLiteral("L"), kCardDAVServiceName, 3600);
  for (const auto& a : {shortOne, longOne}) a->setLastSuccessfulSyncStartTime(now());
  ASSERT_TRUE(main()->save());
  auto s = accountTask(shortOne), l = accountTask(longOne);
  s->setNextWakeup(basis::Date::distantFuture());
  l->setNextWakeup(basis::Date::distantFuture());
  manager->addTask(s, nullptr);
  manager->addTask(l, nullptr);
  manager->setInternetReachable(false);
  manager->setInternetReachable(true);
  fixture.loop.drain();
  EXPECT_NEAR(s->nextWakeup().timeIntervalSince(now()), 3, 1e-6);
  EXPECT_EQ(l->nextWakeup(), basis::Date::distantFuture());
}

} // namespace
