// The task context: how it is made, saved every few changes, how the objects a task
// changed are tracked and handed to the task manager as identifiers, and the runners of
// blocks on the task context, the main-queue context and the task queue.

#include "ServiceTask.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"
#include "basis/notify/NotificationCenter.h"

namespace zentact {

namespace {

// The Cocoa error of a store save that failed without saying why.
constexpr long long kPersistentStoreSaveError = 134030;

} // namespace

store::ManagedObjectContextPtr ServiceTask::taskContext() {
  if (!isBackgroundTask()) return mainContext();
  {
    std::lock_guard lock(lock_);
    if (taskContext_ || !shouldContinueSync()) return taskContext_;
  }
  auto controller = dbController();
  if (!controller || !controller->isDBOpen()) return nullptr;
  store::ManagedObjectContextPtr context;
  if (runAsForegroundTask_) {
    // The main-queue kind: set up here, on the main thread.
    context = store::ManagedObjectContext::make(
        store::ManagedObjectContext::ConcurrencyType::MainQueue, controller->persistentStore());
    controller->configurePersistentHistoryAuthor(context);
    context->setMergePolicy(store::ManagedObjectContext::MergePolicy::MergeByPropertyStoreTrump);
    controller->registerContext(context);
  } else {
    // A sibling of the main-queue context on the store, not its child.
    context = controller->createPrivateManagedObjectContextWithAutomaticMerge(false);
  }
  {
    std::lock_guard lock(lock_);
    if (taskContext_) return taskContext_;
    taskContext_ = context;
  }
  observeSavesOfTaskContext(context);
  return context;
}

bool ServiceTask::checkInChangeToDBByForce(bool force) {
  if (!isTaskContextValid()) return false;
  auto context = taskContext();
  if (!context) return false;
  if (!force) {
    ++pendingChangesforDBCheckin_;
    if (pendingChangesforDBCheckin_ < checkinThreshold() || !context->hasChanges()) return false;
  }
  context->processPendingChanges();
  basis::Error error;
  if (saveChangesInTaskContext(context, &error)) return true;
  context->processPendingChanges();
  return false;
}

bool ServiceTask::saveChangesInTaskContext(const store::ManagedObjectContextPtr& context,
                                           basis::Error* error) {
  if (error) *error = basis::Error();
  if (!isCurrentTaskContext(context) || isMakingChangesToBeSavedAtomically(context)) return false;
  context->processPendingChanges();
  if (!context->hasChanges()) {
    recordCommittedTaskContextChanges();
    return true;
  }
  basis::Error saveError;
  saveError = basis::Error(QStringLiteral("NSCocoaErrorDomain"), kPersistentStoreSaveError);
  if (context->save(&saveError)) {
    if (!taskContextSaveObserver_.isActive()) recordCommittedTaskContextChanges();
    return true;
  }
  if (error) *error = saveError;
  if (savedObjectIDsPendingUIRefresh_ && !savedObjectIDsPendingUIRefresh_->isEmpty()) {
    const QSet<store::ObjectID> ids = *savedObjectIDsPendingUIRefresh_;
    savedObjectIDsPendingUIRefresh_.reset();
    if (auto owner = manager())
      owner->informDelegateObjectsReceivedDuringSync(ids, true, shared_from_this());
  }
  taskContextSaveDidFail(saveError);
  return false;
}

QList<store::ObjectID> ServiceTask::permanentTrackedIDs() const {
  QList<store::ObjectID> ids;
  for (const auto& object : pendingObjsRequiringUIRefresh_)
    if (!object->objectID().isTemporaryID()) ids.append(object->objectID());
  return ids;
}

void ServiceTask::recordCommittedTaskContextChanges() {
  const auto ids = permanentTrackedIDs();
  savedObjectIDsPendingUIRefresh_ = QSet<store::ObjectID>(ids.begin(), ids.end());
  pendingChangesforDBCheckin_ = 0;
}

void ServiceTask::taskContextSaveDidFail(const basis::Error& error) {
  logError([&] {
    return QStringLiteral("%1 (%2): task-context save failed; pending UI changes were retained: %3")
        .arg(name(), uid(), error.localizedDescription());
  });
}

void ServiceTask::trackForPendingUIRefresh(const store::ManagedObjectPtr& object,
                                           bool processPendingChanges) {
  if (!object || !isTaskContextValid()) return;
  dataChangedSinceLastSync_ = true;
  if (!retainedObjectHasBeenDeleted(*object) && !pendingObjsRequiringUIRefresh_.contains(object))
    pendingObjsRequiringUIRefresh_.append(object);
  auto context = taskContext();
  if (processPendingChanges && context) context->processPendingChanges();
  const auto threshold = objectRefreshThreshold();
  if (threshold != 0 && pendingObjsRequiringUIRefresh_.size() >= 3 * threshold) {
    if (!processPendingChanges && context) context->processPendingChanges();
    postPendingObjectsToUIForRefreshImmediately(false);
  }
}

bool ServiceTask::postPendingObjectsToUIForRefreshImmediately(bool immediately) {
  auto context = taskContext();
  const bool changes = context && context->hasChanges();
  const auto count = pendingObjsRequiringUIRefresh_.size();
  const auto threshold = objectRefreshThreshold();
  const bool proceed = (threshold != 0 && count >= threshold) || (immediately && count > 0) ||
                       (immediately && count == 0 && changes);
  if (!proceed) {
    if (changes && count > 0) context->processPendingChanges();
    return false;
  }
  bool saved = false;
  if (changes) {
    if (!checkInChangeToDB()) return false;
    saved = true;
  }
  if (pendingObjsRequiringUIRefresh_.isEmpty()) return saved;
  QSet<store::ObjectID> ids;
  QList<store::ManagedObjectPtr> left;
  for (const auto& object : pendingObjsRequiringUIRefresh_) {
    if (object->objectID().isTemporaryID()) {
      left.append(object);
    } else {
      ids.insert(object->objectID());
      if (savedObjectIDsPendingUIRefresh_)
        savedObjectIDsPendingUIRefresh_->remove(object->objectID());
    }
  }
  pendingObjsRequiringUIRefresh_ = left;
  pendingChangesforDBCheckin_ = left.size();
  if (auto owner = manager())
    owner->informDelegateObjectsReceivedDuringSync(ids, immediately, shared_from_this());
  return saved;
}

bool ServiceTask::postTrackedObjectsToUIForRefreshImmediately(bool immediately) {
  if (pendingObjsRequiringUIRefresh_.isEmpty()) return false;
  return postPendingObjectsToUIForRefreshImmediately(immediately);
}

void ServiceTask::runAsExecutingTask(const std::function<void()>& block) {
  auto previous = setExecutingTaskForCurrentThread(shared_from_this());
  ++performingWithinTaskContext_;
  try {
    block();
  } catch (...) {
    --performingWithinTaskContext_;
    setExecutingTaskForCurrentThread(previous);
    throw;
  }
  --performingWithinTaskContext_;
  setExecutingTaskForCurrentThread(previous);
}

void ServiceTask::performOnMainContext(std::function<void()> block) {
  auto context = mainContext();
  if (!context || !block) return;
  auto self = shared_from_this();
  context->perform([self, block = std::move(block)] {
    self->performingWithinMainContext_ = true;
    block();
    self->performingWithinMainContext_ = false;
  });
}

void ServiceTask::performOnTaskContext(std::function<void()> block) {
  auto context = taskContext();
  if (!context || !block) return;
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  context->perform([weak, context, block = std::move(block)] {
    auto task = weak.lock();
    if (!task || !task->isActiveTaskContext(context)) return;
    task->runAsExecutingTask(block);
  });
}

void ServiceTask::performOnTaskContextAndWait(const std::function<void()>& block) {
  auto context = isBackgroundTask() ? taskContext() : mainContext();
  if (!context || !block) return;
  auto self = shared_from_this();
  context->performAndWait([&] {
    if (!self->isActiveTaskContext(context)) return;
    self->runAsExecutingTask(block);
  });
}

void ServiceTask::performOnTaskContextForFinalization(std::function<void()> block) {
  auto context = isBackgroundTask() ? taskContext() : mainContext();
  if (!context || !block) return;
  {
    std::lock_guard lock(lock_);
    if (taskContextTerminationDrained_) return;
    ++pendingTaskContextFinalizations_;
  }
  auto self = shared_from_this();
  context->perform([self, context, block = std::move(block)] {
    auto previous = setExecutingTaskForCurrentThread(self);
    if (self->isCurrentTaskContext(context)) {
      ++self->performingWithinTaskContext_;
      try {
        block();
      } catch (const std::exception& e) {
        // A finalization that throws still has to release the termination hand-shake.
        logError([&] {
          return QStringLiteral("%1 (%2): finalization failed: %3")
              .arg(self->name(), self->uid(), QString::fromUtf8(e.what()));
        });
      }
      --self->performingWithinTaskContext_;
    }
    setExecutingTaskForCurrentThread(previous);
    {
      std::lock_guard lock(self->lock_);
      --self->pendingTaskContextFinalizations_;
    }
    self->notifyPendingTerminationCompleteIfNeeded();
  });
}

void ServiceTask::performOnEffectiveContext(std::function<void()> block) {
  const bool background = isBackgroundTask();
  const bool useTask = (background && isSyncInProgress()) || (background && runAsForegroundTask_) ||
                       (!background && isTaskRunning_);
  if (!useTask) {
    performOnMainContext(std::move(block));
  } else if (runAsForegroundTask_) {
    performOnTaskContextAndWait(block);
  } else {
    performOnTaskContext(std::move(block));
  }
}

void ServiceTask::taskGroupPerformAsync(std::function<void()> block) {
  taskQueue_->async(std::move(block));
}

void ServiceTask::observeSavesOfTaskContext(const store::ManagedObjectContextPtr& context) {
  stopObservingTaskContextSaves();
  if (!context) return;
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  std::weak_ptr<store::ManagedObjectContext> weakContext = context;
  taskContextSaveObserver_ = basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromUtf8(store::kDidSaveNotification), context.get(),
      [weak, weakContext](const basis::Notification&) {
        auto task = weak.lock();
        auto saved = weakContext.lock();
        if (!task || !saved) return;
        if (task->isCurrentTaskContext(saved)) task->recordCommittedTaskContextChanges();
      });
}

void ServiceTask::stopObservingTaskContextSaves() {
  taskContextSaveObserver_.cancel();
}

store::ManagedObjectPtr ServiceTask::refreshedTaskContextManagedObjectFrom(
    const store::ManagedObjectPtr& object) {
  if (!object) return nullptr;
  store::ManagedObjectContextPtr context;
  {
    std::lock_guard lock(lock_);
    context = taskContext_;
  }
  if (!isBackgroundTask()) context = mainContext();
  if (!context) return nullptr;
  if (object->managedObjectContext() != context.get() || object->isDeleted()) return nullptr;
  context->refresh(object, true);
  if (object->isDeleted() || !object->managedObjectContext()) return nullptr;
  return object;
}

} // namespace zentact
