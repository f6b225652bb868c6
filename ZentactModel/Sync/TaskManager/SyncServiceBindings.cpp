#include "SyncServiceBindings.h"

#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"
#include "ZentactModel/Sync/ServiceTasks/RemoteServiceTask.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"

namespace zentact {

namespace {

// One task as the records drive it: an account task takes each request as it is; any other
// task (the local-network publisher) is woken by a tickle, at once or after the delay.
class TaskHandle : public AccountSyncTask {
public:
  explicit TaskHandle(std::shared_ptr<ServiceTask> task) : task_(std::move(task)) {}
  void notePendingChangesWithDelay(double seconds) override {
    if (auto account = asAccount())
      account->notePendingChangesWithDelay(seconds);
    else
      task_->delayedTickle(seconds);
  }
  void delaySyncIfNeededFor(double seconds) override {
    if (auto account = asAccount())
      account->delaySyncIfNeededFor(seconds);
    else
      task_->delayedTickle(seconds);
  }
  void greatlyDelaySyncIfNeeded(bool greatly) override {
    if (auto account = asAccount())
      account->greatlyDelaySyncIfNeeded(greatly);
    else
      task_->delayedTickle(greatly ? 60 : 1.5);
  }
  void forceSync() override {
    if (auto account = asAccount())
      account->forceSync();
    else
      task_->tickle();
  }
  void noteSyncNeededIfOnline() override {
    if (auto account = asAccount())
      account->noteSyncNeededIfOnline();
    else
      task_->tickle();
  }
  void tickle() override { task_->tickle(); }
  void serviceWillBeDeleted() override {
    if (auto account = asAccount()) account->serviceWillBeDeleted();
  }
  bool isRunningBackgroundTask() override {
    return task_->isBackgroundTask() && task_->isTaskRunning();
  }
  void exit() override { task_->exit(); }

private:
  std::shared_ptr<RemoteServiceTask> asAccount() const {
    return std::dynamic_pointer_cast<RemoteServiceTask>(task_);
  }
  std::shared_ptr<ServiceTask> task_;
};

std::shared_ptr<AccountSyncTask> handleFor(std::shared_ptr<ServiceTask> task) {
  return task ? std::make_shared<TaskHandle>(std::move(task)) : nullptr;
}

class RecordTaskManagerBinding : public RecordTaskManager {
public:
  std::shared_ptr<AccountSyncTask> taskForServiceUID(const QString& uid) override {
    return handleFor(RemoteServiceTask::remoteServiceTaskFor(uid));
  }
  std::shared_ptr<AccountSyncTask> taskWithUid(const QString& uid) override {
    return handleFor(TaskManager::sharedManager()->taskWithUid(uid));
  }
  bool isSyncInProgress() override { return TaskManager::sharedManager()->isSyncInProgress(); }
  bool saveDBIfPossibleByForce(bool force, bool fromUserEdits) override {
    return TaskManager::sharedManager()->saveDBIfPossibleByForce(force, fromUserEdits);
  }
  void informDelegateObjectUpdatedOutsideOfSync(
      const std::shared_ptr<SyncableObjectMO>& object) override {
    TaskManager::sharedManager()->informDelegateObjectUpdatedOutsideOfSync(object);
  }
  void informDelegateObjectReceivedDuringSync(const store::ObjectID& id) override {
    TaskManager::sharedManager()->informDelegateObjectReceivedDuringSync(id, false);
  }
  void informDelegateInboxNotificationsChanged() override {
    TaskManager::sharedManager()->informDelegateInboxNotificationsChanged();
  }
  void informDelegateSubscribedContainersChanged() override {
    TaskManager::sharedManager()->informDelegateSubscribedContainersChanged();
  }
  // The server's list of books is read again by the account's next run.
  void refreshServerListIfNeeded(RemoteServiceMO& service) override {
    if (auto task = RemoteServiceTask::remoteServiceTaskFor(&service)) task->noteSyncNeeded();
  }
  void runOnDatabaseThreadAsync(std::function<void()> block) override {
    TaskManager::sharedManager()->controller()->runOnDatabaseThreadAsync(std::move(block));
  }
  void performBlockAsyncIfNeeded(std::function<void()> block) override {
    TaskManager::performBlockAsyncIfNeeded(std::move(block));
  }
  QByteArray syncDataSnapshotMarker(const RemoteServiceMO& service) override {
    return RemoteServiceTask::syncDataSnapshotMarkerForCacheValidationForService(&service);
  }
  bool deleteSynthesizedNotificationsForContainer(BookMO& book) override {
    return RemoteServiceTask::deleteSynthesizedNotifications(book);
  }
  bool serviceSupportsUnsubscribing(RemoteServiceMO& service, BookMO& book) override {
    return RemoteServiceTask::serviceSupportsUnsubscribing(&service, book);
  }
  bool exchangeSupportsAttachments(RemoteServiceMO& service) override {
    return RemoteServiceTask::serviceSupportsAttachments(&service);
  }
  store::ManagedObjectContextPtr mainQueueContext() override {
    return TaskManager::sharedManager()->mainContext();
  }
  void collectConflictTitle(const std::optional<QString>& title, bool isContainer,
                            const std::optional<QString>& reason) override {
    TaskManager::sharedManager()->collectConflictTitle(title, isContainer, reason);
  }
  void collectConflictForObjects(const QList<store::ManagedObjectPtr>& objects,
                                 const std::optional<QString>& reason) override {
    TaskManager::sharedManager()->collectConflictForObjects(objects, reason);
  }
  void informDelegateRemoteServiceWillBeAdded(
      const std::shared_ptr<RemoteServiceMO>& service) override {
    TaskManager::sharedManager()->informDelegateRemoteServiceWillBeAdded(service);
  }
  void informDelegateRemoteServiceWillBeDeleted(
      const std::shared_ptr<RemoteServiceMO>& service) override {
    TaskManager::sharedManager()->informDelegateRemoteServiceWillBeDeleted(service);
  }
  bool informDelegateRemoteServiceDidDeleteAfterDatabaseSave(
      const std::shared_ptr<RemoteServiceMO>& service) override {
    return TaskManager::sharedManager()
        ->informDelegateRemoteServiceDidDeleteAfterDatabaseSaveForRemoteService(service);
  }
  void informDelegateChangesSentToService(
      const std::shared_ptr<RemoteServiceMO>& service) override {
    TaskManager::sharedManager()->informDelegateChangesSentToService(service);
  }
  void informDelegateInitialSyncPulledContainers(
      const std::shared_ptr<RemoteServiceMO>& service) override {
    TaskManager::sharedManager()->informDelegateInitialSyncPulledContainersForService(service);
  }
  void informDelegateInitialSyncCompleted(
      const std::shared_ptr<RemoteServiceMO>& service) override {
    TaskManager::sharedManager()->informDelegateInitialSyncCompletedToService(service);
  }
  void informDelegateMeCardChanged(const std::shared_ptr<RemoteServiceMO>& service) override {
    TaskManager::sharedManager()->informDelegateMeCardChangedForService(service);
  }
  QString urlSummary(const RemoteServiceMO& service) override {
    return RemoteServiceTask::urlSummary(service);
  }
};

class AccountTasksBinding : public AccountTasks {
public:
  bool isServiceDeleting(const RemoteServiceMO& service) override {
    auto task = RemoteServiceTask::remoteServiceTaskFor(&service);
    return task && task->isServiceDeleting();
  }
  std::optional<QString> passwordForService(RemoteServiceMO& service,
                                            const std::optional<QUrl>& url,
                                            bool ignoringEncrypted) override {
    return RemoteServiceTask::passwordForService(service, url, ignoringEncrypted);
  }
  void setPassword(const std::optional<QString>& password, RemoteServiceMO& service,
                   const std::optional<QUrl>& url) override {
    RemoteServiceTask::setPassword(password, service, url);
  }
};

} // namespace

std::shared_ptr<RecordTaskManager> makeRecordTaskManager() {
  return std::make_shared<RecordTaskManagerBinding>();
}

std::shared_ptr<AccountTasks> makeAccountTasks() {
  return std::make_shared<AccountTasksBinding>();
}

void installSyncEngines() {
  CardDAVSyncTask::registerTaskClass();
}

} // namespace zentact
