#include "DataSource.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ContactDateParser.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"

namespace zentact {

void DataSource::syncableObjectsDidChange(const QList<std::shared_ptr<SyncableObjectMO>>& records,
                                          DataSourceChangeReason reason) {
  auto publication = makeExternalPublicationForSyncableObjects(records, reason);
  if (!publication) return;
  syncableObjectsDidChange(records, reason, publication);
  publication->closeRegistration();
}

void DataSource::syncableObjectsDidChange(const QList<std::shared_ptr<SyncableObjectMO>>& records,
                                          DataSourceChangeReason reason,
                                          const DataSourcePublicationPtr& publication) {
  if (!active_) {
    logDebug([&] {
      return QStringLiteral("datasource: (%1) [DBCHANGES] update objects, ignoring as NOT active")
          .arg(name_);
    });
    return;
  }
  if (reason == 0 && suppressContainerNotes_) {
    for (const auto& record : records)
      if (std::dynamic_pointer_cast<SyncableBookMO>(record)) {
        subscribedContainersChanged();
        break;
      }
    return;
  }
  bool fullCheck = reason == 0;
  if (reason >= 0 && reason <= 2) changeGeneration_.fetch_add(1);
  const bool containerOrderChanged = loadContainerSortOrderDict();

  const auto main = mainContext();
  QList<std::shared_ptr<SyncableObjectMO>> resolved;
  for (const auto& record : records) {
    if (!record) continue;
    if (record->objectID().isTemporaryID()) {
      if (record->managedObjectContext() == main.get()) {
        resolved.append(record);
      } else {
        logDebug([&] {
          return QStringLiteral(
                     "datasource: (%1) skipping temp-ID object from foreign context; "
                     "producer must obtain permanent ID before enqueue")
              .arg(name_);
        });
        fullCheck = true;
      }
      continue;
    }
    basis::Error error;
    auto object = std::dynamic_pointer_cast<SyncableObjectMO>(
        main->existingObject(record->objectID(), &error));
    if (!object) {
      fullCheck = true;
      logDebug([&] {
        return QStringLiteral("datasource: (%1) failed to resolve updated object %2: %3")
            .arg(name_, record->objectID().uriRepresentation(), error.localizedDescription());
      });
      continue;
    }
    resolved.append(object);
  }

  bool containersQuiet = true;
  for (const auto& record : resolved) {
    auto bookMirror = std::dynamic_pointer_cast<SyncableBookMO>(record);
    if (!bookMirror) continue;
    invalidateVisibleContainersPredicate();
    auto book = bookMirror->realObjectData();
    if (!book || reason != 0 || book->subscribedTo()) {
      containersQuiet = false;
      break;
    }
  }

  DataSourceObjects toAdd, toDelete;
  auto addDelete = [&](const DataSourceObjectPtr& row) {
    if (!toDelete.contains(row)) toDelete.append(row);
  };
  const auto combined = getRefreshedPrePostPredicates(main, *this).combinedPredicate();
  std::stable_sort(resolved.begin(), resolved.end(), [](const auto& a, const auto& b) {
    return std::dynamic_pointer_cast<SyncableBookMO>(a) &&
           !std::dynamic_pointer_cast<SyncableBookMO>(b);
  });
  const auto postRows = effectivePostDataObjectPredicate();
  for (const auto& record : resolved) {
    if (retainedObjectHasBeenDeleted(*record)) {
      fullCheck = true;
      continue;
    }
    if (auto mirror = std::dynamic_pointer_cast<SyncableContactMO>(record)) {
      for (const auto& row : findExistingDataObjectsWithSyncableManagedObjectID(mirror->objectID()))
        addDelete(row);
      toAdd.removeIf([&](const DataSourceObjectPtr& row) {
        return row->syncableManagedObjectID() == mirror->objectID();
      });
      auto card = mirror->realObjectData();
      if (!card) continue;
      bool matches = false;
      try {
        matches = !combined || combined->evaluate(basis::KeyValue(basis::KeyValueObject(card)));
      } catch (const basis::Exception& e) {
        logWarn([&] {
          return QStringLiteral("datasource: (%1) card predicate failed, card left out: %2")
              .arg(name_, e.message());
        });
      }
      const QString uid = mirror->uid();
      if (!matches && uid != matchUID_ && uid != pinningUID_) continue;
      auto rows = dataObjectsForContacts({card}, false, *this);
      if (matches) rows = filterRows(rows, postRows);
      toAdd += rows;
    } else if (auto bookMirror = std::dynamic_pointer_cast<SyncableBookMO>(record)) {
      const QString path = bookMirror->containerPathToServiceUID();
      if (combine_) identicalItemProcessor_->removeExcludedItemsInContainerPathUID(path);
      mapContainerToRows_.insert(path, {});
      for (const auto& row : findExistingDataObjectsWithContainerPathUID(path)) addDelete(row);
      toAdd.removeIf(
          [&](const DataSourceObjectPtr& row) { return row->containerPathUID() == path; });
      auto book = bookMirror->realObjectData();
      if (!book || !book->subscribedTo() || !(book->isVisibleAndChecked() || includeUnchecked_))
        continue;
      const auto predicates = effectiveDBPredicate(book, *this, main);
      auto cards = fetchDBEntities(predicates.dbFetchPredicate, main);
      if (predicates.postDbObjsPredicate)
        cards.removeIf([&](const std::shared_ptr<ContactMO>& card) {
          try {
            return !predicates.postDbObjsPredicate->evaluate(
                basis::KeyValue(basis::KeyValueObject(card)));
          } catch (const basis::Exception&) {
            return true;
          }
        });
      toAdd += filterRows(dataObjectsForContacts(cards, false, *this), postRows);
    }
  }
  if (fullCheck)
    for (const auto& row : dataObjects_)
      if (!row->contact()) addDelete(row);
  if (combine_) {
    identicalItemProcessor_->setName(name_);
    const auto visible = visibleContainersPredicate(*this, main);
    const auto delta = identicalItemProcessor_->processDeltaChange(
        toAdd, toDelete, dataObjects_, visible ? visible->visibleContainerPathUIDs : std::nullopt);
    QSet<const DataSourceObject*> removed;
    for (const auto& row : delta.removedItems) removed.insert(row.get());
    toAdd.removeIf([&](const DataSourceObjectPtr& row) { return removed.contains(row.get()); });
    for (const auto& row : delta.removedItems) addDelete(row);
    for (const auto& row : delta.addedItems)
      if (!toAdd.contains(row)) toAdd.append(row);
  }
  if (!toAdd.isEmpty() || !toDelete.isEmpty()) {
    notifySourceObjectsWillReplace(publication);
    // Row equality: the same path or the same card (a card has one mirror); looked up,
    // not compared pairwise.
    QSet<QString> deletedPaths;
    QSet<const SyncableContactMO*> deletedMirrors;
    for (const auto& row : toDelete) {
      deletedPaths.insert(row->pathUID());
      if (row->syncableObject()) deletedMirrors.insert(row->syncableObject().get());
    }
    DataSourceObjects removed;
    dataObjects_.removeIf([&](const DataSourceObjectPtr& row) {
      const bool gone =
          deletedPaths.contains(row->pathUID()) ||
          (row->syncableObject() && deletedMirrors.contains(row->syncableObject().get()));
      if (gone) removed.append(row);
      return gone;
    });
    updateHashMaps(toAdd, toDelete);
    // The kept rows are still in order unless an order they sort by moved.
    const bool inPlace = !combine_ && !containerOrderChanged && !maintainTagSortOrderDict_ &&
                         internalSortDescriptors_ && !internalSortDescriptors_->isEmpty();
    if (inPlace) {
      placeChangedRows(toAdd, removed + toDelete);
    } else {
      dataObjects_ += toAdd;
      invalidateDataObjectSortAndHashes(true);
      reloadTagSortOrderDict();
      sortDataObjects();
    }
    notifySourceObjectsOfAdds(toAdd, toDelete, reason, false, publication);
    notifySourceObjectsDidReplace(publication);
  } else if (publication->deliveryPolicy() == DataSourcePublicationDeliveryPolicy::always) {
    notifySourceObjectsOfAdds(DataSourceObjects{}, DataSourceObjects{}, reason, false, publication);
  }
  if (!containersQuiet) subscribedContainersChanged();
}

void DataSource::userDidAddItems(const QStringList& pathUIDs, const QStringList& uids) {
  auto publication = makeExternalPublication(DataSourcePublicationKind::edit);
  if (active_) notifyUserDidAdd(pathUIDs, uids, publication);
  publication->closeRegistration();
}

void DataSource::serviceExclusionsDidChange(const QStringList& serviceUIDs) {
  notifySourceContainerCollectionExclusionModeChanged(serviceUIDs);
}

void DataSource::visibleContainersChanged(bool notifyEvenWhenSuppressed) {
  if (!suppressContainerNotes_) {
    invalidateVisibleContainersPredicate();
    subscribedContainersChanged();
  } else if (notifyEvenWhenSuppressed) {
    subscribedContainersChanged();
  }
}

void DataSource::subscribedContainersChanged() {
  auto publication = makeExternalPublication(DataSourcePublicationKind::containers);
  notifySourceContainersChanged(publication);
  publication->closeRegistration();
}

void DataSource::containerSortOrderChanged() {
  logDebug(
      [&] { return QStringLiteral("datasource: (%1) container sort order changed").arg(name_); });
  auto publication = makeExternalPublication(DataSourcePublicationKind::sortOrder);
  notifySourceContainerSortOrderChanged(publication);
  publication->closeRegistration();
}

void DataSource::timeFormatChanged() {
  notifySourceCalendarChanged();
}

void DataSource::addContainer(const std::shared_ptr<BookMO>& book) {
  if (!active_ || !book) return;
  invalidateVisibleContainersPredicate();
  std::weak_ptr<DataSource> weak = shared_from_this();
  std::shared_ptr<SyncableObjectMO> mirror = book->realSyncableInfo();
  basis::DispatchQueue::main().async([weak, mirror] {
    if (auto self = weak.lock(); self && mirror) self->syncableObjectsDidChange({mirror}, 2);
  });
}

void DataSource::removeContainer(const std::shared_ptr<BookMO>& book) {
  addContainer(book);
}

void DataSource::addService(const std::shared_ptr<RemoteServiceMO>& service) {
  if (!active_ || !service) return;
  invalidateVisibleContainersPredicate();
  bool subscribed = false;
  for (const auto& mirror :
       service->ownedContainersWithFilter(ContainerSubscriptionFilterType::all))
    if (auto book = mirror->realObjectData(); book && book->subscribedTo()) subscribed = true;
  performRefresh();
  if (subscribed) {
    std::weak_ptr<DataSource> weak = shared_from_this();
    basis::DispatchQueue::main().async([weak] {
      if (auto self = weak.lock()) self->subscribedContainersChanged();
    });
  }
}

void DataSource::removeService(const std::shared_ptr<RemoteServiceMO>&) {
  if (!active_) return;
  invalidateVisibleContainersPredicate();
  performRefresh();
  std::weak_ptr<DataSource> weak = shared_from_this();
  basis::DispatchQueue::main().asyncAfter(0.2, [weak] {
    if (auto self = weak.lock()) self->subscribedContainersChanged();
  });
}

namespace {
template <class Hook>
void tellRows(const DataSourceObjects& rows, Hook hook) {
  const auto copy = rows;
  for (const auto& row : copy) ((*row).*hook)();
}
} // namespace

void DataSource::colorsChanged() {
  tellRows(dataObjects_, &DataSourceObject::colorsChanged);
}
void DataSource::defaultFontChanged() {
  tellRows(dataObjects_, &DataSourceObject::fontChanged);
}
void DataSource::defaultFormatsChanged() {
  tellRows(dataObjects_, &DataSourceObject::formatsChanged);
}
void DataSource::customColumnsChanged() {
  tellRows(dataObjects_, &DataSourceObject::customChanged);
}

// ---- Finding rows

QHash<QString, DataSourceObjects> DataSource::existingDataObjectsWithContainerPathUID(
    const std::optional<QString>& containerPath) const {
  if (!containerPath) return {};
  return mapContainerToRows_.value(*containerPath);
}

DataSourceObjects DataSource::findExistingDataObjectsWithUID(
    const QString& uid, const std::optional<QString>& containerPath) const {
  const auto indexed = existingDataObjectsWithContainerPathUID(containerPath).value(uid);
  if (!indexed.isEmpty()) return indexed;
  if (!containerPath) return {};
  // The rows are sorted by uid: find the run of equal uids by halving.
  const auto& all = allObjectsIncludingCombined_;
  auto lower = std::lower_bound(
      all.begin(), all.end(), uid,
      [](const DataSourceObjectPtr& row, const QString& u) { return row->uid() < u; });
  DataSourceObjects run;
  for (auto it = lower; it != all.end() && (*it)->uid() == uid; ++it)
    if ((*it)->containerPathUID() == *containerPath && !(*it)->isExcludedAsIdentical())
      run.append(*it);
  if (run.size() < 2) return run;
  QHash<QString, long long> order;
  long long next = 0;
  for (const auto& row : dataObjects_)
    if (row->uid() == uid && row->containerPathUID() == *containerPath &&
        !row->isExcludedAsIdentical()) {
      if (!row->pathUID().isEmpty() && !order.contains(row->pathUID()))
        order.insert(row->pathUID(), next);
      ++next;
    }
  std::stable_sort(run.begin(), run.end(), [&](const auto& a, const auto& b) {
    return order.value(a->pathUID(), kNilNumberThatSortsLast) <
           order.value(b->pathUID(), kNilNumberThatSortsLast);
  });
  return run;
}

DataSourceObjects DataSource::findExistingDataObjectsWithUIDIncludingExcluded(
    const QString& uid, const std::optional<QString>& containerPath) {
  auto out = findExistingDataObjectsWithUID(uid, containerPath);
  if (combine_ && identicalItemProcessor_ && containerPath)
    for (const auto& row : identicalItemProcessor_->allExcludedItems())
      if (row->uid() == uid && row->containerPathUID() == *containerPath) out.append(row);
  return out;
}

DataSourceObjects DataSource::findExistingDataObjectsWithSyncableManagedObjectID(
    const store::ObjectID& id) const {
  const auto indexed = mapSyncableIDToRows_.value(id);
  if (!indexed.isEmpty()) return indexed;
  DataSourceObjects out;
  for (const auto& row : allObjectsIncludingCombined_)
    if (row->syncableManagedObjectID() && *row->syncableManagedObjectID() == id) out.append(row);
  return out;
}

} // namespace zentact
