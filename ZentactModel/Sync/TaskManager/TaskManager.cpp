// The shared manager, the task-manager thread helpers, and the scheduler: the wake-up
// timer, the choice of the task to start, blocking, tickles, suspension, user activity,
// the blocked-task monitor, sleep and the network's return.

#include "TaskManager.h"

#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/ServiceTasks/RemoteServiceTask.h"
#include "basis/time/Clock.h"

#include <algorithm>

namespace zentact {

namespace {

constexpr double kMonitorInterval = 2700.0;
constexpr int kMaxScheduledAccountSyncs = 6;
constexpr int kMaxManualAccountSyncs = 14;

std::mutex gSharedLock;
std::shared_ptr<TaskManager> gShared;

basis::Date now() {
  return basis::Clock::current().now();
}

std::shared_ptr<RemoteServiceTask> asAccountTask(const TaskManager::TaskPtr& task) {
  return std::dynamic_pointer_cast<RemoteServiceTask>(task);
}

// Whether an account task's account is enabled and fully added (always true for other
// tasks).
bool isEnabled(const ServiceTask& task) {
  const auto* account = dynamic_cast<const RemoteServiceTask*>(&task);
  return !account || account->remoteServiceEnabled();
}

} // namespace

std::shared_ptr<TaskManager> TaskManager::make(std::shared_ptr<DBController> controller) {
  std::shared_ptr<TaskManager> manager(new TaskManager(std::move(controller)));
  manager->init();
  return manager;
}

TaskManager::TaskManager(std::shared_ptr<DBController> controller)
    : controller_(std::move(controller)) {}

TaskManager::~TaskManager() {
  if (wakeupTimer_) wakeupTimer_->cancel();
  if (backgroundTaskChangeTimer_) backgroundTaskChangeTimer_->cancel();
  for (const auto& call : delayedCalls_) call->cancel();
}

void TaskManager::init() {
  const basis::Date start = now();
  lastRunDate_ = start;
  upTime_ = start;
  lastMonitorDate_ = start;
  lastCacheFlushDate_ = start;
  firstWakeup_ = true;
  internetReachable_ = true;
  acceptsSyncChangePublications_ = true;
  startReachabilityChecker();
  setNextWakeup();
  setBackgroundTaskChangesTimer();
  setupAppStateObservation();
  preferencesSnapshotNeedsRefresh_ = false;
  auto snapshot = TaskPreferencesSnapshot::captureCurrent();
  std::lock_guard lock(preferencesLock_);
  mutablePreferences_ = snapshot;
}

std::shared_ptr<TaskManager> TaskManager::sharedManager() {
  std::shared_ptr<TaskManager> manager;
  {
    std::lock_guard lock(gSharedLock);
    manager = gShared;
  }
  if (manager) return manager;
  auto made = make(DBController::shared());
  std::lock_guard lock(gSharedLock);
  if (!gShared) gShared = made;
  return gShared;
}

std::shared_ptr<TaskManager> TaskManager::existingSharedManager() {
  std::lock_guard lock(gSharedLock);
  return gShared;
}

void TaskManager::setSharedManager(std::shared_ptr<TaskManager> manager) {
  std::lock_guard lock(gSharedLock);
  gShared = std::move(manager);
}

void TaskManager::stopSharedManager() {
  auto manager = existingSharedManager();
  if (!manager) return;
  manager->terminate();
  for (const auto& call : manager->delayedCalls_) call->cancel();
  manager->delayedCalls_.clear();
}

void TaskManager::temporaryRetain(std::any object) {
  if (!object.has_value()) return;
  static std::mutex heldLock;
  static QList<std::any> held;
  bool wasEmpty;
  {
    std::lock_guard lock(heldLock);
    wasEmpty = held.isEmpty();
    held.append(std::move(object));
  }
  if (wasEmpty)
    basis::DispatchQueue::main().async([] {
      QList<std::any> done;
      std::lock_guard lock(heldLock);
      done.swap(held);
    });
}

void TaskManager::performBlockSync(const std::function<void()>& block) {
  // Through the controller: while its store is closed the block waits for it to open
  // instead of running against no store.
  if (auto manager = existingSharedManager(); manager && manager->controller_) {
    manager->controller_->runOnDatabaseThread(block);
    return;
  }
  if (basis::DispatchQueue::isMainThread()) {
    block();
    return;
  }
  basis::DispatchQueue::main().sync(block);
}

void TaskManager::performBlockAsync(std::function<void()> block) {
  if (auto manager = existingSharedManager(); manager && manager->controller_) {
    manager->controller_->runOnDatabaseThreadAsync(std::move(block));
    return;
  }
  basis::DispatchQueue::main().async(std::move(block));
}

void TaskManager::performOnDatabaseThread(std::function<void()> block) {
  if (basis::DispatchQueue::isMainThread())
    block();
  else
    basis::DispatchQueue::main().async(std::move(block));
}

bool TaskManager::onTaskManagerThread() {
  return basis::DispatchQueue::isMainThread();
}

store::ManagedObjectContextPtr TaskManager::mainContext() const {
  if (!controller_ || !controller_->isDBOpen()) return nullptr;
  return controller_->mainQueueObjectContext();
}

store::PersistentStorePtr TaskManager::persistentStore() const {
  if (!controller_ || !controller_->isDBOpen()) return nullptr;
  return controller_->persistentStore();
}

void TaskManager::scheduleOnMain(double delay, std::function<void(TaskManager&)> action,
                                 basis::WorkItemPtr* slot) {
  std::weak_ptr<TaskManager> weak = weak_from_this();
  auto item = std::make_shared<basis::DispatchWorkItem>([weak, action = std::move(action)] {
    if (auto manager = weak.lock()) action(*manager);
  });
  if (slot) {
    if (*slot) (*slot)->cancel();
    *slot = item;
  } else {
    delayedCalls_.removeIf([](const basis::WorkItemPtr& done) { return done->isDone(); });
    delayedCalls_.append(item);
  }
  basis::DispatchQueue::main().asyncAfter(delay, item);
}

int TaskManager::compareWakeupTime(const ServiceTask& a, const ServiceTask& b, basis::Date at) {
  const bool enabledA = isEnabled(a);
  const bool enabledB = isEnabled(b);
  double valueA = a.nextWakeup().timeIntervalSince(at);
  double valueB = b.nextWakeup().timeIntervalSince(at);
  if (valueA < 0 && valueB < 0) {
    valueA = a.idlePriority();
    valueB = b.idlePriority();
    if (valueA == valueB) {
      // The task that ran longer ago comes first.
      valueA = -at.timeIntervalSince(a.lastRunDate());
      valueB = -at.timeIntervalSince(b.lastRunDate());
    }
  }
  if (enabledA != enabledB) return enabledA ? -1 : 1;
  if (valueA < valueB) return -1;
  if (valueA > valueB) return 1;
  return 0;
}

TaskManager::TaskList TaskManager::nextEnabledTasks() const {
  std::lock_guard lock(queueLock_);
  TaskList out;
  for (const auto& task : runList_) {
    const QString uid = task->uid();
    const bool replacing = std::any_of(terminatingTasks_.begin(), terminatingTasks_.end(),
                                       [&](const TaskPtr& t) { return t->uid() == uid; });
    if (replacing) continue;
    if (auto account = asAccountTask(task); account && account->isBackgroundTask()) {
      if (!account->remoteServiceEnabled()) continue;
      if (account->nextSyncStartReason() != SyncStartReason::manualRefresh &&
          basis::DispatchQueue::isMainThread()) {
        auto service = account->mainRemoteService();
        if (service &&
            service->iCloudDAVAuthenticationState() != ICloudDAVAuthenticationState::none)
          continue;
      }
    }
    out.append(task);
  }
  return out;
}

void TaskManager::setNextWakeup() {
  if (running_) return;
  const basis::Date at = now();
  basis::Date fireDate = basis::Date::distantFuture();
  TaskPtr first;
  {
    std::lock_guard lock(queueLock_);
    auto tasks = nextEnabledTasks();
    if (!tasks.isEmpty()) {
      if (suspensionCount_ != 0) {
        fireDate = at.addingTimeInterval(1);
      } else {
        std::stable_sort(tasks.begin(), tasks.end(), [&](const TaskPtr& a, const TaskPtr& b) {
          return compareWakeupTime(*a, *b, at) < 0;
        });
        first = tasks.first();
        fireDate = first->nextWakeup();
        if (lastUserEventDate_ && !first->isBackgroundTask() && first->idlePriority() > 0 &&
            fireDate.timeIntervalSince(*lastUserEventDate_) < first->idlePriority())
          fireDate = lastUserEventDate_->addingTimeInterval(first->idlePriority());
      }
    }
  }
  if ((!first || !first->isBackgroundTask() || suspensionCount_ != 0) &&
      at.timeIntervalSince(lastRunDate_) <= 0.1 && at.timeIntervalSince(upTime_) >= 10)
    fireDate = at.addingTimeInterval(0.1);
  wakeupFireDate_ = fireDate;
  if (wakeupTimer_) wakeupTimer_->cancel();
  wakeupTimer_.reset();
  if (fireDate >= basis::Date::distantFuture()) return;
  scheduleOnMain(
      std::max(0.0, fireDate.timeIntervalSince(at)), [](TaskManager& manager) { manager.wakeup(); },
      &wakeupTimer_);
}

void TaskManager::wakeup() {
  const auto tasks = nextEnabledTasks();
  if (preferencesSnapshotNeedsRefresh_) {
    updatePreferencesSnapshot();
    preferencesSnapshotNeedsRefresh_ = false;
  }
  if (lastUserEventDate_ && !tasks.isEmpty()) {
    const auto& first = tasks.first();
    if (first->idlePriority() > 0 && !first->isBackgroundTask() &&
        now().timeIntervalSince(*lastUserEventDate_) < first->idlePriority()) {
      setNextWakeup();
      return;
    }
  }
  if (suspensionCount_ > 0) {
    setNextWakeup();
    return;
  }
  running_ = true;
  const auto runningCount = totalBackgroundTaskCurrentlySyncing();
  TaskPtr selected;
  {
    std::lock_guard lock(queueLock_);
    const basis::Date at = now();
    const double slack = firstWakeup_ ? 180.0 : 1.0;
    for (const auto& task : tasks) {
      if (postponeTaskIfNeeded(task)) continue;
      auto account = asAccountTask(task);
      const auto reason = account ? account->nextSyncStartReason() : SyncStartReason::none;
      const bool manual = reason == SyncStartReason::manualRefresh;
      const bool dueByTime = task->nextWakeup().timeIntervalSince(at) <= slack;
      if (!manual && !dueByTime) continue;
      if (account && account->isBackgroundTask()) {
        if (reason == SyncStartReason::localChanges ||
            (!manual && runningCount < std::uint64_t(kMaxScheduledAccountSyncs)) ||
            (manual && runningCount <= std::uint64_t(kMaxManualAccountSyncs))) {
          selected = task;
          break;
        }
        if (!task->postponedSince()) task->setPostponedSince(at);
        task->setNextWakeup(at.addingTimeInterval(manual ? 1.0 : 10.0));
        continue;
      }
      if (task->nextWakeup().timeIntervalSince(at) <= 60.0) {
        selected = task;
        break;
      }
    }
  }
  if (selected) {
    firstWakeup_ = false;
    selected->setLastRunDate(now());
    selected->setPostponedSince(std::nullopt);
    if (selected->isBackgroundTask()) {
      blockTask(selected);
      setBackgroundTaskChangesTimer();
    }
    try {
      selected->prepareToRun();
      selected->run();
    } catch (const std::exception& e) {
      // A task that throws fails alone: it ends, and the others go on.
      logError([&] {
        return QStringLiteral("TaskManager: task %1 (%2) failed: %3")
            .arg(selected->name(), selected->uid(), QString::fromUtf8(e.what()));
      });
      if (auto context = selected->isBackgroundTask() ? selected->taskContext() : nullptr)
        context->perform([context] { context->rollback(); });
      selected->setIsTaskRunning(false);
      if (selected->isBackgroundTask()) unblockTask(selected);
    }
    if (!selected->isBackgroundTask() && !taskIsBlocked(selected.get())) {
      selected->setIsTaskRunning(false);
      selected->notifyPendingTerminationCompleteIfNeeded();
    }
  }
  running_ = false;
  checkforDBChangesAndPostImmediately(selected &&
                                      selected->needsChangesDuringSyncToPostImmediately());
  monitorBlockedTasks();
  setNextWakeup();
  clearTaskCacheIfNeeded();
  lastRunDate_ = now();
}

bool TaskManager::postponeTaskIfNeeded(const TaskPtr& task) {
  if (!task->needsToRunInIsolation() || !isBackgroundTaskSyncInProgress(true)) return false;
  const basis::Date at = now();
  if (!task->postponedSince()) task->setPostponedSince(at);
  task->setNextWakeup(at.addingTimeInterval(5));
  return true;
}

void TaskManager::blockTask(const TaskPtr& task) {
  std::lock_guard lock(queueLock_);
  const auto index = runList_.indexOf(task);
  if (index < 0) return;
  task->setBlockDate(now());
  blockedList_.append(task);
  runList_.removeAt(index);
}

void TaskManager::unblockTask(const TaskPtr& task) {
  flushPendingSyncChangesToUI();
  {
    std::lock_guard lock(queueLock_);
    const auto index = blockedList_.indexOf(task);
    if (index >= 0) {
      runList_.append(task);
      blockedList_.removeAt(index);
      setNextWakeup();
    }
  }
  if (task->isBackgroundTask() && task->shouldSaveDBAfterUnblocking())
    saveDBIfPossibleByForce(false);
}

bool TaskManager::taskIsBlocked(const ServiceTask* task) const {
  std::lock_guard lock(queueLock_);
  return std::any_of(blockedList_.begin(), blockedList_.end(),
                     [&](const TaskPtr& t) { return t.get() == task; });
}

void TaskManager::tickleTask(const TaskPtr& task) {
  std::weak_ptr<TaskManager> weak = weak_from_this();
  performBlockAsyncIfNeeded([weak, task] {
    if (auto manager = weak.lock()) manager->tickleTask(task, 0);
  });
}

void TaskManager::tickleTask(const TaskPtr& task, double delay) {
  if (delay == -1) delay = 15;
  task->setNextWakeup(now().addingTimeInterval(delay));
  std::lock_guard lock(queueLock_);
  if (!runList_.contains(task) && blockedList_.contains(task))
    if (auto account = asAccountTask(task)) account->noteSyncNeeded();
  setNextWakeup();
}

void TaskManager::suspendTasks() {
  flushPendingSyncChangesToUI();
  logDetailed([] { return QStringLiteral("TaskManager: suspendTasks"); });
  if (suspensionCount_ == 0) SyncableObjectMO::suspendSyncInProgress();
  ++suspensionCount_;
}

void TaskManager::resumeTasks() {
  logDetailed([] { return QStringLiteral("TaskManager: resumeTasks"); });
  --suspensionCount_;
  if (suspensionCount_ == 0) {
    SyncableObjectMO::resumeSyncInProgress();
    setNextWakeup();
  }
}

void TaskManager::userActivity(std::optional<basis::Date> date) {
  if (date && lastUserEventDate_ && date->timeIntervalSince(*lastUserEventDate_) < 0.05 &&
      date->timeIntervalSince(*lastUserEventDate_) >= 0)
    return;
  lastUserEventDate_ = date;
  if (date)
    ++userActivityCount_;
  else
    setNextWakeup();
}

void TaskManager::monitorBlockedTasks() {
  const basis::Date at = now();
  if (at.timeIntervalSince(lastMonitorDate_) < kMonitorInterval) return;
  if (at.timeIntervalSince(lastRunDate_) < kMonitorInterval) {
    for (const auto& task : blockedList()) {
      if (!task->blockDate()) continue;
      const double blocked = at.timeIntervalSince(*task->blockDate());
      if (blocked < kMonitorInterval) continue;
      logWarn([&] {
        return QStringLiteral("TaskManager: task %1 (%2) has been blocked for %3 minutes.")
            .arg(task->name(), task->uid(), QString::number(static_cast<long>(blocked / 60)));
      });
      task->reportHang();
    }
  }
  lastMonitorDate_ = at;
}

void TaskManager::systemWillSleep() {
  logDetailed([] { return QStringLiteral("TaskManager: system will sleep"); });
  std::weak_ptr<TaskManager> weak = weak_from_this();
  performBlockAsyncIfNeeded([weak] {
    if (auto manager = weak.lock())
      for (const auto& task : manager->allTasks()) task->systemWillSleep();
  });
}

void TaskManager::awakeFromSystemSleep() {
  logDetailed([] { return QStringLiteral("TaskManager: awake from system sleep"); });
  std::weak_ptr<TaskManager> weak = weak_from_this();
  performBlockAsyncIfNeeded([weak] {
    auto manager = weak.lock();
    if (!manager) return;
    manager->clearTaskCacheIfNeeded();
    for (const auto& task : manager->allTasks()) task->awakeFromSystemSleep();
    manager->setNextWakeup();
    manager->setBackgroundTaskChangesTimer();
  });
}

void TaskManager::setInternetReachable(bool reachable) {
  if (internetReachable_ == reachable) return;
  internetReachable_ = reachable;
  if (!reachable) return;
  std::weak_ptr<TaskManager> weak = weak_from_this();
  performBlockAsync([weak] {
    auto manager = weak.lock();
    if (!manager) return;
    // Accounts synced before (after 1 January 1970 plus 20 minutes) with a short or no
    // interval catch up soon after the network returns.
    const basis::Date epochMark = basis::Date::fromUnix(1200);
    for (const auto& task : manager->allTasksOfClass<RemoteServiceTask>()) {
      auto service = task->mainRemoteService();
      if (!service || !service->serviceEnabledAndNotPendingAdditionBool()) continue;
      const double interval = service->syncIntervalDouble();
      const auto last = service->lastSuccessfulSyncStartTime();
      if ((interval == 0 || interval <= 1800) && last && *last > epochMark)
        task->noteSyncNeededWithDelay(3);
    }
  });
}

QString reachabilityStatusText(ReachabilityMonitor::Status status) {
  switch (status) {
    case ReachabilityMonitor::Status::notReachable:
      return QStringLiteral("Not Reachable");
    case ReachabilityMonitor::Status::reachableViaWiFi:
      return QStringLiteral("Reachable via WiFi");
    case ReachabilityMonitor::Status::reachableViaWWAN:
      return QStringLiteral("Reachable via WWAN");
  }
  return {};
}

} // namespace zentact
