// Saving the main-queue context at moments the manager chooses, the queries behind that
// choice, the conflicts collected for the application's alert, the deferred notice that
// an account was deleted, the cache flush, and the preferences snapshot.

#include "TaskManager.h"

#include "ZentactModel/Entities/CommonDataMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "ZentactModel/Sync/ServiceTasks/RemoteServiceTask.h"
#include "basis/bundle/Bundle.h"
#include "basis/time/Clock.h"

namespace zentact {

namespace {

constexpr double kSuspensionLimit = 1800.0;

basis::Date now() {
  return basis::Clock::current().now();
}

} // namespace

bool TaskManager::isAnyTaskBlockingMainContextSave() const {
  for (const auto& task : allTasks())
    if (task->preventMainContextFromSaving()) return true;
  if (SyncableObjectMO::isUndoRedoInProgress() || SyncableObjectMO::isEditInProgress()) return true;
  return hasSuspendedAutoDBSaves_ && dateOfAutoDBSavesSuspension_ &&
         now().timeIntervalSince(*dateOfAutoDBSavesSuspension_) <= kSuspensionLimit;
}

bool TaskManager::isEditingOrAnyTaskBlockingMainContextSave() const {
  return SyncableObjectMO::isEditInProgress() || isAnyTaskBlockingMainContextSave();
}

bool TaskManager::isBackgroundTaskSyncInProgress(bool onlySyncsDelayingUserEdits) const {
  for (const auto& task : allTasksOfClass<RemoteServiceTask>()) {
    if (!task->isBackgroundTask()) continue;
    if (task->isSyncInProgress()) {
      if (!onlySyncsDelayingUserEdits || task->isTaskAffectedByUserEditsSaving()) return true;
    } else if (task->remoteServiceEnabled() && taskIsBlocked(task.get())) {
      return true;
    }
  }
  return false;
}

std::uint64_t TaskManager::totalBackgroundTaskCurrentlySyncing() const {
  std::uint64_t count = 0;
  for (const auto& task : allTasksOfClass<RemoteServiceTask>())
    if (task->isBackgroundTask() && (task->isSyncInProgress() || taskIsBlocked(task.get())))
      ++count;
  return count;
}

bool TaskManager::isSyncInProgress() const {
  for (const auto& task : allTasksOfClass<RemoteServiceTask>())
    if (task->isSyncInProgress() || taskIsBlocked(task.get())) return true;
  for (const auto& task : allTasks())
    if (task->uid() == QStringLiteral("Bonjour Publisher") && task->isSyncInProgress()) return true;
  if (delegate_)
    if (auto answer = delegate_->taskManagerIsSyncInProgressForAdditionalTasks()) return *answer;
  return false;
}

bool TaskManager::saveDBIfPossibleByForce(bool force, bool fromUserEdits,
                                          bool allowingDatabaseSaveFailure) {
  if (!allowingDatabaseSaveFailure) return performSaveDBIfPossibleByForce(force, fromUserEdits);
  try {
    return performSaveDBIfPossibleByForce(force, fromUserEdits);
  } catch (const DatabaseSaveError& e) {
    logWarn([&] {
      return QStringLiteral(
                 "TaskManager: optional main db save failed; continuing with unsaved "
                 "main-context changes: %1")
          .arg(e.message());
    });
    return false;
  }
}

bool TaskManager::performSaveDBIfPossibleByForce(bool force, bool fromUserEdits) {
  if (!controller_ || !controller_->isOpen()) return false;
  auto context = mainContext();
  if (!context) return false;
  bool blocked;
  bool permitted;
  bool timing;
  if (force) {
    blocked = fromUserEdits ? false : isAnyTaskBlockingMainContextSave();
    permitted = !blocked;
    timing = true;
  } else {
    blocked = isEditingOrAnyTaskBlockingMainContextSave();
    permitted = !blocked && !isBackgroundTaskSyncInProgress(false);
    const basis::Date at = now();
    timing = !lastUserEventDate_ || at.timeIntervalSince(*lastUserEventDate_) >= 1 ||
             !lastDBSaveDate_ || at.timeIntervalSince(*lastDBSaveDate_) > 5;
  }
  bool launched = true;
  if (delegate_)
    if (auto answer = delegate_->taskManagerHasFinishedLaunchSequence()) launched = *answer;
  // A running background sync does not hold back a save without deletions.
  if (timing && !permitted && context->hasChanges() && context->deletedObjects().isEmpty() &&
      !blocked)
    permitted = true;
  if (permitted && timing && controller_->isOpen() && launched) {
    bool deletionSaved = false;
    if (context->hasChanges()) {
      bool pendingDeletion = false;
      if (pendingRemoteServiceDidDeleteObjectID_)
        pendingDeletion = mainContextHasPendingRemoteServiceDeleteForObjectID(
            context, *pendingRemoteServiceDidDeleteObjectID_);
      const bool saved = saveOrRollback(context, false, false);
      deletionSaved = saved && pendingDeletion && !context->hasChanges();
      if (!saved && isMakingChangesToBeSavedAtomically(context))
        logInfo([] {
          return QStringLiteral(
              "[Database Controller] main db save SKIPPED, making atomic changes");
        });
    }
    lastDBSaveDate_ = now();
    informDelegatePendingRemoteServiceDidDeleteIfSaved(deletionSaved);
    return true;
  }
  if (context->hasChanges())
    context->processPendingChanges();
  else
    informDelegatePendingRemoteServiceDidDeleteIfSaved(false);
  return false;
}

void TaskManager::suspendAutomaticDBSaves() {
  if (hasSuspendedAutoDBSaves_) return;
  hasSuspendedAutoDBSaves_ = true;
  dateOfAutoDBSavesSuspension_ = now();
  logDetailed([] { return QStringLiteral("TaskManager: suspending auto saves"); });
}

void TaskManager::resumeAutomaticDBSaves() {
  if (!hasSuspendedAutoDBSaves_) return;
  logDetailed([] { return QStringLiteral("TaskManager: resume auto saves"); });
  hasSuspendedAutoDBSaves_ = false;
  dateOfAutoDBSavesSuspension_.reset();
  saveDBIfPossibleByForce(false);
}

void TaskManager::collectConflictForObjects(const QList<store::ManagedObjectPtr>& objects,
                                            const std::optional<QString>& reason) {
  if (objects.isEmpty()) return;
  std::lock_guard lock(conflictLock_);
  for (const auto& object : objects) {
    auto* data = dynamic_cast<CommonDataMO*>(object.get());
    auto* mirror = dynamic_cast<SyncableObjectMO*>(object.get());
    if (reason) {
      auto& titles = conflictTitlesByReason_[*reason];
      const bool container = data ? data->isContainer() : (mirror && mirror->isContainer());
      if (container) hasContainerConflicts_ = true;
      if (data)
        if (auto title = data->titleStr()) titles.insert(*title);
    } else {
      QString uid;
      if (data) uid = data->uid();
      if (mirror) uid = mirror->uid();
      if (!uid.isEmpty()) silentlyConflictedObjectUIDs_.insert(uid);
    }
  }
}

void TaskManager::collectConflictTitle(const std::optional<QString>& title, bool isContainer,
                                       const std::optional<QString>& reason) {
  if (!title || !reason) return;
  std::lock_guard lock(conflictLock_);
  if (isContainer) hasContainerConflicts_ = true;
  conflictTitlesByReason_[*reason].insert(*title);
}

std::optional<TaskManagerConflictSummary> TaskManager::drainConflictSummary() {
  std::lock_guard lock(conflictLock_);
  if (conflictTitlesByReason_.isEmpty() && silentlyConflictedObjectUIDs_.isEmpty() &&
      !hasContainerConflicts_)
    return std::nullopt;
  TaskManagerConflictSummary summary(conflictTitlesByReason_, silentlyConflictedObjectUIDs_,
                                     hasContainerConflicts_);
  conflictTitlesByReason_.clear();
  silentlyConflictedObjectUIDs_.clear();
  hasContainerConflicts_ = false;
  return summary;
}

bool TaskManager::informDelegateRemoteServiceDidDeleteAfterDatabaseSaveForRemoteService(
    const std::shared_ptr<RemoteServiceMO>& service) {
  auto context = mainContext();
  if (!service || !context) return false;
  store::ObjectID id = service->objectID();
  if (id.isTemporaryID()) {
    basis::Error error;
    if (!context->obtainPermanentIDs({service}, &error) || service->objectID().isTemporaryID()) {
      logWarn([&] {
        return QStringLiteral(
                   "TaskManager: unable to defer remoteServiceDidDelete for temporary "
                   "service objectID: %1")
            .arg(error.localizedDescription());
      });
      return false;
    }
    id = service->objectID();
  }
  if (context->hasChanges()) {
    pendingRemoteServiceDidDeleteObjectID_ = id;
    logDetailed([] {
      return QStringLiteral(
          "TaskManager: deferring remoteServiceDidDelete until main db save "
          "completes");
    });
    return false;
  }
  pendingRemoteServiceDidDeleteObjectID_.reset();
  informDelegateRemoteServiceDidDelete();
  return true;
}

bool TaskManager::mainContextHasPendingRemoteServiceDeleteForObjectID(
    const store::ManagedObjectContextPtr& context, const store::ObjectID& id) const {
  if (!context) return false;
  for (const auto& object : context->deletedObjects())
    if (object->objectID() == id) return true;
  return false;
}

void TaskManager::informDelegatePendingRemoteServiceDidDeleteIfSaved(bool saved) {
  if (!pendingRemoteServiceDidDeleteObjectID_) return;
  if (saved) {
    pendingRemoteServiceDidDeleteObjectID_.reset();
    informDelegateRemoteServiceDidDelete();
    return;
  }
  auto context = mainContext();
  if (!context || context->hasChanges()) return;
  const auto id = *pendingRemoteServiceDidDeleteObjectID_;
  pendingRemoteServiceDidDeleteObjectID_.reset();
  if (!mainContextHasExistingRemoteServiceForObjectID(id)) informDelegateRemoteServiceDidDelete();
}

bool TaskManager::mainContextHasExistingRemoteServiceForObjectID(const store::ObjectID& id) const {
  auto context = mainContext();
  if (!context) return false;
  auto object = context->existingObject(id);
  return object && !object->isDeleted() && dynamic_cast<RemoteServiceMO*>(object.get());
}

void TaskManager::clearTaskCacheIfNeeded() {
  const basis::Date at = now();
  const double sinceFlush = at.timeIntervalSince(lastCacheFlushDate_);
  const double sinceUser = lastUserEventDate_ ? at.timeIntervalSince(*lastUserEventDate_) : 0;
  const bool idle = !lastUserEventDate_ || sinceUser >= 10;
  const bool flush = (idle && sinceFlush >= 300) || (!idle && sinceFlush >= 600 && sinceUser >= 5);
  if (!flush) return;
  lastCacheFlushDate_ = at;
  logDetailed([] { return QStringLiteral("TaskManager: flushing caches"); });
  if (delegate_) delegate_->taskManagerRequiresCacheFlush();
  RemoteServiceTask::flushAllCaches();
}

std::shared_ptr<TaskPreferencesSnapshot> TaskManager::preferences() {
  std::lock_guard lock(preferencesLock_);
  if (!mutablePreferences_) mutablePreferences_ = TaskPreferencesSnapshot::captureCurrent();
  return mutablePreferences_;
}

void TaskManager::updatePreferencesSnapshot() {
  auto snapshot = TaskPreferencesSnapshot::captureCurrent();
  std::lock_guard lock(preferencesLock_);
  mutablePreferences_ = snapshot;
  preferencesSnapshotNeedsRefresh_ = false;
}

void TaskManager::setDelegate(std::shared_ptr<TaskManagerDelegate> delegate) {
  if (delegate == delegate_) return;
  delegate_ = std::move(delegate);
  updatePreferencesSnapshot();
}

std::optional<QString> TaskManager::devicePushToken() {
  return delegate_ ? delegate_->taskManagerDevicePushToken() : std::nullopt;
}

std::uint64_t TaskManager::presentErrorToUser(const basis::Error& error) {
  return delegate_ ? delegate_->taskManagerPresentError(error) : 0;
}

QString TaskManager::fileStoragePath() const {
  return DBController::getContainerURL(
      DBStorageMode::appGroup, DBController::sharedDatabaseHostAppNameForCurrentProcess(), true);
}

} // namespace zentact
