// Account-wide operations of the records: making and removing accounts, their labels and
// notices, and account events for the application. They keep no state: events go to the
// task manager, account data lives in the account record.

#include "BookMO.h"
#include "CommonDataMO.h"
#include "CommonServiceMO.h"
#include "ContactMO.h"
#include "ExtraDataMO.h"
#include "OtherRecords.h"
#include "RecordServices.h"
#include "RemoteObjectMO.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/ModelTypeString.h"
#include "ZentactModel/Shared/Utilities/ValueEquality.h"
#include "ZentactModel/Store/ContextExtras.h"

#include <stdexcept>

namespace zentact {

namespace {

RecordTaskManager* tasks() {
  return recordServices().taskManager.get();
}

bool isGone(const std::shared_ptr<RemoteServiceMO>& service) {
  return !service || retainedObjectHasBeenDeleted(*service);
}

QString summary(const RemoteServiceMO& service) {
  auto* manager = tasks();
  return manager ? manager->urlSummary(service) : service.uid();
}

void deleteIfPresent(const store::ManagedObjectContextPtr& context,
                     const store::ManagedObjectPtr& object) {
  if (object && !retainedObjectHasBeenDeleted(*object)) context->deleteObject(object);
}

// The account's books go with it, with their cards, the cards' mirrors (deleted cards'
// too) and the server identities: no book of a removed account stays behind as a book
// of this Mac, and no mirror waits to push to an account that is gone.
void deleteOwnedBooks(RemoteServiceMO& account, const store::ManagedObjectContextPtr& context) {
  for (const auto& bookMirror :
       account.ownedContainersWithFilter(ContainerSubscriptionFilterType::all)) {
    if (const auto book = bookMirror->realObjectData()) {
      for (const auto& cardMirror :
           recordQueries().allSyncableObjectsInContainer(*book, true, context)) {
        deleteIfPresent(context, cardMirror->objectData());
        deleteIfPresent(context, cardMirror->remoteObject());
        deleteIfPresent(context, cardMirror);
      }
      deleteIfPresent(context, book);
    }
    deleteIfPresent(context, bookMirror->remoteObject());
    deleteIfPresent(context, bookMirror);
  }
}

} // namespace

std::shared_ptr<RemoteServiceMO> CommonDataMO::makeRemoteServiceUsingContext(
    const store::ManagedObjectContextPtr& context, const QString& serviceName) {
  const auto service =
      as<RemoteServiceMO>(context->insertNewObject(QStringLiteral("RemoteService")));
  if (!service) throw std::logic_error("Failed to create RemoteServiceMO");
  service->setValue(QStringLiteral("uid"), generateUUID());
  service->setValue(QStringLiteral("serviceName"), serviceName);
  service->setLastSyncAttemptStartTime(basis::Date::fromUnix(0));
  if (auto* manager = tasks()) manager->informDelegateRemoteServiceWillBeAdded(service);
  return service;
}

std::shared_ptr<RemoteServiceMO> CommonDataMO::remoteServiceInMainContext(
    const std::shared_ptr<RemoteServiceMO>& service) {
  if (!service) return nullptr;
  auto* manager = tasks();
  const auto main = manager ? manager->mainQueueContext() : nullptr;
  if (!main) return nullptr;
  auto* own = service->managedObjectContext();
  if (own == main.get()) return service;
  store::ObjectID id = service->objectID();
  if (id.isTemporaryID()) {
    if (!own) return nullptr;
    own->performAndWait([&] {
      basis::Error error;
      if (!own->obtainPermanentIDs({service}, &error))
        logWarn([&] {
          return QStringLiteral(
                     "remoteServiceInMainContext: unable to obtain permanent ID for service: ") +
                 error.localizedDescription();
        });
      id = service->objectID();
    });
    if (id.isTemporaryID()) {
      logWarn([] {
        return QStringLiteral(
            "remoteServiceInMainContext: unable to obtain permanent ID for service");
      });
      return nullptr;
    }
  }
  basis::Error error;
  const auto found = main->existingObject(id, &error);
  if (!found) {
    logWarn([&] {
      return QStringLiteral(
                 "remoteServiceInMainContext: failed to fault service into main context: ") +
             error.localizedDescription();
    });
    return nullptr;
  }
  return as<RemoteServiceMO>(found);
}

void CommonDataMO::deleteRemoteServiceTaskFor(const std::shared_ptr<RemoteServiceMO>& service) {
  const auto account = remoteServiceInMainContext(service);
  if (isGone(account)) return;
  auto* manager = tasks();
  const auto task = manager ? manager->taskForServiceUID(account->uid()) : nullptr;
  if (task) task->serviceWillBeDeleted();
  if (task && task->isRunningBackgroundTask())
    logDetailed([&] {
      return QStringLiteral("postponing deleteRemoteServiceTaskFor: ") + summary(*account);
    });
  else
    deleteRemoteServiceNowFor(account);
  if (manager) manager->saveDBIfPossibleByForce(true);
  if (task && manager) manager->runOnDatabaseThreadAsync([task] { task->exit(); });
}

bool CommonDataMO::deleteRemoteServiceNowFor(const std::shared_ptr<RemoteServiceMO>& service) {
  const auto account = remoteServiceInMainContext(service);
  if (isGone(account)) return false;
  logDetailed([&] { return QStringLiteral("deleteRemoteService now for: ") + summary(*account); });
  auto* manager = tasks();
  const auto main = contextOf(*account);
  const basis::Date now = basis::Date::now();
  const auto publisher = recordQueries().bonjourPublisher(main);
  if (publisher)
    for (const auto& mirror : account->ownedContainersPublishedToService(publisher.get())
                                  .value_or(QList<std::shared_ptr<SyncableBookMO>>())) {
      if (retainedObjectHasBeenDeleted(*mirror)) continue;
      const auto gone = main->insertNewObject(QStringLiteral("UnpublishedContainer"));
      gone->setValue(QStringLiteral("containerEntityName"), mirror->entity().name());
      gone->setValue(QStringLiteral("uid"), mirror->uid());
      gone->setValue(QStringLiteral("lastModTime"), now);
      gone->setObject(QStringLiteral("publisher"), publisher);
      mirror->tickleBonjourPublisher(true, now, main);
    }
  if (const auto parent = account->parentWebDAVServiceUsing(main); parent && !isGone(parent))
    if (const auto task = manager ? manager->taskForServiceUID(parent->uid()) : nullptr)
      task->tickle();
  for (const auto& attachment : account->ownedFileAttachmentsUsingContext(main))
    attachment->deleteAttachmentOnDisk();
  if (manager) manager->informDelegateRemoteServiceWillBeDeleted(account);
  // Accounts of this system have no child accounts (no WebDAV parent exists), so there
  // is nothing to remove after the account itself.
  deleteOwnedBooks(*account, main);
  deleteIfPresent(main, account);
  main->processPendingChanges();
  if (!manager) return false;
  manager->saveDBIfPossibleByForce(true);
  if (!manager->informDelegateRemoteServiceDidDeleteAfterDatabaseSave(account)) return false;
  logDetailed([] { return QStringLiteral("done deleting remoteService"); });
  return true;
}

std::shared_ptr<LabelMO> CommonDataMO::makeLabel(const QString& name, long long type,
                                                 const std::shared_ptr<RemoteServiceMO>& service,
                                                 const store::ManagedObjectContextPtr& context,
                                                 bool, bool) {
  const auto label = as<LabelMO>(context->insertNewObject(QStringLiteral("Label")));
  label->setValue(QStringLiteral("name"), name);
  label->setObject(QStringLiteral("remoteService"), service);
  label->setTypeInt(type);
  return label;
}

std::shared_ptr<NotificationMO> CommonDataMO::makeNotificationOfType(
    long long type, const std::shared_ptr<RemoteServiceMO>& service,
    const store::ManagedObjectContextPtr& context) {
  return NotificationMO::makeNotificationOfType(type, service, context);
}

void CommonDataMO::remoteServiceHasNotificationChanges(const std::shared_ptr<RemoteServiceMO>&) {
  if (auto* manager = tasks()) manager->informDelegateInboxNotificationsChanged();
}

void CommonDataMO::remoteServiceHasSentChangesToServer(
    const std::shared_ptr<RemoteServiceMO>& service) {
  if (auto* manager = tasks()) manager->informDelegateChangesSentToService(service);
}

void CommonDataMO::remoteServiceInitialSyncHasPulledContainers(
    const std::shared_ptr<RemoteServiceMO>& service) {
  if (!service) return;
  if (auto* manager = tasks()) manager->informDelegateInitialSyncPulledContainers(service);
}

void CommonDataMO::remoteServiceInitialSyncHasCompleted(
    const std::shared_ptr<RemoteServiceMO>& service) {
  if (!service) return;
  if (auto* manager = tasks()) manager->informDelegateInitialSyncCompleted(service);
}

void CommonDataMO::remoteServiceHasMeCardChanges(const std::shared_ptr<RemoteServiceMO>& service) {
  if (auto* manager = tasks()) manager->informDelegateMeCardChanged(service);
}

std::optional<QString> CommonDataMO::contactGlobalUID() const {
  const auto mirror = objectInfo();
  if (!mirror) return std::nullopt;
  if (const auto container = mirror->parentSyncableContainer())
    if (const auto account = container->ownedBy()) {
      const auto name = account->serviceName();
      const auto remote = mirror->remoteObject();
      if (name != kCardDAVServiceName && name != kBonjourSubscribeServiceName && remote)
        if (auto remoteID = remote->remoteID()) return remoteID;
    }
  const QString uid = mirror->uid();
  if (uid.isEmpty() && mirror->value(QStringLiteral("uid")).isNull()) return std::nullopt;
  return uid;
}

void CommonDataMO::refreshServerListIfNeeded(RemoteServiceMO& service) {
  if (service.serviceName() != kBonjourSubscribeServiceName) return;
  if (!service.ownedContainersWithFilter(ContainerSubscriptionFilterType::subscribed).isEmpty())
    return;
  auto* manager = tasks();
  if (!manager) return;
  const auto self = std::static_pointer_cast<RemoteServiceMO>(service.shared_from_this());
  manager->performBlockAsyncIfNeeded([self] {
    if (auto* later = tasks()) later->refreshServerListIfNeeded(*self);
  });
}

} // namespace zentact
