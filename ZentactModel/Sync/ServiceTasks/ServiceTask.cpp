// The task base: fields, lifecycle, tickles, blocking and the termination hand-shake.

#include "ServiceTask.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"
#include "basis/time/Clock.h"

#include <algorithm>

namespace zentact {

namespace {

const QString kTaskQueueLabel = QStringLiteral("com.ostrel.Task.queue");
constexpr double kTerminationGraceSeconds = 15.0;

thread_local std::weak_ptr<ServiceTask> tExecutingTask;

QString dateText(basis::Date date) {
  return QString::number(date.secondsSinceReferenceDate(), 'f', 3);
}

} // namespace

basis::Error contextUnavailableError() {
  return basis::Error(QString(), -1);
}

std::shared_ptr<ServiceTask> executingTaskForCurrentThread() {
  return tExecutingTask.lock();
}

std::shared_ptr<ServiceTask> setExecutingTaskForCurrentThread(
    const std::shared_ptr<ServiceTask>& task) {
  auto previous = tExecutingTask.lock();
  tExecutingTask = task;
  return previous;
}

ServiceTask::ServiceTask() : nextWakeup_(basis::Clock::current().now()) {
  createTaskQueueIfNeededWithQOS(kQOSDefault);
}

ServiceTask::~ServiceTask() {
  stopObservingTaskContextSaves();
}

QString ServiceTask::name() const {
  std::lock_guard lock(lock_);
  return name_;
}

void ServiceTask::setName(const QString& name) {
  std::lock_guard lock(lock_);
  name_ = name;
}

QString ServiceTask::uid() const {
  std::lock_guard lock(lock_);
  return uid_;
}

void ServiceTask::setUid(const QString& uid) {
  std::lock_guard lock(lock_);
  uid_ = uid;
}

basis::Date ServiceTask::nextWakeup() const {
  std::lock_guard lock(lock_);
  return nextWakeup_;
}

void ServiceTask::setNextWakeup(basis::Date date) {
  std::lock_guard lock(lock_);
  nextWakeup_ = date;
}

bool ServiceTask::terminateCalled() const {
  std::lock_guard lock(lock_);
  return terminateCalled_;
}

std::uint64_t ServiceTask::pendingTaskContextFinalizations() const {
  std::lock_guard lock(lock_);
  return pendingTaskContextFinalizations_;
}

bool ServiceTask::taskContextTerminationDrained() const {
  std::lock_guard lock(lock_);
  return taskContextTerminationDrained_;
}

std::shared_ptr<ServiceTaskDelegate> ServiceTask::delegate() const {
  std::lock_guard lock(lock_);
  return delegate_.lock();
}

void ServiceTask::setDelegate(const std::shared_ptr<ServiceTaskDelegate>& delegate) {
  std::lock_guard lock(lock_);
  delegate_ = delegate;
}

std::shared_ptr<TaskManager> ServiceTask::terminationOwner() const {
  std::lock_guard lock(lock_);
  return terminationOwner_.lock();
}

void ServiceTask::setTerminationOwner(const std::shared_ptr<TaskManager>& owner) {
  std::lock_guard lock(lock_);
  terminationOwner_ = owner;
}

bool ServiceTask::shouldContinueSync() const {
  return !isSuspended_ && !isExiting_ && !isServiceDeleting_ && !terminateCalled();
}

bool ServiceTask::isTaskContextValid() const {
  return shouldContinueSync() && !taskContextHasGone_;
}

bool ServiceTask::isCurrentTaskContext(const store::ManagedObjectContextPtr& context) const {
  if (!context) return false;
  if (isBackgroundTask()) {
    std::lock_guard lock(lock_);
    return context == taskContext_;
  }
  return context == mainContext();
}

bool ServiceTask::isActiveTaskContext(const store::ManagedObjectContextPtr& context) const {
  return isCurrentTaskContext(context) && isTaskContextValid();
}

bool ServiceTask::isBlocked() const {
  auto owner = manager();
  return owner && owner->taskIsBlocked(this);
}

std::shared_ptr<TaskManager> ServiceTask::manager() const {
  if (auto owner = terminationOwner()) return owner;
  return TaskManager::sharedManager();
}

std::shared_ptr<DBController> ServiceTask::dbController() const {
  auto owner = manager();
  return owner ? owner->controller() : DBController::shared();
}

store::ManagedObjectContextPtr ServiceTask::mainContext() const {
  auto controller = dbController();
  if (!controller || !controller->isDBOpen()) return nullptr;
  return controller->mainQueueObjectContext();
}

QString ServiceTask::description() const {
  return QStringLiteral("<ServiceTask %1>: %2, UID = %3, nextWake = %4, lastRun = %5")
      .arg(QString::number(reinterpret_cast<quintptr>(this), 16), name(), uid(),
           dateText(nextWakeup()), dateText(lastRunDate()));
}

void ServiceTask::prepareToRun() {
  cleanupTaskContext();
}

void ServiceTask::run() {
  if (!shouldContinueSync()) return;
  isTaskRunning_ = true;
  auto owner = manager();
  if (owner && owner->isAppInBackgroundState())
    ++syncCountInBackground_;
  else
    syncCountInBackground_ = 0;
  runWasCalled_ = true;
}

void ServiceTask::cleanup() {
  taskContextHasGone_ = true;
  taskContextDidCleanup_ = isBackgroundTask();
  runWasCalled_ = false;
}

void ServiceTask::cleanupTaskContext() {
  stopObservingTaskContextSaves();
  taskContextDidCleanup_ = false;
  taskContextHasGone_ = false;
  pendingChangesforDBCheckin_ = 0;
  std::lock_guard lock(lock_);
  taskContext_.reset();
}

void ServiceTask::systemWillSleep() {
  isSystemAsleep_ = true;
}

void ServiceTask::awakeFromSystemSleep() {
  isSystemAsleep_ = false;
}

void ServiceTask::tickle() {
  if (isTickling_ || !shouldContinueSync()) return;
  isTickling_ = true;
  if (auto owner = manager()) owner->tickleTask(shared_from_this());
  isTickling_ = false;
}

void ServiceTask::delayedTickle(double seconds) {
  if (isTickling_ || !shouldContinueSync()) return;
  if (seconds >= 6.0) lastDelayedTickle_ = basis::Clock::current().now();
  auto owner = manager();
  if (!owner) return;
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  TaskManager::performBlockAsyncIfNeeded([owner, weak, seconds] {
    if (auto task = weak.lock()) owner->tickleTask(task, seconds);
  });
}

void ServiceTask::block() {
  if (isBackgroundTask()) return;
  if (auto owner = manager()) owner->blockTask(shared_from_this());
}

void ServiceTask::unblock() {
  auto self = shared_from_this();
  TaskManager::performBlockSync([self] {
    self->isTaskRunning_ = false;
    if (auto owner = self->manager()) owner->unblockTask(self);
    self->notifyPendingTerminationCompleteIfNeeded();
  });
}

void ServiceTask::exit() {
  isExiting_ = true;
  auto self = shared_from_this();
  auto remove = [self] {
    if (auto owner = self->manager()) owner->removeTask(self);
  };
  if (TaskManager::onTaskManagerThread())
    remove();
  else
    basis::DispatchQueue::main().async(remove);
}

bool ServiceTask::timeToYield() const {
  const double elapsed = basis::Clock::current().now().timeIntervalSince(lastRunDate_);
  return elapsed > (idlePriority_ != 0 ? 0.05 : 0.5);
}

void ServiceTask::createTaskQueueIfNeededWithQOS(std::uint32_t qos) {
  if (taskQueue_ && taskQueueQOSClass_ == qos) return;
  taskQueueQOSClass_ = qos;
  taskQueue_.emplace(kTaskQueueLabel);
}

ServiceTask::ObserverTokenID ServiceTask::addObserverToken(basis::ObservationToken token) {
  if (!token.isActive()) return 0;
  const ObserverTokenID id = ++lastObserverTokenID_;
  observerTokens_.emplace_back(id, std::move(token));
  return id;
}

void ServiceTask::removeObserverToken(ObserverTokenID id) {
  const auto found = std::find_if(observerTokens_.begin(), observerTokens_.end(),
                                  [id](const auto& entry) { return entry.first == id; });
  if (found == observerTokens_.end()) return;
  // Ended outside the list, so that a handler that removes other tokens finds it whole.
  auto token = std::move(found->second);
  observerTokens_.erase(found);
  token.cancel();
}

void ServiceTask::setIsServiceDeleting(bool on) {
  const bool old = isServiceDeleting_.exchange(on);
  if (old != on)
    didChangeValue({QStringLiteral("isServiceDeleting"), basis::Value(old), basis::Value(on)});
}

basis::ObservationToken ServiceTask::observeValue(
    const QString& key, std::function<void(const basis::KeyValueChange&)> handler) {
  return valueChanges_.subscribe(
      [key, handler = std::move(handler)](const basis::KeyValueChange& change) {
        if (change.key == key) handler(change);
      });
}

void ServiceTask::removeAllObserverTokens() {
  observerTokens_.clear();
}

void ServiceTask::terminate() {
  {
    std::lock_guard lock(lock_);
    if (terminateCalled_) return;
    pendingTerminationDelegate_ = delegate_;
    delegate_.reset();
    terminationCompletionPending_ = true;
    isExiting_ = true;
    terminateCalled_ = true;
  }
  cleanup();
  bool hasContext;
  {
    std::lock_guard lock(lock_);
    hasContext = static_cast<bool>(taskContext_);
  }
  if (isBackgroundTask() && hasContext)
    notifyTerminationCompleteForcedByTimeout(false);
  else if (!isSyncInProgress() && !isTaskRunning_)
    notifyTerminationCompleteForcedByTimeout(false);
  if (isSyncInProgress() || isTaskRunning_) {
    std::weak_ptr<ServiceTask> weak = weak_from_this();
    basis::DispatchQueue::main().asyncAfter(kTerminationGraceSeconds, [weak] {
      auto task = weak.lock();
      if (!task) return;
      if (task->notifyTerminationCompleteForcedByTimeout(true))
        logWarn([&] {
          return QStringLiteral("Task %1 failed to notify termination completion after %2 seconds")
              .arg(task->name(), QString::number(kTerminationGraceSeconds, 'f', 0));
        });
    });
  }
}

void ServiceTask::notifyPendingTerminationCompleteIfNeeded() {
  if (terminateCalled()) notifyTerminationCompleteForcedByTimeout(false);
}

bool ServiceTask::notifyTerminationCompleteForcedByTimeout(bool) {
  store::ManagedObjectContextPtr context;
  {
    std::lock_guard lock(lock_);
    if (!terminationCompletionPending_ || terminationCompletionScheduled_) return false;
    terminationCompletionScheduled_ = true;
    context = taskContext_;
  }
  auto self = shared_from_this();
  if (isBackgroundTask() && context)
    context->perform([self] { self->completeTermination(); });
  else
    completeTermination();
  return true;
}

void ServiceTask::completeTermination() {
  std::shared_ptr<TaskManager> owner;
  std::shared_ptr<ServiceTaskDelegate> pendingDelegate;
  {
    std::lock_guard lock(lock_);
    terminationCompletionScheduled_ = false;
    if (!(terminationCompletionPending_ && pendingTaskContextFinalizations_ == 0 &&
          !hasPendingTerminationFinalization()))
      return;
    taskContextTerminationDrained_ = true;
    terminationCompletionPending_ = false;
    owner = terminationOwner_.lock();
    pendingDelegate = pendingTerminationDelegate_.lock();
    terminationOwner_.reset();
    pendingTerminationDelegate_.reset();
  }
  stopObservingTaskContextSaves();
  auto self = shared_from_this();
  TaskManager::performBlockAsyncIfNeeded([self, owner, pendingDelegate] {
    if (owner) owner->taskDidCompleteTermination(*self);
    if (pendingDelegate &&
        static_cast<const void*>(pendingDelegate.get()) != static_cast<const void*>(owner.get()))
      pendingDelegate->taskDidCompleteTermination(*self);
  });
}

} // namespace zentact
