// The registry of tasks: the factory of account tasks, adding, finding, restarting and
// removing tasks with the termination hand-shake, the manual refresh of all accounts,
// shutting down, and the completed outcomes of account runs.

#include "TaskManager.h"

#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "ZentactModel/Sync/ServiceTasks/RemoteServiceTask.h"
#include "basis/time/Clock.h"

#include <QHash>

namespace zentact {

namespace {

constexpr double kCleanupDelay = 15.0;
constexpr double kCleanupRepeat = 30.0;

std::mutex gFactoriesLock;
QHash<QString, TaskManager::TaskFactory>& factories() {
  static QHash<QString, TaskManager::TaskFactory> table;
  return table;
}

bool isExchangeType(long long type) {
  return type == 6 || type == 7 || type == 22;
}

bool isGraphType(long long type) {
  return type == 24 || type == 25;
}

// The kind of task the account gets: later rows replace earlier matches.
std::optional<QString> taskKind(const QString& serviceName, long long type) {
  std::optional<QString> kind;
  if (isGraphType(type) || serviceName == kMSGraphServiceName) kind = kMSGraphServiceName;
  if (isExchangeType(type) || serviceName == kExchangeServiceName) kind = kExchangeServiceName;
  if (serviceName == kBonjourSubscribeServiceName) kind = kBonjourSubscribeServiceName;
  if (serviceName == kCardDAVServiceName) kind = kCardDAVServiceName;
  return kind;
}

} // namespace

void TaskManager::registerTaskClass(const QString& serviceName, TaskFactory factory) {
  std::lock_guard lock(gFactoriesLock);
  factories().insert(serviceName, std::move(factory));
}

TaskManager::TaskPtr TaskManager::newTaskForRemoteService(
    const std::shared_ptr<RemoteServiceMO>& service, bool cleanUpNilServices, bool isLaunchingApp,
    std::int64_t launchTimingPolicy) {
  if (!service) return nullptr;
  const QString serviceName = service->serviceName().value_or(QString());
  const QString uid = service->uid();
  const long long type = service->serviceTypeInt();
  const double interval = service->syncIntervalDouble();

  double delay = interval;
  const bool launchKind = isExchangeType(type) || serviceName == kExchangeServiceName ||
                          serviceName == kCardDAVServiceName || type == 9 || isGraphType(type);
  if (isLaunchingApp && launchKind) {
    if (interval != 0 && interval <= 900) {
      if (launchTimingPolicy != 0)
        delay = 4;
      else
        delay = interval == 300 ? 120 : interval / 2;
    } else if (interval == 0) {
      const auto last = service->lastSuccessfulSyncStartTime();
      if (!last || basis::Clock::current().now().timeIntervalSince(*last) > 1200) delay = 1;
    }
  }
  basis::Date next =
      service->lastSyncAttemptStartTime().value_or(basis::Date(0)).addingTimeInterval(delay);

  if (cleanUpNilServices && uid.isEmpty()) {
    logWarn([&] {
      return QStringLiteral("Removing unresolved service %1")
          .arg(RemoteServiceTask::urlSummary(*service));
    });
    if (auto* context = service->managedObjectContext()) {
      context->deleteObject(service);
      context->processPendingChanges();
    }
    return nullptr;
  }

  const auto kind = taskKind(serviceName, type);
  TaskFactory factory;
  if (kind) {
    std::lock_guard lock(gFactoriesLock);
    factory = factories().value(*kind);
  }
  if (!kind || !factory) {
    logWarn([&] {
      return QStringLiteral("RemoteServiceTask: unknown service name %1 (type: %2)")
          .arg(serviceName, QString::number(type));
    });
    return nullptr;
  }
  if (service->objectID().isTemporaryID())
    if (auto* context = service->managedObjectContext()) context->processPendingChanges();
  auto task = factory();
  task->setName(serviceName);
  task->setUid(uid);
  task->setRemoteService(service);
  if (task->autoWakeupOnPushChangesUsingContext(
          service->managedObjectContext() ? service->managedObjectContext()->shared_from_this()
                                          : nullptr) &&
      !task->fallbackToPullIfPushMayNotBeAvailable())
    next = basis::Date::distantFuture();
  task->setNextWakeup(next);
  logDetailed([&] {
    return QStringLiteral(
               "RemoteServiceTask: Created task with name %1 (%2) for ID: %3 (temp? %4), "
               "next date: %5")
        .arg(serviceName, service->maskedLogin().value_or(QStringLiteral("<No Login>")), uid,
             QString::number(service->objectID().isTemporaryID() ? 1 : 0),
             QString::number(next.secondsSinceReferenceDate(), 'f', 0));
  });
  return task;
}

void TaskManager::addTask(const TaskPtr& task,
                          const std::shared_ptr<ServiceTaskDelegate>& delegate) {
  if (!task || taskWithUid(task->uid())) return;
  task->setTerminationOwner(shared_from_this());
  task->setDelegate(delegate);
  {
    std::lock_guard lock(queueLock_);
    runList_.append(task);
  }
  publishCompletedOutcomeForTask(task, false, false);
  try {
    task->started();
  } catch (const std::exception& e) {
    logError([&] {
      return QStringLiteral("TaskManager: caught exception starting task %1: %2")
          .arg(task->name(), QString::fromUtf8(e.what()));
    });
  }
  if (!isStartingAllTasks_) setNextWakeup();
}

TaskManager::TaskPtr TaskManager::restartRemoteServiceTask(const TaskPtr& task) {
  if (!task) {
    logWarn([] { return QStringLiteral("TaskManager: restarting remote... null!"); });
    return nullptr;
  }
  logDetailed([&] { return QStringLiteral("TaskManager: restarting task %1").arg(task->name()); });
  auto account = std::dynamic_pointer_cast<RemoteServiceTask>(task);
  auto service = account ? account->mainRemoteService() : nullptr;
  auto taskDelegate = task->delegate();
  removeTask(task);
  if (!service) return nullptr;
  return startReplacementTask(service, taskDelegate);
}

TaskManager::TaskPtr TaskManager::restartSyncTaskForRemoteService(
    const std::shared_ptr<RemoteServiceMO>& service) {
  if (!service) {
    logWarn([] { return QStringLiteral("TaskManager: restarting... null!"); });
    return nullptr;
  }
  for (const auto& task : allTasksOfClass<RemoteServiceTask>())
    if (task->uid() == service->uid()) return restartRemoteServiceTask(task);
  return startReplacementTask(service, delegate_);
}

TaskManager::TaskPtr TaskManager::startReplacementTask(
    const std::shared_ptr<RemoteServiceMO>& service,
    const std::shared_ptr<ServiceTaskDelegate>& taskDelegate) {
  // The launch timing comes from the host; without one no task is made.
  if (!delegate_) {
    logWarn([&] {
      return QStringLiteral("TaskManager: cannot restart %1 without a host launch-timing policy")
          .arg(service->uid());
    });
    return nullptr;
  }
  auto fresh =
      newTaskForRemoteService(service, false, false, delegate_->taskManagerLaunchTimingPolicy());
  if (fresh) addTask(fresh, taskDelegate);
  return fresh;
}

void TaskManager::removeTask(const TaskPtr& task) {
  if (task) removeTasks({task});
}

void TaskManager::removeTasks(const TaskList& tasks) {
  flushPendingSyncChangesToUI();
  for (const auto& task : tasks) {
    bool already;
    {
      std::lock_guard lock(queueLock_);
      already = terminatingTasks_.contains(task) || task->terminateCalled();
      if (!already) terminatingTasks_.append(task);
    }
    if (!already) {
      task->setTerminationOwner(shared_from_this());
      try {
        task->terminate();
      } catch (const std::exception& e) {
        logError([&] {
          return QStringLiteral("TaskManager: caught exception terminating task %1 %2")
              .arg(task->name(), QString::fromUtf8(e.what()));
        });
      }
    }
    {
      std::lock_guard lock(queueLock_);
      runList_.removeAll(task);
      blockedList_.removeAll(task);
    }
    publishCompletedOutcomeForTask(task, true, false);
    if (!already)
      scheduleOnMain(
          kCleanupDelay, [](TaskManager& m) { m.cleanupTerminatingTasks(); }, nullptr);
  }
  setNextWakeup();
}

void TaskManager::taskDidCompleteTermination(ServiceTask& task) {
  flushPendingSyncChangesToUI();
  {
    std::lock_guard lock(queueLock_);
    terminatingTasks_.removeIf([&](const TaskPtr& t) { return t.get() == &task; });
  }
  setNextWakeup();
}

void TaskManager::cleanupTerminatingTasks() {
  for (const auto& task : terminatingTasks())
    if (!task->isSyncInProgress() && !task->isTaskRunning())
      task->notifyPendingTerminationCompleteIfNeeded();
  if (!terminatingTasks().isEmpty())
    scheduleOnMain(
        kCleanupRepeat, [](TaskManager& m) { m.cleanupTerminatingTasks(); }, nullptr);
}

TaskManager::TaskList TaskManager::allTasks() const {
  std::lock_guard lock(queueLock_);
  return runList_ + blockedList_;
}

TaskManager::TaskList TaskManager::runList() const {
  std::lock_guard lock(queueLock_);
  return runList_;
}

TaskManager::TaskList TaskManager::blockedList() const {
  std::lock_guard lock(queueLock_);
  return blockedList_;
}

TaskManager::TaskList TaskManager::terminatingTasks() const {
  std::lock_guard lock(queueLock_);
  return terminatingTasks_;
}

TaskManager::TaskPtr TaskManager::taskWithUid(const std::optional<QString>& uid) const {
  if (!uid) return nullptr;
  for (const auto& task : allTasks())
    if (task->uid() == *uid) return task;
  return nullptr;
}

std::shared_ptr<RemoteServiceTask> TaskManager::taskForRemoteService(
    const RemoteServiceMO* service) {
  if (!service || service->uid().isEmpty()) return nullptr;
  auto manager = existingSharedManager();
  if (!manager) return nullptr;
  for (const auto& task : manager->allTasksOfClass<RemoteServiceTask>())
    if (task->uid() == service->uid()) return task;
  return nullptr;
}

bool TaskManager::prepareManualRefreshForAllTasks() {
  try {
    saveDBIfPossibleByForce(true);
  } catch (const DatabaseSaveError& e) {
    logWarn([&] {
      return QStringLiteral(
                 "TaskManager: manual sync pre-save failed; skipping refresh without "
                 "crashing: %1")
          .arg(e.message());
    });
    return false;
  }
  for (const auto& task : allTasksOfClass<RemoteServiceTask>()) {
    auto service = task->mainRemoteService();
    if (!service || !service->serviceEnabledAndNotPendingAdditionBool()) continue;
    const auto state = task->syncState();
    if (state == RemoteServiceState::idle || state == RemoteServiceState::authError ||
        state == RemoteServiceState::networkError)
      task->prepareManualRefreshForSyncingTasks(true);
    else
      task->noteSyncNeeded();
  }
  return true;
}

void TaskManager::terminate() {
  shuttingDown_ = true;
  stopAppStateObservation();
  flushPendingSyncChangesToUI();
  closeSyncChangePublicationAdmission();
  stopReachabilityChecker();
  removeTasks(allTasks());
  if (wakeupTimer_) wakeupTimer_->cancel();
  wakeupTimer_.reset();
  wakeupFireDate_ = basis::Date::distantFuture();
  if (backgroundTaskChangeTimer_) backgroundTaskChangeTimer_->cancel();
  backgroundTaskChangeTimer_.reset();
  backgroundTaskChangeFireDate_.reset();
}

void TaskManager::publishCompletedOutcomeForTask(const TaskPtr& task, bool removing,
                                                 bool recoveredICloudDAVAccess) {
  auto account = std::dynamic_pointer_cast<RemoteServiceTask>(task);
  if (!account) return;
  auto service = account->mainRemoteService();
  if (!service || service->uid().isEmpty()) return;
  const QString accountUID = service->uid();
  if (account->uid() != accountUID) return;
  auto registered = taskWithUid(accountUID);
  if (removing ? (registered && registered != task) : registered != task) return;

  std::lock_guard lock(outcomesLock_);
  auto outcomes = completedServiceOutcomes_;
  const bool previouslyRefused =
      recoveredICloudDAVAccess || outcomes.value(accountUID, 0) == std::int64_t(2);
  CompletedSyncOutcome outcome = CompletedSyncOutcome::none;
  if (removing) {
    outcomes.remove(accountUID);
  } else {
    outcome = account->completedSyncOutcome();
    switch (outcome) {
      case CompletedSyncOutcome::healthy:
      case CompletedSyncOutcome::refused:
        outcomes.insert(accountUID, static_cast<std::int64_t>(outcome));
        break;
      case CompletedSyncOutcome::none:
        outcomes.remove(accountUID);
        break;
      default:
        return;
    }
  }
  completedServiceOutcomes_ = outcomes;
  const bool refused = outcome == CompletedSyncOutcome::refused;
  if (!removing && refused != previouslyRefused && outcome != CompletedSyncOutcome::none)
    logInfo([&] {
      return QStringLiteral(
                 "TaskManager published account sync evidence after provider "
                 "finalization. account=") +
             quotedLogText(account->name()) + QStringLiteral(" account_uid=") +
             accountUID.toLower() + QStringLiteral(" health=") +
             (refused ? QStringLiteral("refused") : QStringLiteral("healthy"));
    });
}

QHash<QString, std::int64_t> TaskManager::completedServiceOutcomes() const {
  std::lock_guard lock(outcomesLock_);
  return completedServiceOutcomes_;
}

} // namespace zentact
