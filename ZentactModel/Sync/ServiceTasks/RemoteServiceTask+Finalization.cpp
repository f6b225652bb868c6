// Ending a run: a three-stage finalization. Stages one and two run on the task context
// (save the run's changes, tell the user of conflicts, choose the next wake-up and the
// back-off, write the sync times and the last error into the account); stage three runs
// on the task-manager thread (record a first sync, set the wake-up and the state,
// unblock, tell a reset delegate, record the outcome, schedule a follow-up run).

#include "RemoteServiceTask.h"

#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"
#include "basis/time/Clock.h"
#include "basis/values/Value.h"

namespace zentact {

namespace {

using S = RemoteServiceState;

basis::Date now() {
  return basis::Clock::current().now();
}

QString dateText(basis::Date date) {
  return QString::number(date.secondsSinceReferenceDate(), 'f', 0);
}

} // namespace

struct RemoteServiceTask::Finalization {
  bool updateSyncTime = false;
  RemoteServiceState state = S::idle;
  std::optional<QString> errorString;
  bool savedProgress = false;
  basis::Date nextWakeup;
  bool followUp = false;
  bool final = true;
  bool syncRecorded = false;
  bool notifyInitialSync = false;
  bool stopped = false;
};

void RemoteServiceTask::syncCompletedOrFailedWithNewState(
    RemoteServiceState state, const std::optional<QString>& errorString) {
  if (!shouldContinueSync())
    logDetailed([&] {
      return logPrefix() + QStringLiteral(
                               ": marking complete but sync should wrap up - suspended:%1, "
                               "exiting:%2, deleting:%3, terminated:%4")
                               .arg(int(isSuspended()))
                               .arg(int(isExiting()))
                               .arg(int(isServiceDeleting()))
                               .arg(int(terminateCalled()));
    });
  if (!isBackgroundTask()) block();
  markSyncCompletedAndUpdateSyncTime(state == S::idle, state, errorString);
}

void RemoteServiceTask::markSyncCompletedAndUpdateSyncTime(
    bool updateSyncTime, RemoteServiceState state, const std::optional<QString>& errorString) {
  if (markingSyncAsCompletedOrFailed_) {
    logDetailed([&] {
      return logPrefix() + QStringLiteral(
                               ": ignoring new state %1, already marking sync as "
                               "completed")
                               .arg(syncStateName(state));
    });
    return;
  }
  if (!isBlocked() && !isExiting() && !isServiceDeleting() && !isSuspended() &&
      syncState_ != S::running) {
    logDetailed([&] {
      return logPrefix() + QStringLiteral(
                               ": remote task already unblocked, ignore new state: %1 "
                               "(current: %2)")
                               .arg(syncStateName(state), syncStateName(syncState_));
    });
    return;
  }
  if (state == S::idle && isSuspended())
    logDetailed([&] {
      return logPrefix() + QStringLiteral(": task is suspended, wrapping up sync gracefully");
    });
  markingSyncAsCompletedOrFailed_ = true;
  auto self = std::static_pointer_cast<RemoteServiceTask>(shared_from_this());
  // A run that ends while the engine still looks for its server has stopped looking.
  basis::DispatchQueue::main().async([self] { self->setIsResolving(false); });

  if (isServiceDeleting() || isExiting()) {
    logDetailed([&] {
      return logPrefix() +
             (isServiceDeleting()
                  ? QStringLiteral(": finished with sync, but service pending destruction...")
                  : QStringLiteral(": finished with sync, but service pending exit..."));
    });
    performOnTaskContextForFinalization([self] {
      if (self->isBackgroundTask()) {
        auto context = self->taskContext();
        if (self->isServiceDeleting()) {
          if (context) context->rollback();
        } else {
          basis::Error error;
          if (!self->preparePendingChangesForSyncCompletion(&error)) {
            self->stopSyncAfterFinalizationError(error);
            return;
          }
          if (context && context->hasChanges()) {
            if (!self->saveChangesInTaskContext(context, &error)) return;
            self->postPendingObjectsToUIForRefreshImmediately(true);
          }
        }
      }
      self->markingSyncAsCompletedOrFailed_ = false;
      if (self->isServiceDeleting()) self->exit();
      if (self->terminateCalled()) self->notifyPendingTerminationCompleteIfNeeded();
    });
    if (!taskContext()) markingSyncAsCompletedOrFailed_ = false;
    return;
  }

  auto state_ = std::make_shared<Finalization>();
  state_->updateSyncTime = updateSyncTime;
  state_->state = state;
  state_->errorString = errorString;
  performOnTaskContextForFinalization([self, state_] { self->runFinalization(state_); });
}

void RemoteServiceTask::runFinalization(const std::shared_ptr<Finalization>& f) {
  // Stage one: save what the run changed.
  auto context = taskContext();
  basis::Error error;
  bool prepared = true;
  if (!isServiceDeleting()) {
    prepared = preparePendingChangesForSyncCompletion(&error);
    if (!prepared && !error.domain().isEmpty()) {
      stopSyncAfterFinalizationError(error);
      return;
    }
  }
  bool saved = false;
  if (!isServiceDeleting() && prepared) {
    if (isBackgroundTask()) {
      if (!saveChangesInTaskContext(context, &error)) return;
      postPendingObjectsToUIForRefreshImmediately(true);
      saved = true;
    } else {
      auto owner = manager();
      saved = !(owner && owner->isEditingOrAnyTaskBlockingMainContextSave());
    }
  }
  f->savedProgress = saved;

  // Stage two: the next wake-up, the back-off and the account's bookkeeping.
  if (terminalFinalizationError_) return;
  informUserOfConflicts();
  auto service = taskRemoteService();
  const double interval = service ? service->syncIntervalDouble() : 0;
  if (!syncStartTime_) syncStartTime_ = now();
  const basis::Date start = *syncStartTime_;
  const basis::Date at = now();
  basis::Date next = nextWakeup();
  QString logName;
  auto laterQuota = [&](basis::Date candidate) {
    if (quotaRetryAfterDate_) {
      if (*quotaRetryAfterDate_ > at) {
        if (*quotaRetryAfterDate_ > candidate) candidate = *quotaRetryAfterDate_;
      } else {
        quotaRetryAfterDate_.reset();
      }
    }
    return candidate;
  };
  const auto stateValue = static_cast<std::int64_t>(f->state);
  switch (f->state) {
    case S::authError:
      next = at.addingTimeInterval(networkErrorRetryInterval_);
      logName = syncStateName(f->state);
      break;
    case S::quotaError:
      next = at.addingTimeInterval(networkErrorRetryInterval_);
      if (!quotaRetryAfterDate_) quotaRetryAfterDate_ = at.addingTimeInterval(60);
      next = laterQuota(next);
      logName = QStringLiteral("QUOTA ERROR");
      break;
    case S::networkError:
      next = laterQuota(at.addingTimeInterval(networkErrorRetryInterval_ * retryMultiplier_));
      logName = syncStateName(f->state);
      break;
    case S::versionError:
    case S::disabled:
      next = basis::Date::distantFuture();
      logName = syncStateName(f->state);
      break;
    case S::internalError:
    case S::noInternet:
      next = start.addingTimeInterval(std::max(600.0, interval));
      logName = syncStateName(f->state);
      break;
    case S::offline:
      next = basis::Date::distantFuture();
      if (resyncNeeded_ || requestedResyncDelay_ >= 0) f->followUp = true;
      logName = syncStateName(f->state);
      break;
    case S::idle:
    case S::retryLater: {
      if (saved && f->state == S::idle) quotaRetryAfterDate_.reset();
      const bool pushSupported = autoWakeupOnPushChangesUsingContext(context);
      if (currentSyncStartReason_ == SyncStartReason::localChanges && nextPushNotificationData_ &&
          pushSupported)
        resyncNeeded_ = true;
      if (userMadeChangeDuringSync_ || resyncNeeded_ || requestedResyncDelay_ >= 0 ||
          next.timeIntervalSince(start) > 5 || f->state == S::retryLater) {
        f->followUp = shouldContinueSync();
        f->final = false;
      } else {
        bool floorAtMinute = false;
        if (pushSupported) {
          floorAtMinute = fallbackToPullIfPushMayNotBeAvailable();
          next = start.addingTimeInterval(floorAtMinute ? 900 : 1800);
        } else if (sleepInterval() != 0) {
          next = start.addingTimeInterval(sleepInterval());
          floorAtMinute = true;
        } else {
          next = start.addingTimeInterval(1500);
        }
        if (floorAtMinute && next.timeIntervalSince(at) <= 60) next = at.addingTimeInterval(60);
      }
      if (f->state == S::idle && earliestAutomaticWakeupDate_) {
        if (*earliestAutomaticWakeupDate_ > at && *earliestAutomaticWakeupDate_ > next)
          next = *earliestAutomaticWakeupDate_;
        earliestAutomaticWakeupDate_.reset();
      }
      logName = QStringLiteral("IDLE");
      break;
    }
    default:
      break; // running or above 10: the wake-up stays
  }
  f->nextWakeup = next;

  if (!saved)
    logDetailed(
        [&] { return logPrefix() + QStringLiteral(": finishing without saved sync progress"); });
  else if (stateValue >= 2 && stateValue <= 6)
    logDetailed([&] {
      return logPrefix() + QStringLiteral(": sync ended with error, syncState: %1").arg(logName);
    });
  else if (f->state == S::retryLater)
    logDetailed([&] { return logPrefix() + QStringLiteral(": sync aborted to retry later"); });
  else
    logDetailed([&] {
      return logPrefix() +
             QStringLiteral(": syncCompleted, new syncState will be: %1, next wake: %2")
                 .arg(logName, dateText(next));
    });

  if (f->state == S::networkError) {
    if (retryMultiplier_ < 32) retryMultiplier_ *= 2;
  } else {
    retryMultiplier_ = 1;
  }

  if (saved && service && !service->isDeleted()) {
    const basis::Date mark = getDateToMarkSuccessfulSync();
    f->syncRecorded = f->updateSyncTime && f->state == S::idle;
    if (f->syncRecorded) {
      service->setLastSuccessfulSyncStartTime(mark);
      if (service->value(QStringLiteral("creationTime")).isNull())
        service->setValue(QStringLiteral("creationTime"), basis::Value(now()));
    }
    if (f->state == S::idle) {
      service->setUnarchivedLastSyncError(std::nullopt);
    } else if (f->errorString) {
      service->setUnarchivedLastSyncError(
          basis::Error::withDescription(QStringLiteral("Dayvex"), 0, *f->errorString));
    } else if ((f->state == S::networkError || f->state == S::retryLater) &&
               service->iCloudDAVAuthenticationState() ==
                   ICloudDAVAuthenticationState::authenticationRetrying) {
      service->setUnarchivedLastSyncError(std::nullopt);
    }
    if (f->state != S::offline && f->state != S::disabled && shouldContinueSync())
      service->setLastSyncAttemptStartTime(start);
    auto owner = manager();
    if (!isBackgroundTask() && owner && owner->isEditingOrAnyTaskBlockingMainContextSave()) {
      context->processPendingChanges();
      f->syncRecorded = false;
    } else {
      auto serviceContext = service->managedObjectContext()
                                ? service->managedObjectContext()->shared_from_this()
                                : context;
      basis::Error saveError;
      if (!saveChangesInTaskContext(serviceContext, &saveError)) {
        if (!saveError.domain().isEmpty()) return;
        f->syncRecorded = false;
      } else if (isBackgroundTask()) {
        postPendingObjectsToUIForRefreshImmediately(true);
      }
    }
  }
  if (shouldContinueSync()) lastSyncAttemptStartTime_ = start;
  f->notifyInitialSync = !lastSuccessfulSyncCompletionTime_ && notifiesInitialSyncCompletion();
  cleanup();
  auto self = std::static_pointer_cast<RemoteServiceTask>(shared_from_this());
  TaskManager::performBlockAsync([self, f] { self->finalizeStageThree(f); });
}

void RemoteServiceTask::finalizeStageThree(const std::shared_ptr<Finalization>& f) {
  if (terminalFinalizationError_) return;
  auto owner = manager();
  if (f->state == S::idle && f->syncRecorded) {
    if (owner) owner->preferences()->updateInitialSyncPerformed(true);
    hasSyncedAtleastOnce_ = true;
    if (f->notifyInitialSync && owner)
      owner->informDelegateInitialSyncCompletedToService(mainRemoteService());
  }
  setNextWakeup(f->nextWakeup);
  setSyncState(f->state);
  unblock();
  if (f->final && doingResetSync_) {
    doingResetSync_ = false;
    if (auto reset = std::exchange(resetDelegate_, nullptr))
      reset->resetSyncHasFinished(f->state == S::idle, *this);
  }
  markingSyncAsCompletedOrFailed_ = false;
  recordCompletedOutcomeWithState(f->state, f->syncRecorded, false);
  if (terminateCalled()) {
    notifyPendingTerminationCompleteIfNeeded();
    return;
  }
  if (!f->followUp || !shouldContinueSync()) return;
  double delay = f->state == S::retryLater ? 15.0 : pendingChangesSyncDelay();
  const double deferred = requestedResyncDelay_;
  requestedResyncDelay_ = -1.0;
  if (userMadeChangeDuringSync_ || f->state == S::retryLater) {
    if (deferred >= 0) delay = std::min(delay, deferred);
  } else {
    delay = resyncNeeded_ ? 0.1 : 6.0;
    if (deferred >= 0) delay = resyncNeeded_ ? std::min(0.1, deferred) : deferred;
  }
  if (deferred >= 0)
    logDetailed([&] {
      return logPrefix() +
             QStringLiteral(
                 ": scheduling follow-up sync after completion in %1 seconds (explicit "
                 "deferred resync request, state: %2, userChangesDuringSync: %3, "
                 "immediateResyncNeeded: %4)")
                 .arg(QString::number(delay, 'f', 3), syncStateName(f->state))
                 .arg(int(userMadeChangeDuringSync_))
                 .arg(int(resyncNeeded_));
    });
  delayedTickle(delay);
}

bool RemoteServiceTask::terminateSyncIfPendingChanges() {
  if (!userMadeChangeDuringSync_) return false;
  logDetailed([&] {
    return logPrefix() + QStringLiteral(": will re-sync due to more recent local changes");
  });
  if (!isBackgroundTask()) block();
  markSyncCompletedAndUpdateSyncTime(false, S::idle, std::nullopt);
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  TaskManager::performBlockAsync([weak] {
    if (auto task = weak.lock()) task->delayedTickle(3);
  });
  return true;
}

void RemoteServiceTask::stopSyncAfterFinalizationError(const basis::Error& error) {
  markingSyncAsCompletedOrFailed_ = false;
  if (terminalFinalizationError_) return;
  terminalFinalizationError_ = error;
  logError([&] {
    return logPrefix() + QStringLiteral(": stopping sync because changes could not be saved: %1")
                             .arg(error.localizedDescription());
  });
  if (!terminateCalled()) exit();
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  TaskManager::performBlockAsync([weak, error] {
    auto task = weak.lock();
    if (!task) return;
    if (auto owner = task->manager()) owner->presentErrorToUser(error);
  });
}

void RemoteServiceTask::taskContextSaveDidFail(const basis::Error& error) {
  ServiceTask::taskContextSaveDidFail(error);
  stopSyncAfterFinalizationError(error);
}

void RemoteServiceTask::addConflict(const std::shared_ptr<SyncableObjectMO>& object,
                                    const QString& reason, long long networkErrorCode) {
  if (!object) return;
  logInfo([&] {
    return QStringLiteral("RemoteServiceTask: adding conflict for: %1 (reason: %2, code: %3)")
        .arg(object->uid(), reason, QString::number(networkErrorCode));
  });
  conflictedSyncableObjects_.append({object, reason, networkErrorCode});
}

void RemoteServiceTask::removeConflict(const std::shared_ptr<SyncableObjectMO>& object) {
  for (qsizetype i = 0; i < conflictedSyncableObjects_.size(); ++i) {
    if (conflictedSyncableObjects_.at(i).object != object) continue;
    logDetailed([&] {
      return QStringLiteral("RemoteServiceTask: removing conflcit for: %1").arg(object->uid());
    });
    conflictedSyncableObjects_.removeAt(i);
    return;
  }
}

void RemoteServiceTask::informUserOfConflicts() {
  const auto entries = std::exchange(conflictedSyncableObjects_, {});
  if (entries.isEmpty()) return;
  const auto context = taskContext();
  for (const auto& entry : entries)
    entry.object->informOfConflictAndDeleteOriginal(
        false, false, entry.reason.isEmpty() ? std::nullopt : std::optional<QString>(entry.reason),
        entry.networkErrorCode, context, true);
}

void RemoteServiceTask::recordCompletedOutcomeWithState(RemoteServiceState state,
                                                        bool successfulSyncRecorded,
                                                        bool recoveredICloudDAVAccess) {
  if (accountAccessRefused_) completedSyncOutcome_ = CompletedSyncOutcome::refused;
  if (state == S::idle && successfulSyncRecorded)
    completedSyncOutcome_ = CompletedSyncOutcome::healthy;
  const auto value = static_cast<std::int64_t>(state);
  if (value < 0 || value > 10) return;
  if (auto owner = manager())
    owner->publishCompletedOutcomeForTask(shared_from_this(), false,
                                          recoveredICloudDAVAccess && successfulSyncRecorded);
}

} // namespace zentact
