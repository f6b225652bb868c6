#include "DataSource.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Preferences/Preferences.h"
#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"

#include "VantoCore/Utilities/CRC.h"
#include "basis/tasks/TaskHandle.h"

#include <algorithm>
#include <limits>

namespace zentact {

// ---- Starting a refresh

void DataSource::performRefresh() {
  if (!basis::DispatchQueue::isMainThread()) {
    std::weak_ptr<DataSource> weak = shared_from_this();
    basis::DispatchQueue::main().async([weak] {
      if (auto self = weak.lock()) self->performRefresh();
    });
    return;
  }
  if (!active_) return;
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  const std::int64_t generation = (datasourceGeneration() + 1) % largest;
  setDatasourceGeneration(generation);
  isRefreshing_ = true;
  auto publication = makePublication(
      DataSourcePublicationKind::refresh,
      std::make_shared<ZentactDataSourcePublicationPayload>(ContactExternalPublication{}),
      DataSourcePublicationDeliveryPolicy::whenChanged, DataSourcePublicationFanout::fullRefresh);
  auto snapshot = std::make_shared<const DataSourceSnapshot>(
      *this, generation, currentAsyncOperationID(), publication);
  if (isUsingPrivateContext()) {
    std::weak_ptr<DataSource> weak = shared_from_this();
    basis::DispatchQueue::main().async([weak, snapshot] {
      auto self = weak.lock();
      if (!self) return;
      self->loadContainerSortOrderDict();
      self->refreshQueue_.async([weak, snapshot] {
        if (auto again = weak.lock()) again->refreshDataWithRefreshID(snapshot);
      });
    });
    return;
  }
  loadContainerSortOrderDict();
  refreshDataWithRefreshID(snapshot);
}

bool DataSource::hasQueuedRefreshRequests(const QString&, std::int64_t refreshID) {
  return isUsingPrivateContext() && refreshID != datasourceGeneration();
}

void DataSource::closeAbandonedRefreshPublication(const DataSourcePublicationPtr& publication) {
  if (basis::DispatchQueue::isMainThread()) {
    publication->closeRegistration();
    return;
  }
  basis::DispatchQueue::main().async([publication] { publication->closeRegistration(); });
}

void DataSource::abandonRefresh(const DataSourceSnapshotPtr& snapshot, bool) {
  cancelAsyncCompletionIfMatchesOperationID(snapshot->asyncRefreshOperationID());
  closeAbandonedRefreshPublication(snapshot->publication());
}

void DataSource::refreshDataWithRefreshID(const DataSourceSnapshotPtr& snapshot) {
  const auto generation = snapshot->datasourceGeneration();
  if (hasQueuedRefreshRequests(QStringLiteral("entry"), generation)) {
    closeAbandonedRefreshPublication(snapshot->publication());
    return;
  }
  std::weak_ptr<DataSource> weak = shared_from_this();
  basis::DispatchQueue::main().async([weak, snapshot] {
    if (auto self = weak.lock()) {
      self->notifySourceObjectsRefreshStarted(snapshot->publication());
      snapshot->publication()->completeFanout();
    } else {
      closeAbandonedRefreshPublication(snapshot->publication());
    }
  });
  const auto context = dataSourceContext();
  if (isUsingPrivateContext())
    context->perform([weak, snapshot] {
      if (auto self = weak.lock()) self->refreshFetch(snapshot);
    });
  else
    context->performAndWait([&] { refreshFetch(snapshot); });
}

void DataSource::refreshFetch(const DataSourceSnapshotPtr& snapshot) {
  const auto generation = snapshot->datasourceGeneration();
  auto stale = [&](const char* label) {
    if (!hasQueuedRefreshRequests(QString::fromLatin1(label), generation)) return false;
    abandonRefresh(snapshot, true);
    return true;
  };
  if (stale("fetch")) return;
  const auto context = dataSourceContext();
  if (isUsingPrivateContext()) context->reset();
  if (stale("reset")) return;

  QList<std::shared_ptr<ContactMO>> cards;
  if (const auto pinned = snapshot->pinningObjectUID(); pinned && !pinned->isEmpty()) {
    cards = fetchChildObjectsWithUID(*pinned, context);
  } else {
    const auto predicates = getRefreshedPrePostPredicates(context, *snapshot);
    if (stale("predicates")) return;
    bool failed = false;
    cards = fetchDBEntities(predicates.dbFetchPredicate, context, 0, &failed);
    if (stale("fetched")) return;
    if (failed) {
      // A refresh that cannot read its cards keeps the rows of the last good one.
      abandonRefresh(snapshot, true);
      if (basis::DispatchQueue::isMainThread()) {
        if (snapshot->datasourceGeneration() == datasourceGeneration()) isRefreshing_ = false;
      }
      return;
    }
    if (predicates.postDbObjsPredicate) {
      bool logged = false;
      cards.removeIf([&](const std::shared_ptr<ContactMO>& card) {
        try {
          return !predicates.postDbObjsPredicate->evaluate(
              basis::KeyValue(basis::KeyValueObject(card)));
        } catch (const basis::Exception& e) {
          if (!logged) {
            logged = true;
            logWarn([&] {
              return QStringLiteral("datasource: (%1) card predicate failed, card left out: %2")
                  .arg(name_, e.message());
            });
          }
          return true;
        }
      });
    }
  }
  if (stale("filtered")) return;
  if (const auto extra = snapshot->matchObjectUIDAdditionally(); extra && !extra->isEmpty())
    for (const auto& card : fetchChildObjectsWithUID(*extra, context))
      if (!cards.contains(card)) cards.append(card);
  if (stale("additional")) return;
  auto rows = dataObjectsForContacts(cards, false, *snapshot);
  if (stale("rows")) return;
  rows = collapsingDuplicateContactPaths(filterRows(rows, effectivePostDataObjectPredicate()));
  std::optional<DataSourceObjects> hidden;
  if (snapshot->combineIdenticalItems()) {
    auto visible = snapshot->visibleContainerPathUIDs();
    if (!visible) visible = visibleContainerPathUIDs(context);
    if (stale("identical")) return;
    DataSourceIdenticalItemProcessor processor(
        name_, [visible](const DataSourceObjects& candidates,
                         const DataSourceIdenticalItemProcessor::VisibleContainers&) {
          return DataSourceIdenticalItemProcessor::selectItemToKeep(candidates, visible);
        });
    const auto excluded = processor.processIdenticalItems(rows, visible);
    QSet<const DataSourceObject*> drop;
    for (const auto& row : excluded) drop.insert(row.get());
    rows.removeIf([&](const DataSourceObjectPtr& row) { return drop.contains(row.get()); });
    hidden = excluded;
  }
  if (stale("finish")) return;
  if (isUsingPrivateContext()) {
    std::weak_ptr<DataSource> weak = shared_from_this();
    auto stop = [weak, generation] {
      auto self = weak.lock();
      return !self || self->hasQueuedRefreshRequests(QStringLiteral("switch"), generation);
    };
    switchDataSourceObjects(rows, std::nullopt, hidden, mainContext(), false, false, stop,
                            snapshot->combineIdenticalItems(),
                            [weak, snapshot](SwitchResult moved) {
                              if (auto self = weak.lock())
                                self->finishedRefreshing(moved.rows, moved.identical, snapshot);
                              else
                                closeAbandonedRefreshPublication(snapshot->publication());
                            });
    return;
  }
  finishedRefreshing(rows, hidden, snapshot);
}

void DataSource::finishedRefreshing(DataSourceObjects rows,
                                    const std::optional<DataSourceObjects>& hidden,
                                    const DataSourceSnapshotPtr& snapshot) {
  const auto& publication = snapshot->publication();
  if (hasQueuedRefreshRequests(QStringLiteral("install"), snapshot->datasourceGeneration())) {
    abandonRefresh(snapshot, true);
    return;
  }
  const bool changedMeanwhile =
      isUsingPrivateContext() && !listeners_.isEmpty() &&
      snapshot->datasourceChangeGeneration() != datasourceChangeGeneration();
  if (changedMeanwhile) {
    closeAbandonedRefreshPublication(publication);
    performRefresh();
    return;
  }
  std::optional<DataSourceFullRefreshDiffResult> diff;
  if (automaticDiffs_) diff = fullRefreshDiffResult(dataObjects_, rows);
  const bool nothingChanged =
      diff && diff->addedObjects.isEmpty() && diff->deletedObjects.isEmpty();
  if (!nothingChanged) {
    notifySourceObjectsWillReplace(publication);
    installRows(std::move(rows), hidden);
  }
  if (snapshot->datasourceGeneration() == datasourceGeneration()) isRefreshing_ = false;
  if (nothingChanged) {
    if (asyncOperation_)
      notifySourceObjectsOfAdds(DataSourceObjects{}, DataSourceObjects{}, 3, true, publication);
  } else if (!diff) {
    notifySourceObjectsOfAdds(dataObjects_, std::nullopt, 3, true, publication);
    notifySourceObjectsDidReplace(publication);
  } else {
    notifySourceObjectsOfAdds(diff->addedObjects, diff->deletedObjects, 3, true, publication);
    notifySourceObjectsDidReplace(publication);
  }
  publication->completeFanout();
  if (postRefreshCompletionBlock) {
    auto block = std::exchange(postRefreshCompletionBlock, nullptr);
    block();
  }
}

void DataSource::installRows(DataSourceObjects rows,
                             const std::optional<DataSourceObjects>& hidden) {
  dataObjects_ = std::move(rows);
  reloadTagSortOrderDict();
  sortDataObjects();
  identicalItemProcessor_->clearAllTracking();
  if (combine_) {
    identicalItemProcessor_->setName(name_);
    identicalItemProcessor_->updateTracking(hidden.value_or(DataSourceObjects{}));
  }
  mapContainerToRows_.clear();
  invalidateDataObjectSortAndHashes(true);
}

QList<std::shared_ptr<ContactMO>> DataSource::fetchChildObjectsWithUID(
    const QString& uid, const store::ManagedObjectContextPtr& context) {
  QList<std::shared_ptr<ContactMO>> cards;
  const auto mirrors = Queries::syncableChildenForUID(uid, nullptr, false, context);
  for (const auto& mirror : mirrors.value_or(QList<std::shared_ptr<SyncableContactMO>>{}))
    if (auto card = mirror->realObjectData(); card && !cards.contains(card)) cards.append(card);
  return cards;
}

// ---- Sorting

void DataSource::sortDataObjects() {
  if (!internalSortDescriptors_ || internalSortDescriptors_->isEmpty()) return;
  loadContainerSortOrderDict();
  auto sortWith = [&](const QList<predicate::SortDescriptor>& descriptors) {
    QList<basis::KeyValue> values;
    values.reserve(dataObjects_.size());
    for (const auto& row : dataObjects_) values.append(basis::KeyValue(basis::KeyValueObject(row)));
    const auto sorted = predicate::sortedArray(values, descriptors);
    DataSourceObjects out;
    out.reserve(sorted.size());
    for (const auto& value : sorted)
      out.append(std::static_pointer_cast<DataSourceObject>(value.objectIf()));
    dataObjects_ = out;
  };
  try {
    sortWith(*internalSortDescriptors_);
  } catch (const basis::Exception& e) {
    logError([&] {
      return QStringLiteral("Sort failed with exception: %1. Falling back to basic sort.")
          .arg(e.message());
    });
    QList<predicate::SortDescriptor> fallback;
    for (const auto& d : *internalSortDescriptors_) {
      const bool smart =
          d.selectorName() == QLatin1String("caseInsensitiveSmartCompare:") ||
          d.selectorName() == QLatin1String("localizedCaseAndDiacriticInsensitiveCompare:");
      fallback.append(smart ? predicate::SortDescriptor(d.keyPath(), d.ascending(),
                                                        QStringLiteral("caseInsensitiveCompare:"))
                            : d);
    }
    sortWith(fallback);
  }
}

void DataSource::resortData() {
  if (!active_) return;
  auto publication = makeExternalPublication(DataSourcePublicationKind::sortOrder);
  notifySourceObjectsWillReplace(publication);
  sortDataObjects();
  notifySourceObjectsDidSort(publication);
  notifySourceObjectsDidReplace(publication);
  publication->closeRegistration();
}

// ---- Rows for cards

DataSourceObjects DataSource::dataObjectsForContacts(const QList<std::shared_ptr<ContactMO>>& cards,
                                                     bool asStrongReference,
                                                     const DataSourceSnapshotProtocol& snapshot) {
  const bool merged = snapshot.combineIdenticalItems();
  auto self = shared_from_this();
  DataSourceObjects rows;
  rows.reserve(cards.size());
  for (const auto& card : cards) {
    auto mirror = card->realSyncableInfo();
    if (!mirror) continue;
    auto row = DataSourceObject::make(self, mirror, merged);
    if (asStrongReference) row->setStrongRefToTempDataSource(self);
    rows.append(row);
  }
  return rows;
}

DataSourceObjects DataSource::dataObjectsForContacts(
    const QList<std::shared_ptr<ContactMO>>& cards, bool combineIdenticalItems,
    const store::ManagedObjectContextPtr& context) {
  auto temporary = make();
  temporary->setDataSourceContext(context ? context : mainContext());
  temporary->setIncludeUncheckedContainers(true);
  temporary->setCombineIdenticalItems(combineIdenticalItems);
  return temporary->dataObjectsForContacts(cards, true, *temporary);
}

DataSourceObjects DataSource::collapsingDuplicateContactPaths(const DataSourceObjects& rows) const {
  DataSourceObjects result;
  result.reserve(rows.size());
  QHash<QString, qsizetype> positions;
  positions.reserve(rows.size());
  auto hasServerMapping = [](const DataSourceObjectPtr& row) {
    return row->syncableObject() && row->syncableObject()->remoteObject();
  };
  auto log = [&](const DataSourceObjectPtr& dropped, const DataSourceObjectPtr& kept,
                 bool becauseServerMapping) {
    const QString nil = QStringLiteral("<nil>");
    auto idText = [&](const DataSourceObjectPtr& row) {
      return row->syncableManagedObjectID() ? row->syncableManagedObjectID()->uriRepresentation()
                                            : nil;
    };
    auto cardText = [&](const DataSourceObjectPtr& row) {
      auto card = row->contact();
      return card ? card->objectID().uriRepresentation() : nil;
    };
    auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    logError([&] {
      const auto book =
          kept->syncableObject() ? kept->syncableObject()->parentContainer() : nullptr;
      const auto bookMirror = book ? book->realSyncableInfo() : nullptr;
      const QString containerUID =
          bookMirror && !bookMirror->uid().isEmpty() ? bookMirror->uid() : nil;
      return QStringLiteral("datasource: (") + name_ +
             QStringLiteral(
                 ") collapsing a second contact row with the same path before "
                 "publication; ") +
             (becauseServerMapping ? QStringLiteral("keeping the row with the server mapping")
                                   : QStringLiteral("keeping the first row in publication order")) +
             QStringLiteral("; pathUID=") + kept->pathUID() +
             QStringLiteral(" keptSyncableObjectID=") + idText(kept) +
             QStringLiteral(" droppedSyncableObjectID=") + idText(dropped) +
             QStringLiteral(" keptContactObjectID=") + cardText(kept) +
             QStringLiteral(" droppedContactObjectID=") + cardText(dropped) +
             QStringLiteral(" containerUID=") + containerUID + QStringLiteral(" keptHasRemote=") +
             flag(hasServerMapping(kept)) + QStringLiteral(" droppedHasRemote=") +
             flag(hasServerMapping(dropped)) + QStringLiteral(" samePointer=") +
             flag(dropped == kept);
    });
  };
  for (const auto& row : rows) {
    if (row->pathUID().isEmpty()) {
      result.append(row);
      continue;
    }
    auto found = positions.constFind(row->pathUID());
    if (found == positions.cend()) {
      positions.insert(row->pathUID(), result.size());
      result.append(row);
      continue;
    }
    auto& kept = result[*found];
    const bool keptMapped = hasServerMapping(kept), laterMapped = hasServerMapping(row);
    if (!keptMapped && laterMapped) {
      log(kept, row, true);
      kept = row;
    } else {
      log(row, kept, keptMapped && !laterMapped);
    }
  }
  return result;
}

// ---- Moving rows between contexts

namespace {
std::optional<DataSourceObjects> switchObjectList(const std::optional<DataSourceObjects>& rows,
                                                  const store::ManagedObjectContextPtr& target,
                                                  bool createCopy,
                                                  const std::function<bool()>& stop,
                                                  bool includeMissingItems, bool deletedMode,
                                                  bool targetIsMain, bool merged, bool* stopped) {
  *stopped = false;
  if (!rows) return std::nullopt;
  DataSourceObjects result;
  auto convert = [&](const DataSourceObjectPtr& row, DataSourceObjects* out) {
    const auto& mirror = row->syncableObject();
    if (mirror && mirror->managedObjectContext() == target.get() && !row->hasIdenticalItems()) {
      if (mirror->realObjectData() || deletedMode)
        if (out) out->append(row);
      return;
    }
    if (!row->syncableManagedObjectID()) {
      if (deletedMode && createCopy && out)
        out->append(DataSourceObject::makeDeletedWithoutSyncableObject(*row));
      return;
    }
    if (stop && stop()) return;
    auto object = target->existingObject(*row->syncableManagedObjectID());
    auto fetched = std::dynamic_pointer_cast<SyncableContactMO>(object);
    if (!fetched) {
      if (includeMissingItems && out)
        out->append(deletedMode && createCopy
                        ? DataSourceObject::makeDeletedWithoutSyncableObject(*row)
                        : row);
      return;
    }
    if (!targetIsMain) target->refresh(fetched, true);
    if (fetched->realObjectData()) {
      if (createCopy) {
        if (out) {
          auto ds = row->dataSource();
          out->append(ds ? DataSourceObject::make(ds, fetched, merged) : row);
        }
      } else {
        row->updateDBObject(fetched);
        if (out) out->append(row);
      }
      return;
    }
    if (!deletedMode) return;
    if (createCopy) {
      if (out) out->append(DataSourceObject::makeDeleted(*row, fetched));
    } else {
      row->updateDBObject(fetched);
      if (out) out->append(row);
    }
  };
  for (const auto& row : *rows) convert(row, &result);
  if (stop && stop()) {
    *stopped = true;
    return std::nullopt;
  }
  // The hidden copies linked to each row follow it into the target context.
  for (const auto& row : result)
    for (const auto& linked : row->allIdenticalItems()) convert(linked, nullptr);
  return result;
}
} // namespace

void DataSource::switchDataSourceObjects(const DataSourceObjects& rows,
                                         const std::optional<DataSourceObjects>& deleted,
                                         const std::optional<DataSourceObjects>& identical,
                                         const store::ManagedObjectContextPtr& target,
                                         bool includeMissingItems, bool createCopy,
                                         std::function<bool()> stopCallback, bool merged,
                                         std::function<void(SwitchResult)> completion) {
  target->perform([=] {
    const bool targetIsMain = target == mainContext();
    bool stopped = false;
    const auto movedDeleted = switchObjectList(deleted, target, createCopy, stopCallback, true,
                                               true, targetIsMain, merged, &stopped);
    if (stopCallback && stopCallback()) {
      completion({});
      return;
    }
    auto movedRows = switchObjectList(rows, target, createCopy, stopCallback, includeMissingItems,
                                      false, targetIsMain, merged, &stopped);
    if (stopped) movedRows = DataSourceObjects{};
    if (stopCallback && stopCallback()) {
      completion({});
      return;
    }
    auto movedIdentical =
        switchObjectList(identical, target, createCopy, stopCallback, includeMissingItems, false,
                         targetIsMain, merged, &stopped);
    if (stopped) movedIdentical.reset();
    completion({movedRows.value_or(DataSourceObjects{}), movedDeleted, movedIdentical});
  });
}

// ---- Full-refresh diff

quint64 DataSource::fullRefreshFingerprint(DataSourceObject& row) {
  const auto& sums = row.checkSumForModification();
  quint64 h = 0xcbf29ce484222325ULL;
  auto fold = [&](quint64 x) { h = (h ^ x) * 0x100000001b3ULL; };
  QStringList keys = sums.keys();
  std::sort(keys.begin(), keys.end());
  for (const auto& key : keys) {
    fold(CRC::checksumForString(key));
    fold(CRC::checksumForString(sums.value(key)));
  }
  return h;
}

std::optional<DataSourceFullRefreshDiffResult> DataSource::fullRefreshDiffResult(
    const DataSourceObjects& previous, const DataSourceObjects& refreshed) {
  const auto old = fullRefreshDiffSnapshot_;
  DataSourceFullRefreshDiffSnapshot fresh;
  for (const auto& row : refreshed) {
    fresh.orderedIDs.append(row->pathUID());
    fresh.fingerprintsByID.insert(row->pathUID(), fullRefreshFingerprint(*row));
  }
  fullRefreshDiffSnapshot_ = fresh;
  if (!old) return std::nullopt;
  DataSourceFullRefreshDiffResult result;
  if (old->fingerprintsByID.isEmpty() && fresh.fingerprintsByID.isEmpty()) return result;
  QSet<QString> deletedIDs, addedIDs;
  for (auto it = old->fingerprintsByID.cbegin(); it != old->fingerprintsByID.cend(); ++it) {
    auto now = fresh.fingerprintsByID.constFind(it.key());
    if (now == fresh.fingerprintsByID.cend()) {
      deletedIDs.insert(it.key());
    } else if (*now != *it) {
      deletedIDs.insert(it.key());
      addedIDs.insert(it.key());
    }
  }
  for (auto it = fresh.fingerprintsByID.cbegin(); it != fresh.fingerprintsByID.cend(); ++it)
    if (!old->fingerprintsByID.contains(it.key())) addedIDs.insert(it.key());
  if (deletedIDs.isEmpty() && addedIDs.isEmpty()) return result;
  for (const auto& row : previous)
    if (deletedIDs.contains(row->pathUID())) result.deletedObjects.append(row);
  for (const auto& row : refreshed)
    if (addedIDs.contains(row->pathUID())) result.addedObjects.append(row);
  return result;
}

// ---- Asynchronous refresh

std::optional<QString> DataSource::currentAsyncOperationID() const {
  if (!asyncOperation_) return std::nullopt;
  return asyncOperation_->id.toString();
}

basis::Task<DataSourceAsyncRefreshResult> DataSource::asyncRefreshResult() {
  auto self = shared_from_this();
  co_await basis::resumeOn(basis::DispatchQueue::main());
  self->cancelAsyncCompletion();
  auto start = [self](basis::CheckedContinuation<DataSourceAsyncRefreshResult> continuation) {
    self->asyncOperation_ = AsyncOperation{basis::Uuid::random(), std::move(continuation)};
    self->performRefresh();
  };
  co_return co_await basis::withCheckedContinuation<DataSourceAsyncRefreshResult>(std::move(start));
}

basis::Task<DataSourceObjects> DataSource::asyncRefresh() {
  auto result = co_await asyncRefreshResult();
  co_return result.dataObjects;
}

void DataSource::performAsyncRefreshReturningResult(
    std::function<void(DataSourceAsyncRefreshResult)> completion) {
  auto self = shared_from_this();
  auto run = [](std::shared_ptr<DataSource> dataSource,
                std::function<void(DataSourceAsyncRefreshResult)> done) -> basis::Task<void> {
    auto result = co_await dataSource->asyncRefreshResult();
    if (done) done(std::move(result));
  };
  basis::detach(run(self, std::move(completion)), basis::DispatchQueue::main());
}

void DataSource::performAsyncRefresh(std::function<void(DataSourceObjects)> completion) {
  performAsyncRefreshReturningResult([completion](DataSourceAsyncRefreshResult result) {
    if (completion) completion(std::move(result.dataObjects));
  });
}

void DataSource::cancelAsyncCompletion() {
  if (!asyncOperation_) return;
  auto operation = std::move(*asyncOperation_);
  asyncOperation_.reset();
  operation.continuation.resume(
      DataSourceAsyncRefreshResult{{}, DataSourceAsyncRefreshDisposition::cancelled});
}

void DataSource::cancelAsyncCompletionIfMatchesOperationID(const std::optional<QString>& id) {
  if (!id) return;
  if (!basis::DispatchQueue::isMainThread()) {
    std::weak_ptr<DataSource> weak = shared_from_this();
    basis::DispatchQueue::main().async([weak, id] {
      if (auto self = weak.lock()) self->cancelAsyncCompletionIfMatchesOperationID(id);
    });
    return;
  }
  if (asyncOperation_ && asyncOperation_->id.toString() == *id) cancelAsyncCompletion();
}

void DataSource::completeRefreshWithData(const std::optional<DataSourceObjects>& rows) {
  if (!asyncOperation_) return;
  auto operation = std::move(*asyncOperation_);
  asyncOperation_.reset();
  operation.continuation.resume(DataSourceAsyncRefreshResult{
      rows.value_or(DataSourceObjects{}), DataSourceAsyncRefreshDisposition::completed});
}

// ---- One-shot search

DataSourceObjects DataSource::dataObjectsForContactsMatchingString(
    const std::optional<QString>& text, DataSourceSearchType type, bool searchTitleOnly,
    const std::shared_ptr<BookMO>& container, const std::function<void(DataSource&)>& configure,
    const store::ManagedObjectContextPtr& context) {
  auto temporary = make();
  if (context) temporary->setDataSourceContext(context);
  temporary->setName(QStringLiteral("ContactSearchByString"));
  temporary->setActive(true);
  temporary->setIncludeHiddenContainers(true);
  temporary->setIncludeUncheckedContainers(!container);
  if (text) temporary->setSearchString(*text, type, searchTitleOnly);
  if (configure) configure(*temporary);
  const auto fetchContext = temporary->dataSourceContext();
  const auto predicates = temporary->effectiveDBPredicate(container, *temporary, fetchContext);
  if (!predicates.dbFetchPredicate) return {};
  auto cards = temporary->fetchDBEntities(predicates.dbFetchPredicate, fetchContext);
  if (predicates.postDbObjsPredicate) {
    try {
      cards.removeIf([&](const std::shared_ptr<ContactMO>& card) {
        return !predicates.postDbObjsPredicate->evaluate(
            basis::KeyValue(basis::KeyValueObject(card)));
      });
    } catch (const basis::Exception&) {
      return {};
    }
  }
  return temporary->dataObjectsForContacts(cards, true, *temporary);
}

} // namespace zentact
