// Creating, deleting, recreating and purging record/mirror pairs, under a sync or not.
#include "CommonDataMO.h"

#include "BookMO.h"
#include "ContactMO.h"
#include "ExtraDataMO.h"
#include "RecordServices.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/ModelTypeString.h"
#include "ZentactModel/Store/ContextExtras.h"

#include <stdexcept>

namespace zentact {

namespace {

// The record in the context P when it can be brought there, else in its own context;
// none when it has no context at all.
std::pair<std::shared_ptr<CommonDataMO>, store::ManagedObjectContextPtr> resolveObjectForDeletion(
    const std::shared_ptr<CommonDataMO>& record, const store::ManagedObjectContextPtr& preferred) {
  auto* own = record->managedObjectContext();
  if (own == preferred.get()) return {record, preferred};
  store::ObjectID id = record->objectID();
  if (id.isTemporaryID()) {
    if (!own) return {};
    own->performAndWait([&] {
      basis::Error error;
      if (!own->obtainPermanentIDs({record}, &error))
        logWarn([&] {
          return QStringLiteral(
                     "resolveObjectForDeletion: unable to obtain permanent ID for object: ") +
                 error.localizedDescription();
        });
      id = record->objectID();
    });
  }
  if (!id.isTemporaryID()) {
    basis::Error error;
    const auto found = as<CommonDataMO>(preferred->existingObject(id, &error));
    if (found) return {found, preferred};
    if (!error.domain().isEmpty())
      logWarn([&] {
        return QStringLiteral(
                   "resolveObjectForDeletion: failed to fault object into preferred context: ") +
               error.localizedDescription();
      });
  }
  if (!own) return {};
  logWarn([] {
    return QStringLiteral(
        "resolveObjectForDeletion: falling back to deleting object in its own "
        "context (temporary ID or unsaved child-context object)");
  });
  return {record, own->shared_from_this()};
}

void stampUserChange(SyncableObjectMO& mirror) {
  mirror.updateModAndReceivedTimeTo(basis::Date::now(), true, false, false, false);
}

} // namespace

std::shared_ptr<CommonDataMO> CommonDataMO::makeObject(
    const QString& entityName, const std::shared_ptr<BookMO>& container,
    const std::shared_ptr<RemoteServiceMO>& owningService,
    const store::ManagedObjectContextPtr& context, bool isSyncing, bool saveDBIfPossible,
    const ConfigurationBlock& configure) {
  QString mirrorEntity;
  if (entityName == ModelTypeString::Contact())
    mirrorEntity = ModelTypeString::SyncableContact();
  else if (entityName == ModelTypeString::Book())
    mirrorEntity = ModelTypeString::SyncableBook();
  else
    throw std::invalid_argument(
        ("CommonDataMO makeObject: invalid entity " + entityName).toStdString());

  auto mirror = as<SyncableObjectMO>(context->insertNewObject(mirrorEntity));
  mirror->assignUID();
  auto record = as<CommonDataMO>(context->insertNewObject(entityName));
  mirror->setObjectData(record);
  if (container) {
    if (auto child = as<SyncableChildMO>(mirror)) child->setParentContainer(container);
    if (auto card = as<CommonChildMO>(record)) card->setParentContainerDirect(container);
  }
  if (configure) configure(*record);
  if (isSyncing) {
    const basis::Date now = basis::Date::now();
    mirror->setDateTimeUserModification(now);
    mirror->setDateTimeAnyInternalModification(now);
  } else {
    mirror->updateModAndReceivedTimeTo(basis::Date::now(), true, false, false, saveDBIfPossible);
    mirror->delaySyncWithOwner();
  }
  if (auto book = as<BookMO>(record)) {
    as<SyncableContainerMO>(mirror)->setOwnedBy(owningService);
    if (!isSyncing || (owningService && owningService->autoSubscribeContainersBool()))
      book->setSubscribedTo(true, isSyncing, false, context);
    book->autoRepublishJustSubscribed(false, context, isSyncing, isSyncing);
    book->setRandomColor();
  }
  return record;
}

std::shared_ptr<ContactMO> CommonDataMO::makeContactInBook(
    const std::shared_ptr<BookMO>& book, const store::ManagedObjectContextPtr& context,
    bool isSyncing, bool saveDBIfPossible) {
  return as<ContactMO>(makeObject(ModelTypeString::Contact(), book,
                                  book ? book->getRemoteService() : nullptr, context, isSyncing,
                                  saveDBIfPossible));
}

std::shared_ptr<BookMO> CommonDataMO::makeContainerOnService(
    const std::shared_ptr<RemoteServiceMO>& service, const store::ManagedObjectContextPtr& context,
    bool isSyncing, bool saveDBIfPossible) {
  return as<BookMO>(
      makeObject(ModelTypeString::Book(), nullptr, service, context, isSyncing, saveDBIfPossible));
}

void CommonDataMO::deleteObject(const std::shared_ptr<CommonDataMO>& given, bool propagateChanges,
                                const store::ManagedObjectContextPtr& context, bool isSyncing,
                                bool informUIDuringSync, bool) {
  if (!given) return;
  const auto [record, target] = resolveObjectForDeletion(given, context);
  if (!record || !target || retainedObjectHasBeenDeleted(*record)) return;
  const auto mirror = record->objectInfo();
  if (auto book = as<BookMO>(record)) {
    if (const auto bookMirror = as<SyncableBookMO>(mirror))
      if (const auto publisher = bookMirror->publishedToBonjour())
        book->setIsPublished(false, publisher, false, target, isSyncing, informUIDuringSync);
  }
  record->purgeChildren(false, true, target, isSyncing, true);
  if (!record->isDeleted()) target->deleteObject(record);
  if (propagateChanges)
    target->processPendingChanges();
  else if (mirror)
    mirror->setObjectData(nullptr);
  if (mirror)
    mirror->updateModAndReceivedTimeTo(basis::Date::now(), true, isSyncing, informUIDuringSync,
                                       false);
}

std::shared_ptr<CommonDataMO> CommonDataMO::recreateDataForSyncableObject(
    const std::shared_ptr<SyncableObjectMO>& mirror, const QString& entityName,
    const store::ManagedObjectContextPtr& context, bool isSyncing) {
  if (const auto old = mirror->objectData(); old && !old->isDeleted()) context->deleteObject(old);
  auto record = as<CommonDataMO>(context->insertNewObject(entityName));
  mirror->setObjectData(record);
  if (auto child = as<SyncableContactMO>(mirror)) {
    if (auto card = as<ContactMO>(record)) card->setParentContainerDirect(child->parentContainer());
  } else if (!as<SyncableChildMO>(mirror)) {
    const auto bookMirror = as<SyncableBookMO>(mirror);
    const auto service = bookMirror ? bookMirror->getRemoteService() : nullptr;
    auto book = as<BookMO>(record);
    if (book) book->setRandomColor();
    if (service) {
      bookMirror->setOwnedBy(service);
      if (book && service->autoSubscribeContainersBool())
        book->setSubscribedTo(true, isSyncing, false, context);
    }
    if (book) book->autoRepublishJustSubscribed(false, context, isSyncing, isSyncing);
  }
  if (!isSyncing) stampUserChange(*mirror);
  return record;
}

std::shared_ptr<ContactMO> CommonDataMO::undeleteContactForSyncableInfo(
    const std::shared_ptr<SyncableObjectMO>& mirror, const store::ManagedObjectContextPtr& context,
    bool isSyncing) {
  return as<ContactMO>(
      recreateDataForSyncableObject(mirror, ModelTypeString::Contact(), context, isSyncing));
}

std::shared_ptr<BookMO> CommonDataMO::undeleteContainerForSyncableInfo(
    const std::shared_ptr<SyncableObjectMO>& mirror, const store::ManagedObjectContextPtr& context,
    bool isSyncing) {
  return as<BookMO>(
      recreateDataForSyncableObject(mirror, ModelTypeString::Book(), context, isSyncing));
}

bool CommonDataMO::purgeChildren(bool children, bool attachments,
                                 const store::ManagedObjectContextPtr& context, bool isSyncing,
                                 bool canBroadcastToUI) {
  QList<std::shared_ptr<SyncableContactMO>> mirrors;
  bool deletedNotices = false;
  const auto& services = recordServices();
  if (auto* book = dynamic_cast<BookMO*>(this)) {
    mirrors = recordQueries().allSyncableObjectsInContainer(*book, true, context);
    if (services.taskManager) {
      deletedNotices = services.taskManager->deleteSynthesizedNotificationsForContainer(*book);
      if (deletedNotices && canBroadcastToUI) {
        const auto taskManager = services.taskManager;
        taskManager->runOnDatabaseThreadAsync(
            [taskManager] { taskManager->informDelegateInboxNotificationsChanged(); });
      }
    }
  } else if (const auto own = as<SyncableContactMO>(objectInfo())) {
    mirrors.append(own);
  }
  for (const auto& mirror : mirrors) {
    if (mirror->isDeleted()) continue;
    const auto card = mirror->realObjectData();
    if (attachments && card) {
      for (const auto& o : card->objects(QStringLiteral("attachmentExtras")))
        if (const auto attachment = as<ContactAttachmentExtraMO>(o))
          attachment->deleteAttachmentOnDisk();
    }
    if (children) {
      if (card && !card->isDeleted()) context->deleteObject(card);
      if (!isSyncing && !mirror->isDeleted()) context->deleteObject(mirror);
    }
  }
  return deletedNotices;
}

std::shared_ptr<BookMO> CommonDataMO::ownedOrWritableOrReadableContainerForChildWithUID(
    const std::optional<QString>& uid, const store::ManagedObjectContextPtr& context,
    bool isSyncing) {
  if (!uid || uid->isEmpty()) return nullptr;
  std::shared_ptr<BookMO> owned, writable, lastSeen;
  for (const auto& mirror :
       recordQueries().syncableChildrenForUID(*uid, nullptr, true, false, context)) {
    const auto book = mirror->realParentContainer();
    if (!book) continue;
    const AccessType access = book->effectiveAccessWhileSyncing(isSyncing);
    if (access == kAccessOwner) owned = book;
    if (access == kAccessReadWrite) writable = book;
    lastSeen = book;
  }
  return owned ? owned : writable ? writable : lastSeen;
}

std::shared_ptr<RemoteServiceMO> CommonDataMO::owningServiceIfSyncInProgress(
    bool syncInProgress) const {
  return syncInProgress ? owningServiceOfBook() : nullptr;
}

basis::Value::Dictionary CommonDataMO::attributeDictByStrippingExtras(
    bool, bool includingManagedAttachments, const std::optional<QStringList>& excluding,
    const store::ManagedObjectContextPtr& context, bool isSyncing) {
  basis::Value::Dictionary preserved;
  for (const auto& object : allExtrasForRelationships()) {
    auto* extra = asExtraObject(object);
    if (!extra) continue;
    const auto attachment = as<ContactAttachmentExtraMO>(object);
    // A file of its own or a link to an outside resource (an empty link is neither), or
    // one still to be uploaded somewhere.
    const auto link = attachment ? stringValue(*object, QStringLiteral("fileURL")) : std::nullopt;
    const bool managed = attachment && attachment->isAttachment() &&
                         (!link || !link->isEmpty() ||
                          !object->objects(QStringLiteral("needsToBeStored")).isEmpty());
    const bool strip = managed ? includingManagedAttachments
                               : !(excluding && excluding->contains(object->entity().name()));
    if (!strip) continue;
    preserved.insert(extra->similarityHash(), extra->preservedAttributes());
    ExtraDataMO::deleteExtra(object, context, false, isSyncing);
  }
  return preserved;
}

} // namespace zentact
