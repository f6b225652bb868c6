// What a mirror does with a sync engine's conflict decision: report it to the run's
// conflict summary and, when asked, delete the local record later on the database thread.

#include "BookMO.h"
#include "CommonDataMO.h"
#include "ConflictDeletionAfterSave.h"
#include "RecordServices.h"
#include "RemoteObjectMO.h"
#include "RemoteServiceMO.h"
#include "SyncableObjectMO.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "basis/notify/NotificationCenter.h"

namespace zentact {

namespace {

// What the record looked like when the conflict was decided: the deletion goes ahead
// only when it still looks so.
struct ConflictDecision {
  store::ObjectID mirror;
  store::ObjectID record;
  std::optional<basis::Date> userModification;
  std::optional<basis::Date> anyModification;
  bool waitedForSave = false;
  bool isSyncing = false;
};

void skippedDeletion() {
  logDetailed([] {
    return QStringLiteral(
        "informOfConflictAndDeleteOriginal: .. skipped deletion because the object changed "
        "after the conflict decision");
  });
}

void runDeletionCheck(const ConflictDecision& decision) {
  const auto& tasks = recordServices().taskManager;
  const auto main = tasks ? tasks->mainQueueContext() : nullptr;
  if (!main) return;
  main->performAndWait([&] {
    const auto mirror = as<SyncableObjectMO>(main->existingObject(decision.mirror));
    if (!mirror) return;
    if (decision.waitedForSave) {
      if (mirror->hasChanges()) return skippedDeletion();
      main->refresh(mirror, true);
    }
    const auto record = mirror->objectData();
    if (!record || record->objectID() != decision.record ||
        mirror->dateTimeUserModification() != decision.userModification ||
        mirror->dateTimeAnyInternalModification() != decision.anyModification)
      return skippedDeletion();
    mirror->deleteObjectDataForConflict(record, main, decision.isSyncing, !decision.isSyncing);
  });
}

void handToDatabaseThread(ConflictDecision decision) {
  if (const auto& tasks = recordServices().taskManager)
    tasks->runOnDatabaseThreadAsync([decision] { runDeletionCheck(decision); });
}

} // namespace

void ConflictDeletionAfterSave::registerOn(const store::ManagedObjectContextPtr& context,
                                           std::function<void()> action) {
  auto waiting = std::make_shared<ConflictDeletionAfterSave>(context, std::move(action));
  Waiting all = waitingOn(*context);
  all.append(waiting);
  context->userInfo().insert(userInfoKey(), all);
  const std::weak_ptr<ConflictDeletionAfterSave> weak = waiting;
  waiting->saveObserver_ = basis::NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(store::kDidSaveNotification), context.get(),
      [weak](const basis::Notification&) {
        if (const auto self = weak.lock()) self->contextDidSave();
      });
}

ConflictDeletionAfterSave::Waiting ConflictDeletionAfterSave::waitingOn(
    const store::ManagedObjectContext& context) {
  const auto it = context.userInfo().constFind(userInfoKey());
  if (it == context.userInfo().cend()) return {};
  const auto* list = std::any_cast<Waiting>(&it.value());
  return list ? *list : Waiting();
}

void ConflictDeletionAfterSave::contextDidSave() {
  const auto context = context_.lock();
  if (!context) return;
  // The array may hold the last reference to this object: keep it alive to the end.
  std::shared_ptr<ConflictDeletionAfterSave> self;
  Waiting rest;
  for (const auto& waiting : waitingOn(*context)) {
    if (waiting.get() == this)
      self = waiting;
    else
      rest.append(waiting);
  }
  if (saveObserver_) saveObserver_->cancel();
  saveObserver_.reset();
  auto action = std::exchange(action_, nullptr);
  if (rest.isEmpty())
    context->userInfo().remove(userInfoKey());
  else
    context->userInfo().insert(userInfoKey(), rest);
  if (action) action();
}

void SyncableObjectMO::informOfConflictAndDeleteOriginal(
    bool deleteOriginal, bool, const std::optional<QString>& reason, long long networkErrorCode,
    const store::ManagedObjectContextPtr& context, bool isSyncing) {
  logDetailed([&] {
    return QStringLiteral("informOfConflictAndDeleteOriginal(") +
           (deleteOriginal ? QStringLiteral("YES") : QStringLiteral("NO")) + QStringLiteral(", ") +
           reason.value_or(QString()) + QStringLiteral(", code: ") +
           QString::number(networkErrorCode) + QStringLiteral(") : ") + entity().name() +
           QStringLiteral(" ") + uid();
  });
  const auto record = objectData();
  if (!record) {
    logDetailed([] {
      return QStringLiteral("informOfConflictAndDeleteOriginal: .. ignored deleted object");
    });
    return;
  }
  if (const auto& tasks = recordServices().taskManager) {
    if (reason)
      tasks->collectConflictTitle(record->titleStr(), record->isContainer(), reason);
    else
      tasks->collectConflictForObjects({record}, std::nullopt);
  }
  if (!deleteOriginal) return;
  ConflictDecision decision{
      objectID(), record->objectID(), dateTimeUserModification(), dateTimeAnyInternalModification(),
      false,      isSyncing};
  if (context &&
      context->concurrencyType() == store::ManagedObjectContext::ConcurrencyType::PrivateQueue &&
      context->hasChanges()) {
    decision.waitedForSave = true;
    ConflictDeletionAfterSave::registerOn(context, [decision] { handToDatabaseThread(decision); });
    return;
  }
  handToDatabaseThread(decision);
}

void SyncableObjectMO::deleteObjectDataForConflict(const std::shared_ptr<CommonDataMO>& record,
                                                   const store::ManagedObjectContextPtr& context,
                                                   bool isSyncing, bool informUIDuringSync) {
  if (!record || retainedObjectHasBeenDeleted(*record)) return;
  const auto mirror = record->objectInfo();
  if (record->isContainer())
    if (const auto book = as<SyncableBookMO>(mirror); book && book->publishedToBonjour())
      book->setPublishedToBonjour(nullptr);
  context->deleteObject(record);
  context->processPendingChanges();
  if (mirror)
    mirror->updateModAndReceivedTimeTo(basis::Date::now(), true, isSyncing, informUIDuringSync,
                                       false);
}

void SyncableObjectMO::ignoreConflictWhenStored() {
  const auto container = parentSyncableContainer();
  if (!container) return;
  const auto account = container->ownedBy();
  if (!account) return;
  const auto name = account->serviceName();
  if (name != kExchangeServiceName && name != kMSGraphServiceName) return;
  if (const auto remote = remoteObject()) remote->setTransIgnoreConflictBool(true);
}

void SyncableContainerMO::containerErrorWithReason(const std::optional<QString>& reason) {
  const auto book = as<BookMO>(objectData());
  if (!book) return;
  if (const auto& tasks = recordServices().taskManager)
    tasks->collectConflictForObjects({book}, reason);
}

} // namespace zentact
