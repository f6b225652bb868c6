// Decisions about a Google account that the task makes on its own context but that must
// reach the account the application sees, once the task's changes are saved: they wait
// for the next commit of the task context and are then applied to the main-context
// account under an identity check.

#include "CardDAVSyncTask.h"

#include "GoogleLabelOptions.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Utilities/ValueEquality.h"
#include "ZentactModel/Store/DBController.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"
#include "basis/notify/NotificationCenter.h"

namespace zentact {

void CardDAVSyncTask::acknowledgeGoogleStateAfterSave(
    RemoteServiceMO& service, std::function<bool(RemoteServiceMO&)> predicate) {
  const auto objectID = service.objectID();
  const auto login = service.maskedLogin();
  std::weak_ptr<store::ManagedObjectContext> context;
  if (auto* own = service.managedObjectContext()) context = own->shared_from_this();
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  auto earlier = std::move(pendingGoogleContactLabelAcknowledgement);
  pendingGoogleContactLabelAcknowledgement = [=] {
    if (earlier) earlier();
    auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock());
    auto captured = context.lock();
    if (!task || !captured || task->taskContext() != captured) return;
    auto controller = task->dbController();
    if (!controller) return;
    controller->runOnDatabaseThreadAsync([weak, objectID, login, predicate] {
      auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock());
      auto account = task ? task->mainRemoteService() : nullptr;
      if (!account || account->objectID() != objectID || account->isDeleted() ||
          account->maskedLogin() != login)
        return;
      if (predicate(*account))
        if (auto manager = task->manager()) manager->saveDBIfPossibleByForce(true, true);
    });
  };
}

void CardDAVSyncTask::acknowledgeGoogleLabelAccessLossAfterSave(RemoteServiceMO& service) {
  const auto disableID = googleContactLabelDisableID(service);
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  acknowledgeGoogleStateAfterSave(service, [weak, disableID](RemoteServiceMO& account) {
    auto task = weak.lock();
    if (!task || task->terminateCalled() || !canSynchronizeGoogleContactLabels(account) ||
        googleContactLabelDisableID(account) != disableID)
      return false;
    requireGoogleContactLabelReauthorization(account);
    return true;
  });
}

void CardDAVSyncTask::acknowledgeGoogleDAVOptionsAfterSave(
    RemoteServiceMO& service, const basis::Value::Dictionary& observed) {
  acknowledgeGoogleStateAfterSave(service, [observed](RemoteServiceMO& account) {
    if (!valuesEqual(basis::Value(account.unarchivedSyncOptionsDict()), basis::Value(observed)))
      return false;
    account.markSyncOptionsDictUnchanged();
    return true;
  });
}

void CardDAVSyncTask::acknowledgeGoogleMeCardAfterSave(RemoteServiceMO& service,
                                                       const QString& submittedUID) {
  acknowledgeGoogleStateAfterSave(service, [submittedUID](RemoteServiceMO& account) {
    if (account.readSyncOptionValueForKey(QStringLiteral("meCard")).toString() != submittedUID)
      return false;
    account.removeSyncOptionValueForKey(QStringLiteral("meCard"));
    return true;
  });
}

void CardDAVSyncTask::acknowledgeGoogleGroupReseedAfterSave(
    RemoteServiceMO& service, const std::optional<QString>& disableID) {
  acknowledgeGoogleStateAfterSave(service, [disableID](RemoteServiceMO& account) {
    if (!googleContactGroupsNeedReseed(account) ||
        googleContactLabelDisableID(account) != disableID)
      return false;
    account.removeSyncOptionValueForKey(QStringLiteral("googleContactGroupsNeedReseed"));
    return true;
  });
}

void CardDAVSyncTask::recordCommittedTaskContextChanges() {
  RemoteServiceTask::recordCommittedTaskContextChanges();
  if (auto acknowledgement = std::exchange(pendingGoogleContactLabelAcknowledgement, nullptr))
    acknowledgement();
  if (std::exchange(shouldNotifyGoogleGroupCleanupAfterSave, false))
    publishGoogleGroupCleanupIfAvailable();
}

void CardDAVSyncTask::publishGoogleGroupCleanupIfAvailable() {
  auto service = taskRemoteService();
  auto controller = dbController();
  if (!service || !controller) return;
  const auto objectID = service->objectID();
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  controller->runOnDatabaseThreadAsync([weak, objectID] {
    auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock());
    auto account = task ? task->mainRemoteService() : nullptr;
    if (!account || account->objectID() != objectID) return;
    const bool offer =
        canSynchronizeGoogleContactLabels(*account) &&
        account->readSyncOptionValueForKey(QStringLiteral("googleContactLegacyCleanupSelection"))
            .isNull() &&
        !RemoteServiceTask::appropriateSyncDataForService(*account, false)
             .value(QStringLiteral("googleContactLegacyCleanupRecords"))
             .toDictionary()
             .value_or(basis::Value::Dictionary())
             .isEmpty();
    // The notice names the account by its object identifier, never by the record.
    if (offer)
      basis::NotificationCenter::defaultCenter().post(
          kGoogleContactLabelCleanupAvailable, nullptr,
          basis::Value::Dictionary{{QStringLiteral("objectID"), objectID.uriRepresentation()}});
  });
}

} // namespace zentact
