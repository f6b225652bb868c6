// Recording a change on a mirror and announcing it: to the local-network publisher when
// the book is shared, and to the owning account's sync task for a user change.
#include "SyncableObjectMO.h"

#include "BookMO.h"
#include "CommonServiceMO.h"
#include "ContactMO.h"
#include "ExtraDataMO.h"
#include "RecordServices.h"
#include "RemoteServiceMO.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

std::shared_ptr<SyncableContactMO> SyncableObjectMO::moveChildToContainer(
    const std::shared_ptr<BookMO>& target, QHash<QString, QString>* map, bool moveDetachedEventsToo,
    const store::ManagedObjectContextPtr& context) {
  logDetailed([&] {
    return QStringLiteral("moveChildToContainer: ") + (moveDetachedEventsToo ? u'1' : u'0');
  });
  const auto card = as<ContactMO>(objectData());
  if (!isSyncableChild() || !card || !target || entity().name().isEmpty()) return nullptr;
  const AccessType deleteAccess = card->effectiveAccessForDelete(true, false);
  if (deleteAccess < kAccessReadWrite ||
      target->effectiveAccessForChildrenWhileSyncing(false) < kAccessReadWrite)
    return nullptr;

  auto moved = as<SyncableContactMO>(context->insertNewObject(entity().name()));
  if (!moved) return nullptr;
  moved->setParentContainer(target);
  card->setParentContainerDirect(target);
  moved->setRealObjectData(card);
  setObjectData(nullptr);
  moved->assignUID();
  if (map && !uid().isEmpty() && !moved->uid().isEmpty()) map->insert(uid(), moved->uid());

  for (const auto& object : card->allExtrasForRelationships()) {
    auto* extra = asExtraObject(object);
    if (!extra) continue;
    const auto attachment = as<ContactAttachmentExtraMO>(object);
    const bool isFile = attachment && attachment->isAttachment();
    const auto from =
        isFile ? attachment->pathForAttachmentByExpandingResourceURLs(false) : std::nullopt;
    const auto oldUID = extra->uid();
    extra->assignUID();
    if (map && oldUID && extra->uid()) map->insert(*oldUID, *extra->uid());
    if (!isFile) continue;
    const auto to = attachment->pathForAttachmentByExpandingResourceURLs(false);
    if (!from || !to || *from == *to) continue;
    QFile::remove(*to);
    const QString folder = QFileInfo(*to).absolutePath();
    if (!folder.isEmpty() && !QFileInfo::exists(folder)) {
      logInfo([&] {
        return QStringLiteral("moveChildToContainer: Creating folder(s) for path ") + *to;
      });
      if (!QDir().mkpath(folder))
        logError([&] {
          return QStringLiteral("moveChildToContainer: Unable to create folders for ") + *to +
                 QStringLiteral(": could not create ") + folder;
        });
    }
    QFile file(*from);
    if (!file.rename(*to))
      logWarn([&] {
        return QStringLiteral("moveChildToContainer: error moving file ") + *from +
               QStringLiteral(" -> ") + *to + QStringLiteral(" (") + file.errorString() +
               QLatin1Char(')');
      });
  }
  const basis::Date now = basis::Date::now();
  updateModAndReceivedTimeTo(now, true, false, false, false);
  moved->updateModAndReceivedTimeTo(now, true, false, false, false);
  return moved;
}

} // namespace zentact
