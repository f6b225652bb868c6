#pragma once
// ServiceTask: the base of every background task (account sync engines, local-network
// sharing, the contacts provider, the application's own jobs). The task manager owns the
// tasks, decides when each runs and calls prepareToRun() and run() on the task-manager
// thread, which is the main thread. A background task then works in its own private
// context (the task context, a sibling of the main-queue context on the store) and on its
// own serial queue, and unblocks itself when its run is over.
//
// Threads: the scheduling members (nextWakeup, postponedSince, lastRunDate, blockDate,
// isTaskRunning) are written on the main thread. The termination members are guarded by
// the task's own recursive lock; calls to other objects are made after it is left. The
// task context's bookkeeping (tracked objects, pending check-ins, saved identifiers) is
// touched only on the task context's queue. Derived queries may be called from any
// thread.
//
// Termination: terminate() → completion pending → a completion block (on the task
// context's queue for a background task that has one) → taskDidCompleteTermination() on
// the owner, on the main thread. The completion waits while finalization blocks are
// queued or the subclass reports pending finalization; unblock() and every finished
// finalization block try again; 15 seconds after terminate(), while a sync or run was
// still under way, one more attempt is made.
//
// Ownership: tasks are shared objects (make them with std::make_shared); the owner and
// the delegate are held weakly.

#include "ZentactModel/Store/DBController.h"
#include "ZentactModel/Sync/DirectoryService/DirectoryLookup.h"
#include "ZentactModel/Sync/ServiceTasks/SyncTypes.h"
#include "basis/core/Error.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/KeyValueChange.h"
#include "basis/notify/ObservationToken.h"
#include "basis/notify/Signal.h"
#include "basis/tasks/CheckedContinuation.h"
#include "basis/tasks/Task.h"
#include "basis/time/Date.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"

#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zentact {

class ServiceTask;
class TaskManager;

// What a task tells the object that is its delegate; every call has a do-nothing default
// (a delegate that does not answer it).
class ServiceTaskDelegate {
public:
  virtual ~ServiceTaskDelegate() = default;
  virtual void taskDidCompleteTermination(ServiceTask&) {}
  // Account tasks only.
  virtual void syncStateDidChange(RemoteServiceState, ServiceTask&) {}
  virtual void remoteServiceTaskStarted(ServiceTask&) {}
  virtual void remoteServiceTaskRemoved(ServiceTask&) {}
};

// The error of the awaitable context performers when the block cannot run: empty domain,
// code -1, no user information.
basis::Error contextUnavailableError();

// Every task answers directory lookups; the account engines that search a directory
// override the DirectoryLookupPerformer operations (the base starts nothing).
class ServiceTask : public std::enable_shared_from_this<ServiceTask>,
                    public DirectoryLookupPerformer {
public:
  // Quality-of-service classes of the task queue (recorded; every queue runs on the pool).
  static constexpr std::uint32_t kQOSBackground = 9;
  static constexpr std::uint32_t kQOSUtility = 17;
  static constexpr std::uint32_t kQOSDefault = 21;

  ServiceTask();
  virtual ~ServiceTask();
  ServiceTask(const ServiceTask&) = delete;
  ServiceTask& operator=(const ServiceTask&) = delete;

  // ---- Identity and scheduling fields
  virtual QString name() const;
  virtual void setName(const QString& name);
  virtual QString uid() const;
  virtual void setUid(const QString& uid);
  bool isServiceDeleting() const { return isServiceDeleting_; }
  // Observers of "isServiceDeleting" hear of a change.
  void setIsServiceDeleting(bool on);
  bool isExiting() const { return isExiting_; }
  void setIsExiting(bool on) { isExiting_ = on; }
  basis::Date nextWakeup() const;
  void setNextWakeup(basis::Date date);
  std::optional<basis::Date> postponedSince() const { return postponedSince_; }
  void setPostponedSince(std::optional<basis::Date> date) { postponedSince_ = date; }
  std::optional<basis::Date> blockDate() const { return blockDate_; }
  void setBlockDate(std::optional<basis::Date> date) { blockDate_ = date; }
  basis::Date lastRunDate() const { return lastRunDate_; }
  void setLastRunDate(basis::Date date) { lastRunDate_ = date; }
  double sleepInterval() const { return sleepInterval_; }
  void setSleepInterval(double seconds) { sleepInterval_ = seconds; }
  double idlePriority() const { return idlePriority_; }
  void setIdlePriority(double seconds) { idlePriority_ = seconds; }
  bool isSuspended() const { return isSuspended_; }
  void setIsSuspended(bool on) { isSuspended_ = on; }
  bool isTaskRunning() const { return isTaskRunning_; }
  void setIsTaskRunning(bool on) { isTaskRunning_ = on; }
  bool isSystemAsleep() const { return isSystemAsleep_; }
  bool dataChangedSinceLastSync() const { return dataChangedSinceLastSync_; }
  void setDataChangedSinceLastSync(bool on) { dataChangedSinceLastSync_ = on; }
  bool runAsForegroundTask() const { return runAsForegroundTask_; }
  void setRunAsForegroundTask(bool on) { runAsForegroundTask_ = on; }
  bool terminateCalled() const;
  bool cleanUpOnTerminationRequested() const { return cleanUpOnTermination_; }
  std::optional<basis::Date> lastDelayedTickle() const { return lastDelayedTickle_; }
  std::uint64_t syncCountInBackground() const { return syncCountInBackground_; }
  std::uint64_t pendingTaskContextFinalizations() const;
  bool taskContextTerminationDrained() const;
  std::int64_t performingWithinTaskContext() const { return performingWithinTaskContext_; }
  bool performingWithinMainContext() const { return performingWithinMainContext_; }
  bool taskContextHasGone() const { return taskContextHasGone_; }
  bool runWasCalled() const { return runWasCalled_; }
  std::uint32_t taskQueueQOSClass() const { return taskQueueQOSClass_; }
  const basis::DispatchQueue& taskQueue() const { return *taskQueue_; }

  std::shared_ptr<ServiceTaskDelegate> delegate() const;
  void setDelegate(const std::shared_ptr<ServiceTaskDelegate>& delegate);
  std::shared_ptr<TaskManager> terminationOwner() const;
  void setTerminationOwner(const std::shared_ptr<TaskManager>& owner);

  // ---- Derived values (any thread)
  bool shouldContinueSync() const;
  bool isTaskContextValid() const;
  bool isCurrentTaskContext(const store::ManagedObjectContextPtr& context) const;
  bool isActiveTaskContext(const store::ManagedObjectContextPtr& context) const;
  bool isBlocked() const;
  // The manager that owns the task, else the shared one.
  std::shared_ptr<TaskManager> manager() const;
  store::ManagedObjectContextPtr mainContext() const;
  std::shared_ptr<DBController> dbController() const;
  virtual QString description() const;

  // ---- Thresholds
  virtual std::int64_t objectRefreshThreshold() const { return 30; }
  virtual std::int64_t checkinThreshold() const { return 3; }
  virtual std::uint32_t preferredQOSForTaskQueue() const { return kQOSBackground; }

  // ---- Lifecycle (the task manager calls these on the main thread)
  virtual void started() {}
  virtual void prepareToRun();
  virtual void run();
  virtual void cleanup();
  virtual void cleanupTaskContext();
  virtual void terminate();
  virtual bool hasPendingTerminationFinalization() const { return false; }
  virtual void systemWillSleep();
  virtual void awakeFromSystemSleep();
  virtual bool isSyncInProgress() const { return false; }
  // Called when the task has been blocked for 45 minutes.
  virtual void reportHang() {}
  virtual void tickle();
  // A delay of -1 stands for 15 seconds.
  virtual void delayedTickle(double seconds);
  virtual void block();
  virtual void unblock();
  void exit();
  void cleanUpOnTermination() { cleanUpOnTermination_ = true; }
  bool timeToYield() const;

  // ---- Policies
  virtual bool isTaskAffectedByUserEditsSaving() const { return true; }
  virtual bool shouldSaveDBAfterUnblocking() const { return true; }
  virtual bool isBackgroundTask() const { return true; }
  virtual bool needsToRunInIsolation() const { return false; }
  virtual bool needsChangesDuringSyncToPostImmediately() const { return false; }
  virtual bool preventMainContextFromSaving() const { return false; }

  void createTaskQueueIfNeededWithQOS(std::uint32_t qos);
  // Key-value observation of the task's observable keys ("isServiceDeleting", and the
  // subclasses' own): the handler gets each change of `key`, on the changing thread.
  [[nodiscard]] basis::ObservationToken observeValue(
      const QString& key, std::function<void(const basis::KeyValueChange&)> handler);
  // The handle of a token the task holds; 0 for none.
  using ObserverTokenID = std::uint64_t;
  // Holds the token until it is removed; an inactive token is ignored (answers 0).
  ObserverTokenID addObserverToken(basis::ObservationToken token);
  // Ends and drops one held token; an unknown handle has no effect.
  void removeObserverToken(ObserverTokenID id);
  void removeAllObserverTokens();
  std::size_t observerTokenCount() const { return observerTokens_.size(); }

  // ---- Termination hand-shake
  void notifyPendingTerminationCompleteIfNeeded();
  // Whether a completion was scheduled; `forced` only tells the caller's reason.
  bool notifyTerminationCompleteForcedByTimeout(bool forced);

  // ---- The task context and its changes
  // The task context (the main-queue context for a task that is not a background task);
  // none once the task stopped before one was made.
  store::ManagedObjectContextPtr taskContext();
  // Saves the task context every checkinThreshold() calls (when it has changes).
  bool checkInChangeToDBIfNeeded() { return checkInChangeToDBByForce(false); }
  bool checkInChangeToDB() { return checkInChangeToDBByForce(true); }
  bool checkInChangeToDBByForce(bool force);
  [[nodiscard]] bool saveChangesInTaskContext(const store::ManagedObjectContextPtr& context,
                                              basis::Error* error);
  virtual void recordCommittedTaskContextChanges();
  virtual void taskContextSaveDidFail(const basis::Error& error);
  void trackForPendingUIRefresh(const store::ManagedObjectPtr& object,
                                bool processPendingChanges = true);
  bool postPendingObjectsToUIForRefreshImmediately(bool immediately);
  bool postTrackedObjectsToUIForRefreshImmediately(bool immediately);
  qsizetype trackedObjectCount() const { return pendingObjsRequiringUIRefresh_.size(); }
  std::int64_t pendingChangesForDBCheckin() const { return pendingChangesforDBCheckin_; }

  // ---- Running blocks
  void performOnMainContext(std::function<void()> block);
  void performOnTaskContext(std::function<void()> block);
  void performOnTaskContextAndWait(const std::function<void()>& block);
  void performOnTaskContextForFinalization(std::function<void()> block);
  void performOnEffectiveContext(std::function<void()> block);
  void taskGroupPerformAsync(std::function<void()> block);

  // Awaitable: the block's result on the main thread, always in a later turn of the main
  // queue; the block's exception, or contextUnavailableError() when the task is gone.
  template <class T>
  basis::Task<T> performOnMainContextAsync(std::function<T()> block);
  // Awaitable: the block's result on the task context's queue; contextUnavailableError()
  // without a task context or when it is no longer active when the block would run.
  template <class T>
  basis::Task<T> performOnTaskContextAsync(std::function<T()> block);

  void observeSavesOfTaskContext(const store::ManagedObjectContextPtr& context);
  void stopObservingTaskContextSaves();
  bool isObservingTaskContextSaves() const { return taskContextSaveObserver_.isActive(); }
  // The same object refreshed in the task context (merging its changes), or none when it
  // is missing, foreign to the task context or deleted.
  store::ManagedObjectPtr refreshedTaskContextManagedObjectFrom(
      const store::ManagedObjectPtr& object);
  template <class T>
  std::shared_ptr<T> refreshedTaskContextObject(const std::shared_ptr<T>& object) {
    return std::dynamic_pointer_cast<T>(refreshedTaskContextManagedObjectFrom(object));
  }

protected:
  // The task's own lock over its termination state (and what subclasses publish).
  std::recursive_mutex& taskLock() const { return lock_; }
  void setIsSystemAsleep(bool on) { isSystemAsleep_ = on; }
  // Runs `block` on the context's queue as this task's work: the thread's executing task
  // and the depth counter are set around it and restored.
  void runAsExecutingTask(const std::function<void()>& block);
  // The same, handing the block's result or exception to the continuation.
  template <class T>
  void runAsExecutingTaskAndResume(const std::function<T()>& block,
                                   const basis::CheckedContinuation<T>& c);
  bool performingSafeAccessToTaskContext_ = false;
  // Tells the observers of change.key.
  void didChangeValue(const basis::KeyValueChange& change) { valueChanges_.send(change); }

private:
  // Runs the completion of termination (see the class comment).
  void completeTermination();
  // The identifiers of tracked objects whose identifiers are permanent.
  QList<store::ObjectID> permanentTrackedIDs() const;

  mutable std::recursive_mutex lock_;
  QString name_ = QStringLiteral("No Name");
  QString uid_;
  std::atomic<bool> isServiceDeleting_{false};
  std::atomic<bool> isExiting_{false};
  basis::Date nextWakeup_;
  std::optional<basis::Date> postponedSince_;
  std::optional<basis::Date> blockDate_;
  basis::Date lastRunDate_ = basis::Date::distantPast();
  double sleepInterval_ = 10.0;
  double idlePriority_ = 0.0;
  bool cleanUpOnTermination_ = false;
  std::vector<std::pair<ObserverTokenID, basis::ObservationToken>> observerTokens_;
  ObserverTokenID lastObserverTokenID_ = 0;
  basis::Signal<basis::KeyValueChange> valueChanges_;
  bool taskContextDidCleanup_ = true;
  bool runWasCalled_ = false;
  bool terminateCalled_ = false;
  bool isTickling_ = false;
  std::int64_t pendingChangesforDBCheckin_ = 0;
  QList<store::ManagedObjectPtr> pendingObjsRequiringUIRefresh_;
  store::ManagedObjectContextPtr taskContext_;
  std::atomic<bool> taskContextHasGone_{false};
  std::weak_ptr<ServiceTaskDelegate> pendingTerminationDelegate_;
  std::uint32_t taskQueueQOSClass_ = 0;
  std::atomic<bool> isSuspended_{false};
  std::atomic<bool> isTaskRunning_{false};
  bool isSystemAsleep_ = false;
  bool dataChangedSinceLastSync_ = false;
  bool runAsForegroundTask_ = false;
  bool terminationCompletionScheduled_ = false;
  bool taskContextTerminationDrained_ = false;
  bool performingWithinMainContext_ = false;
  bool terminationCompletionPending_ = false;
  std::weak_ptr<ServiceTaskDelegate> delegate_;
  std::weak_ptr<TaskManager> terminationOwner_;
  std::optional<basis::DispatchQueue> taskQueue_;
  std::optional<basis::Date> lastDelayedTickle_;
  std::uint64_t syncCountInBackground_ = 0;
  std::uint64_t pendingTaskContextFinalizations_ = 0;
  std::int64_t performingWithinTaskContext_ = 0;
  std::optional<QSet<store::ObjectID>> savedObjectIDsPendingUIRefresh_;
  basis::ObservationToken taskContextSaveObserver_;
};

// The thread's executing task (the task on whose behalf the current thread works).
std::shared_ptr<ServiceTask> executingTaskForCurrentThread();
// Replaces it; returns the previous one.
std::shared_ptr<ServiceTask> setExecutingTaskForCurrentThread(
    const std::shared_ptr<ServiceTask>& task);

// ---- Templates

template <class T>
basis::Task<T> ServiceTask::performOnMainContextAsync(std::function<T()> block) {
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  auto start = [weak, block = std::move(block)](basis::CheckedContinuation<T> c) {
    auto task = weak.lock();
    if (!task) {
      c.resumeThrowing(std::make_exception_ptr(basis::ErrorException(contextUnavailableError())));
      return;
    }
    task->dbController()->runOnDatabaseThreadAsync([weak, block, c] {
      auto task = weak.lock();
      if (!task) {
        c.resumeThrowing(std::make_exception_ptr(basis::ErrorException(contextUnavailableError())));
        return;
      }
      task->performingWithinMainContext_ = true;
      try {
        if constexpr (std::is_void_v<T>) {
          block();
          task->performingWithinMainContext_ = false;
          c.resume();
        } else {
          T value = block();
          task->performingWithinMainContext_ = false;
          c.resume(std::move(value));
        }
      } catch (...) {
        task->performingWithinMainContext_ = false;
        c.resumeThrowing(std::current_exception());
      }
    });
  };
  co_return co_await basis::withCheckedContinuation<T>(std::move(start));
}

template <class T>
basis::Task<T> ServiceTask::performOnTaskContextAsync(std::function<T()> block) {
  auto context = taskContext();
  if (!context) throw basis::ErrorException(contextUnavailableError());
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  auto start = [weak, context, block = std::move(block)](basis::CheckedContinuation<T> c) {
    context->perform([weak, context, block, c] {
      auto task = weak.lock();
      if (!task || !task->isActiveTaskContext(context)) {
        c.resumeThrowing(std::make_exception_ptr(basis::ErrorException(contextUnavailableError())));
        return;
      }
      task->runAsExecutingTaskAndResume(block, c);
    });
  };
  co_return co_await basis::withCheckedContinuation<T>(std::move(start));
}

template <class T>
void ServiceTask::runAsExecutingTaskAndResume(const std::function<T()>& block,
                                              const basis::CheckedContinuation<T>& c) {
  std::exception_ptr error;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  runAsExecutingTask([&] {
    try {
      if constexpr (std::is_void_v<T>) {
        block();
        value.emplace(true);
      } else {
        value.emplace(block());
      }
    } catch (...) {
      error = std::current_exception();
    }
  });
  if (error) {
    c.resumeThrowing(error);
  } else if constexpr (std::is_void_v<T>) {
    c.resume();
  } else {
    c.resume(std::move(*value));
  }
}

} // namespace zentact
