#include "BookMO.h"

#include "CommonServiceMO.h"
#include "OtherRecords.h"
#include "RecordServices.h"
#include "RemoteObjectMO.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include "VantoCore/Utilities/ColorValues.h"
#include "ZentactModel/Shared/Utilities/DateHelpers.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/ValueEquality.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "ZentactModel/Store/DBController.h"

namespace zentact {

namespace {

const QString kPublishedCacheKey = QStringLiteral("isPublishedViaBonjour");

} // namespace

std::shared_ptr<SyncableContactMO> BookMO::childWithUID(
    const std::optional<QString>& uid, const store::ManagedObjectContextPtr& context,
    bool prefetch) {
  if (!uid) return nullptr;
  const auto found = recordQueries().syncableChildrenForUID(*uid, this, false, prefetch, context);
  return found.isEmpty() ? nullptr : found.first();
}

QList<std::shared_ptr<SyncableContactMO>> BookMO::childrenReceivedSince(
    const std::optional<basis::Date>& since, bool) {
  logDetailed([&] {
    return QStringLiteral("childrenReceivedSince = ") +
           (since ? rfc3339String(*since) : QStringLiteral("(null)"));
  });
  const auto context = contextOf(*this);
  if (!context) return {};
  auto result = recordQueries().syncableObjectsInContainer(*this, since, context);
  logDetailed([&] {
    return QStringLiteral("childrenReceivedSince = ") + QString::number(result.size()) +
           QStringLiteral(" objects");
  });
  return result;
}

QList<std::shared_ptr<SyncableContactMO>> BookMO::modifiedRemoteChildren() {
  const auto context = contextOf(*this);
  if (!context) return {};
  QList<std::shared_ptr<SyncableContactMO>> result;
  for (const auto& mirror : recordQueries().modifiedSyncableObjectsInContainer(*this, context))
    if (mirror->syncedDateTime() || mirror->realObjectData()) result.append(mirror);
  return result;
}

void BookMO::setRandomColor() {
  setLocalColorAsColor(nextStandardColor());
}

void BookMO::autoSubscribe() {
  if (retainedObjectHasBeenDeleted(*this)) return;
  setSubscribedTo(true, DBController::shared()->mainQueueObjectContext(), true);
}

void BookMO::setDefaultSubscriberAccessWhileSyncing(bool isSyncing) {
  const auto mirror = realSyncableInfo();
  if (!mirror || !mirror->canBePublishedByUsViaBonjour()) return;
  const auto remote = mirror->remoteObject();
  const AccessType remoteRight = remote ? remote->remoteAccessInt() : kAccessOwner;
  AccessType passwordRight = kAccessReadWrite;
  if (!maskedPasswordData(CommonContainerAttribute::localReadPassword()).isEmpty())
    passwordRight = kAccessNone;
  else if (!maskedPasswordData(CommonContainerAttribute::localWritePassword()).isEmpty())
    passwordRight = kAccessReadOnly;
  const AccessType access = std::min(remoteRight, passwordRight);
  if (access == accessTypeInt()) return;
  setAccessTypeInt(access);
  mirror->updateModAndReceivedTimeTo(basis::Date::now(), true, isSyncing, isSyncing, false);
}

bool BookMO::setSubscribePassword(const std::optional<QString>& password) {
  if (stringsEqual(maskedLocalSubscribePassword().value_or(QString()),
                   password.value_or(QString())))
    return false;
  if (!setMaskedLocalSubscribePassword(password)) return false;
  if (password && !password->isEmpty()) {
    setAccessTypeInt(kAccessReadWrite);
    const auto mirror = realSyncableInfo();
    if (const auto owner = mirror ? mirror->ownedBy() : nullptr) {
      logDetailed([&] {
        return QStringLiteral("testSubscribePassword: ") + owner->serviceName().value_or(QString());
      });
      const auto& taskManager = recordServices().taskManager;
      if (const auto task = taskManager ? taskManager->taskForServiceUID(owner->uid()) : nullptr)
        task->forceSync();
    }
    return true;
  }
  setLocalSubscribeAccessTypeInt(accessTypeInt());
  return true;
}

bool BookMO::canBePublishedToService(const CommonServiceMO* service) {
  const auto context = contextOf(*this);
  if (!service || !context || !dynamic_cast<const BonjourPublisherMO*>(service)) return false;
  if (recordQueries().bonjourPublisher(context).get() != service) return false;
  return allowPublishingViaBonjour();
}

void BookMO::setIsPublished(bool publish, const std::shared_ptr<CommonServiceMO>& service, bool,
                            const store::ManagedObjectContextPtr& context, bool isSyncing,
                            bool informUIDuringSync) {
  if (publish && !as<BonjourPublisherMO>(service)) return;
  setIsPublishedViaBonjour(publish, context, isSyncing, informUIDuringSync);
}

void BookMO::setIsPublishedViaBonjour(bool publish, const store::ManagedObjectContextPtr& context,
                                      bool isSyncing, bool informUIDuringSync) {
  const auto mirror = realSyncableInfo();
  if (!mirror) return;
  const bool wanted = publish && mirror->canBePublishedByUsViaBonjour() && subscribedTo();
  const bool current = mirror->publishedToBonjour() != nullptr;
  if (wanted == current) {
    setCustomCachedValue(wanted, kPublishedCacheKey);
    return;
  }
  const auto publisher = recordQueries().bonjourPublisher(context);
  if (!publisher) {
    setCustomCachedValue({}, kPublishedCacheKey);
    return;
  }
  const auto uid = stringValue(*mirror, QStringLiteral("uid"));
  for (const auto& tombstone : publisher->objects(QStringLiteral("unpublishedContainers"))) {
    if (stringValue(*tombstone, QStringLiteral("uid")) != uid) continue;
    context->deleteObject(tombstone);
    context->processPendingChanges();
  }
  const basis::Date now = basis::Date::now();
  if (wanted) {
    mirror->setPublishedToBonjour(publisher);
    mirror->updateInternalModificationDateTo(now, isSyncing, informUIDuringSync);
    setCustomCachedValue(true, kPublishedCacheKey);
    return;
  }
  mirror->setPublishedToBonjour(nullptr);
  auto tombstone = context->insertNewObject(QStringLiteral("UnpublishedContainer"));
  tombstone->setValue(QStringLiteral("containerEntityName"), mirror->entity().name());
  tombstone->setValue(QStringLiteral("uid"), uid ? basis::Value(*uid) : basis::Value());
  tombstone->setValue(QStringLiteral("lastModTime"), now);
  tombstone->setObject(QStringLiteral("publisher"), publisher);
  mirror->tickleBonjourPublisher(true, now, context);
  setCustomCachedValue(false, kPublishedCacheKey);
}

// Accounts that publish their books automatically would be asked here; the only
// service a book can be published to is the local-network publisher, which is no
// account, so a book just subscribed is never published by this path.
void BookMO::autoRepublishJustSubscribed(bool, const store::ManagedObjectContextPtr&, bool, bool) {}

bool BookMO::setSubscribedTo(bool subscribe, bool isSyncing, bool canBroadcastToUI,
                             const store::ManagedObjectContextPtr& context) {
  const auto mirror = realSyncableInfo();
  if (!mirror) return false;
  const auto account = mirror->ownedBy();
  if (!account) {
    if (subscribe && subscriptionSyncStatusInt() == SubscriptionSyncStatus::notSubscribed)
      setSubscriptionSyncStatusInt(SubscriptionSyncStatus::initialSync);
    return false;
  }
  const bool elsewhere = subscribedToContainerFromAnotherService();
  const auto& taskManager = recordServices().taskManager;
  const bool unsubscribable =
      taskManager ? taskManager->serviceSupportsUnsubscribing(*account, *this) : true;
  if (!isSyncing && unsubscribable) mirror->setUserExplicitlyUnsubscribedBool(!subscribe);
  const bool next = !unsubscribable || (subscribe && !elsewhere);
  const auto currentStatus = subscriptionSyncStatusInt();
  const bool current = currentStatus != SubscriptionSyncStatus::notSubscribed;
  logInfo([&] {
    return titleStr().value_or(QString()) + QStringLiteral(" (") + uid() +
           QStringLiteral("): setSubscribed: ") +
           (next ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(", currentSubscription: ") +
           QString::number(static_cast<long long>(currentStatus));
  });
  if (next == current) return false;
  setSubscriptionSyncStatusInt(next ? SubscriptionSyncStatus::initialSync
                                    : SubscriptionSyncStatus::notSubscribed);
  bool purged = false;
  if (next) {
    autoRepublishJustSubscribed(true, context, isSyncing, canBroadcastToUI);
    if (isSyncing) {
      mirror->pushChangeToPublishers(context, kDefaultSyncDelay, true);
    } else {
      if (unsubscribable && taskManager)
        if (const auto task = taskManager->taskForServiceUID(account->uid()))
          task->noteSyncNeededIfOnline();
      mirror->pushChangeToPublishers(context, kDefaultSyncDelay, false);
    }
  } else {
    logInfo([&] { return QStringLiteral("Unsubscribe from ") + titleStr().value_or(QString()); });
    if (const auto publisher = mirror->publishedToBonjour())
      setIsPublished(false, publisher, false, context, isSyncing, canBroadcastToUI);
    purged = purgeChildren(true, true, context, isSyncing, canBroadcastToUI);
    context->processPendingChanges();
    setSubscribePassword(std::nullopt);
    setLocalIsUncheckedBool(false);
    if (account->isMSGraphService())
      if (const auto remote = getRemoteObject()) remote->setDynContainerDeltaLink(std::nullopt);
    if (const auto local = localTitleStr(); local && !local->isEmpty()) {
      setLocalTitleStr(std::nullopt);
      mirror->updateInternalModificationDateTo(basis::Date::now(), isSyncing,
                                               isSyncing && canBroadcastToUI);
    }
    if (taskManager) taskManager->refreshServerListIfNeeded(*account);
    mirror->pushChangeToPublishers(context, kDefaultSyncDelay, isSyncing);
  }
  if (isSyncing) {
    if (!canBroadcastToUI) return purged;
    mirror->informUIOfChange();
  } else {
    if (taskManager) taskManager->saveDBIfPossibleByForce(true);
    if (!canBroadcastToUI) return purged;
  }
  if (taskManager) taskManager->informDelegateSubscribedContainersChanged();
  return purged;
}

std::optional<QList<std::shared_ptr<LabelMO>>> BookMO::googleContactLabelCatalog() {
  const auto account = getRemoteService();
  const auto& info = recordServices().accountInfo;
  if (!account || !info || !info->googleContactLabelsEnabled(*account)) return std::nullopt;
  QList<std::shared_ptr<LabelMO>> labels;
  for (const auto& o : account->objects(QStringLiteral("labels"))) {
    auto label = as<LabelMO>(o);
    if (!label || retainedObjectHasBeenDeleted(*label)) continue;
    if (stringValueOrEmpty(*label, QStringLiteral("remoteID"))
            .startsWith(QStringLiteral("contactGroups/")))
      labels.append(label);
  }
  return labels;
}

QString BookMO::description() {
  return titleStr().value_or(QStringLiteral("<None>")) + QLatin1Char('\n') +
         objectID().uriRepresentation();
}

} // namespace zentact
