// Recording a change on a mirror and announcing it: to the local-network publisher when
// the book is shared, and to the owning account's sync task for a user change.
#include "SyncableObjectMO.h"

#include "BookMO.h"
#include "CommonServiceMO.h"
#include "RecordServices.h"
#include "RemoteServiceMO.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"

namespace zentact {

namespace {

const QString kBonjourPublisherTaskUID = QStringLiteral("Bonjour Publisher");

std::shared_ptr<AccountSyncTask> ownerTask(const SyncableObjectMO& mirror) {
  const auto& taskManager = recordServices().taskManager;
  const auto container = mirror.parentSyncableContainer();
  const auto owner = container ? container->ownedBy() : nullptr;
  if (!taskManager || !owner || owner->uid().isEmpty()) return nullptr;
  return taskManager->taskForServiceUID(owner->uid());
}

} // namespace

void SyncableObjectMO::updateModAndReceivedTimeTo(const std::optional<basis::Date>& date,
                                                  bool withModBy, bool isSyncing,
                                                  bool informUIDuringSync, bool saveDBIfPossible,
                                                  double syncDelay) {
  const basis::Date t = date.value_or(basis::Date::now());
  setDateTimeUserModification(t);
  setDateTimeAnyInternalModification(t);
  const auto& services = recordServices();
  if (saveDBIfPossible && !isSyncing && services.taskManager)
    services.taskManager->saveDBIfPossibleByForce(true);
  if (withModBy) {
    const auto name = services.peers ? services.peers->addressBookUserName() : std::nullopt;
    setValue(QStringLiteral("lastModBy"), name.value_or(QString()));
  } else {
    setValue(QStringLiteral("lastModBy"), basis::Value());
  }
  pushChangeToPublishers(contextOf(*this), syncDelay, isSyncing);
  if (informUIDuringSync && isSyncing) informUIOfChange();
}

void SyncableObjectMO::updateInternalModificationDateTo(const std::optional<basis::Date>& date,
                                                        bool isSyncing, bool informUIDuringSync,
                                                        double syncDelay) {
  setDateTimeAnyInternalModification(date.value_or(basis::Date::now()));
  pushChangeToPublishers(contextOf(*this), syncDelay, isSyncing);
  if (informUIDuringSync && isSyncing) informUIOfChange();
}

void SyncableObjectMO::pushChangeToPublishers(const store::ManagedObjectContextPtr& context,
                                              double syncDelay, bool isSyncing) {
  const auto container = parentSyncableContainer();
  if (!container) return;
  const auto& services = recordServices();
  if (container->publishedToBonjour()) {
    const bool listChanged = container->objectID() == objectID();
    const basis::Date t = dateTimeAnyInternalModification().value_or(basis::Date::now());
    const auto lookupContext = context ? context : contextOf(*this);
    if (lookupContext && services.queries) {
      if (const auto publisher = services.queries->bonjourPublisher(lookupContext)) {
        publisher->setLastUpdatedTime(t);
        if (listChanged) publisher->setLastListUpdatedTime(t);
      }
    }
    if (services.peers) {
      if (!container->uid().isEmpty()) services.peers->flushBonjourCache(container->uid());
      if (listChanged) services.peers->flushBonjourCache(QStringLiteral("list"));
    }
    if (const auto taskManager = services.taskManager) {
      taskManager->runOnDatabaseThreadAsync([taskManager] {
        if (const auto task = taskManager->taskWithUid(kBonjourPublisherTaskUID)) task->tickle();
      });
    }
  }
  if (container->ownedBy() && !isSyncing) {
    if (const auto task = ownerTask(*this)) task->notePendingChangesWithDelay(syncDelay);
  }
}

void SyncableObjectMO::tickleBonjourPublisher(bool listChanged, basis::Date time,
                                              const store::ManagedObjectContextPtr& context) {
  logDetailed([&] {
    return QStringLiteral("tickleBonjourPublisher, updateTime: ") +
           QString::number(time.secondsSinceReferenceDate(), 'f', 3);
  });
  const auto& services = recordServices();
  if (!context || !services.queries) return;
  const auto publisher = services.queries->bonjourPublisher(context);
  if (!publisher) return;
  publisher->setLastUpdatedTime(time);
  if (listChanged) publisher->setLastListUpdatedTime(time);
  if (uid().isEmpty() || !services.peers) return;
  services.peers->flushBonjourCache(uid());
  if (listChanged) services.peers->flushBonjourCache(QStringLiteral("list"));
  if (const auto taskManager = services.taskManager) {
    taskManager->performBlockAsyncIfNeeded([taskManager] {
      if (const auto task = taskManager->taskWithUid(kBonjourPublisherTaskUID)) task->tickle();
    });
  }
}

void SyncableObjectMO::informUIOfChange() {
  if (objectID().isTemporaryID()) {
    logDetailed(
        [&] { return QStringLiteral("... informUIOfChange, saving temporary obj: ") + uid(); });
    const auto context = contextOf(*this);
    if (!context) return;
    context->processPendingChanges();
    saveOrRollback(context, false, true);
  }
  if (const auto& taskManager = recordServices().taskManager)
    taskManager->informDelegateObjectReceivedDuringSync(objectID());
}

void SyncableObjectMO::delaySyncWithOwnerFor(double seconds) {
  if (const auto task = ownerTask(*this)) task->delaySyncIfNeededFor(seconds);
}

void SyncableObjectMO::greatlyDelaySyncWithOwner(bool greatly) {
  if (const auto task = ownerTask(*this)) task->greatlyDelaySyncIfNeeded(greatly);
}

} // namespace zentact
