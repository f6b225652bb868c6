#include "RecordCaches.h"

#include "RecordServices.h"
#include "RemoteServiceMO.h"

namespace zentact {

void RecordCaches::setCachedValue(std::any value, const QString& key) {
  if (value.has_value())
    valueCache_.insert(key, std::move(value));
  else
    valueCache_.remove(key);
}

void RecordCaches::setCustomCachedValue(std::any value, const QString& key) {
  if (value.has_value())
    customValueCache_.insert(key, std::move(value));
  else
    customValueCache_.remove(key);
}

void RecordCaches::clearCache() {
  valueCache_.clear();
  clearCustomCache();
}

QByteArray RecordCaches::syncDataSnapshotMarkerFor(const RemoteServiceMO* service) {
  const auto& taskManager = recordServices().taskManager;
  if (!service || !taskManager) return {};
  return taskManager->syncDataSnapshotMarker(*service);
}

std::any RecordCaches::syncDataDependentCustomCachedValueForKey(const QString& key,
                                                                const RemoteServiceMO* service) {
  if (!customValueCache_.contains(key)) return {};
  const QString markerKey = syncDataSnapshotCacheKeyFor(key);
  const auto* marker = customCached<QByteArray>(markerKey);
  if (!marker) {
    customValueCache_.remove(key);
    return {};
  }
  if (*marker == syncDataSnapshotMarkerFor(service)) return customValueCache_.value(key);
  customValueCache_.remove(key);
  customValueCache_.remove(markerKey);
  return {};
}

void RecordCaches::setSyncDataDependentCustomCachedValue(std::any value, const QString& key,
                                                         const RemoteServiceMO* service) {
  const QString markerKey = syncDataSnapshotCacheKeyFor(key);
  if (!value.has_value()) {
    customValueCache_.remove(key);
    customValueCache_.remove(markerKey);
    return;
  }
  customValueCache_.insert(key, std::move(value));
  customValueCache_.insert(markerKey, syncDataSnapshotMarkerFor(service));
}

} // namespace zentact
