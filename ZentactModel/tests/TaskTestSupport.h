#pragma once
// Shared pieces of the task framework's tests: an opened controller on a pumped main loop
// with its own task manager, a recording delegate, plain and account tasks whose runs
// are recorded, and accounts in the main-queue context.

#include "ModelTestSupport.h"
#include "RecordTestSupport.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Sync/ServiceTasks/RemoteServiceTask.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"
#include "basis/time/Clock.h"

#include <gtest/gtest.h>

namespace tasktest {

using namespace zentact;

struct RecordingDelegate : TaskManagerDelegate {
  QStringList calls;
  QList<QList<std::shared_ptr<SyncableObjectMO>>> changedBatches;
  QList<QList<store::ManagedObjectPtr>> otherBatches;
  std::optional<bool> bounded;
  std::optional<bool> launched;
  bool lifecycle = true;
  bool hostFlush = true;

  void taskManagerSyncableObjectsChangedDuringSyncRun(
      const QList<std::shared_ptr<SyncableObjectMO>>& objects) override {
    changedBatches.append(objects);
    calls.append(QStringLiteral("changed"));
  }
  void taskManagerCloudKitSyncableObjectsUpdatedDuringSyncRun(
      const QList<store::ManagedObjectPtr>& objects) override {
    otherBatches.append(objects);
    calls.append(QStringLiteral("others"));
  }
  void taskManagerInboxNotificationsChanged() override { calls.append(QStringLiteral("inbox")); }
  void taskManagerInitialSyncCompletedToRemoteService(const Service& s) override {
    calls.append(QStringLiteral("initial ") + (s ? s->uid() : QString()));
  }
  void taskManagerRequiresCacheFlush() override { calls.append(QStringLiteral("flush")); }
  std::uint64_t taskManagerPresentError(const basis::Error& e) override {
    calls.append(QStringLiteral("error ") + e.localizedDescription());
    return 0;
  }
  std::optional<bool> taskManagerShouldBoundSyncChangeDelivery() override { return bounded; }
  bool implementsFlushPendingHostSyncChanges() const override { return hostFlush; }
  void taskManagerFlushPendingHostSyncChanges() override { calls.append(QStringLiteral("host")); }
  std::optional<bool> taskManagerHasFinishedLaunchSequence() override { return launched; }
  bool implementsRemoteServiceLifecycleHost() const override { return lifecycle; }
  void remoteServiceLifecycleHost(RemoteServiceLifecycleEvent event, const Service& s,
                                  bool enabled) override {
    calls.append(QStringLiteral("lifecycle %1 %2 %3")
                     .arg(static_cast<int>(event))
                     .arg(s ? s->uid() : QStringLiteral("-"))
                     .arg(int(enabled)));
  }
  void taskDidCompleteTermination(ServiceTask& t) override {
    calls.append(QStringLiteral("terminated ") + t.uid());
  }
  void syncStateDidChange(RemoteServiceState state, ServiceTask&) override {
    calls.append(QStringLiteral("state ") + syncStateName(state));
  }
};

// A task whose runs are counted; what it does in a run is up to the test.
class CountingTask : public ServiceTask {
public:
  explicit CountingTask(QString uid, bool background = false) : background_(background) {
    setUid(uid);
  }
  // A run waits to be tickled again (its next wake-up moves to the distant future).
  void run() override {
    ServiceTask::run();
    ++runs;
    setNextWakeup(basis::Date::distantFuture());
    if (onRun) onRun(*this);
  }
  bool isBackgroundTask() const override { return background_; }
  bool needsToRunInIsolation() const override { return isolated; }
  bool isSyncInProgress() const override { return syncing; }
  void reportHang() override { ++hangs; }
  int runs = 0;
  int hangs = 0;
  bool isolated = false;
  bool syncing = false;
  std::function<void(CountingTask&)> onRun;

private:
  bool background_;
};

// An account task whose engine step is up to the test (by default it ends the run idle).
class FakeAccountTask : public RemoteServiceTask {
public:
  void startOfSync() override {
    RemoteServiceTask::startOfSync();
    ++starts;
    if (onStart)
      onStart(*this);
    else
      syncCompletedOrFailedWithNewState(RemoteServiceState::idle);
  }
  bool autoWakeupOnPushChangesUsingContext(const store::ManagedObjectContextPtr&) override {
    return push;
  }
  bool fallbackToPullIfPushMayNotBeAvailable() const override { return pullFallback; }
  int starts = 0;
  bool push = false;
  bool pullFallback = true;
  std::function<void(FakeAccountTask&)> onStart;
};

class TaskFixture : public ::testing::Test {
protected:
  TaskFixture() {
    secrets::installKeychains({keychain, std::make_shared<secrets::MemoryKeychain>()});
    installRecordServices({recordTasks, peers, queries});
    EXPECT_FALSE(fixture.open());
    manager = TaskManager::make(fixture.controller);
    TaskManager::setSharedManager(manager);
    manager->setDelegate(delegate);
  }
  ~TaskFixture() override {
    manager->terminate();
    fixture.loop.drain();
    TaskManager::setSharedManager(nullptr);
    installRecordServices({});
    secrets::installKeychains({});
  }
  basis::Date now() const { return basis::Clock::current().now(); }
  store::ManagedObjectContextPtr main() const {
    return fixture.controller->mainQueueObjectContext();
  }
  void advance(double seconds) { fixture.loop.advance(seconds); }

  // An enabled account of the kind in the main-queue context, saved.
  std::shared_ptr<RemoteServiceMO> account(const QString& uid,
                                           const QString& kind = kCardDAVServiceName,
                                           double interval = 900) {
    auto a = std::dynamic_pointer_cast<RemoteServiceMO>(
        main()->insertNewObject(QStringLiteral("RemoteService")));
    a->setValue(QStringLiteral("serviceName"), kind);
    a->setValue(QStringLiteral("uid"), uid);
    a->setServiceEnabledBool(true);
    a->setSyncIntervalDouble(interval);
    EXPECT_TRUE(main()->save());
    return a;
  }
  std::shared_ptr<FakeAccountTask> accountTask(const std::shared_ptr<RemoteServiceMO>& service) {
    auto task = std::make_shared<FakeAccountTask>();
    task->setUid(service->uid());
    task->setRemoteService(service);
    return task;
  }

  std::shared_ptr<secrets::MemoryKeychain> keychain = std::make_shared<secrets::MemoryKeychain>();
  std::shared_ptr<recordtest::FakeTaskManager> recordTasks =
      std::make_shared<recordtest::FakeTaskManager>();
  std::shared_ptr<recordtest::FakePeers> peers = std::make_shared<recordtest::FakePeers>();
  std::shared_ptr<recordtest::FakeQueries> queries = std::make_shared<recordtest::FakeQueries>();
  modeltest::LogRecorder log;
  modeltest::ControllerFixture fixture;
  std::shared_ptr<TaskManager> manager;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

} // namespace tasktest
