#pragma once
// TaskManagerDelegate: how the application hosts the task manager. The manager sends
// the model's events (changed objects of sync runs, account lifecycle events, inbox
// and me-card changes, errors to show) through it, and asks it a few questions
// (launch timing, push token, whether saves may start, whether delivery is bounded).
//
// Every call has a default: an optional question answers none ("does not answer"), an
// optional notice reports through implements…() whether the delegate takes it.
//
// Threads: every call arrives on the main thread.

#include "ZentactModel/Accounts/RemoteServiceDuplicates.h"
#include "ZentactModel/Sync/ServiceTasks/ServiceTask.h"
#include "ZentactModel/Sync/ServiceTasks/SyncTypes.h"
#include "basis/core/Error.h"
#include "store/ManagedObject.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace zentact {

class RemoteServiceMO;
class SyncableObjectMO;

// The first argument of remoteServiceLifecycleHost().
enum class RemoteServiceLifecycleEvent : std::int64_t {
  willBeAdded = 0,
  didFinishConfiguringNewService = 1,
  statusChanged = 2,
  didUpdate = 3,
  willBeDeleted = 4,
  didDelete = 5
};

class TaskManagerDelegate : public ServiceTaskDelegate {
public:
  using Service = std::shared_ptr<RemoteServiceMO>;

  virtual void taskManagerSyncableObjectsChangedDuringSyncRun(
      const QList<std::shared_ptr<SyncableObjectMO>>&) {}
  virtual void taskManagerCloudKitSyncableObjectsUpdatedDuringSyncRun(
      const QList<store::ManagedObjectPtr>&) {}
  virtual void taskManagerSyncableObjectsUpdatedOutsideOfSync(
      const QList<std::shared_ptr<SyncableObjectMO>>&) {}
  virtual void taskManagerInboxNotificationsChanged() {}
  virtual void taskManagerSubscribedContainersChanged() {}
  virtual void taskManagerChangesSentToRemoteService(const Service&) {}
  virtual void taskManagerInitialSyncPulledContainersForRemoteService(const Service&) {}
  virtual void taskManagerInitialSyncCompletedToRemoteService(const Service&) {}
  virtual void taskManagerMeCardChangedForService(const Service&) {}
  virtual void taskManagerRequiresCacheFlush() {}
  virtual std::uint64_t taskManagerPresentError(const basis::Error&) { return 0; }
  // An account whose discovery showed it to be another account of the same login.
  virtual void taskManagerPresentRemoteServiceDuplicate(const RemoteServiceDuplicateMatch&) {}
  virtual std::optional<QString> taskManagerDevicePushToken() { return std::nullopt; }
  // Whether the OAuth credential store mirrors this account's authorization in the
  // database; none when the application does not answer.
  virtual std::optional<bool> oauthCredentialStoreShouldMirrorStateForRemoteService(
      RemoteServiceMO&) {
    return std::nullopt;
  }
  // 0 spreads the first syncs after launch by each account's interval; any other value
  // starts them about 4 seconds after launch.
  virtual std::int64_t taskManagerLaunchTimingPolicy() { return 1; }
  virtual void taskManagerInboxNotificationWillBeDeleted(const QString&) {}

  virtual std::optional<bool> taskManagerShouldBoundSyncChangeDelivery() { return std::nullopt; }
  virtual bool implementsFlushPendingHostSyncChanges() const { return false; }
  virtual void taskManagerFlushPendingHostSyncChanges() {}
  virtual std::optional<bool> taskManagerHasFinishedLaunchSequence() { return std::nullopt; }
  virtual std::optional<bool> taskManagerIsSyncInProgressForAdditionalTasks() {
    return std::nullopt;
  }
  virtual bool implementsRemoteServiceLifecycleHost() const { return false; }
  virtual void remoteServiceLifecycleHost(RemoteServiceLifecycleEvent, const Service&, bool) {}
};

} // namespace zentact
