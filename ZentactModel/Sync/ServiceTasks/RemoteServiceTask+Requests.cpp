// Everything that asks an account task for another run: local edits, the engines, the
// commands to sync one account or refresh all, and server pushes. Each decides from the
// task's state and next wake-up whether to tickle now, later, after the current run, or
// not at all.

#include "RemoteServiceTask.h"

#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"
#include "basis/time/Clock.h"

namespace zentact {

namespace {

basis::Date now() {
  return basis::Clock::current().now();
}

QString seconds3(double value) {
  return QString::number(value, 'f', 3);
}

} // namespace

void RemoteServiceTask::tickle() {
  if (skipNextTickle_) {
    skipNextTickle_ = false;
    return;
  }
  auto service = mainRemoteService();
  if (!service || !service->serviceEnabledAndNotPendingAdditionBool()) {
    logDetailed([&] { return logPrefix() + QStringLiteral(": tickle ignored, service disabled"); });
    return;
  }
  ServiceTask::tickle();
}

void RemoteServiceTask::syncNeededWithChanges(bool changes, double delay) {
  if (changes && nextSyncStartReason_ != SyncStartReason::manualRefresh)
    nextSyncStartReason_ = SyncStartReason::localChanges;
  switch (syncState_) {
    case RemoteServiceState::idle:
    case RemoteServiceState::authError:
    case RemoteServiceState::networkError: {
      const double untilWakeup = nextWakeup().timeIntervalSince(now());
      // A wake-up due within 15 seconds anyway is not pulled forward for a longer request.
      if (!(delay > 2.5 && delay >= untilWakeup && untilWakeup <= 15)) delayedTickle(delay);
      return;
    }
    case RemoteServiceState::disabled: {
      auto service = mainRemoteService();
      if (service && service->serviceEnabledAndNotPendingAdditionBool()) delayedTickle(delay);
      return;
    }
    default:
      if (changes) {
        userMadeChangeDuringSync_ = true;
        if (delay <= 0) resyncNeeded_ = true;
      } else if (!isBackgroundTask()) {
        resyncNeeded_ = true;
      } else if (!syncStartTime_) {
        syncStartTime_ = now();
      }
      return;
  }
}

void RemoteServiceTask::notePendingChangesWithDelay(double seconds) {
  if (TaskManager::onTaskManagerThread()) {
    syncNeededWithChanges(true, seconds);
    return;
  }
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  TaskManager::performBlockAsync([weak, seconds] {
    if (auto task = std::static_pointer_cast<RemoteServiceTask>(weak.lock()))
      task->syncNeededWithChanges(true, seconds);
  });
}

void RemoteServiceTask::noteSyncNeededWithDelay(double seconds) {
  syncNeededWithChanges(userMadeChangeDuringSync_, seconds);
}

void RemoteServiceTask::noteSyncNeededIfOnline() {
  if (syncState_ == RemoteServiceState::offline || syncState_ == RemoteServiceState::disabled)
    return;
  noteSyncNeededWithDelay(0);
}

void RemoteServiceTask::standardDelaySyncIfNeeded() {
  if (syncState_ == RemoteServiceState::idle && nextWakeup().timeIntervalSince(now()) < 6)
    delayedTickle(6);
}

void RemoteServiceTask::delaySyncIfNeededFor(double seconds) {
  if (seconds == -1) seconds = 15;
  if (syncState_ != RemoteServiceState::idle) return;
  if (seconds <= 2 || now().addingTimeInterval(seconds) > nextWakeup()) delayedTickle(seconds);
}

void RemoteServiceTask::greatlyDelaySyncIfNeeded(bool greatly) {
  if (syncState_ == RemoteServiceState::idle && nextWakeup().timeIntervalSince(now()) < 60)
    delayedTickle(greatly ? 60 : 1.5);
}

void RemoteServiceTask::resetStartOfSyncTimeIfNoPendingChanges() {
  if (userMadeChangeDuringSync_) {
    logDetailed([&] {
      return logPrefix() +
             QStringLiteral(": ignoring resetting start of sync time - pending changes");
    });
    return;
  }
  syncStartTime_ = now();
  logDetailed([&] { return logPrefix() + QStringLiteral(": reset start of sync time - ok"); });
}

void RemoteServiceTask::requestResyncAfterCurrentSyncWithDelay(double seconds) {
  if (!TaskManager::onTaskManagerThread()) {
    std::weak_ptr<ServiceTask> weak = weak_from_this();
    TaskManager::performBlockAsync([weak, seconds] {
      if (auto task = std::static_pointer_cast<RemoteServiceTask>(weak.lock()))
        task->requestResyncAfterCurrentSyncWithDelay(seconds);
    });
    return;
  }
  const double d = std::max(0.0, seconds);
  if (syncState_ == RemoteServiceState::running) {
    const double stored = requestedResyncDelay_;
    if (resyncNeeded_ && stored < 0 && !userMadeChangeDuringSync_ && d > 0.1) {
      logDetailed([&] {
        return logPrefix() +
               QStringLiteral(
                   ": ignoring deferred follow-up sync request for %1 seconds because "
                   "an immediate resync is already pending")
                   .arg(seconds3(d));
      });
      return;
    }
    if (stored < 0 || d < stored) {
      requestedResyncDelay_ = d;
      logDetailed([&] {
        return logPrefix() +
               QStringLiteral(
                   ": stored deferred follow-up sync request for %1 seconds after the "
                   "current sync completes")
                   .arg(seconds3(d));
      });
    }
    return;
  }
  if (syncState_ == RemoteServiceState::disabled) {
    auto service = mainRemoteService();
    if (service && service->serviceEnabledAndNotPendingAdditionBool()) {
      logDetailed([&] {
        return logPrefix() + QStringLiteral(
                                 ": requesting direct follow-up sync in %1 seconds while "
                                 "disabled-state task remains enabled in the model")
                                 .arg(seconds3(d));
      });
      delayedTickle(d);
    } else {
      logDetailed([&] {
        return logPrefix() + QStringLiteral(
                                 ": ignoring deferred follow-up sync request because "
                                 "service is disabled in the model");
      });
    }
    return;
  }
  logDetailed([&] {
    return logPrefix() + QStringLiteral(
                             ": requesting direct follow-up sync in %1 seconds because task is not "
                             "running (state: %2)")
                             .arg(seconds3(d), syncStateName(syncState_));
  });
  delayedTickle(d);
}

void RemoteServiceTask::forceSync() {
  logDetailed([&] { return QStringLiteral("forceSync: %1").arg(name()); });
  forceSync_ = true;
  syncNeededWithChanges(userMadeChangeDuringSync_, 0);
}

void RemoteServiceTask::forceResetSync(std::shared_ptr<RemoteServiceTaskDelegate> delegate) {
  resetDelegate_ = std::move(delegate);
  doingResetSync_ = true;
  forceSync();
}

void RemoteServiceTask::prepareManualRefreshForSyncingTasks(bool all) {
  nextSyncStartReason_ = SyncStartReason::manualRefresh;
  skipNextTickle_ = false;
  auto service = mainRemoteService();
  if (!service) return;
  const basis::Date at = now();
  const double interval =
      service->syncIntervalDouble() == 0 ? 1200.0 : service->syncIntervalDouble();
  const auto lastAttempt = service->lastSyncAttemptStartTime();
  const basis::Date due = lastAttempt.value_or(basis::Date(0)).addingTimeInterval(interval);
  const bool recentAttempt = lastAttempt && at.timeIntervalSince(*lastAttempt) <= 86400;
  if (recentAttempt && all && due.timeIntervalSince(at) >= 604800) {
    const bool repeated =
        lastManualSyncRequestTime_ && at.timeIntervalSince(*lastManualSyncRequestTime_) <= 5;
    if (!repeated) {
      skipNextTickle_ = true;
      nextSyncStartReason_ = SyncStartReason::none;
    }
  }
  lastManualSyncRequestTime_ = at;
}

void RemoteServiceTask::pushSyncNotificationReceivedWithData(const QByteArray& payload,
                                                             double tickleDelay) {
  auto service = mainRemoteService();
  if (!service || service->syncIntervalDouble() != 0) return;
  ++pushesReceived_;
  nextPushNotificationData_ = payload;
  if (nextSyncStartReason_ != SyncStartReason::manualRefresh)
    nextSyncStartReason_ =
        userMadeChangeDuringSync_ ? SyncStartReason::localChanges : SyncStartReason::push;
  if (syncState_ == RemoteServiceState::authError || syncState_ == RemoteServiceState::running) {
    if (syncState_ == RemoteServiceState::running)
      requestResyncAfterCurrentSyncWithDelay(std::max(5.0, tickleDelay));
    else
      noteSyncNeededWithDelay(tickleDelay);
    return;
  }
  const basis::Date at = now();
  if (at.timeIntervalSince(lastRunDate()) <= 5) {
    logDetailed([&] {
      return QStringLiteral(
                 "Notice: Push We synced less than a few seconds ago for service: %1, ignored.")
          .arg(uid());
    });
    return;
  }
  double delay = tickleDelay;
  if (lastDelayedTickle() && at.timeIntervalSince(*lastDelayedTickle()) <= 15) {
    logDetailed([&] {
      return QStringLiteral("Notice: Push Requested delayed sync a few seconds ago for service: %1")
          .arg(uid());
    });
    delay = 6;
  }
  noteSyncNeededWithDelay(delay);
}

} // namespace zentact
