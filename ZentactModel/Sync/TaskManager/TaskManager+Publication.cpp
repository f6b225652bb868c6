// Posting sync changes to the interface: admission of the identifiers tasks report, the
// background check that publishes what is pending, resolution on the main-queue context,
// and the two delivery modes (coalesced over a quiet period, or bounded batches paced by
// a small state machine when the delegate asks for it).

#include "TaskManager.h"

#include "Fundex/DispatchQueue/Debouncer.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/time/Clock.h"

#include <algorithm>

namespace zentact {

namespace {

constexpr double kPublicationInterval = 0.5;
constexpr double kBoundedSpacing = 2.0;
// The store's error for an object whose row is gone.
constexpr long long kObjectVanishedError = 133000;

basis::Date now() {
  return basis::Clock::current().now();
}

} // namespace

Debouncer& TaskManager::postToUIDebouncer() {
  static auto* debouncer = new Debouncer(kPublicationInterval);
  return *debouncer;
}

bool TaskManager::isDeliveryBounded() const {
  if (!delegate_) return false;
  const auto answer = delegate_->taskManagerShouldBoundSyncChangeDelivery();
  return answer && *answer;
}

bool TaskManager::anyBlockedBackgroundTask() const {
  for (const auto& task : blockedList())
    if (task->isBackgroundTask()) return true;
  return false;
}

void TaskManager::informDelegateObjectsReceivedDuringSync(const QSet<store::ObjectID>& ids,
                                                          bool immediately,
                                                          const TaskPtr& sourceTask) {
  std::weak_ptr<TaskManager> weak = weak_from_this();
  performOnDatabaseThread([weak, ids, immediately, sourceTask] {
    auto manager = weak.lock();
    if (!manager || !manager->acceptsSyncChangePublications_) return;
    manager->updatedObjectIDs_.unite(ids);
    manager->setBackgroundTaskChangesTimer();
    if (!immediately) return;
    bool postNow = !manager->delegate_ || !manager->isDeliveryBounded() || !sourceTask ||
                   !manager->anyBlockedBackgroundTask();
    if (!postNow) postNow = sourceTask->needsChangesDuringSyncToPostImmediately();
    if (postNow) manager->checkBackgroundTaskChangesToPostImmediately(true);
  });
}

void TaskManager::setBackgroundTaskChangesTimer() {
  if (backgroundTaskLastWakeupTime_) return;
  const basis::Date at = now();
  basis::Date fire = at.addingTimeInterval(5);
  const auto blocked = blockedList();
  if (blocked.isEmpty()) {
    fire = at.addingTimeInterval(5);
  } else if (isSuspended()) {
    fire = at.addingTimeInterval(1);
    backgroundTaskLastWakeupTime_ = fire;
  } else if (std::any_of(blocked.begin(), blocked.end(),
                         [](const TaskPtr& t) { return t->isBackgroundTask(); })) {
    fire = at.addingTimeInterval(2);
    backgroundTaskLastWakeupTime_ = fire;
    checkforDBChangesAndPostImmediately(false);
  }
  backgroundTaskChangeFireDate_ = fire;
  scheduleOnMain(
      fire.timeIntervalSince(at),
      [](TaskManager& manager) { manager.checkBackgroundTaskChangesToPost(); },
      &backgroundTaskChangeTimer_);
}

void TaskManager::checkBackgroundTaskChangesToPostImmediately(bool immediately) {
  backgroundTaskLastWakeupTime_.reset();
  checkforDBChangesAndPostImmediately(immediately);
  setBackgroundTaskChangesTimer();
}

std::int64_t TaskManager::checkforDBChangesAndPostImmediately(bool immediately) {
  if (updatedObjectIDs_.isEmpty()) return 0;
  const auto pending = static_cast<std::int64_t>(updatedObjectIDs_.size());
  if (isDeliveryBounded()) {
    scheduleBoundedSyncChangeDelivery(immediately, std::nullopt);
    return pending;
  }
  if (immediately) {
    informUIOfSyncableObjectsChangedDuringSyncRun();
  } else {
    std::weak_ptr<TaskManager> weak = weak_from_this();
    postToUIDebouncer().debounce(basis::DispatchQueue::main(), kPublicationInterval, [weak] {
      if (auto manager = weak.lock()) manager->informUIOfSyncableObjectsChangedDuringSyncRun();
    });
  }
  return pending;
}

void TaskManager::resolvePendingSyncChanges(QList<std::shared_ptr<SyncableObjectMO>>& records,
                                            QList<store::ManagedObjectPtr>& others) {
  records.clear();
  others.clear();
  const QSet<store::ObjectID> snapshot = updatedObjectIDs_;
  if (snapshot.isEmpty()) return;
  auto context = mainContext();
  const auto storeNow = persistentStore();
  for (const auto& id : snapshot) {
    if (!context || id.isTemporaryID() || !storeNow ||
        id.storeIdentifier() != storeNow->identifier())
      continue;
    basis::Error error;
    auto object = context->existingObject(id, &error);
    if (object) {
      if (auto record = std::dynamic_pointer_cast<SyncableObjectMO>(object))
        records.append(record);
      else
        others.append(object);
      continue;
    }
    if (error.code() == kObjectVanishedError) continue;
    logError([&] {
      return QStringLiteral(
                 "TaskManager: [DBCHANGES] unexpected Core Data error resolving pending "
                 "object ID %1 in a batch of %2: %3; discarding the batch without UI "
                 "publication")
          .arg(id.uriRepresentation(), QString::number(snapshot.size()),
               error.localizedDescription());
    });
    updatedObjectIDs_.subtract(snapshot);
    records.clear();
    others.clear();
    return;
  }
  updatedObjectIDs_.subtract(snapshot);
}

void TaskManager::informUIOfSyncableObjectsChangedDuringSyncRun() {
  if (isDeliveryBounded()) {
    deliverBoundedSyncChanges();
    return;
  }
  QList<std::shared_ptr<SyncableObjectMO>> records;
  QList<store::ManagedObjectPtr> others;
  resolvePendingSyncChanges(records, others);
  std::weak_ptr<TaskManager> weak = weak_from_this();
  basis::DispatchQueue::main().async([weak, records, others] {
    auto manager = weak.lock();
    if (!manager) return;
    if (!records.isEmpty() && manager->delegate_)
      manager->delegate_->taskManagerSyncableObjectsChangedDuringSyncRun(records);
    if (!others.isEmpty()) {
      logDetailed([&] {
        return QStringLiteral("TaskManager: [DBCHANGES] informing of cloudkit changes: ") +
               QString::number(others.size());
      });
      if (manager->delegate_)
        manager->delegate_->taskManagerCloudKitSyncableObjectsUpdatedDuringSyncRun(others);
    }
  });
}

void TaskManager::scheduleBoundedSyncChangeDelivery(bool immediately, std::optional<double> delay) {
  switch (publicationState_) {
    case SyncChangePublicationState::idle:
      if (immediately) {
        deliverBoundedSyncChanges();
        return;
      } else {
        publicationState_ = SyncChangePublicationState::scheduled;
        double wait = delay.value_or(kPublicationInterval);
        if (anyBlockedBackgroundTask() && lastDeliveryDate_)
          wait = std::max(
              wait, std::max(0.0, kBoundedSpacing - now().timeIntervalSince(*lastDeliveryDate_)));
        std::weak_ptr<TaskManager> weak = weak_from_this();
        postToUIDebouncer().debounce(basis::DispatchQueue::main(), wait, [weak] {
          auto manager = weak.lock();
          if (manager && manager->publicationState_ == SyncChangePublicationState::scheduled)
            manager->deliverBoundedSyncChanges();
        });
      }
      return;
    case SyncChangePublicationState::scheduled:
      if (immediately) {
        postToUIDebouncer().cancelWork();
        publicationState_ = SyncChangePublicationState::idle;
        deliverBoundedSyncChanges();
      }
      return;
    case SyncChangePublicationState::delivering:
      if (immediately) trailingDeliveryRequiresImmediateFlush_ = true;
      return;
  }
}

void TaskManager::deliverBoundedSyncChanges() {
  if (publicationState_ == SyncChangePublicationState::delivering) return;
  publicationState_ = SyncChangePublicationState::delivering;
  QList<std::shared_ptr<SyncableObjectMO>> records;
  QList<store::ManagedObjectPtr> others;
  resolvePendingSyncChanges(records, others);
  if (!records.isEmpty() && delegate_)
    delegate_->taskManagerSyncableObjectsChangedDuringSyncRun(records);
  if (!others.isEmpty()) {
    logDetailed([&] {
      return QStringLiteral("TaskManager: [DBCHANGES] informing of bounded cloudkit changes: ") +
             QString::number(others.size());
    });
    if (delegate_) delegate_->taskManagerCloudKitSyncableObjectsUpdatedDuringSyncRun(others);
  }
  if (!records.isEmpty() || !others.isEmpty()) lastDeliveryDate_ = now();
  const bool immediate = std::exchange(trailingDeliveryRequiresImmediateFlush_, false);
  publicationState_ = SyncChangePublicationState::idle;
  if (!updatedObjectIDs_.isEmpty())
    scheduleBoundedSyncChangeDelivery(
        immediate, anyBlockedBackgroundTask() ? kBoundedSpacing : kPublicationInterval);
  if (publicationState_ != SyncChangePublicationState::delivering && lifecycleHostFlushPending_) {
    lifecycleHostFlushPending_ = false;
    if (delegate_ && delegate_->implementsFlushPendingHostSyncChanges())
      delegate_->taskManagerFlushPendingHostSyncChanges();
  }
}

void TaskManager::flushPendingSyncChangesToUI() {
  if (!isDeliveryBounded()) return;
  lifecycleHostFlushPending_ = true;
  switch (publicationState_) {
    case SyncChangePublicationState::idle:
      deliverBoundedSyncChanges();
      return;
    case SyncChangePublicationState::scheduled:
      postToUIDebouncer().cancelWork();
      publicationState_ = SyncChangePublicationState::idle;
      deliverBoundedSyncChanges();
      return;
    case SyncChangePublicationState::delivering:
      trailingDeliveryRequiresImmediateFlush_ = true;
      return;
  }
}

void TaskManager::cancelPostingToUI() {
  postToUIDebouncer().cancelWork();
  updatedObjectIDs_.clear();
  publicationState_ = SyncChangePublicationState::idle;
  trailingDeliveryRequiresImmediateFlush_ = false;
  lifecycleHostFlushPending_ = false;
  lastDeliveryDate_.reset();
}

void TaskManager::closeSyncChangePublicationAdmission() {
  acceptsSyncChangePublications_ = false;
  cancelPostingToUI();
}

void TaskManager::closeSyncChangePublicationAdmissionForStoreReplacement() {
  if (auto manager = existingSharedManager()) manager->closeSyncChangePublicationAdmission();
}

void TaskManager::openSyncChangePublicationAdmissionAfterStoreReplacement() {
  auto manager = existingSharedManager();
  if (manager && !manager->isShuttingDown()) manager->openSyncChangePublicationAdmission();
}

} // namespace zentact
