// The manager's side of its channel to the application: the application's activity, the
// preferences' changes, network reachability, and the model's events turned into calls of
// the delegate, some at once and some coalesced by one debouncer per kind of event.

#include "TaskManager.h"

#include "Fundex/DispatchQueue/Debouncer.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "basis/notify/NotificationCenter.h"

namespace zentact {

namespace {

constexpr double kBroadcastInterval = 0.25;
constexpr double kSubscribedRefreshDelay = 0.2;

std::mutex gSettingsLock;
TaskManager::ReachabilityFactory gReachabilityFactory;
QString gProbeHost = QStringLiteral("accounts.google.com");
TaskManager::DataSourcesProvider gDataSources;

QList<std::shared_ptr<SyncDataSource>> liveDataSources() {
  TaskManager::DataSourcesProvider provider;
  {
    std::lock_guard lock(gSettingsLock);
    provider = gDataSources;
  }
  return provider ? provider() : QList<std::shared_ptr<SyncDataSource>>();
}

} // namespace

void TaskManager::setReachabilityFactory(ReachabilityFactory factory) {
  std::lock_guard lock(gSettingsLock);
  gReachabilityFactory = std::move(factory);
}

QString TaskManager::reachabilityProbeHost() {
  std::lock_guard lock(gSettingsLock);
  return gProbeHost;
}

void TaskManager::setReachabilityProbeHost(const QString& host) {
  std::lock_guard lock(gSettingsLock);
  gProbeHost = host;
}

void TaskManager::setDataSourcesProvider(DataSourcesProvider provider) {
  std::lock_guard lock(gSettingsLock);
  gDataSources = std::move(provider);
}

// The debouncers live until the process ends: their state queue must not be waited on from
// the exit handlers, after the pool's threads are gone.
Debouncer& TaskManager::meCardChangedBroadcastDebouncer() {
  static auto* debouncer = new Debouncer(kBroadcastInterval);
  return *debouncer;
}
Debouncer& TaskManager::initialSyncBroadcastDebouncer() {
  static auto* debouncer = new Debouncer(kBroadcastInterval);
  return *debouncer;
}
Debouncer& TaskManager::initialSyncPulledContainersBroadcastDebouncer() {
  static auto* debouncer = new Debouncer(kBroadcastInterval);
  return *debouncer;
}
Debouncer& TaskManager::inboxNotificationsBroadcastDebouncer() {
  static auto* debouncer = new Debouncer(kBroadcastInterval);
  return *debouncer;
}
Debouncer& TaskManager::delegateSubscribersBroadcastDebouncer() {
  static auto* debouncer = new Debouncer(kBroadcastInterval);
  return *debouncer;
}
Debouncer& TaskManager::changesSentBroadcastDebouncer() {
  static auto* debouncer = new Debouncer(kBroadcastInterval);
  return *debouncer;
}

void TaskManager::setupAppStateObservation() {
  stopAppStateObservation();
  std::weak_ptr<TaskManager> weak = weak_from_this();
  auto& center = basis::NotificationCenter::defaultCenter();
  appStateObservations_.push_back(center.addObserver(kApplicationDidBecomeActiveNotification,
                                                     nullptr, [weak](const basis::Notification&) {
                                                       if (auto manager = weak.lock())
                                                         manager->appWillEnterForeground();
                                                     }));
  appStateObservations_.push_back(center.addObserver(kApplicationDidResignActiveNotification,
                                                     nullptr, [weak](const basis::Notification&) {
                                                       if (auto manager = weak.lock())
                                                         manager->appDidEnterBackground();
                                                     }));
  appStateObservations_.push_back(TaskPreferencesSnapshot::relevantPreferenceChanges().subscribe(
      basis::DispatchQueue::main(), [weak](const TaskPreferencesSnapshot::Change&) {
        if (auto manager = weak.lock()) manager->preferencesSnapshotNeedsRefresh_ = true;
      }));
}

void TaskManager::stopAppStateObservation() {
  appStateObservations_.clear();
}

void TaskManager::startReachabilityChecker() {
  if (reachability_) return;
  logInfo([] { return QStringLiteral("[REACHABILITY] Start Reachability Listener"); });
  ReachabilityFactory factory;
  QString host;
  {
    std::lock_guard lock(gSettingsLock);
    factory = gReachabilityFactory;
    host = gProbeHost;
  }
  auto monitor = factory ? factory(host) : nullptr;
  if (!monitor) {
    // Without a monitor the network counts as reachable; the manager goes on.
    logWarn([] { return QStringLiteral("[REACHABILITY] no reachability monitor available"); });
    return;
  }
  reachability_ = monitor;
  monitor->setReachableOnWWAN(true);
  std::weak_ptr<TaskManager> weak = weak_from_this();
  std::weak_ptr<ReachabilityMonitor> weakMonitor = monitor;
  monitor->reachableHandler = [weak, weakMonitor] {
    auto manager = weak.lock();
    auto m = weakMonitor.lock();
    if (!manager || !m) return;
    const auto status = m->currentStatus();
    if (status != ReachabilityMonitor::Status::notReachable) {
      logInfo([&] {
        return QStringLiteral("[REACHABILITY] Internet IS Reachable: ") +
               reachabilityStatusText(status);
      });
      manager->setInternetReachable(true);
    } else {
      logInfo([] { return QStringLiteral("[REACHABILITY] Internet NOT Reachable"); });
      manager->setInternetReachable(false);
    }
  };
  monitor->unreachableHandler = [weak, weakMonitor] {
    auto manager = weak.lock();
    auto m = weakMonitor.lock();
    if (!manager || !m) return;
    logInfo([&] {
      return QStringLiteral("[REACHABILITY] Internet NOT Reachable: ") +
             reachabilityStatusText(m->currentStatus());
    });
    manager->setInternetReachable(false);
  };
  monitor->startNotifier();
  logInfo([] { return QStringLiteral("[REACHABILITY] reachability watcher started"); });
}

void TaskManager::stopReachabilityChecker() {
  logInfo([] { return QStringLiteral("[REACHABILITY] Stop Reachability Listener"); });
  if (reachability_) reachability_->stopNotifier();
  reachability_.reset();
}

void TaskManager::debounceToDelegate(Debouncer& debouncer,
                                     std::function<void(TaskManagerDelegate&)> call) {
  std::weak_ptr<TaskManager> weak = weak_from_this();
  debouncer.debounce(basis::DispatchQueue::main(), [weak, call = std::move(call)] {
    auto manager = weak.lock();
    if (manager && manager->delegate_) call(*manager->delegate_);
  });
}

void TaskManager::sendLifecycle(RemoteServiceLifecycleEvent event,
                                const std::shared_ptr<RemoteServiceMO>& service, bool enabled) {
  if (delegate_ && delegate_->implementsRemoteServiceLifecycleHost())
    delegate_->remoteServiceLifecycleHost(event, service, enabled);
}

void TaskManager::informDelegateObjectReceivedDuringSync(const std::optional<store::ObjectID>& id,
                                                         bool immediately) {
  if (!id) return;
  informDelegateObjectsReceivedDuringSync(QSet<store::ObjectID>{*id}, immediately);
}

void TaskManager::informDelegateObjectsReceivedDuringSync(const QSet<store::ObjectID>& ids,
                                                          bool immediately) {
  informDelegateObjectsReceivedDuringSync(ids, immediately, nullptr);
}

void TaskManager::informDelegateObjectUpdatedOutsideOfSync(
    const std::shared_ptr<SyncableObjectMO>& object) {
  if (!object || !delegate_) return;
  delegate_->taskManagerSyncableObjectsUpdatedOutsideOfSync({object});
}

void TaskManager::informDelegateInboxNotificationsChanged() {
  logDetailed([] { return QStringLiteral("[Database Controller] inbox  notificationChanged"); });
  debounceToDelegate(inboxNotificationsBroadcastDebouncer(),
                     [](TaskManagerDelegate& d) { d.taskManagerInboxNotificationsChanged(); });
}

void TaskManager::informDelegateSubscribedContainersChanged() {
  modelLog().verboseLog(
      [] { return QStringLiteral("[Database Controller] subscribedContainersChanged"); });
  debounceToDelegate(delegateSubscribersBroadcastDebouncer(),
                     [](TaskManagerDelegate& d) { d.taskManagerSubscribedContainersChanged(); });
}

void TaskManager::informDelegateRemoteServiceWillBeAdded(
    const std::shared_ptr<RemoteServiceMO>& service) {
  sendLifecycle(RemoteServiceLifecycleEvent::willBeAdded, service, false);
}

void TaskManager::informDelegateRemoteServiceDidFinishConfiguringNewService(
    const std::shared_ptr<RemoteServiceMO>& service) {
  if (!service) return;
  sendLifecycle(RemoteServiceLifecycleEvent::didFinishConfiguringNewService, service,
                service->serviceEnabledBool());
}

void TaskManager::informDelegateRemoteServiceStatusChanged(
    const std::shared_ptr<RemoteServiceMO>& service, bool enabled) {
  if (!service || retainedObjectHasBeenDeleted(*service)) return;
  for (const auto& source : liveDataSources()) {
    if (enabled)
      source->addService(service);
    else
      source->removeService(service);
  }
  sendLifecycle(RemoteServiceLifecycleEvent::statusChanged, service, enabled);
}

void TaskManager::informDelegateRemoteServiceDidUpdate(
    const std::shared_ptr<RemoteServiceMO>& service) {
  if (!service) return;
  sendLifecycle(RemoteServiceLifecycleEvent::didUpdate, service, service->serviceEnabledBool());
}

void TaskManager::informDelegateRemoteServiceWillBeDeleted(
    const std::shared_ptr<RemoteServiceMO>& service) {
  sendLifecycle(RemoteServiceLifecycleEvent::willBeDeleted, service, false);
}

void TaskManager::informDelegateRemoteServiceDidDelete() {
  for (const auto& source : liveDataSources()) {
    if (!source->active()) continue;
    source->invalidateVisibleContainersPredicate();
    source->performRefresh();
    std::weak_ptr<SyncDataSource> weak = source;
    basis::DispatchQueue::main().asyncAfter(kSubscribedRefreshDelay, [weak] {
      if (auto s = weak.lock()) s->subscribedContainersChanged();
    });
  }
  sendLifecycle(RemoteServiceLifecycleEvent::didDelete, nullptr, false);
}

void TaskManager::informDelegateChangesSentToService(
    const std::shared_ptr<RemoteServiceMO>& service) {
  if (!service) return;
  debounceToDelegate(changesSentBroadcastDebouncer(), [service](TaskManagerDelegate& d) {
    d.taskManagerChangesSentToRemoteService(service);
  });
}

void TaskManager::informDelegateInitialSyncPulledContainersForService(
    const std::shared_ptr<RemoteServiceMO>& service) {
  debounceToDelegate(initialSyncPulledContainersBroadcastDebouncer(),
                     [service](TaskManagerDelegate& d) {
                       d.taskManagerInitialSyncPulledContainersForRemoteService(service);
                     });
}

void TaskManager::informDelegateInitialSyncCompletedToService(
    const std::shared_ptr<RemoteServiceMO>& service) {
  debounceToDelegate(initialSyncBroadcastDebouncer(), [service](TaskManagerDelegate& d) {
    d.taskManagerInitialSyncCompletedToRemoteService(service);
  });
}

void TaskManager::informDelegateMeCardChangedForService(
    const std::shared_ptr<RemoteServiceMO>& service) {
  debounceToDelegate(meCardChangedBroadcastDebouncer(), [service](TaskManagerDelegate& d) {
    d.taskManagerMeCardChangedForService(service);
  });
}

void TaskManager::informDelegateInboxNotificationWillBeDeletedFor(
    const std::optional<QString>& uid) {
  if (!uid || uid->isEmpty()) return;
  std::weak_ptr<TaskManager> weak = weak_from_this();
  basis::DispatchQueue::main().async([weak, uid = *uid] {
    auto manager = weak.lock();
    if (manager && manager->delegate_)
      manager->delegate_->taskManagerInboxNotificationWillBeDeleted(uid);
  });
}

} // namespace zentact
