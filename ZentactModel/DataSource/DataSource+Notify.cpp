#include "DataSource.h"

#include "ZentactModel/Store/DBController.h"

namespace zentact {

template <class Call>
void DataSource::forEachListener(const Call& call) {
  // A copy: listeners added or removed by a callback count from the next notification on.
  const auto copy = listeners_;
  for (const auto& listener : copy) call(*listener);
}

void DataSource::addListener(const DataSourceListenerPtr& listener, bool informImmediately,
                             bool informSynchronously) {
  if (!listener || listeners_.contains(listener)) return;
  listeners_.append(listener);
  if (!informImmediately) return;
  if (informSynchronously && basis::DispatchQueue::isMainThread()) {
    informNewListener(listener);
    return;
  }
  std::weak_ptr<DataSource> weak = shared_from_this();
  basis::DispatchQueue::main().async([weak, listener] {
    if (auto self = weak.lock()) self->informNewListener(listener);
  });
}

void DataSource::informNewListener(const DataSourceListenerPtr& listener) {
  listener->dataSourceAddedListener(*this);
  listener->calendarChanged(*this, false);
  auto containers = makeExternalPublication(DataSourcePublicationKind::containers);
  listener->containerChanges(*this, false, containers);
  containers->closeRegistration();
  auto sortOrder = makeExternalPublication(DataSourcePublicationKind::sortOrder);
  listener->containerSortOrderChanged(*this, false, sortOrder);
  sortOrder->closeRegistration();
}

void DataSource::removeListener(const DataSourceListenerPtr& listener) {
  if (!listener) return;
  listeners_.removeAll(listener);
  listener->dataSourceRemovedListener(*this);
}

void DataSource::notifySourceObjectsRefreshStarted(const DataSourcePublicationPtr& publication) {
  forEachListener([&](DataSourceListener& l) { l.objectsRefreshStarted(*this, publication); });
}

void DataSource::notifySourceObjectsWillReplace(const DataSourcePublicationPtr& publication) {
  forEachListener([&](DataSourceListener& l) { l.objectsWillReplace(*this, publication); });
}

void DataSource::notifySourceObjectsOfAdds(const std::optional<DataSourceObjects>& added,
                                           const std::optional<DataSourceObjects>& deleted,
                                           DataSourceChangeReason reason,
                                           bool completesAsyncRefresh,
                                           const DataSourcePublicationPtr& publication) {
  const bool previous = std::exchange(completesAsyncRefreshNow_, completesAsyncRefresh);
  forEachListener([&](DataSourceListener& l) {
    l.objectsAdded(*this, added, deleted, deleted.has_value(), reason, publication);
  });
  completesAsyncRefreshNow_ = previous;
  if (completesAsyncRefresh) completeRefreshWithData(dataObjects_);
}

void DataSource::notifySourceObjectsOfAdds(const std::optional<DataSourceObjects>& added,
                                           const std::optional<DataSourceObjects>& deleted,
                                           DataSourceChangeReason reason) {
  auto publication = makeExternalPublication(publicationKindForChangeReason(reason));
  notifySourceObjectsOfAdds(added, deleted, reason, true, publication);
  publication->closeRegistration();
}

void DataSource::notifySourceObjectsDidReplace(const DataSourcePublicationPtr& publication) {
  forEachListener([&](DataSourceListener& l) { l.objectsDidReplace(*this, publication); });
}

void DataSource::notifySourceObjectsDidSort(const DataSourcePublicationPtr& publication) {
  forEachListener([&](DataSourceListener& l) { l.objectsSorted(*this, publication); });
}

void DataSource::notifySourceContainersChanged(const DataSourcePublicationPtr& publication) {
  forEachListener([&](DataSourceListener& l) { l.containerChanges(*this, true, publication); });
}

void DataSource::notifySourceContainerSortOrderChanged(
    const DataSourcePublicationPtr& publication) {
  forEachListener(
      [&](DataSourceListener& l) { l.containerSortOrderChanged(*this, true, publication); });
}

void DataSource::notifySourceContainerCollectionExclusionModeChanged(const QStringList& uids) {
  forEachListener(
      [&](DataSourceListener& l) { l.containerCollectionExclusionModeChanged(*this, uids); });
}

void DataSource::notifySourceCalendarChanged() {
  forEachListener([&](DataSourceListener& l) { l.calendarChanged(*this, true); });
}

void DataSource::notifyUserDidAdd(const QStringList& pathUIDs, const QStringList& uids,
                                  const DataSourcePublicationPtr& publication) {
  forEachListener(
      [&](DataSourceListener& l) { l.userDidAddItems(*this, pathUIDs, uids, publication); });
}

} // namespace zentact
