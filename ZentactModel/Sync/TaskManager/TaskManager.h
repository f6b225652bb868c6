#pragma once
// TaskManager: the process-wide scheduler of the service tasks. It holds every task in
// the run list (tasks that may be started) or the blocked list (tasks working
// asynchronously), keeps one wake-up timer for the earliest due task and starts at most
// one task per wake-up: due time, idle priority against the user's activity, a cap on
// the background account syncs running at once, postponement, isolation and the first
// start after launch decide which. It also saves the main-queue context at moments it
// chooses, collects sync conflicts, publishes the objects that tasks changed to the
// application's delegate in batches, follows the application's state, sleep and the
// network, and hands the tasks the preferences snapshot.
//
// Threads: the task-manager thread is the main thread (the database thread of the
// controller); its timers are main-queue timers on the installed clock. Operations run
// there unless marked "any thread". The queue lock (recursive) guards the run list, the
// blocked list and the terminating tasks; the preferences lock guards the snapshot; the
// conflict lock the collected conflicts. The lists are never handed out: readers get
// copies.
//
// Ownership: one shared manager per process (sharedManager(); the application or a test
// may install its own before first use). The manager holds its tasks and its delegate
// strongly; tasks refer to it weakly.

#include "ZentactModel/Store/DBController.h"
#include "ZentactModel/Sync/ServiceTasks/ServiceTask.h"
#include "ZentactModel/Sync/TaskManager/TaskManagerDelegate.h"
#include "ZentactModel/Sync/TaskManager/TaskPreferencesSnapshot.h"
#include "basis/dispatch/DispatchWorkItem.h"
#include "basis/notify/ObservationToken.h"
#include "basis/time/Date.h"
#include "store/ObjectID.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <typeinfo>
#include <vector>

namespace os {
class SystemSleepWatch;
}

namespace zentact {

class Debouncer;
class RemoteServiceMO;
class RemoteServiceTask;

// The network reachability monitor the manager watches: made for a host name, it reports
// through its two handlers on its own thread.
class ReachabilityMonitor {
public:
  enum class Status { notReachable = 0, reachableViaWiFi = 1, reachableViaWWAN = 2 };
  virtual ~ReachabilityMonitor() = default;
  virtual Status currentStatus() const = 0;
  virtual void setReachableOnWWAN(bool on) = 0;
  virtual void startNotifier() = 0;
  virtual void stopNotifier() = 0;
  std::function<void()> reachableHandler;
  std::function<void()> unreachableHandler;
};
QString reachabilityStatusText(ReachabilityMonitor::Status status);
// The monitor over the system's route tables (os::NetworkReachability), reporting on the
// main queue; what the application installs with TaskManager::setReachabilityFactory. The
// host name is not consulted: a default route stands for a reachable network.
std::shared_ptr<ReachabilityMonitor> makeSystemReachabilityMonitor(const QString& host);

class TaskManager;
// Watches the system's sleep and wake (os::SystemSleepWatch; `command` replaces the monitor
// in tests) and tells the manager; the watch lasts as long as the returned object.
std::shared_ptr<os::SystemSleepWatch> watchSystemSleep(const std::shared_ptr<TaskManager>& manager,
                                                       QStringList command = {});

// What the manager asks of the live data sources of the windows (the data source of the
// interface implements it; until one is installed there are none).
class SyncDataSource {
public:
  virtual ~SyncDataSource() = default;
  virtual bool active() const = 0;
  virtual void addService(const std::shared_ptr<RemoteServiceMO>& service) = 0;
  virtual void removeService(const std::shared_ptr<RemoteServiceMO>& service) = 0;
  virtual void invalidateVisibleContainersPredicate() = 0;
  virtual void performRefresh() = 0;
  virtual void subscribedContainersChanged() = 0;
};

// The application's activity notices on the default notification centre.
inline const QString kApplicationDidBecomeActiveNotification =
    QStringLiteral("NSApplicationDidBecomeActiveNotification");
inline const QString kApplicationDidResignActiveNotification =
    QStringLiteral("NSApplicationDidResignActiveNotification");

// An immutable result of draining the collected conflicts.
class TaskManagerConflictSummary {
public:
  TaskManagerConflictSummary(QHash<QString, QSet<QString>> conflictsByReason,
                             QSet<QString> silentlyConflictedObjectUIDs, bool hasContainerConflicts)
      : conflictsByReason_(std::move(conflictsByReason)),
        silentlyConflictedObjectUIDs_(std::move(silentlyConflictedObjectUIDs)),
        hasContainerConflicts_(hasContainerConflicts) {}
  const QHash<QString, QSet<QString>>& conflictsByReason() const { return conflictsByReason_; }
  const QSet<QString>& silentlyConflictedObjectUIDs() const {
    return silentlyConflictedObjectUIDs_;
  }
  bool hasContainerConflicts() const { return hasContainerConflicts_; }

private:
  QHash<QString, QSet<QString>> conflictsByReason_;
  QSet<QString> silentlyConflictedObjectUIDs_;
  bool hasContainerConflicts_;
};

// The bounded delivery's states.
enum class SyncChangePublicationState : std::int64_t { idle = 0, scheduled = 1, delivering = 2 };

class TaskManager : public std::enable_shared_from_this<TaskManager> {
public:
  using TaskPtr = std::shared_ptr<ServiceTask>;
  using TaskList = QList<TaskPtr>;

  // A manager over the controller (main thread); it starts its timers, observers and
  // reachability checker at once.
  static std::shared_ptr<TaskManager> make(std::shared_ptr<DBController> controller);
  ~TaskManager();
  TaskManager(const TaskManager&) = delete;
  TaskManager& operator=(const TaskManager&) = delete;

  // ---- The shared manager
  // Made over DBController::shared() on first use, unless one was installed.
  static std::shared_ptr<TaskManager> sharedManager();
  // The shared manager when one exists, without making one.
  static std::shared_ptr<TaskManager> existingSharedManager();
  // Installs (or, with nullptr, forgets) the shared manager.
  static void setSharedManager(std::shared_ptr<TaskManager> manager);
  // terminate() on the shared manager and cancels its delayed calls.
  static void stopSharedManager();
  // Keeps the object alive until the current turn of the main queue has ended.
  static void temporaryRetain(std::any object);
  // How reachability monitors are made (none: the manager runs without one).
  using ReachabilityFactory =
      std::function<std::shared_ptr<ReachabilityMonitor>(const QString& host)>;
  static void setReachabilityFactory(ReachabilityFactory factory);
  // The host the reachability monitor probes (a setting).
  static QString reachabilityProbeHost();
  static void setReachabilityProbeHost(const QString& host);
  // Where the live data sources come from.
  using DataSourcesProvider = std::function<QList<std::shared_ptr<SyncDataSource>>()>;
  static void setDataSourcesProvider(DataSourcesProvider provider);

  // ---- The task-manager thread (any thread)
  static void performBlockSync(const std::function<void()>& block);
  static void performBlockAsync(std::function<void()> block);
  static void performBlockAsyncIfNeeded(std::function<void()> block) {
    performOnDatabaseThread(std::move(block));
  }
  static void performBlockOnMainQueueWithoutDeadlocking(std::function<void()> block) {
    performOnDatabaseThread(std::move(block));
  }
  // At once when called on the main thread, else later on it; never waits.
  static void performOnDatabaseThread(std::function<void()> block);
  static bool onTaskManagerThread();

  // ---- Contexts
  const std::shared_ptr<DBController>& controller() const { return controller_; }
  store::ManagedObjectContextPtr mainContext() const;
  store::PersistentStorePtr persistentStore() const;

  // ---- Scheduling
  void setNextWakeup();
  // The fire date of the wake-up timer (the distant future when none is armed).
  basis::Date wakeupFireDate() const { return wakeupFireDate_; }
  void wakeup();
  bool postponeTaskIfNeeded(const TaskPtr& task);
  TaskList nextEnabledTasks() const;
  void blockTask(const TaskPtr& task);
  void unblockTask(const TaskPtr& task);
  bool taskIsBlocked(const ServiceTask* task) const;
  void tickleTask(const TaskPtr& task);
  // A delay of -1 means 15 seconds.
  void tickleTask(const TaskPtr& task, double delay);
  void suspendTasks();
  void resumeTasks();
  bool isSuspended() const { return suspensionCount_ > 0; }
  void userActivity(std::optional<basis::Date> date);
  std::optional<basis::Date> lastUserEventDate() const { return lastUserEventDate_; }
  std::int64_t userActivityCount() const { return userActivityCount_; }
  void handleAppStateChangedToBackground(bool background) { isAppInBackgroundState_ = background; }
  bool isAppInBackgroundState() const { return isAppInBackgroundState_; }
  void monitorBlockedTasks();
  void systemWillSleep();
  void awakeFromSystemSleep();
  void setInternetReachable(bool reachable);
  bool internetReachable() const { return internetReachable_; }
  bool isShuttingDown() const { return shuttingDown_; }
  void setIsStartingAllTasks(bool on) { isStartingAllTasks_ = on; }
  // The tasks' order for the timer: negative, 0 or positive.
  static int compareWakeupTime(const ServiceTask& a, const ServiceTask& b, basis::Date now);

  // ---- Registry
  // A new task for the account (not added), or none; see the factory rules.
  TaskPtr newTaskForRemoteService(const std::shared_ptr<RemoteServiceMO>& service,
                                  bool cleanUpNilServices, bool isLaunchingApp,
                                  std::int64_t launchTimingPolicy);
  // How the factory makes the task of an account kind ("CardDAV Synchronization", …);
  // the sync engines register theirs.
  using TaskFactory = std::function<std::shared_ptr<RemoteServiceTask>()>;
  static void registerTaskClass(const QString& serviceName, TaskFactory factory);
  void addTask(const TaskPtr& task, const std::shared_ptr<ServiceTaskDelegate>& delegate);
  TaskPtr restartRemoteServiceTask(const TaskPtr& task);
  TaskPtr restartSyncTaskForRemoteService(const std::shared_ptr<RemoteServiceMO>& service);
  void removeTask(const TaskPtr& task);
  void removeTasks(const TaskList& tasks);
  void taskDidCompleteTermination(ServiceTask& task);
  void cleanupTerminatingTasks();
  TaskList allTasks() const;
  template <class T>
  QList<std::shared_ptr<T>> allTasksOfClass() const {
    QList<std::shared_ptr<T>> out;
    for (const auto& task : allTasks())
      if (auto typed = std::dynamic_pointer_cast<T>(task)) out.append(typed);
    return out;
  }
  TaskPtr taskWithUid(const std::optional<QString>& uid) const;
  TaskList terminatingTasks() const;
  TaskList runList() const;
  TaskList blockedList() const;
  static std::shared_ptr<RemoteServiceTask> taskForRemoteService(const RemoteServiceMO* service);
  bool prepareManualRefreshForAllTasks();
  void terminate();

  // ---- Saving the main-queue context
  bool saveDBIfPossibleByForce(bool force) { return saveDBIfPossibleByForce(force, false); }
  bool saveDBIfPossibleByForce(bool force, bool fromUserEdits) {
    return saveDBIfPossibleByForce(force, fromUserEdits, false);
  }
  bool saveDBIfPossibleByForce(bool force, bool fromUserEdits, bool allowingDatabaseSaveFailure);
  bool performSaveDBIfPossibleByForce(bool force, bool fromUserEdits);
  void suspendAutomaticDBSaves();
  void resumeAutomaticDBSaves();
  bool hasSuspendedAutoDBSaves() const { return hasSuspendedAutoDBSaves_; }
  bool isEditingOrAnyTaskBlockingMainContextSave() const;
  bool isAnyTaskBlockingMainContextSave() const;
  bool isSyncInProgress() const;
  bool isBackgroundTaskSyncInProgress(bool onlySyncsDelayingUserEdits) const;
  std::uint64_t totalBackgroundTaskCurrentlySyncing() const;
  void clearTaskCacheIfNeeded();
  std::optional<basis::Date> lastDBSaveDate() const { return lastDBSaveDate_; }

  // ---- Conflicts (any thread)
  void collectConflictForObjects(const QList<store::ManagedObjectPtr>& objects,
                                 const std::optional<QString>& reason);
  void collectConflictTitle(const std::optional<QString>& title, bool isContainer,
                            const std::optional<QString>& reason);
  std::optional<TaskManagerConflictSummary> drainConflictSummary();

  // ---- Account deletion notice
  bool informDelegateRemoteServiceDidDeleteAfterDatabaseSaveForRemoteService(
      const std::shared_ptr<RemoteServiceMO>& service);
  bool mainContextHasPendingRemoteServiceDeleteForObjectID(
      const store::ManagedObjectContextPtr& context, const store::ObjectID& id) const;
  void informDelegatePendingRemoteServiceDidDeleteIfSaved(bool saved);
  bool mainContextHasExistingRemoteServiceForObjectID(const store::ObjectID& id) const;
  std::optional<store::ObjectID> pendingRemoteServiceDidDeleteObjectID() const {
    return pendingRemoteServiceDidDeleteObjectID_;
  }

  // ---- Preferences, delegate and storage
  std::shared_ptr<TaskPreferencesSnapshot> preferences();
  void updatePreferencesSnapshot();
  bool preferencesSnapshotNeedsRefresh() const { return preferencesSnapshotNeedsRefresh_; }
  const std::shared_ptr<TaskManagerDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<TaskManagerDelegate> delegate);
  std::optional<QString> devicePushToken();
  std::uint64_t presentErrorToUser(const basis::Error& error);
  QString fileStoragePath() const;

  // ---- Application state and reachability
  void setupAppStateObservation();
  void stopAppStateObservation();
  void appDidEnterBackground() { handleAppStateChangedToBackground(true); }
  void appWillEnterForeground() { handleAppStateChangedToBackground(false); }
  void startReachabilityChecker();
  void stopReachabilityChecker();
  const std::shared_ptr<ReachabilityMonitor>& reachability() const { return reachability_; }

  // ---- Delegate notifications
  void informDelegateObjectReceivedDuringSync(const std::optional<store::ObjectID>& id,
                                              bool immediately);
  void informDelegateObjectsReceivedDuringSync(const QSet<store::ObjectID>& ids, bool immediately);
  void informDelegateObjectsReceivedDuringSync(const QSet<store::ObjectID>& ids, bool immediately,
                                               const TaskPtr& sourceTask);
  void informDelegateObjectUpdatedOutsideOfSync(const std::shared_ptr<SyncableObjectMO>& object);
  void informDelegateInboxNotificationsChanged();
  void informDelegateSubscribedContainersChanged();
  void informDelegateRemoteServiceWillBeAdded(const std::shared_ptr<RemoteServiceMO>& service);
  void informDelegateRemoteServiceDidFinishConfiguringNewService(
      const std::shared_ptr<RemoteServiceMO>& service);
  void informDelegateRemoteServiceStatusChanged(const std::shared_ptr<RemoteServiceMO>& service,
                                                bool enabled);
  void informDelegateRemoteServiceDidUpdate(const std::shared_ptr<RemoteServiceMO>& service);
  void informDelegateRemoteServiceWillBeDeleted(const std::shared_ptr<RemoteServiceMO>& service);
  void informDelegateRemoteServiceDidDelete();
  void informDelegateChangesSentToService(const std::shared_ptr<RemoteServiceMO>& service);
  void informDelegateInitialSyncPulledContainersForService(
      const std::shared_ptr<RemoteServiceMO>& service);
  void informDelegateInitialSyncCompletedToService(const std::shared_ptr<RemoteServiceMO>& service);
  void informDelegateMeCardChangedForService(const std::shared_ptr<RemoteServiceMO>& service);
  void informDelegatePresentError(const basis::Error& error) { presentErrorToUser(error); }
  void informDelegateInboxNotificationWillBeDeletedFor(const std::optional<QString>& uid);

  // The six broadcast debouncers (0.25 seconds each) and the publication debouncer (0.5).
  static Debouncer& meCardChangedBroadcastDebouncer();
  static Debouncer& initialSyncBroadcastDebouncer();
  static Debouncer& initialSyncPulledContainersBroadcastDebouncer();
  static Debouncer& inboxNotificationsBroadcastDebouncer();
  static Debouncer& delegateSubscribersBroadcastDebouncer();
  static Debouncer& changesSentBroadcastDebouncer();
  static Debouncer& postToUIDebouncer();

  // ---- Posting sync changes
  void setBackgroundTaskChangesTimer();
  std::optional<basis::Date> backgroundTaskChangesFireDate() const {
    return backgroundTaskChangeFireDate_;
  }
  std::optional<basis::Date> backgroundTaskLastWakeupTime() const {
    return backgroundTaskLastWakeupTime_;
  }
  void checkBackgroundTaskChangesToPost() { checkBackgroundTaskChangesToPostImmediately(false); }
  void checkBackgroundTaskChangesToPostImmediately(bool immediately);
  std::int64_t checkforDBChangesAndPostImmediately(bool immediately);
  void informUIOfSyncableObjectsChangedDuringSyncRun();
  void flushPendingSyncChangesToUI();
  void cancelPostingToUI();
  void closeSyncChangePublicationAdmission();
  void openSyncChangePublicationAdmission() { acceptsSyncChangePublications_ = true; }
  static void closeSyncChangePublicationAdmissionForStoreReplacement();
  static void openSyncChangePublicationAdmissionAfterStoreReplacement();
  bool acceptsSyncChangePublications() const { return acceptsSyncChangePublications_; }
  const QSet<store::ObjectID>& updatedObjectIDs() const { return updatedObjectIDs_; }
  SyncChangePublicationState syncChangePublicationState() const { return publicationState_; }
  std::optional<basis::Date> syncChangeLastDeliveryDate() const { return lastDeliveryDate_; }

  // ---- Completed outcomes
  void publishCompletedOutcomeForTask(const TaskPtr& task, bool removing,
                                      bool recoveredICloudDAVAccess);
  // Account uid → 1 (healthy) or 2 (refused).
  QHash<QString, std::int64_t> completedServiceOutcomes() const;

private:
  explicit TaskManager(std::shared_ptr<DBController> controller);
  void init();
  void scheduleOnMain(double delay, std::function<void(TaskManager&)> action,
                      basis::WorkItemPtr* slot);
  bool isDeliveryBounded() const;
  bool anyBlockedBackgroundTask() const;
  // Resolves the pending identifiers on the main-queue context.
  void resolvePendingSyncChanges(QList<std::shared_ptr<SyncableObjectMO>>& records,
                                 QList<store::ManagedObjectPtr>& others);
  void scheduleBoundedSyncChangeDelivery(bool immediately, std::optional<double> delay);
  void deliverBoundedSyncChanges();
  void sendLifecycle(RemoteServiceLifecycleEvent event,
                     const std::shared_ptr<RemoteServiceMO>& service, bool enabled);
  void debounceToDelegate(Debouncer& debouncer, std::function<void(TaskManagerDelegate&)> call);
  TaskPtr startReplacementTask(const std::shared_ptr<RemoteServiceMO>& service,
                               const std::shared_ptr<ServiceTaskDelegate>& taskDelegate);

  std::shared_ptr<DBController> controller_;
  mutable std::recursive_mutex queueLock_;
  std::mutex preferencesLock_;
  mutable std::mutex conflictLock_;

  bool running_ = false;
  bool shuttingDown_ = false;
  TaskList runList_;
  TaskList blockedList_;
  TaskList terminatingTasks_;
  basis::WorkItemPtr wakeupTimer_;
  basis::Date wakeupFireDate_ = basis::Date::distantFuture();
  basis::Date upTime_;
  basis::Date lastRunDate_;
  basis::Date lastMonitorDate_;
  std::optional<basis::Date> lastUserEventDate_;
  basis::Date lastCacheFlushDate_;
  std::int64_t userActivityCount_ = 0;
  bool firstWakeup_ = true;
  bool hasSuspendedAutoDBSaves_ = false;
  std::optional<basis::Date> dateOfAutoDBSavesSuspension_;
  QHash<QString, QSet<QString>> conflictTitlesByReason_;
  QSet<QString> silentlyConflictedObjectUIDs_;
  bool hasContainerConflicts_ = false;
  bool internetReachable_ = true;
  bool acceptsSyncChangePublications_ = true;
  bool trailingDeliveryRequiresImmediateFlush_ = false;
  bool lifecycleHostFlushPending_ = false;
  bool isAppInBackgroundState_ = false;
  bool isStartingAllTasks_ = false;
  bool preferencesSnapshotNeedsRefresh_ = false;
  std::shared_ptr<TaskManagerDelegate> delegate_;
  QSet<store::ObjectID> updatedObjectIDs_;
  SyncChangePublicationState publicationState_ = SyncChangePublicationState::idle;
  std::optional<basis::Date> lastDeliveryDate_;
  std::shared_ptr<ReachabilityMonitor> reachability_;
  std::int64_t suspensionCount_ = 0;
  std::optional<basis::Date> lastDBSaveDate_;
  basis::WorkItemPtr backgroundTaskChangeTimer_;
  std::optional<basis::Date> backgroundTaskChangeFireDate_;
  std::optional<basis::Date> backgroundTaskLastWakeupTime_;
  QHash<QString, std::int64_t> completedServiceOutcomes_;
  mutable std::mutex outcomesLock_;
  std::shared_ptr<TaskPreferencesSnapshot> mutablePreferences_;
  std::optional<store::ObjectID> pendingRemoteServiceDidDeleteObjectID_;
  std::vector<basis::ObservationToken> appStateObservations_;
  // Delayed calls aimed at the manager (clean-up of terminating tasks and the like),
  // cancelled when the shared manager stops.
  QList<basis::WorkItemPtr> delayedCalls_;
};

} // namespace zentact
