// What the application and the engines ask about an account without knowing its kind
// (books, attachments, the user's own card), the engines' error value, the checks before
// work runs on a task's context, the account's local books, the refusal evidence of a
// server, deleting a synced object with its server identity, and the mark-and-sweep of
// objects the server no longer reports.

#include "RemoteServiceTask.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/CommonDataMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "basis/time/Clock.h"

#include <QHash>

namespace zentact {

namespace {

using K = RemoteServiceSyncError::Kind;

std::mutex gHooksLock;
QHash<QString, SyncEngineHooks>& hooksTable() {
  static QHash<QString, SyncEngineHooks> table;
  return table;
}

SyncEngineHooks hooksFor(const std::optional<QString>& serviceName) {
  if (!serviceName) return {};
  std::lock_guard lock(gHooksLock);
  return hooksTable().value(*serviceName);
}

} // namespace

RemoteServiceSyncError::RemoteServiceSyncError(Kind kind, QString message)
    : basis::Exception(QString()), kind_(kind), text_(std::move(message)) {}

QString RemoteServiceSyncError::errorDescription() const {
  switch (kind_) {
    case K::accessNotGranted:
    case K::noAccountFound:
    case K::noDataFoundRemotely:
    case K::serverError:
      return text_;
    case K::internalErrorWithReason:
      return text_.isEmpty() ? QStringLiteral("Internal error") : text_;
    case K::syncPostponed:
      return QStringLiteral("Sync postponed");
    case K::remoteServiceDisabled:
      return QStringLiteral("The account has been disabled");
    case K::remoteServiceDeleted:
      return QStringLiteral("The account has been removed");
    case K::localCalendarDeleted:
      return QStringLiteral("Local calendar not found");
    case K::localEventDeleted:
      return QStringLiteral("Local event not found");
    case K::remoteObjectDeleted:
      return QStringLiteral("Remote object not found");
    case K::invalidContext:
      return QStringLiteral("Invalid context");
    case K::internalError:
      return QStringLiteral("Internal error");
    case K::serviceUnavailable:
      return QStringLiteral("Service unavailable");
    case K::serviceMaintenance:
      return QStringLiteral("Service maintenance");
    case K::syncSuspended:
      return QStringLiteral("Sync suspended");
  }
  return {};
}

RemoteServiceState RemoteServiceSyncError::asErrorState() const {
  switch (kind_) {
    case K::noAccountFound:
    case K::remoteServiceDisabled:
      return RemoteServiceState::disabled;
    case K::internalErrorWithReason:
    case K::localCalendarDeleted:
    case K::localEventDeleted:
    case K::invalidContext:
    case K::internalError:
      return RemoteServiceState::internalError;
    case K::syncPostponed:
      return RemoteServiceState::idle;
    case K::syncSuspended:
      return RemoteServiceState::retryLater;
    default:
      return RemoteServiceState::networkError;
  }
}

bool RemoteServiceSyncError::operator==(const RemoteServiceSyncError& other) const {
  return kind_ == other.kind_ && text_ == other.text_;
}

std::optional<RemoteServiceSyncError> RemoteServiceTask::remoteContextRefusal(
    const store::ManagedObjectContextPtr&, bool forFinalization) {
  if (forFinalization) return std::nullopt;
  if (isServiceDeleting()) return RemoteServiceSyncError(K::remoteServiceDeleted);
  if (isSuspended() || isExiting()) return RemoteServiceSyncError(K::syncSuspended);
  if (!isRemoteTaskContextValid()) return RemoteServiceSyncError(K::invalidContext);
  auto service = taskRemoteService();
  if (!service || !service->serviceEnabledAndNotPendingAdditionBool())
    return RemoteServiceSyncError(K::remoteServiceDisabled);
  return std::nullopt;
}

void RemoteServiceTask::registerEngineHooks(const QString& serviceName, SyncEngineHooks hooks) {
  std::lock_guard lock(gHooksLock);
  hooksTable().insert(serviceName, std::move(hooks));
}

bool RemoteServiceTask::serviceSupportsUnsubscribing(RemoteServiceMO* service, BookMO& book) {
  if (!service) return false;
  if (service->serviceName() == kExchangeServiceName) {
    const auto hooks = hooksFor(service->serviceName());
    return !(hooks.typeOfContainer && hooks.typeOfContainer(book, *service) == 2);
  }
  return true;
}

bool RemoteServiceTask::serviceSupportsAddingContainers(RemoteServiceMO* service,
                                                        long long* sortOrder,
                                                        bool* usesEventTypeHint) {
  if (!service) return true;
  const auto name = service->serviceName();
  if (name == kCardDAVServiceName || name == kExchangeServiceName || name == kMSGraphServiceName) {
    const auto hooks = hooksFor(name);
    // An engine that is not installed cannot make books.
    return hooks.supportsContainerCreation &&
           hooks.supportsContainerCreation(*service, sortOrder, usesEventTypeHint);
  }
  return false;
}

bool RemoteServiceTask::serviceSupportsAttachments(RemoteServiceMO* service) {
  if (!service) return true;
  if (service->serviceName() == kExchangeServiceName) {
    const auto hooks = hooksFor(service->serviceName());
    return !hooks.supportsAttachments || hooks.supportsAttachments(*service);
  }
  return !service->isMSGraphService();
}

bool RemoteServiceTask::deleteSynthesizedNotifications(BookMO& book) {
  auto mirror = std::dynamic_pointer_cast<SyncableBookMO>(book.objectInfo());
  auto owner = mirror ? mirror->ownedBy() : nullptr;
  const auto name = owner ? owner->serviceName() : std::nullopt;
  // Books without an owning account belong to the local-network protocol.
  const auto key = (!name || name->isEmpty()) ? kBonjourSubscribeServiceName : *name;
  const auto hooks = hooksFor(key);
  return hooks.deleteSynthesizedNotifications && hooks.deleteSynthesizedNotifications(book);
}

std::optional<QString> RemoteServiceTask::meCardRemoteID(RemoteServiceMO& service) {
  if (service.serviceName() != kCardDAVServiceName) return std::nullopt;
  const auto hooks = hooksFor(service.serviceName());
  return hooks.meCardRemoteID ? hooks.meCardRemoteID(service) : std::nullopt;
}

std::shared_ptr<ContactMO> RemoteServiceTask::meCard(RemoteServiceMO& service) {
  const auto remoteID = meCardRemoteID(service);
  auto* context = service.managedObjectContext();
  if (!remoteID || !context) return nullptr;
  const auto found = Queries::remoteObjectsForRemoteIDs(
      {*remoteID}, std::static_pointer_cast<RemoteServiceMO>(service.shared_from_this()), nullptr,
      false, context->shared_from_this());
  if (!found) return nullptr;
  for (const auto& remote : *found) {
    auto mirror = std::dynamic_pointer_cast<SyncableContactMO>(remote->localObjectDirect());
    if (mirror)
      if (auto card = mirror->realObjectData()) return card;
  }
  return nullptr;
}

void RemoteServiceTask::setMeCard(const std::shared_ptr<ContactMO>& card,
                                  RemoteServiceMO* service) {
  if (!card || !service) return;
  auto mirror = std::dynamic_pointer_cast<SyncableContactMO>(card->objectInfo());
  auto remote = mirror ? mirror->remoteObject() : nullptr;
  const auto cardID = remote ? remote->value(QStringLiteral("remoteID")).toString() : std::nullopt;
  const auto current = meCardRemoteID(*service);
  if ((!cardID && !current) || (cardID && current && *cardID == *current)) return;
  if (service->serviceName() != kCardDAVServiceName) return;
  const auto hooks = hooksFor(service->serviceName());
  if (hooks.setMeCard) hooks.setMeCard(cardID, *service);
}

QList<std::shared_ptr<SyncableBookMO>> RemoteServiceTask::getLocalContainers(
    const ServicePtr& service, bool modifiedOnly, bool syncedOnly) {
  QList<std::shared_ptr<SyncableBookMO>> out;
  if (!service) return out;
  for (const auto& object : service->objects(RemoteServiceAttribute::ownedContainers())) {
    auto mirror = std::dynamic_pointer_cast<SyncableBookMO>(object);
    if (!mirror) continue;
    const bool hasRemote = static_cast<bool>(mirror->remoteObject());
    if (!mirror->realObjectData() && !hasRemote) continue;
    if (syncedOnly) {
      if (hasRemote) out.append(mirror);
      continue;
    }
    if (modifiedOnly && hasRemote) {
      const auto synced = mirror->syncedDateTime();
      const auto user = mirror->dateTimeUserModification();
      if (bool(synced) != bool(user) || (synced && user && *synced != *user)) out.append(mirror);
      continue;
    }
    out.append(mirror);
  }
  return out;
}

void RemoteServiceTask::recordAccountRefusal(int httpStatus, bool accountRequest,
                                             bool accountPermissionDenied) {
  if (!(httpStatus == 401 || (httpStatus == 403 && accountRequest && accountPermissionDenied)))
    return;
  if (!accountAccessRefused_)
    logDetailed([&] {
      return QStringLiteral(
                 "The account supplied refusal evidence for its sync request. account=") +
             quotedLogText(name()) + QStringLiteral(" account_uid=") + uid().toLower() +
             QStringLiteral(" status=") + QString::number(httpStatus) +
             QStringLiteral(" account_rooted=") +
             (accountRequest ? QStringLiteral("true") : QStringLiteral("false")) +
             QStringLiteral(" permission_reason=") +
             (accountPermissionDenied ? QStringLiteral("account_permission_denied")
                                      : QStringLiteral("not_supplied"));
    });
  accountAccessRefused_ = true;
}

void RemoteServiceTask::markSyncedWithSyncableObj(SyncableObjectMO& object) {
  const basis::Date stamp =
      object.dateTimeAnyInternalModification().value_or(basis::Clock::current().now());
  object.setSyncedDateTime(stamp);
  object.setDateTimeUserModification(stamp);
  object.setDateTimeAnyInternalModification(stamp);
  object.setPendingSyncBool(false);
  object.setValue(QStringLiteral("lastModBy"), basis::Value(QStringLiteral("GC")));
}

void RemoteServiceTask::deleteUsingSyncableObject(const std::shared_ptr<SyncableObjectMO>& mirror,
                                                  bool, bool processPendingChanges,
                                                  bool markAsSynced) {
  auto context = taskContext();
  if (!mirror || !context) return;
  if (auto data = mirror->objectData())
    CommonDataMO::deleteObject(data, processPendingChanges, context, true, false, false);
  if (markAsSynced) markSyncedWithSyncableObj(*mirror);
  trackForPendingUIRefresh(mirror, processPendingChanges);
  if (auto remote = mirror->remoteObject())
    deleteRemoteObject(remote, processPendingChanges, context);
}

void RemoteServiceTask::deleteWithCommonObject(const std::shared_ptr<CommonDataMO>& object,
                                               bool deleteDetachedEvents,
                                               bool processPendingChanges, bool) {
  auto mirror = object ? object->objectInfo() : nullptr;
  if (!mirror || !taskContext()) return;
  deleteUsingSyncableObject(mirror, deleteDetachedEvents, processPendingChanges, true);
}

std::int64_t RemoteServiceTask::setGarbageCollectionMarks(
    const QList<store::ManagedObjectPtr>& objects, const QString& label) {
  logDetailed([&] {
    return name() + QStringLiteral(" (") + uid() + QStringLiteral("): [GC] Marking ") + label +
           QStringLiteral(" for garbage collection: ") + QString::number(objects.size());
  });
  for (const auto& object : objects)
    if (object && !markAndSweepList_.contains(object)) markAndSweepList_.append(object);
  return objects.size();
}

void RemoteServiceTask::clearGarbageCollectionMark(const store::ManagedObjectPtr& object) {
  if (object && !retainedObjectHasBeenDeleted(*object)) markAndSweepList_.removeAll(object);
}

std::int64_t RemoteServiceTask::sweepGarbage(
    const QString& label, const std::function<bool(const store::ManagedObjectPtr&)>& callback) {
  const QString prefix = name() + QStringLiteral(" (") + uid();
  if (markAndSweepList_.isEmpty()) {
    modelLog().verboseLog(
        [&] { return prefix + QStringLiteral("): [GC] No garbage to collect for ") + label; });
    return 0;
  }
  logDetailed([&] {
    return prefix + QStringLiteral("): [GC] Garbage collecting total ") + label +
           QStringLiteral(": ") + QString::number(markAndSweepList_.size());
  });
  auto context = taskContext();
  std::int64_t count = 0;
  const auto marked = std::exchange(markAndSweepList_, {});
  for (const auto& object : marked) {
    if (retainedObjectHasBeenDeleted(*object)) continue;
    if (callback && !callback(object)) continue;
    ++count;
    if (auto mirror = std::dynamic_pointer_cast<SyncableObjectMO>(object)) {
      auto data = mirror->objectData();
      if (data && !retainedObjectHasBeenDeleted(*data)) {
        logDetailed([&] {
          const QString uidText = mirror->uid().isEmpty() ? QStringLiteral("-") : mirror->uid();
          return prefix + QStringLiteral("): [GC] ... collecting: ") +
                 data->titleStr().value_or(QStringLiteral("Untitled")) + QStringLiteral(" (") +
                 uidText + QStringLiteral(")");
        });
        deleteWithCommonObject(data, true, false, true);
      }
      if (auto remote = mirror->remoteObject(); remote && context)
        deleteRemoteObject(remote, false, context);
      markSyncedWithSyncableObj(*mirror);
      trackForPendingUIRefresh(mirror, false);
    } else if (context) {
      context->deleteObject(object);
    }
  }
  postPendingObjectsToUIForRefreshImmediately(lastSuccessfulSyncCompletionTime_.has_value());
  return count;
}

} // namespace zentact
