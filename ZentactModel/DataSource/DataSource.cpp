#include "DataSource.h"

#include "DataSourceController.h"
#include "DataSourceObjectAttribute.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Preferences/Preferences.h"
#include "ZentactModel/Shared/Utilities/ContactDateParser.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "ZentactModel/Store/DBController.h"
#include "ZentactModel/Tags/TagSorting.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <algorithm>

namespace zentact {

namespace {
// The registry: used from the main thread.
QList<std::shared_ptr<DataSource>>& registry() {
  static QList<std::shared_ptr<DataSource>> dataSources;
  return dataSources;
}
std::mutex mainContextMutex;
store::ManagedObjectContextPtr mainContextOverride;
} // namespace

// ---- Snapshot

DataSourceSnapshot::DataSourceSnapshot(const DataSource& dataSource, std::int64_t refreshID,
                                       std::optional<QString> asyncRefreshOperationID,
                                       DataSourcePublicationPtr publication)
    : generation_(refreshID),
      changeGeneration_(dataSource.datasourceChangeGeneration()),
      operationID_(std::move(asyncRefreshOperationID)),
      publication_(std::move(publication)),
      calendar_(dataSource.calendar()),
      includeHidden_(dataSource.includeHiddenContainers()),
      includeUnchecked_(dataSource.includeUncheckedContainers()),
      includeDisabled_(dataSource.includeDisabledServices()),
      combine_(dataSource.combineIdenticalItems()),
      gmtAdjust_(dataSource.gmtAdjust()),
      matchUID_(dataSource.matchObjectUIDAdditionally()),
      pinningUID_(dataSource.pinningObjectUID()),
      tagPredicate_(dataSource.tagPredicate()),
      visible_(dataSource.visibleContainerPathUIDs()) {}

QString DataSourceSnapshot::description() const {
  return QStringLiteral("Generation: ") + QString::number(changeGeneration_);
}

std::optional<DataSourceAsyncRefreshDisposition> asyncRefreshDispositionFromRawValue(
    std::int64_t raw) {
  if (raw == 0) return DataSourceAsyncRefreshDisposition::completed;
  if (raw == 1) return DataSourceAsyncRefreshDisposition::cancelled;
  return std::nullopt;
}

predicate::PredicatePtr DataSourcePrePostPredicates::combinedPredicate() const {
  if (dbFetchPredicate && postDbObjsPredicate)
    return predicate::Predicate::andPredicate({dbFetchPredicate, postDbObjsPredicate});
  return dbFetchPredicate ? dbFetchPredicate : postDbObjsPredicate;
}

// ---- Creation and registry

DataSource::DataSource() : refreshQueue_(QStringLiteral("com.ostrel.dayvex.dataSource")) {
  calendar_ = basis::Calendar(basis::Calendar::Identifier::gregorian);
  calendar_.setLocale(basis::Locale::current());
  systemCalendar_ = basis::Calendar::current();
  systemCalendar_.setLocale(basis::Locale::current());
  dateFormatter_.setCalendar(calendar_);
  dateFormatter_.setTimeZone(calendar_.timeZone());
}

void DataSource::initialise() {
  std::weak_ptr<DataSource> weak = shared_from_this();
  identicalItemProcessor_ = std::make_unique<DataSourceIdenticalItemProcessor>(
      name_, [weak](const DataSourceObjects& rows,
                    const DataSourceIdenticalItemProcessor::VisibleContainers& visible) {
        auto visibleSet = visible;
        if (!visibleSet)
          if (auto self = weak.lock()) visibleSet = self->visibleContainerPathUIDs();
        return DataSourceIdenticalItemProcessor::selectItemToKeep(rows, visibleSet);
      });
}

std::shared_ptr<DataSource> DataSource::make() {
  auto dataSource = std::shared_ptr<DataSource>(new DataSource());
  dataSource->initialise();
  return dataSource;
}

DataSource::~DataSource() = default;

std::shared_ptr<DataSource> DataSource::createDataSource(
    const QString& name, const store::ManagedObjectContextPtr& context) {
  auto dataSource = make();
  dataSource->setName(name);
  if (context) dataSource->setDataSourceContext(context);
  registerGlobalDataSource(dataSource);
  return dataSource;
}

void DataSource::registerGlobalDataSource(const std::shared_ptr<DataSource>& dataSource) {
  if (!dataSource) return;
  dataSource->setActive(true);
  if (!registry().contains(dataSource)) registry().append(dataSource);
}

void DataSource::unregisterGlobalDataSource(const std::shared_ptr<DataSource>& dataSource) {
  registry().removeAll(dataSource);
}

void DataSource::destroyDataSource(const std::shared_ptr<DataSource>& dataSource) {
  if (!dataSource) return;
  dataSource->flushDataObjects();
  unregisterGlobalDataSource(dataSource);
}

QList<std::shared_ptr<DataSource>> DataSource::allDataSources() {
  return registry();
}

QList<std::shared_ptr<DataSource>> DataSource::dataSourcesWithNames(const QSet<QString>& names) {
  QList<std::shared_ptr<DataSource>> out;
  for (const auto& dataSource : registry())
    if (names.contains(dataSource->name())) out.append(dataSource);
  return out;
}

void DataSource::setMainContextOverride(const store::ManagedObjectContextPtr& context) {
  std::lock_guard lock(mainContextMutex);
  mainContextOverride = context;
}

store::ManagedObjectContextPtr DataSource::mainContext() {
  {
    std::lock_guard lock(mainContextMutex);
    if (mainContextOverride) return mainContextOverride;
  }
  auto controller = DBController::shared();
  return controller->isDBOpen() ? controller->mainQueueObjectContext() : nullptr;
}

const store::ManagedObjectContextPtr& DataSource::dataSourceContext() {
  if (!dataSourceContext_) dataSourceContext_ = mainContext();
  return dataSourceContext_;
}

bool DataSource::isUsingPrivateContext() {
  const auto& context = dataSourceContext();
  return context &&
         context->concurrencyType() == store::ManagedObjectContext::ConcurrencyType::PrivateQueue;
}

QString DataSource::description() const {
  return QStringLiteral("<DataSource %1>: %2, needsToRefreshDBPredicate: %3")
      .arg(QString::number(reinterpret_cast<quintptr>(this), 16), name_,
           QString::number(needsToRefreshDBPredicate_ ? 1 : 0));
}

// ---- Publications

EditPipelineSequenceClock& DataSource::editPipelineSequenceClock() {
  static EditPipelineSequenceClock clock;
  return clock;
}

DataSourcePublicationPtr DataSource::makePublication(
    DataSourcePublicationKind kind,
    std::shared_ptr<const DataSourcePublicationDomainPayload> domainPayload,
    DataSourcePublicationDeliveryPolicy deliveryPolicy, DataSourcePublicationFanout fanout) {
  DataSourcePublicationContext::Fields fields;
  fields.publicationID = EditPublicationID::random();
  fields.sequence = editPipelineSequenceClock().next();
  fields.kind = kind;
  fields.deliveryPolicy = deliveryPolicy;
  fields.domainPayload = std::move(domainPayload);
  fields.expectedFanoutCompletions = fanout == DataSourcePublicationFanout::fullRefresh ? 2 : 1;
  return std::make_shared<DataSourcePublicationContext>(std::move(fields));
}

DataSourcePublicationPtr DataSource::makePublication(DataSourcePublicationKind kind) {
  return makePublication(kind, nullptr, DataSourcePublicationDeliveryPolicy::whenChanged,
                         DataSourcePublicationFanout::single);
}

DataSourcePublicationPtr DataSource::makePublicationForChangeReason(DataSourceChangeReason reason) {
  return makePublication(publicationKindForChangeReason(reason));
}

DataSourcePublicationPtr DataSource::makeEditPublication(
    const std::optional<EditSessionID>& sessionID, const EditOperationID& operationID,
    DataSourcePublicationFanout fanout,
    const std::function<std::shared_ptr<const DataSourcePublicationDomainPayload>(
        EditPublicationID, EditPipelineSequence)>& makeDomainPayload) {
  DataSourcePublicationContext::Fields fields;
  fields.publicationID = EditPublicationID::random();
  fields.sequence = editPipelineSequenceClock().next();
  fields.domainPayload = makeDomainPayload(fields.publicationID, fields.sequence);
  fields.sessionID = sessionID;
  fields.operationID = operationID;
  fields.kind = DataSourcePublicationKind::edit;
  fields.deliveryPolicy = DataSourcePublicationDeliveryPolicy::always;
  fields.expectedFanoutCompletions = fanout == DataSourcePublicationFanout::fullRefresh ? 2 : 1;
  return std::make_shared<DataSourcePublicationContext>(std::move(fields));
}

DataSourcePublicationPtr DataSource::makeExternalPublication(DataSourcePublicationKind kind) {
  return makePublication(
      kind, std::make_shared<ZentactDataSourcePublicationPayload>(ContactExternalPublication{}),
      DataSourcePublicationDeliveryPolicy::whenChanged, DataSourcePublicationFanout::single);
}

DataSourcePublicationPtr DataSource::makeExternalPublicationForSyncableObjects(
    const QList<std::shared_ptr<SyncableObjectMO>>& records, DataSourceChangeReason reason) {
  ContactExternalPublication external;
  for (const auto& record : records) {
    auto card = std::dynamic_pointer_cast<SyncableContactMO>(record);
    if (!card) continue;
    const QString identity = card->objectID().uriRepresentation();
    if (card->realObjectData() && !retainedObjectHasBeenDeleted(*card))
      external.changedIdentities.insert(identity);
    else
      external.deletedIdentities.insert(identity);
  }
  return makePublication(publicationKindForChangeReason(reason),
                         std::make_shared<ZentactDataSourcePublicationPayload>(std::move(external)),
                         DataSourcePublicationDeliveryPolicy::whenChanged,
                         DataSourcePublicationFanout::single);
}

// ---- Settings

void DataSource::setSmartGroupDBPredicate(predicate::PredicatePtr p) {
  smartGroupDBPredicate_ = std::move(p);
  invalidatePredicate();
}
void DataSource::setSmartGroupPostDataObjectPredicate(predicate::PredicatePtr p) {
  smartGroupPostPredicate_ = std::move(p);
  invalidatePredicate();
}
void DataSource::setTagPostDataObjectPredicate(predicate::PredicatePtr p) {
  tagPostPredicate_ = std::move(p);
  invalidatePredicate();
}
void DataSource::setIncludeHiddenContainers(bool on) {
  if (includeHidden_ == on) return;
  includeHidden_ = on;
  invalidateVisibleContainersPredicate();
}
void DataSource::setIncludeUncheckedContainers(bool on) {
  if (includeUnchecked_ == on) return;
  includeUnchecked_ = on;
  invalidateVisibleContainersPredicate();
}
void DataSource::setIncludeDisabledServices(bool on) {
  if (includeDisabled_ == on) return;
  includeDisabled_ = on;
  invalidateVisibleContainersPredicate();
}
void DataSource::setCombineIdenticalItems(bool on) {
  if (combine_ == on) return;
  combine_ = on;
  invalidatePredicate();
}

void DataSource::setSearchString(const QString& text, DataSourceSearchType type,
                                 bool searchTitleOnly) {
  searchDBPredicate_ = searchDBPredicate(text, type, searchTitleOnly);
  invalidatePredicate();
}

void DataSource::setSearchStringUsingBestSearchType(const QString& text, bool searchTitleOnly) {
  searchDBPredicate_ = searchDBPredicateUsingBestSearchType(text, searchTitleOnly);
  invalidatePredicate();
}

std::optional<QList<predicate::SortDescriptor>> DataSource::sortDescriptors() const {
  if (!internalSortDescriptors_) return std::nullopt;
  auto out = *internalSortDescriptors_;
  if (!out.isEmpty()) out.removeLast();
  return out;
}

void DataSource::setSortDescriptors(const QList<predicate::SortDescriptor>& descriptors) {
  auto internal = descriptors;
  if (!internal.isEmpty()) internal.append(predicate::SortDescriptor(QStringLiteral("uid"), true));
  internalSortDescriptors_ = internal;
  maintainTagSortOrderDict_ = false;
  for (const auto& descriptor : descriptors)
    if (descriptor.keyPath() == DataSourceObjectAttribute::tagSort()) {
      maintainTagSortOrderDict_ = true;
      reloadTagSortOrderDict();
      break;
    }
}

void DataSource::copySettingsFromDataSource(const DataSource& other) {
  calendar_ = other.calendar_;
  dateFormatter_ = other.dateFormatter_;
  systemCalendar_ = other.systemCalendar_;
  systemDateFormatter_ = other.systemDateFormatter_;
  setIncludeHiddenContainers(other.includeHidden_);
  setIncludeUncheckedContainers(other.includeUnchecked_);
  setIncludeDisabledServices(other.includeDisabled_);
  gmtAdjust_ = other.gmtAdjust_;
  matchUID_ = other.matchUID_;
  pinningUID_ = other.pinningUID_;
  startOfDayToday_ = other.startOfDayToday_;
  combine_ = other.combine_;
  precacheLetters_ = other.precacheLetters_;
  tagPredicate_ = other.tagPredicate_;
  tagPostPredicate_ = other.tagPostPredicate_;
  smartGroupDBPredicate_ = other.smartGroupDBPredicate_;
  searchDBPredicate_ = other.searchDBPredicate_;
  smartGroupPostPredicate_ = other.smartGroupPostPredicate_;
  extraPrefetchedRelationships_ = other.extraPrefetchedRelationships_;
  if (auto descriptors = other.sortDescriptors()) setSortDescriptors(*descriptors);
  invalidatePredicate();
}

std::optional<QSet<QString>> DataSource::visibleContainerPathUIDs() const {
  std::lock_guard lock(visibleMutex_);
  return visibleContainerPathUIDs_;
}

// ---- Caches

void DataSource::invalidatePredicate() {
  needsToRefreshDBPredicate_ = true;
  clearDateCache();
}

void DataSource::invalidateVisibleContainersPredicate() {
  needsToRefreshContainersPredicate_ = true;
  invalidatePredicate();
}

void DataSource::invalidateVisibleContainersPredicateIfNeeded() {
  if (exclusionDelegate_.lock() && needsToRefreshDBPredicate_)
    needsToRefreshContainersPredicate_ = true;
}

void DataSource::clearCaches() {
  clearDateCache();
  invalidatePredicate();
}

DataSourcePrePostPredicates DataSource::getRefreshedPrePostPredicates(
    const store::ManagedObjectContextPtr& context, const DataSourceSnapshotProtocol& snapshot) {
  if (cachedPrePostDBPredicate_ && !needsToRefreshDBPredicate_) return *cachedPrePostDBPredicate_;
  auto fresh = effectiveDBPredicate(nullptr, snapshot, context);
  if (snapshot.datasourceGeneration() == datasourceGeneration()) {
    needsToRefreshDBPredicate_ = false;
    cachedPrePostDBPredicate_ = fresh;
  } else {
    logDebug([&] {
      return QStringLiteral(
                 "datasource: (%1) ignoring unsetting needs refresh, generation "
                 "mismatch: %2 vs. %3")
          .arg(name_, QString::number(snapshot.datasourceGeneration()),
               QString::number(datasourceGeneration()));
    });
  }
  return fresh;
}

void DataSource::reloadTagSortOrderDict() {
  if (!maintainTagSortOrderDict_) return;
  tagFrequency_.clear();
  QStringList ordered;
  QSet<QString> seen;
  for (const auto& row : dataObjects_)
    for (const auto& tag : row->allTags()) {
      ++tagFrequency_[tag];
      if (!seen.contains(tag)) {
        seen.insert(tag);
        ordered.append(tag);
      }
    }
  std::stable_sort(ordered.begin(), ordered.end(), [&](const QString& a, const QString& b) {
    return TagSorting::compareTagName(a, tagFrequency_.value(a), b, tagFrequency_.value(b)) < 0;
  });
  tagSortOrderDict_.clear();
  for (qsizetype i = 0; i < ordered.size(); ++i) tagSortOrderDict_.insert(ordered[i], i + 1);
}

const QHash<QString, long long>& DataSource::tagSortOrderDict() {
  if (!maintainTagSortOrderDict_) {
    maintainTagSortOrderDict_ = true;
    reloadTagSortOrderDict();
  }
  return tagSortOrderDict_;
}

bool DataSource::loadContainerSortOrderDict() {
  QHash<QString, long long> previous;
  const auto fresh = DataSourceController::shared().containerSortOrderDict();
  {
    std::lock_guard lock(containerSortMutex_);
    previous = containerSortOrderDict_;
    containerSortOrderDict_ = fresh;
  }
  if (fresh == previous) return false;
  const auto rows = dataObjects_;
  for (const auto& row : rows) row->containerSortOrderChanged();
  return true;
}

QHash<QString, long long> DataSource::containerSortOrderDict() {
  std::lock_guard lock(containerSortMutex_);
  if (containerSortOrderDict_.isEmpty() && basis::DispatchQueue::isMainThread())
    loadContainerSortOrderDict();
  return containerSortOrderDict_;
}

std::optional<QString> DataSource::sortDictKeyForContainer(const std::shared_ptr<BookMO>& book) {
  if (!book) return std::nullopt;
  auto mirror = book->realSyncableInfo();
  if (!mirror || retainedObjectHasBeenDeleted(*mirror)) return std::nullopt;
  return mirror->containerPathToServiceUID();
}

// ---- Row maps

void DataSource::updateHashMaps(const DataSourceObjects& added, const DataSourceObjects& deleted) {
  for (const auto& row : deleted) {
    if (row->containerPathUID().isEmpty() || row->uid().isEmpty()) continue;
    auto container = mapContainerToRows_.find(row->containerPathUID());
    if (container == mapContainerToRows_.end()) continue;
    auto rows = container->find(row->uid());
    if (rows != container->end()) {
      rows->removeIf(
          [&](const DataSourceObjectPtr& r) { return r->isEqualToDataSourceObject(row); });
      if (rows->isEmpty()) container->erase(rows);
    }
    if (container->isEmpty()) mapContainerToRows_.erase(container);
  }
  for (const auto& row : added) {
    if (row->containerPathUID().isEmpty() || row->uid().isEmpty()) continue;
    auto& rows = mapContainerToRows_[row->containerPathUID()][row->uid()];
    if (!rows.contains(row)) rows.append(row);
  }
}

void DataSource::invalidateDataObjectSortAndHashes(bool rebuild) {
  DataSourceObjects all = dataObjects_;
  if (combine_ && identicalItemProcessor_) all += identicalItemProcessor_->allExcludedItems();
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& a, const auto& b) { return a->uid() < b->uid(); });
  allObjectsIncludingCombined_ = all;
  if (rebuild) {
    lastIndexCount_ = static_cast<std::uint64_t>(rebuildSyncableManagedObjectIDMap(all));
    updateHashMaps(all, {});
  }
}

qsizetype DataSource::rebuildSyncableManagedObjectIDMap(const DataSourceObjects& rows) {
  mapSyncableIDToRows_.clear();
  for (const auto& row : rows)
    if (const auto& id = row->syncableManagedObjectID()) mapSyncableIDToRows_[*id].append(row);
  return rows.size();
}

void DataSource::placeChangedRows(const DataSourceObjects& added,
                                  const DataSourceObjects& removed) {
  QSet<const DataSourceObject*> gone;
  for (const auto& row : removed) gone.insert(row.get());
  allObjectsIncludingCombined_.removeIf(
      [&](const DataSourceObjectPtr& row) { return gone.contains(row.get()); });
  for (const auto& row : removed)
    if (const auto& id = row->syncableManagedObjectID()) {
      auto found = mapSyncableIDToRows_.find(*id);
      if (found == mapSyncableIDToRows_.end()) continue;
      found->removeIf([&](const DataSourceObjectPtr& r) { return gone.contains(r.get()); });
      if (found->isEmpty()) mapSyncableIDToRows_.erase(found);
    }
  for (const auto& row : added) {
    auto byUID =
        std::upper_bound(allObjectsIncludingCombined_.begin(), allObjectsIncludingCombined_.end(),
                         row, [](const auto& a, const auto& b) { return a->uid() < b->uid(); });
    allObjectsIncludingCombined_.insert(byUID, row);
    if (const auto& id = row->syncableManagedObjectID()) mapSyncableIDToRows_[*id].append(row);
  }
  const auto& descriptors = *internalSortDescriptors_;
  auto before = [&](const DataSourceObjectPtr& a, const DataSourceObjectPtr& b) {
    const basis::KeyValue x{basis::KeyValueObject(a)}, y{basis::KeyValueObject(b)};
    for (const auto& d : descriptors)
      if (const int order = d.compareObjects(x, y)) return order < 0;
    return false;
  };
  for (const auto& row : added) {
    auto position = std::upper_bound(dataObjects_.begin(), dataObjects_.end(), row, before);
    dataObjects_.insert(position, row);
  }
}

void DataSource::flushDataObjects() {
  dataObjects_.clear();
  identicalItemProcessor_->clearAllTracking();
  allObjectsIncludingCombined_.clear();
  mapContainerToRows_.clear();
  mapSyncableIDToRows_.clear();
  lastIndexCount_ = 0;
  invalidateVisibleContainersPredicate();
}

DataSourceObjects DataSource::findExistingDataObjectsWithContainerPathUID(
    const std::optional<QString>& containerPath) const {
  DataSourceObjects out;
  if (!containerPath) return out;
  for (const auto& row : dataObjects_)
    if (row->containerPathUID() == *containerPath) out.append(row);
  return out;
}

DataSourceObjects DataSource::findExistingDataObjectsWithContainerPathUIDIncludingExcluded(
    const std::optional<QString>& containerPath) {
  auto out = findExistingDataObjectsWithContainerPathUID(containerPath);
  if (containerPath && combine_ && identicalItemProcessor_)
    for (const auto& row : identicalItemProcessor_->allExcludedItems())
      if (row->containerPathUID() == *containerPath) out.append(row);
  return out;
}

// ---- Day boundaries

std::optional<basis::Date> DataSource::startOfDayInUserTimezoneForDate(
    const std::optional<basis::Date>& date) const {
  if (!date) return std::nullopt;
  return calendar_.startOfDay(*date);
}

std::optional<basis::Date> DataSource::startOfWeekInUserTimezoneForDate(
    const std::optional<basis::Date>& date) const {
  if (!date) return std::nullopt;
  const auto week = calendar_.components(
      {basis::CalendarUnit::weekOfYear, basis::CalendarUnit::yearForWeekOfYear}, *date);
  basis::DateComponents wanted;
  wanted.weekOfYear = week.weekOfYear;
  wanted.yearForWeekOfYear = week.yearForWeekOfYear;
  return calendar_.date(wanted);
}

std::optional<basis::Date> DataSource::endOfDayInUserTimezoneForDate(
    const std::optional<basis::Date>& date) const {
  if (!date) return std::nullopt;
  // The calendar day a date stored at universal midnight names, read in universal time.
  basis::Calendar universal(basis::Calendar::Identifier::gregorian);
  universal.setTimeZone(basis::TimeZone::gmt());
  auto day = universal.components(*date, basis::TimeZone::gmt());
  basis::DateComponents wanted;
  wanted.year = day.year;
  wanted.month = day.month;
  wanted.day = day.day;
  wanted.hour = 23;
  wanted.minute = 59;
  wanted.second = 59;
  return calendar_.date(wanted);
}

basis::Date DataSource::startOfDayToday() {
  if (!startOfDayToday_) startOfDayToday_ = calendar_.startOfDay(basis::Date::now());
  return *startOfDayToday_;
}

// ---- Display preferences

bool DataSource::prefShowHiddenContainers() {
  return Preferences::showHiddenAddressBooks();
}
PhoneDisplayFormatStyle DataSource::prefPhoneDisplayFormatStyle() {
  return Preferences::phoneDisplayFormatStyle();
}
QMap<QString, QString> DataSource::prefListCustomColumnDict() {
  return Preferences::listCustomColumnDict().value_or(QMap<QString, QString>{});
}
long long DataSource::prefColumnViewSortChoice() {
  return static_cast<long long>(Preferences::columnViewSortChoice());
}
bool DataSource::prefSortUsesPhoneticNames() {
  return Preferences::sortUsesPhoneticNames();
}
NameOrderType DataSource::prefDefaultNameOrder() {
  return Preferences::defaultNameOrder();
}
std::optional<QString> DataSource::prefDefaultAddressFormat() {
  return Preferences::defaultAddressFormat();
}
QFont DataSource::prefDefaultContactFont() {
  if (auto font = Preferences::defaultContactFont()) return *font;
  QFont system;
  system.setPointSizeF(13);
  return system;
}

// ---- Dates typed by the user

std::optional<basis::DateComponents> DataSource::componentsFromDateString(
    const QString& text, bool skipYearCalculation) {
  auto components = ContactDateParser::componentsFromString(text, calendar_, skipYearCalculation,
                                                            basis::Date::now());
  logDebug([&] {
    auto part = [](const std::optional<long long>& value) {
      return value ? QString::number(*value) : QStringLiteral("?");
    };
    const QString parsed = components ? part(components->year) + QLatin1Char('-') +
                                            part(components->month) + QLatin1Char('-') +
                                            part(components->day)
                                      : QStringLiteral("(none)");
    return QStringLiteral("datasource: (") + name_ + QStringLiteral(") Contact date parsed: ") +
           text + QStringLiteral(" => ") + parsed + QStringLiteral(" (allows omitted year: ") +
           QString::number(skipYearCalculation ? 1 : 0) + QLatin1Char(')');
  });
  return components;
}

} // namespace zentact
