// The account's sync data: the task's working copy during a run, the snapshot of the last
// stored state, its display copy for other threads and the marker that tells caches
// whether the stored sync data changed.

#include "RemoteServiceTask.h"

#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"
#include "basis/values/PropertyList.h"

namespace zentact {

namespace {

const QString kLastSyncDataKey = QStringLiteral("LAST_SYNC_DATA");

basis::Value::Dictionary withLastSyncMarker(basis::Value::Dictionary data) {
  data.insert(kLastSyncDataKey, basis::Value(static_cast<long long>(1)));
  return data;
}

QByteArray storedMarker(const RemoteServiceMO& service) {
  const QByteArray bytes = service.unsafeInternalSyncData();
  return bytes.isEmpty() ? RemoteServiceTask::emptySyncDataSnapshotMarker() : bytes;
}

} // namespace

QByteArray RemoteServiceTask::emptySyncDataSnapshotMarker() {
  static const QByteArray empty;
  return empty;
}

QByteArray RemoteServiceTask::serializedSyncDataSnapshotMarker(
    const basis::Value::Dictionary& snapshot, const QString& taskName, const QString& taskUID,
    const std::optional<QByteArray>& fallback) {
  if (snapshot.isEmpty()) return fallback.value_or(emptySyncDataSnapshotMarker());
  try {
    return basis::writePropertyList(basis::Value(snapshot), basis::PropertyListFormat::Binary);
  } catch (const std::exception& e) {
    logWarn([&] {
      return QStringLiteral(
                 "%1 (%2): failed to serialize previous sync-data snapshot for cache "
                 "validation: %3")
          .arg(taskName, taskUID, QString::fromUtf8(e.what()));
    });
    return fallback.value_or(emptySyncDataSnapshotMarker());
  }
}

basis::Value::Dictionary& RemoteServiceTask::syncData() {
  if (syncDataAsPropertyList_ && previousSyncDataAsPropertyList_) return *syncDataAsPropertyList_;
  auto service = taskRemoteService();
  if (service) {
    auto stored = service->readDeserializedSyncData();
    reloadPreviousSyncData();
    if (!syncDataAsPropertyList_) syncDataAsPropertyList_ = stored;
  }
  if (!syncDataAsPropertyList_) {
    syncDataAsPropertyList_ = basis::Value::Dictionary();
    previousSyncDataAsPropertyList_ = withLastSyncMarker({});
    const basis::Value::Dictionary display = *previousSyncDataAsPropertyList_;
    const QByteArray marker =
        serializedSyncDataSnapshotMarker(display, name(), uid(), std::nullopt);
    std::lock_guard lock(taskLock());
    previousSyncDataForUI_ = display;
    previousSyncDataForUIValidationMarker_ = marker;
  }
  return *syncDataAsPropertyList_;
}

void RemoteServiceTask::saveSyncData() {
  auto service = taskRemoteService();
  if (!service) return;
  service->saveAsSerializeSyncData(syncData());
  reloadPreviousSyncData();
}

void RemoteServiceTask::updateSyncDataWith(const basis::Value::Dictionary& data) {
  auto service = taskRemoteService();
  if (!service) return;
  service->saveAsSerializeSyncData(data);
  syncDataAsPropertyList_ = service->readDeserializedSyncData();
  reloadPreviousSyncData();
}

void RemoteServiceTask::reloadPreviousSyncData() {
  auto service = taskRemoteService();
  if (!service) return;
  previousSyncDataAsPropertyList_ =
      withLastSyncMarker(service->readDeserializedSyncDataAsImmutable());
  const basis::Value::Dictionary display = *previousSyncDataAsPropertyList_;
  const QByteArray marker =
      serializedSyncDataSnapshotMarker(display, name(), uid(), service->unsafeInternalSyncData());
  std::lock_guard lock(taskLock());
  previousSyncDataForUI_ = display;
  previousSyncDataForUIValidationMarker_ = marker;
}

const basis::Value::Dictionary& RemoteServiceTask::previousSyncData() {
  if (!previousSyncDataAsPropertyList_) syncData();
  return *previousSyncDataAsPropertyList_;
}

basis::Value::Dictionary RemoteServiceTask::previousSyncDataForUI(const RemoteServiceMO& service,
                                                                  QByteArray* validationMarker) {
  {
    std::lock_guard lock(taskLock());
    if (previousSyncDataForUI_) {
      if (validationMarker)
        *validationMarker = previousSyncDataForUIValidationMarker_.value_or(QByteArray());
      return *previousSyncDataForUI_;
    }
  }
  const basis::Value::Dictionary display = service.readDeserializedSyncDataAsImmutable();
  const QByteArray marker = storedMarker(service);
  std::lock_guard lock(taskLock());
  if (!previousSyncDataForUI_) {
    previousSyncDataForUI_ = display;
    previousSyncDataForUIValidationMarker_ = marker;
  }
  if (validationMarker)
    *validationMarker = previousSyncDataForUIValidationMarker_.value_or(QByteArray());
  return *previousSyncDataForUI_;
}

bool RemoteServiceTask::canSafelyAccessInMemorySyncDataForTask(const RemoteServiceTask& task) {
  if (task.isBackgroundTask()) return executingTaskForCurrentThread().get() == &task;
  return TaskManager::onTaskManagerThread();
}

basis::Value::Dictionary RemoteServiceTask::appropriateSyncDataForService(RemoteServiceMO& service,
                                                                          bool isSyncing) {
  if (isSyncing) {
    auto task = remoteServiceTaskFor(&service);
    if (task && task->syncState() == RemoteServiceState::running &&
        canSafelyAccessInMemorySyncDataForTask(*task))
      return task->syncData();
  }
  return previousSyncDataForService(service);
}

basis::Value::Dictionary RemoteServiceTask::previousSyncDataForService(RemoteServiceMO& service) {
  auto task = remoteServiceTaskFor(&service);
  if (task && !task->isTaskRunning() && !task->isExiting() && !task->terminateCalled()) {
    auto display = task->previousSyncDataForUI(service, nullptr);
    if (!display.isEmpty()) return display;
  }
  return service.readDeserializedSyncData();
}

basis::Value::Dictionary RemoteServiceTask::inMemorySyncDataForService(RemoteServiceMO& service) {
  if (!service.uid().isEmpty())
    if (auto task = remoteServiceTaskFor(&service);
        task && canSafelyAccessInMemorySyncDataForTask(*task) && task->syncDataAsPropertyList_)
      return *task->syncDataAsPropertyList_;
  return service.readDeserializedSyncData();
}

QByteArray RemoteServiceTask::syncDataSnapshotMarkerForCacheValidationForService(
    const RemoteServiceMO* service) {
  if (!service) return emptySyncDataSnapshotMarker();
  auto task = remoteServiceTaskFor(service);
  if (!task || task->isTaskRunning() || task->isExiting() || task->terminateCalled())
    return storedMarker(*service);
  QByteArray marker;
  const auto display = task->previousSyncDataForUI(*service, &marker);
  return display.isEmpty() ? storedMarker(*service) : marker;
}

void RemoteServiceTask::updateSyncDataForService(const basis::Value::Dictionary& data,
                                                 RemoteServiceMO& service) {
  if (auto task = remoteServiceTaskFor(&service))
    task->updateSyncDataWith(data);
  else
    service.saveAsSerializeSyncData(data);
}

} // namespace zentact
