// The account task's state, its account in each context, and the run cycle around the
// engine's steps: start, run, unblock, termination, deletion and sleep.

#include "RemoteServiceTask.h"

#include "DXCalendarDate/DXCalendarDate.h"
#include "ZentactModel/Entities/CommonDataMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"
#include "basis/time/Clock.h"

namespace zentact {

namespace {

basis::Date now() {
  return basis::Clock::current().now();
}

// The account record for the identifier in the context, on the context's queue.
RemoteServiceTask::ServicePtr fetchService(const store::ManagedObjectContextPtr& context,
                                           const std::optional<store::ObjectID>& id) {
  if (!context || !id) return nullptr;
  RemoteServiceTask::ServicePtr service;
  context->performAndWait([&] {
    basis::Error error;
    service = std::dynamic_pointer_cast<RemoteServiceMO>(context->existingObject(*id, &error));
  });
  return service;
}

// Whether the cached record is still the live, registered object of the context.
bool cacheValid(const RemoteServiceTask::ServicePtr& cached,
                const store::ManagedObjectContextPtr& context) {
  if (!cached || !context || cached->managedObjectContext() != context.get()) return false;
  if (cached->isDeleted()) return false;
  return context->objectWithID(cached->objectID()) == cached;
}

} // namespace

QString syncStateName(RemoteServiceState state) {
  static const QStringList names{QStringLiteral("IDLE"),           QStringLiteral("RUNNING"),
                                 QStringLiteral("AUTH ERROR"),     QStringLiteral("QUOTA ERROR"),
                                 QStringLiteral("NETWORK ERROR"),  QStringLiteral("VERSION ERROR"),
                                 QStringLiteral("INTERNAL ERROR"), QStringLiteral("OFFLINE"),
                                 QStringLiteral("DISABLED"),       QStringLiteral("NO INTERNET"),
                                 QStringLiteral("RETRY LATER")};
  const auto value = static_cast<std::int64_t>(state);
  return value >= 0 && value < names.size() ? names.at(value) : QString();
}

QString quotedLogText(const QString& text) {
  QString out = QStringLiteral("\"");
  for (const QChar c : text) {
    if (c == u'"' || c == u'\\')
      out += u'\\' + QString(c);
    else if (c.unicode() < 0x20)
      out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    else
      out += c;
  }
  return out + u'"';
}

RemoteServiceTask::RemoteServiceTask() = default;

QString RemoteServiceTask::logPrefix() const {
  return name() + QStringLiteral(" (") + uid() + QStringLiteral(")");
}

QString RemoteServiceTask::name() const {
  return hasRemoteServiceName_ ? remoteServiceName_ : ServiceTask::name();
}

RemoteServiceTask::ServicePtr RemoteServiceTask::remoteServiceUsingContext(
    const store::ManagedObjectContextPtr& context) {
  if (context && context == mainContext() && cacheValid(internalMainRemoteService_, context))
    return internalMainRemoteService_;
  if (context == mainContext()) internalMainRemoteService_.reset();
  return fetchService(context, remoteServiceObjectID_);
}

RemoteServiceTask::ServicePtr RemoteServiceTask::mainRemoteService() {
  auto context = mainContext();
  if (!context) return nullptr;
  if (internalMainRemoteService_) {
    if (internalMainRemoteService_->managedObjectContext() == context.get() &&
        internalMainRemoteService_->isDeleted())
      return nullptr;
    if (!cacheValid(internalMainRemoteService_, context)) internalMainRemoteService_.reset();
  }
  if (!internalMainRemoteService_)
    internalMainRemoteService_ = fetchService(context, remoteServiceObjectID_);
  return internalMainRemoteService_;
}

RemoteServiceTask::ServicePtr RemoteServiceTask::taskRemoteService() {
  if (!isBackgroundTask()) return mainRemoteService();
  auto context = taskContext();
  if (!context) return nullptr;
  if (internalTaskRemoteService_) {
    if (internalTaskRemoteService_->managedObjectContext() == context.get() &&
        internalTaskRemoteService_->isDeleted()) {
      internalTaskRemoteService_.reset();
      return nullptr;
    }
    if (!cacheValid(internalTaskRemoteService_, context)) internalTaskRemoteService_.reset();
  }
  if (!internalTaskRemoteService_) {
    performingSafeAccessToTaskContext_ = true;
    internalTaskRemoteService_ = fetchService(context, remoteServiceObjectID_);
    performingSafeAccessToTaskContext_ = false;
  }
  return internalTaskRemoteService_;
}

RemoteServiceTask::ServicePtr RemoteServiceTask::effectiveRemoteService() {
  if (basis::DispatchQueue::isMainThread()) return mainRemoteService();
  if ((isBackgroundTask() && isSyncInProgress()) || (!isBackgroundTask() && isTaskRunning()))
    return taskRemoteService();
  return mainRemoteService();
}

void RemoteServiceTask::setRemoteService(const ServicePtr& service) {
  if (!service) return;
  auto* context = service->managedObjectContext();
  if (service->objectID().isTemporaryID() && context) {
    context->performAndWait([&] {
      context->processPendingChanges();
      basis::Error error;
      if (!context->obtainPermanentIDs({service}, &error))
        logWarn([&] {
          return QStringLiteral(
                     "%1: failed to obtain permanent objectID for RemoteServiceMO (%2): %3")
              .arg(logPrefix(), service->uid(), error.localizedDescription());
        });
    });
  }
  temporaryRemoteService_ = service;
  remoteServiceObjectID_ = service->objectID();
  internalMainRemoteService_.reset();
  internalTaskRemoteService_.reset();
  {
    std::lock_guard lock(taskLock());
    previousSyncDataForUI_.reset();
    previousSyncDataForUIValidationMarker_.reset();
  }
  remoteServiceDidUpdate();
}

void RemoteServiceTask::remoteServiceDidUpdate() {
  internalMainRemoteService_.reset();
  auto service = mainRemoteService();
  if (!service) service = temporaryRemoteService_;
  if (!service) return;
  remoteServiceName_ = service->serviceName().value_or(QString());
  hasRemoteServiceName_ = true;
  remoteServiceEnabled_ = service->serviceEnabledAndNotPendingAdditionBool();
}

void RemoteServiceTask::setSyncState(RemoteServiceState state) {
  if (state == syncState_) return;
  syncState_ = state;
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  TaskManager::performBlockAsync([weak, state] {
    auto task = weak.lock();
    if (!task) return;
    if (auto delegate = task->delegate()) delegate->syncStateDidChange(state, *task);
  });
}

QString RemoteServiceTask::description() const {
  auto* self = const_cast<RemoteServiceTask*>(this);
  auto service = basis::DispatchQueue::isMainThread() ? self->mainRemoteService() : nullptr;
  const auto last = service ? service->lastSuccessfulSyncStartTime() : std::nullopt;
  return QStringLiteral(
             "<RemoteServiceTask %1>: %2 (%3), UID = %4, login = %5, nextWake = %6, "
             "lastSuccessfulSync = %7, lastRun = %8")
      .arg(QString::number(reinterpret_cast<quintptr>(this), 16), name(), syncStateName(syncState_),
           uid(), service ? service->maskedLogin().value_or(QString()) : QString(),
           QString::number(nextWakeup().secondsSinceReferenceDate(), 'f', 0),
           last ? QString::number(last->secondsSinceReferenceDate(), 'f', 0) : QStringLiteral("-"),
           QString::number(lastRunDate().secondsSinceReferenceDate(), 'f', 0));
}

basis::Date RemoteServiceTask::syncStartTime() {
  if (!syncStartTime_) syncStartTime_ = now();
  return *syncStartTime_;
}

void RemoteServiceTask::started() {
  ServiceTask::started();
  auto service = mainRemoteService();
  if (service) {
    if (service->syncIntervalDouble() >= 0) setSleepInterval(service->syncIntervalDouble());
    const auto state = service->iCloudDAVAuthenticationState();
    if (state == ICloudDAVAuthenticationState::credentialRetryRequested) {
      prepareManualRefreshForSyncingTasks(false);
      tickle();
    }
    if (state != ICloudDAVAuthenticationState::none) syncState_ = RemoteServiceState::authError;
  }
  if (auto d = delegate()) d->remoteServiceTaskStarted(*this);
}

void RemoteServiceTask::run() {
  ServiceTask::run();
  auto service = mainRemoteService();
  const auto lastAttempt = service ? service->lastSyncAttemptStartTime() : std::nullopt;
  const auto lastSuccess = service ? service->lastSuccessfulSyncStartTime() : std::nullopt;
  if (!service || !service->serviceEnabledAndNotPendingAdditionBool()) {
    syncStartTime_ = now();
    syncCompletedOrFailedWithNewState(RemoteServiceState::disabled);
    return;
  }
  if (quotaRetryAfterDate_) {
    if (*quotaRetryAfterDate_ > now()) {
      nextSyncStartReason_ = SyncStartReason::none;
      if (!syncStartTime_) syncStartTime_ = now();
      std::optional<QString> text;
      if (!(syncState_ == RemoteServiceState::quotaError && service->unarchivedLastSyncError()))
        text = QStringLiteral("Rate limited. Will retry after %1")
                   .arg(QString::number(quotaRetryAfterDate_->secondsSinceReferenceDate(), 'f', 0));
      syncCompletedOrFailedWithNewState(RemoteServiceState::quotaError, text);
      return;
    }
    quotaRetryAfterDate_.reset();
  }
  if (!isBackgroundTask()) serviceTaskSyncInProgress(true);
  const auto stateValue = static_cast<std::int64_t>(syncState_);
  if (syncState_ != RemoteServiceState::running && stateValue <= 10) {
    userMadeChangeDuringSync_ = false;
    resyncNeeded_ = false;
    requestedResyncDelay_ = -1.0;
    lastSuccessfulSyncCompletionTime_ = lastSuccess;
    lastSyncAttemptStartTime_ = lastAttempt;
    syncStartTime_ = now();
    syncStateMachine_ = [](RemoteServiceTask& task) { task.startOfSync(); };
    markAndSweepList_.clear();
    conflictedSyncableObjects_.clear();
    createTaskQueueIfNeededWithQOS(preferredQOSForTaskQueue());
    if (nextSyncStartReason_ == SyncStartReason::manualRefresh &&
        service->iCloudDAVAuthenticationState() != ICloudDAVAuthenticationState::none) {
      bool saved = false;
      performOnTaskContextAndWait([&] {
        auto account = taskRemoteService();
        if (!account) return;
        account->beginICloudDAVAuthenticationRetry();
        basis::Error error;
        saved = saveChangesInTaskContext(taskContext(), &error);
      });
      if (!saved) {
        if (!isBackgroundTask()) serviceTaskSyncInProgress(false);
        return;
      }
    }
    setSyncState(RemoteServiceState::running);
  }
  try {
    if (syncStateMachine_) {
      auto step = syncStateMachine_;
      step(*this);
    }
  } catch (...) {
    if (!isBackgroundTask()) serviceTaskSyncInProgress(false);
    throw;
  }
  if (!isBackgroundTask()) serviceTaskSyncInProgress(false);
}

void RemoteServiceTask::startOfSync() {
  accountAccessRefused_ = false;
  earliestAutomaticWakeupDate_.reset();
  setDataChangedSinceLastSync(false);
  isPushSyncSupported_ = autoWakeupOnPushChangesUsingContext(mainContext());
  currentSyncStartReason_ = nextSyncStartReason_;
  nextSyncStartReason_ = SyncStartReason::none;
  currentPushNotificationData_ = nextPushNotificationData_;
  nextPushNotificationData_.reset();
}

void RemoteServiceTask::unblock() {
  if (isBackgroundTask() && syncState_ == RemoteServiceState::running) return;
  ServiceTask::unblock();
}

void RemoteServiceTask::terminate() {
  removeAllObserverTokens();
  auto owner = manager();
  if (!(owner && owner->isShuttingDown()) && !isServiceDeleting())
    if (auto d = delegate()) d->remoteServiceTaskRemoved(*this);
  NetworkTask::terminate();
  if (isServiceDeleting()) {
    logDetailed([&] { return logPrefix() + QStringLiteral(": destroying service.."); });
    // The record layer's deleting path would still find this task and, when it was ended
    // in the middle of a run, put the deletion off until the task exits, which is now:
    // the account goes at once.
    auto service = mainRemoteService();
    if (service && !service->isDeleted()) {
      CommonDataMO::deleteRemoteServiceNowFor(service);
      if (owner) owner->saveDBIfPossibleByForce(true);
    }
  }
}

void RemoteServiceTask::setIsResolving(bool on) {
  const bool old = isResolving_.exchange(on);
  if (old != on) didChangeValue({QStringLiteral("resolving"), basis::Value(old), basis::Value(on)});
}

void RemoteServiceTask::serviceWillBeDeleted() {
  logDetailed([&] { return logPrefix() + QStringLiteral(": service will be deleted"); });
  setIsServiceDeleting(true);
  if (auto service = mainRemoteService()) service->setServiceEnabledBool(false);
  removeAllObserverTokens();
  servicePermanentlyDeleted();
}

void RemoteServiceTask::awakeFromSystemSleep() {
  ServiceTask::awakeFromSystemSleep();
  auto service = mainRemoteService();
  if (!service || isBlocked()) return;
  const double interval = service->syncIntervalDouble() == 0 ? 2100 : service->syncIntervalDouble();
  const basis::Date next =
      service->lastSyncAttemptStartTime().value_or(basis::Date(0)).addingTimeInterval(interval);
  setNextWakeup(next);
  logDetailed([&] {
    return logPrefix() + QStringLiteral(": Done sleeping, next sync: ") +
           DXCalendarDate::calendarDateWithDate(next).debugDescriptionInOneLine();
  });
}

void RemoteServiceTask::cleanup() {
  syncDataAsPropertyList_.reset();
  previousSyncDataAsPropertyList_.reset();
  ServiceTask::cleanup();
}

void RemoteServiceTask::cleanupTaskContext() {
  ServiceTask::cleanupTaskContext();
  conflictedSyncableObjects_.clear();
  internalTaskRemoteService_.reset();
  logDetailed([&] { return logPrefix() + QStringLiteral(": cleaned up context"); });
}

bool RemoteServiceTask::isRemoteTaskContextValid() const {
  return isTaskContextValid() && !markingSyncAsCompletedOrFailed_;
}

void RemoteServiceTask::serviceTaskSyncInProgress(bool inProgress) {
  if (isBackgroundTask()) return;
  auto service = mainRemoteService();
  TaskManager::performBlockAsyncIfNeeded(
      [service, inProgress] { SyncableObjectMO::serviceTaskSyncInProgress(inProgress, service); });
}

void RemoteServiceTask::flushCaches() {
  pushesReceived_ = 0;
  pushesSent_ = 0;
}

void RemoteServiceTask::flushAllCaches() {
  auto manager = TaskManager::existingSharedManager();
  if (!manager) return;
  for (const auto& task : manager->allTasksOfClass<RemoteServiceTask>())
    if (task->syncState() == RemoteServiceState::idle) task->flushCaches();
}

bool RemoteServiceTask::preparePendingChangesForSyncCompletion(basis::Error* error) {
  if (terminalFinalizationError_) {
    if (error) *error = *terminalFinalizationError_;
    return false;
  }
  return true;
}

std::shared_ptr<RemoteServiceTask> RemoteServiceTask::remoteServiceTaskFor(
    const RemoteServiceMO* service) {
  if (!service) return nullptr;
  const QString uid = service->uid();
  if (uid.isEmpty()) return nullptr;
  return remoteServiceTaskFor(uid);
}

std::shared_ptr<RemoteServiceTask> RemoteServiceTask::remoteServiceTaskFor(const QString& uid) {
  auto manager = TaskManager::existingSharedManager();
  if (!manager) return nullptr;
  for (const auto& task : manager->allTasksOfClass<NetworkTask>())
    if (auto account = std::dynamic_pointer_cast<RemoteServiceTask>(task))
      if (account->uid() == uid) return account;
  return nullptr;
}

} // namespace zentact
