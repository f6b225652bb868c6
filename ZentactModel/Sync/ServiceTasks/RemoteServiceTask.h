#pragma once
// RemoteServiceTask: the base of every account sync engine. It holds the account (by its
// object identifier, with a cached record per context), the sync state machine, the run
// cycle around the engine's steps, the requests for further runs (local edits, pushes,
// manual refreshes), the three-stage finalization of a run with back-off and follow-up
// runs, the sync data of the account, its passwords, and the mark-and-sweep of objects
// the server no longer reports.
//
// Threads: run(), setRemoteService(), the run requests and stage three of the
// finalization run on the task-manager thread (the main thread); the engine's steps and
// stages one and two of the finalization run on the task context's queue. The display
// snapshot of the sync data is guarded by the task's lock; every other field belongs to
// the main thread and the task's queue, handed over through the context's queue.

#include "ZentactModel/Sync/ServiceTasks/NetworkTask.h"
#include "ZentactModel/Sync/ServiceTasks/SyncTypes.h"
#include "basis/values/Value.h"

#include <QByteArray>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

namespace zentact {

class BookMO;
class CommonDataMO;
class ContactMO;
class NotificationMO;
class RemoteObjectMO;
class RemoteServiceMO;
class SyncableBookMO;
class SyncableObjectMO;

// The error of the engines' asynchronous work: a case, a message for five of the cases, a
// user-facing text and the account state it maps to.
class RemoteServiceSyncError : public basis::Exception {
public:
  enum class Kind {
    accessNotGranted,
    noAccountFound,
    noDataFoundRemotely,
    internalErrorWithReason,
    serverError,
    syncPostponed,
    remoteServiceDisabled,
    remoteServiceDeleted,
    localCalendarDeleted,
    localEventDeleted,
    remoteObjectDeleted,
    invalidContext,
    internalError,
    serviceUnavailable,
    serviceMaintenance,
    syncSuspended
  };
  explicit RemoteServiceSyncError(Kind kind, QString message = {});
  Kind kind() const { return kind_; }
  // The message of the five cases that carry one (empty for the others).
  const QString& messageText() const { return text_; }
  QString errorDescription() const;
  RemoteServiceState asErrorState() const;
  bool operator==(const RemoteServiceSyncError& other) const;

private:
  Kind kind_;
  QString text_;
};

// What an account kind's engine answers about its accounts and books; the engines register
// theirs by service name. An absent answer takes the rule's default.
struct SyncEngineHooks {
  // The kind of an Exchange folder: 0 own, 1 shared mailbox, 2 public, 3 delegated.
  std::function<int(BookMO&, RemoteServiceMO&)> typeOfContainer;
  // Whether books can be added, with the sort order and event-type hint out-parameters.
  std::function<bool(RemoteServiceMO&, long long*, bool*)> supportsContainerCreation;
  std::function<bool(RemoteServiceMO&)> supportsAttachments;
  std::function<bool(BookMO&)> deleteSynthesizedNotifications;
  std::function<std::optional<QString>(RemoteServiceMO&)> meCardRemoteID;
  std::function<void(const std::optional<QString>&, RemoteServiceMO&)> setMeCard;
};

// Told when a reset sync started with forceResetSync() has ended.
class RemoteServiceTaskDelegate {
public:
  virtual ~RemoteServiceTaskDelegate() = default;
  virtual void resetSyncHasFinished(bool success, ServiceTask& task) = 0;
};

// One conflict of a run: the syncable record, the reason ("" when none) and the code.
struct SyncConflictEntry {
  std::shared_ptr<SyncableObjectMO> object;
  QString reason;
  long long networkErrorCode = 0;
};

class RemoteServiceTask : public NetworkTask {
public:
  using ServicePtr = std::shared_ptr<RemoteServiceMO>;
  using Step = std::function<void(RemoteServiceTask&)>;

  RemoteServiceTask();

  // ---- Account access
  ServicePtr remoteServiceUsingContext(const store::ManagedObjectContextPtr& context);
  ServicePtr mainRemoteService();
  ServicePtr taskRemoteService();
  ServicePtr effectiveRemoteService();
  void setRemoteService(const ServicePtr& service);
  void remoteServiceDidUpdate();
  std::optional<store::ObjectID> remoteServiceObjectID() const { return remoteServiceObjectID_; }
  // The account enabled and not pending addition, as of the last remoteServiceDidUpdate().
  bool remoteServiceEnabled() const { return remoteServiceEnabled_; }

  QString name() const override;

  // ---- State
  // The engine is looking for the account's server (observable under "resolving").
  bool isResolving() const { return isResolving_; }
  // Main thread; observers hear of a change.
  void setIsResolving(bool on);
  RemoteServiceState syncState() const { return syncState_; }
  void setSyncState(RemoteServiceState state);
  bool isSyncInProgress() const override { return syncState_ == RemoteServiceState::running; }
  const Step& syncStateMachine() const { return syncStateMachine_; }
  void setSyncStateMachine(Step step) { syncStateMachine_ = std::move(step); }
  QString description() const override;

  // ---- Run cycle
  void started() override;
  void run() override;
  void unblock() override;
  void terminate() override;
  void awakeFromSystemSleep() override;
  void cleanup() override;
  void cleanupTaskContext() override;
  std::uint32_t preferredQOSForTaskQueue() const override { return kQOSUtility; }
  virtual bool requiresBackgroundTaskExecution() const { return true; }
  bool isRemoteTaskContextValid() const;
  bool hasPendingTerminationFinalization() const override {
    return markingSyncAsCompletedOrFailed_;
  }
  // The first step of every fresh run; engines override it and call this one.
  virtual void startOfSync();
  void serviceTaskSyncInProgress(bool inProgress);
  void serviceWillBeDeleted();
  virtual void servicePermanentlyDeleted() {}
  virtual void flushCaches();
  // flushCaches() on every idle account task of the shared manager.
  static void flushAllCaches();

  // ---- Engine hooks
  virtual bool autoWakeupOnPushChangesUsingContext(const store::ManagedObjectContextPtr&) {
    return false;
  }
  virtual bool fallbackToPullIfPushMayNotBeAvailable() const { return true; }
  virtual basis::Date getDateToMarkSuccessfulSync() { return syncStartTime(); }
  // False (with the terminal error) when the run's changes cannot be completed.
  virtual bool preparePendingChangesForSyncCompletion(basis::Error* error);
  virtual bool notifiesInitialSyncCompletion() const { return false; }
  virtual double pendingChangesSyncDelay() const { return 15.0; }
  void taskContextSaveDidFail(const basis::Error& error) override;

  // ---- Run requests (main thread unless said)
  void tickle() override;
  void syncNeededWithChanges(bool changes, double delay);
  void notePendingChanges() { notePendingChangesWithDelay(6.0); }
  // Any thread.
  void notePendingChangesWithDelay(double seconds);
  void noteSyncNeededWithDelay(double seconds);
  void noteSyncNeeded() { noteSyncNeededWithDelay(6.0); }
  void noteSyncNeededSoon() { noteSyncNeededWithDelay(3.0); }
  void noteSyncNeededIfOnline();
  void standardDelaySyncIfNeeded();
  void delaySyncIfNeeded() { delaySyncIfNeededFor(15.0); }
  void delaySyncIfNeededFor(double seconds);
  void greatlyDelaySyncIfNeeded(bool greatly);
  bool didObserveUserChangeDuringSync() const { return userMadeChangeDuringSync_; }
  void resetStartOfSyncTimeIfNoPendingChanges();
  // Any thread.
  void requestResyncAfterCurrentSyncWithDelay(double seconds);
  void forceSync();
  void forceResetSync(std::shared_ptr<RemoteServiceTaskDelegate> delegate);
  void prepareManualRefreshForSyncingTasks(bool all);
  void pushSyncNotificationReceivedWithData(const QByteArray& payload, double tickleDelay);
  virtual void pushDeviceTokenChanged(const QString&) {}

  SyncStartReason nextSyncStartReason() const { return nextSyncStartReason_; }
  void setNextSyncStartReason(SyncStartReason reason) { nextSyncStartReason_ = reason; }
  SyncStartReason currentSyncStartReason() const { return currentSyncStartReason_; }
  bool resyncNeeded() const { return resyncNeeded_; }
  double requestedResyncDelayAfterCurrentSync() const { return requestedResyncDelay_; }
  bool skipNextTickle() const { return skipNextTickle_; }
  bool forceSyncRequested() const { return forceSync_; }
  std::int64_t pushesReceived() const { return pushesReceived_; }
  std::int64_t pushesSent() const { return pushesSent_; }
  void setPushesSent(std::int64_t count) { pushesSent_ = count; }
  std::optional<QByteArray> nextPushNotificationData() const { return nextPushNotificationData_; }
  std::optional<basis::Date> quotaRetryAfterDate() const { return quotaRetryAfterDate_; }
  void setQuotaRetryAfterDate(std::optional<basis::Date> date) { quotaRetryAfterDate_ = date; }
  void setEarliestAutomaticWakeupDate(std::optional<basis::Date> date) {
    earliestAutomaticWakeupDate_ = date;
  }
  void setNetworkErrorRetryInterval(double seconds) { networkErrorRetryInterval_ = seconds; }
  double retryMultiplier() const { return retryMultiplier_; }
  bool accountAccessRefused() const { return accountAccessRefused_; }
  void setAccountAccessRefused(bool on) { accountAccessRefused_ = on; }
  bool hasSyncedAtleastOnce() const { return hasSyncedAtleastOnce_; }
  basis::Date syncStartTime();
  std::optional<basis::Date> lastSuccessfulSyncCompletionTime() const {
    return lastSuccessfulSyncCompletionTime_;
  }

  // ---- Ending a run
  void syncCompletedOrFailedWithNewState(RemoteServiceState state,
                                         const std::optional<QString>& errorString = std::nullopt);
  void markSyncCompletedAndUpdateSyncTime(bool updateSyncTime, RemoteServiceState state,
                                          const std::optional<QString>& errorString);
  bool terminateSyncIfPendingChanges();
  void stopSyncAfterFinalizationError(const basis::Error& error);
  const std::optional<basis::Error>& terminalFinalizationError() const {
    return terminalFinalizationError_;
  }
  void addConflict(const std::shared_ptr<SyncableObjectMO>& object, const QString& reason,
                   long long networkErrorCode);
  void removeConflict(const std::shared_ptr<SyncableObjectMO>& object);
  void informUserOfConflicts();
  qsizetype conflictCount() const { return conflictedSyncableObjects_.size(); }
  bool markingSyncAsCompletedOrFailed() const { return markingSyncAsCompletedOrFailed_; }

  // ---- Completed outcome
  CompletedSyncOutcome completedSyncOutcome() const { return completedSyncOutcome_; }
  void setCompletedSyncOutcome(CompletedSyncOutcome outcome) { completedSyncOutcome_ = outcome; }
  void recordCompletedOutcomeWithState(RemoteServiceState state, bool successfulSyncRecorded,
                                       bool recoveredICloudDAVAccess);
  void recordAccountRefusal(int httpStatus, bool accountRequest, bool accountPermissionDenied);

  // ---- Sync data (task context unless said)
  basis::Value::Dictionary& syncData();
  void saveSyncData();
  void updateSyncDataWith(const basis::Value::Dictionary& data);
  void reloadPreviousSyncData();
  const basis::Value::Dictionary& previousSyncData();
  // Any thread.
  basis::Value::Dictionary previousSyncDataForUI(const RemoteServiceMO& service,
                                                 QByteArray* validationMarker);
  static QByteArray emptySyncDataSnapshotMarker();
  static QByteArray serializedSyncDataSnapshotMarker(const basis::Value::Dictionary& snapshot,
                                                     const QString& taskName,
                                                     const QString& taskUID,
                                                     const std::optional<QByteArray>& fallback);
  static bool canSafelyAccessInMemorySyncDataForTask(const RemoteServiceTask& task);
  static basis::Value::Dictionary appropriateSyncDataForService(RemoteServiceMO& service,
                                                                bool isSyncing);
  static QByteArray syncDataSnapshotMarkerForCacheValidationForService(
      const RemoteServiceMO* service);
  static basis::Value::Dictionary inMemorySyncDataForService(RemoteServiceMO& service);
  static basis::Value::Dictionary previousSyncDataForService(RemoteServiceMO& service);
  static void updateSyncDataForService(const basis::Value::Dictionary& data,
                                       RemoteServiceMO& service);

  // ---- Credentials and names (class operations)
  static QString usernameFromEmailAddress(const QString& text);
  static std::optional<QString> hostNameForService(const RemoteServiceMO& service,
                                                   const std::optional<QUrl>& url, bool useLegacy);
  static std::optional<QString> hostnameFromServerAddress(const std::optional<QString>& address,
                                                          const std::optional<QString>& login);
  static std::optional<QString> keychainEntryNameForService(const RemoteServiceMO& service,
                                                            std::optional<QString>* login,
                                                            bool useLegacy);
  static std::optional<QString> passwordForService(RemoteServiceMO& service,
                                                   const std::optional<QUrl>& url,
                                                   bool ignoringEncrypted);
  static std::optional<QString> passwordForService(RemoteServiceMO& service,
                                                   const std::optional<QUrl>& url,
                                                   bool ignoringEncrypted, bool useLegacy);
  static std::shared_ptr<RemoteServiceMO> survivingPasswordCredentialOwnerForService(
      const RemoteServiceMO& service, const std::optional<QString>& login,
      const QStringList& removingEntryNames);
  static void setPassword(const std::optional<QString>& password, RemoteServiceMO& service,
                          const std::optional<QUrl>& url);
  static QString createUserAgentFor(const RemoteServiceMO* service);
  static QString urlSummary(const RemoteServiceMO& service);
  // The legacy suffix of Google entry names.
  static QString legacyGoogleEntrySuffix() { return QStringLiteral("OAuth2"); }
  void invalidateCache() { cachedPassword_.reset(); }
  std::optional<QString> cachedPassword() const { return cachedPassword_; }
  void setCachedPassword(const std::optional<QString>& password) { cachedPassword_ = password; }
  // True when the new password differs from the stored one.
  static bool updateDAVPassword(const std::optional<QString>& password, RemoteServiceMO& service,
                                const std::optional<QUrl>& url);

  // ---- Remote objects (task context)
  std::shared_ptr<RemoteObjectMO> makeRemoteObjectForID(const QString& remoteID);
  std::optional<QList<std::shared_ptr<RemoteObjectMO>>> remoteObjectsForIDs(
      const QStringList& ids, const std::shared_ptr<BookMO>& containedIn,
      bool canIgnoreCaseInsensitiveSearch, const store::ManagedObjectContextPtr& context);
  std::shared_ptr<RemoteObjectMO> remoteObjectForID(const std::optional<QString>& id,
                                                    const std::shared_ptr<BookMO>& containedIn,
                                                    bool canIgnoreCaseInsensitiveSearch,
                                                    const store::ManagedObjectContextPtr& context);
  std::shared_ptr<RemoteObjectMO> remoteObjectForAlternativeID(
      const QString& alternativeID, const std::shared_ptr<BookMO>& containedIn,
      const store::ManagedObjectContextPtr& context);
  std::optional<QList<std::shared_ptr<RemoteObjectMO>>> remoteObjectsWithRemoteIDPrefix(
      const QString& prefix, const std::shared_ptr<BookMO>& containedIn,
      const store::ManagedObjectContextPtr& context);
  static void deleteRemoteObject(const std::shared_ptr<RemoteObjectMO>& object,
                                 bool propagateChanges,
                                 const store::ManagedObjectContextPtr& context);
  std::shared_ptr<NotificationMO> getExistingNotificationWithRemoteURL(const QString& url);

  // ---- The attachment file-sync pass
  static QString attachmentFileSyncKey(const store::ManagedObjectPtr& attachment);
  void beginAttachmentFileSyncPass();
  void finishAttachmentFileSyncPass();
  bool isAttachmentDeferredForCurrentFileSyncPass(const store::ManagedObjectPtr& attachment) const;
  void deferAttachmentForCurrentFileSyncPass(const store::ManagedObjectPtr& attachment);
  bool fileSyncInProgress() const { return fileSyncInProgress_; }
  bool fileSyncShouldDequeueCurrentAttachment() const { return fileSyncShouldDequeue_; }
  void setFileSyncShouldDequeueCurrentAttachment(bool on) { fileSyncShouldDequeue_ = on; }

  // ---- Capabilities by account kind (class operations)
  static void registerEngineHooks(const QString& serviceName, SyncEngineHooks hooks);
  static bool serviceSupportsUnsubscribing(RemoteServiceMO* service, BookMO& book);
  static std::optional<QStringList> serviceFailureAlertForAddingContainers(RemoteServiceMO*) {
    return std::nullopt;
  }
  static bool serviceSupportsAddingContainers(RemoteServiceMO* service, long long* sortOrder,
                                              bool* usesEventTypeHint);
  static bool serviceSupportsAttachments(RemoteServiceMO* service);
  static bool serviceSupportsProfileImages(RemoteServiceMO*) { return true; }
  static bool deleteSynthesizedNotifications(BookMO& book);
  static std::optional<QString> meCardRemoteID(RemoteServiceMO& service);
  static std::shared_ptr<ContactMO> meCard(RemoteServiceMO& service);
  static void setMeCard(const std::shared_ptr<ContactMO>& card, RemoteServiceMO* service);

  // ---- Work on the task context behind the task's checks (RemoteServiceSyncError on refusal)
  template <class T>
  basis::Task<T> performOnRemoteTaskContextAsync(std::function<T()> body) {
    return performOnRemoteContext<T>(std::move(body), false);
  }
  template <class T>
  basis::Task<T> performOnRemoteTaskContextForFinalizationAsync(std::function<T()> body) {
    return performOnRemoteContext<T>(std::move(body), true);
  }
  // The account's book mirrors (task context).
  QList<std::shared_ptr<SyncableBookMO>> getLocalContainers(const ServicePtr& service,
                                                            bool modifiedOnly, bool syncedOnly);
  void deleteWithCommonObject(const std::shared_ptr<CommonDataMO>& object,
                              bool deleteDetachedEvents, bool processPendingChanges,
                              bool markAsSynced);
  void deleteUsingSyncableObject(const std::shared_ptr<SyncableObjectMO>& mirror,
                                 bool deleteDetachedEvents, bool processPendingChanges,
                                 bool markAsSynced);

  // ---- The running task of an account
  static std::shared_ptr<RemoteServiceTask> remoteServiceTaskFor(const RemoteServiceMO* service);
  static std::shared_ptr<RemoteServiceTask> remoteServiceTaskFor(const QString& uid);

  // ---- Garbage collection (task context)
  std::int64_t setGarbageCollectionMarks(const QList<store::ManagedObjectPtr>& objects,
                                         const QString& label);
  void clearGarbageCollectionMark(const store::ManagedObjectPtr& object);
  std::int64_t sweepGarbage(const QString& label,
                            const std::function<bool(const store::ManagedObjectPtr&)>& callback);
  qsizetype markAndSweepCount() const { return markAndSweepList_.size(); }
  void markSyncedWithSyncableObj(SyncableObjectMO& object);

private:
  template <class T>
  basis::Task<T> performOnRemoteContext(std::function<T()> body, bool forFinalization);
  // The refusal of the task's checks before a body runs on its context, if any.
  std::optional<RemoteServiceSyncError> remoteContextRefusal(
      const store::ManagedObjectContextPtr& context, bool forFinalization);
  struct Finalization;
  void runFinalization(const std::shared_ptr<Finalization>& state);
  void finalizeStageThree(const std::shared_ptr<Finalization>& state);
  QString logPrefix() const;

  QString remoteServiceName_;
  bool hasRemoteServiceName_ = false;
  ServicePtr temporaryRemoteService_;
  std::optional<store::ObjectID> remoteServiceObjectID_;
  ServicePtr internalTaskRemoteService_;
  ServicePtr internalMainRemoteService_;
  double networkErrorRetryInterval_ = 15.0;
  double retryMultiplier_ = 1.0;
  RemoteServiceState syncState_ = RemoteServiceState::idle;
  std::optional<basis::Value::Dictionary> syncDataAsPropertyList_;
  std::optional<basis::Value::Dictionary> previousSyncDataAsPropertyList_;
  std::optional<basis::Value::Dictionary> previousSyncDataForUI_;
  std::optional<QByteArray> previousSyncDataForUIValidationMarker_;
  QList<SyncConflictEntry> conflictedSyncableObjects_;
  bool forceSync_ = false;
  bool userMadeChangeDuringSync_ = false;
  bool resyncNeeded_ = false;
  double requestedResyncDelay_ = -1.0;
  bool doingResetSync_ = false;
  std::shared_ptr<RemoteServiceTaskDelegate> resetDelegate_;
  bool markingSyncAsCompletedOrFailed_ = false;
  std::atomic<bool> isResolving_{false};
  bool skipNextTickle_ = false;
  std::optional<basis::Date> lastManualSyncRequestTime_;
  std::optional<basis::Date> lastSuccessfulSyncCompletionTime_;
  std::optional<basis::Date> lastSyncAttemptStartTime_;
  Step syncStateMachine_;
  std::optional<QString> cachedPassword_;
  bool remoteServiceEnabled_ = false;
  bool isPushSyncSupported_ = false;
  bool accountAccessRefused_ = false;
  bool hasSyncedAtleastOnce_ = false;
  std::optional<basis::Date> syncStartTime_;
  QList<store::ManagedObjectPtr> markAndSweepList_;
  CompletedSyncOutcome completedSyncOutcome_ = CompletedSyncOutcome::none;
  std::optional<QByteArray> nextPushNotificationData_;
  std::optional<QByteArray> currentPushNotificationData_;
  SyncStartReason nextSyncStartReason_ = SyncStartReason::none;
  SyncStartReason currentSyncStartReason_ = SyncStartReason::none;
  std::optional<basis::Date> quotaRetryAfterDate_;
  std::optional<basis::Date> earliestAutomaticWakeupDate_;
  std::int64_t pushesSent_ = 0;
  std::int64_t pushesReceived_ = 0;
  std::optional<basis::Error> terminalFinalizationError_;
  bool fileSyncInProgress_ = false;
  std::optional<QSet<QString>> fileSyncDeferredAttachmentUIDs_;
  bool fileSyncShouldDequeue_ = false;
};

template <class T>
basis::Task<T> RemoteServiceTask::performOnRemoteContext(std::function<T()> body,
                                                         bool forFinalization) {
  auto context = taskContext();
  if (!context) throw RemoteServiceSyncError(RemoteServiceSyncError::Kind::invalidContext);
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  auto start = [weak, context, forFinalization,
                body = std::move(body)](basis::CheckedContinuation<T> c) {
    context->perform([weak, context, forFinalization, body, c] {
      auto task = std::static_pointer_cast<RemoteServiceTask>(weak.lock());
      if (!task) {
        c.resumeThrowing(std::make_exception_ptr(RemoteServiceSyncError(
            forFinalization ? RemoteServiceSyncError::Kind::invalidContext
                            : RemoteServiceSyncError::Kind::remoteServiceDisabled)));
        return;
      }
      if (!task->isCurrentTaskContext(context)) {
        c.resumeThrowing(std::make_exception_ptr(
            RemoteServiceSyncError(RemoteServiceSyncError::Kind::invalidContext)));
        return;
      }
      std::function<T()> checked = [task, context, forFinalization, body]() -> T {
        if (auto refusal = task->remoteContextRefusal(context, forFinalization)) throw *refusal;
        return body();
      };
      task->runAsExecutingTaskAndResume(checked, c);
    });
  };
  co_return co_await basis::withCheckedContinuation<T>(std::move(start));
}

} // namespace zentact
