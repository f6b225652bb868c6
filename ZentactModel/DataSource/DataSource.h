#pragma once
// DataSource: the list model behind every list of cards a window shows. It turns its
// settings (visible books, search text, tag and smart-group predicates, a pinned card)
// into predicates, fetches the cards, wraps each in a row (DataSourceObject), folds
// identical copies of one card into one row when asked, keeps the rows sorted and tells
// its listeners what changed, every notification carrying a publication whose
// presentation the surfaces confirm.
//
// A refresh (performRefresh) freezes the settings into a DataSourceSnapshot. A data
// source on the main-queue context refreshes synchronously on the main thread; one on a
// private-queue context fetches on that context's queue (from its refresh queue) and
// moves its rows to the main-queue context before installing them. A newer refresh
// makes an older one abandon itself at its next checkpoint; an abandoned refresh
// changes no row and closes its publication. Between refreshes, changed sync records
// are applied incrementally (syncableObjectsDidChange).
//
// Threads: rows, row maps, listeners, notifications and the asynchronous refresh
// operation belong to the main thread. The generations are atomic (a background refresh
// reads them). The container sort order is also guarded by the data source's own lock.
// The registry of data sources is used from the main thread.
//
// Ownership: the registry holds its data sources strongly; a data source holds its
// listeners strongly (remove a listener before expecting it to go); rows hold their
// data source weakly.

#include "DataSourceIdenticalItemProcessor.h"
#include "DataSourceObject.h"
#include "DataSourcePublication.h"

#include "ZentactModel/Preferences/PreferenceEnums.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/tasks/CheckedContinuation.h"
#include "basis/tasks/Task.h"
#include "basis/time/Calendar.h"
#include "basis/time/DateFormatter.h"
#include "predicate/Predicate.h"
#include "predicate/SortDescriptor.h"
#include "store/ManagedObjectContext.h"

#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zentact {

class BookMO;
class ContactMO;
class DataSource;
class RemoteServiceMO;
class SyncableObjectMO;
class ContainerIdentityInfo;

inline const QString kGlobalDataSourceNameContacts = QStringLiteral("contacts");
inline const QString kGlobalDataSourceNameInfoPanel = QStringLiteral("PrimaryInfoPanel");
inline const QString kGlobalDataSourceNameTagList = QStringLiteral("TagList");
inline const QString kGlobalDataSourceNameTagListChangeObserver =
    QStringLiteral("TagListChangeObserver");

enum class DataSourceSearchType : std::int64_t {
  contains = 0,
  phrase = 1,
  allWords = 2,
  leadingSymbol = 3,
  doesNotContain = 4
};

// Every operation is optional: the defaults do nothing.
class DataSourceListener {
public:
  virtual ~DataSourceListener() = default;
  virtual void dataSourceAddedListener(DataSource&) {}
  virtual void dataSourceRemovedListener(DataSource&) {}
  virtual void userDidAddItems(DataSource&, const QStringList& /*pathUIDs*/,
                               const QStringList& /*uids*/, const DataSourcePublicationPtr&) {}
  virtual void objectsRefreshStarted(DataSource&, const DataSourcePublicationPtr&) {}
  virtual void objectsWillReplace(DataSource&, const DataSourcePublicationPtr&) {}
  // isDeltaUpdate is true exactly when a deleted-rows list is given.
  virtual void objectsAdded(DataSource&, const std::optional<DataSourceObjects>& /*added*/,
                            const std::optional<DataSourceObjects>& /*deleted*/,
                            bool /*isDeltaUpdate*/, DataSourceChangeReason,
                            const DataSourcePublicationPtr&) {}
  virtual void objectsSorted(DataSource&, const DataSourcePublicationPtr&) {}
  virtual void objectsDidReplace(DataSource&, const DataSourcePublicationPtr&) {}
  virtual void containerChanges(DataSource&, bool /*redraw*/, const DataSourcePublicationPtr&) {}
  virtual void containerSortOrderChanged(DataSource&, bool /*redraw*/,
                                         const DataSourcePublicationPtr&) {}
  virtual void containerCollectionExclusionModeChanged(DataSource&,
                                                       const QStringList& /*serviceUIDs*/) {}
  virtual void calendarChanged(DataSource&, bool /*redraw*/) {}
};
using DataSourceListenerPtr = std::shared_ptr<DataSourceListener>;

// Hides single books from one data source (the main window implements it).
class DataSourceContainerExclusionDelegate {
public:
  virtual ~DataSourceContainerExclusionDelegate() = default;
  virtual bool shouldExcludeContainer(DataSource& dataSource, const ContainerIdentityInfo& book,
                                      const store::ManagedObjectContextPtr& context) = 0;
};

struct DataSourcePrePostPredicates {
  predicate::PredicatePtr dbFetchPredicate;
  predicate::PredicatePtr postDbObjsPredicate;
  std::optional<QSet<QString>> visibleContainerPathUIDs;
  predicate::PredicatePtr combinedPredicate() const;
};

// The settings a refresh reads: a DataSource, or the snapshot it froze.
class DataSourceSnapshotProtocol {
public:
  virtual ~DataSourceSnapshotProtocol() = default;
  virtual std::int64_t datasourceGeneration() const = 0;
  virtual std::int64_t datasourceChangeGeneration() const = 0;
  virtual std::optional<QString> asyncRefreshOperationID() const = 0;
  virtual const basis::Calendar& calendar() const = 0;
  virtual bool includeHiddenContainers() const = 0;
  virtual bool includeUncheckedContainers() const = 0;
  virtual bool includeDisabledServices() const = 0;
  virtual bool combineIdenticalItems() const = 0;
  virtual double gmtAdjust() const = 0;
  virtual std::optional<QString> matchObjectUIDAdditionally() const = 0;
  virtual std::optional<QString> pinningObjectUID() const = 0;
  virtual predicate::PredicatePtr tagPredicate() const = 0;
  virtual std::optional<QSet<QString>> visibleContainerPathUIDs() const = 0;
};

class DataSourceSnapshot final : public DataSourceSnapshotProtocol {
public:
  DataSourceSnapshot(const DataSource& dataSource, std::int64_t refreshID,
                     std::optional<QString> asyncRefreshOperationID,
                     DataSourcePublicationPtr publication);
  std::int64_t datasourceGeneration() const override { return generation_; }
  std::int64_t datasourceChangeGeneration() const override { return changeGeneration_; }
  std::optional<QString> asyncRefreshOperationID() const override { return operationID_; }
  const basis::Calendar& calendar() const override { return calendar_; }
  bool includeHiddenContainers() const override { return includeHidden_; }
  bool includeUncheckedContainers() const override { return includeUnchecked_; }
  bool includeDisabledServices() const override { return includeDisabled_; }
  bool combineIdenticalItems() const override { return combine_; }
  double gmtAdjust() const override { return gmtAdjust_; }
  std::optional<QString> matchObjectUIDAdditionally() const override { return matchUID_; }
  std::optional<QString> pinningObjectUID() const override { return pinningUID_; }
  predicate::PredicatePtr tagPredicate() const override { return tagPredicate_; }
  std::optional<QSet<QString>> visibleContainerPathUIDs() const override { return visible_; }
  const DataSourcePublicationPtr& publication() const { return publication_; }
  QString description() const;

private:
  std::int64_t generation_;
  std::int64_t changeGeneration_;
  std::optional<QString> operationID_;
  DataSourcePublicationPtr publication_;
  basis::Calendar calendar_;
  bool includeHidden_, includeUnchecked_, includeDisabled_, combine_;
  double gmtAdjust_;
  std::optional<QString> matchUID_, pinningUID_;
  predicate::PredicatePtr tagPredicate_;
  std::optional<QSet<QString>> visible_;
};
using DataSourceSnapshotPtr = std::shared_ptr<const DataSourceSnapshot>;

enum class DataSourceAsyncRefreshDisposition : std::int64_t { completed = 0, cancelled = 1 };
std::optional<DataSourceAsyncRefreshDisposition> asyncRefreshDispositionFromRawValue(
    std::int64_t raw);

struct DataSourceAsyncRefreshResult {
  DataSourceObjects dataObjects;
  DataSourceAsyncRefreshDisposition disposition = DataSourceAsyncRefreshDisposition::cancelled;
  bool didComplete() const { return disposition == DataSourceAsyncRefreshDisposition::completed; }
};

struct DataSourceFullRefreshDiffSnapshot {
  QHash<QString, quint64> fingerprintsByID;
  QStringList orderedIDs;
};
struct DataSourceFullRefreshDiffResult {
  DataSourceObjects addedObjects;
  DataSourceObjects deletedObjects;
};

class DataSource final : public DataSourceSnapshotProtocol,
                         public std::enable_shared_from_this<DataSource> {
public:
  // ---- Registry (main thread)
  static std::shared_ptr<DataSource> make();
  static std::shared_ptr<DataSource> createDataSource(
      const QString& name, const store::ManagedObjectContextPtr& context = nullptr);
  static void registerGlobalDataSource(const std::shared_ptr<DataSource>& dataSource);
  static void unregisterGlobalDataSource(const std::shared_ptr<DataSource>& dataSource);
  static void destroyDataSource(const std::shared_ptr<DataSource>& dataSource);
  static QList<std::shared_ptr<DataSource>> allDataSources();
  static QList<std::shared_ptr<DataSource>> dataSourcesWithNames(const QSet<QString>& names);

  // The main-queue context every data source shows its rows in: the shared database
  // controller's, unless a host without that controller (a tool, a test) installs its
  // own.
  static void setMainContextOverride(const store::ManagedObjectContextPtr& context);

  ~DataSource() override;
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;

  // ---- Publications (any thread)
  static EditPipelineSequenceClock& editPipelineSequenceClock();
  static DataSourcePublicationPtr makePublication(
      DataSourcePublicationKind kind,
      std::shared_ptr<const DataSourcePublicationDomainPayload> domainPayload,
      DataSourcePublicationDeliveryPolicy deliveryPolicy, DataSourcePublicationFanout fanout);
  static DataSourcePublicationPtr makePublication(DataSourcePublicationKind kind);
  static DataSourcePublicationPtr makePublicationForChangeReason(DataSourceChangeReason reason);
  // An edit's publication: kind edit, delivery policy always; makeDomainPayload is called
  // once, with the new publication's ID and sequence.
  static DataSourcePublicationPtr makeEditPublication(
      const std::optional<EditSessionID>& sessionID, const EditOperationID& operationID,
      DataSourcePublicationFanout fanout,
      const std::function<std::shared_ptr<const DataSourcePublicationDomainPayload>(
          EditPublicationID, EditPipelineSequence)>& makeDomainPayload);
  // An empty external publication of the kind.
  static DataSourcePublicationPtr makeExternalPublication(DataSourcePublicationKind kind);
  // Names the changed cards' sync records; none when the payload cannot be built.
  static DataSourcePublicationPtr makeExternalPublicationForSyncableObjects(
      const QList<std::shared_ptr<SyncableObjectMO>>& records, DataSourceChangeReason reason);

  // ---- Settings
  const QString& name() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  bool active() const { return active_; }
  void setActive(bool active) { active_ = active; }
  std::weak_ptr<DataSourceContainerExclusionDelegate> containerExclusionDelegate() const {
    return exclusionDelegate_;
  }
  void setContainerExclusionDelegate(std::weak_ptr<DataSourceContainerExclusionDelegate> d) {
    exclusionDelegate_ = std::move(d);
  }
  const store::ManagedObjectContextPtr& dataSourceContext();
  void setDataSourceContext(const store::ManagedObjectContextPtr& context) {
    dataSourceContext_ = context;
  }
  static store::ManagedObjectContextPtr mainContext();
  const basis::DispatchQueue& refreshQueue() const { return refreshQueue_; }
  bool isUsingPrivateContext();

  predicate::PredicatePtr searchDBPredicate() const { return searchDBPredicate_; }
  void setSearchDBPredicate(predicate::PredicatePtr p) { searchDBPredicate_ = std::move(p); }
  void setSearchString(const QString& text, DataSourceSearchType type, bool searchTitleOnly);
  void setSearchStringUsingBestSearchType(const QString& text, bool searchTitleOnly);
  predicate::PredicatePtr smartGroupDBPredicate() const { return smartGroupDBPredicate_; }
  void setSmartGroupDBPredicate(predicate::PredicatePtr p);
  predicate::PredicatePtr smartGroupPostDataObjectPredicate() const {
    return smartGroupPostPredicate_;
  }
  void setSmartGroupPostDataObjectPredicate(predicate::PredicatePtr p);
  predicate::PredicatePtr tagPredicate() const override { return tagPredicate_; }
  void setTagPredicate(predicate::PredicatePtr p) { tagPredicate_ = std::move(p); }
  predicate::PredicatePtr tagPostDataObjectPredicate() const { return tagPostPredicate_; }
  void setTagPostDataObjectPredicate(predicate::PredicatePtr p);
  bool includeHiddenContainers() const override { return includeHidden_; }
  void setIncludeHiddenContainers(bool on);
  bool includeUncheckedContainers() const override { return includeUnchecked_; }
  void setIncludeUncheckedContainers(bool on);
  bool includeDisabledServices() const override { return includeDisabled_; }
  void setIncludeDisabledServices(bool on);
  bool combineIdenticalItems() const override { return combine_; }
  void setCombineIdenticalItems(bool on);
  std::optional<QString> matchObjectUIDAdditionally() const override { return matchUID_; }
  void setMatchObjectUIDAdditionally(std::optional<QString> uid) { matchUID_ = std::move(uid); }
  std::optional<QString> pinningObjectUID() const override { return pinningUID_; }
  void setPinningObjectUID(std::optional<QString> uid) { pinningUID_ = std::move(uid); }
  // Main thread. The caller's descriptors; the uid tie-breaker is added internally.
  std::optional<QList<predicate::SortDescriptor>> sortDescriptors() const;
  void setSortDescriptors(const QList<predicate::SortDescriptor>& descriptors);
  QStringList& extraPrefetchedRelationships() { return extraPrefetchedRelationships_; }
  bool precacheContactSectionHeaderLetters() const { return precacheLetters_; }
  void setPrecacheContactSectionHeaderLetters(bool on) { precacheLetters_ = on; }
  bool enableAutomaticDiffsOnFullRefresh() const { return automaticDiffs_; }
  void setEnableAutomaticDiffsOnFullRefresh(bool on) { automaticDiffs_ = on; }
  bool suppressVisibleContainerNotifications() const { return suppressContainerNotes_; }
  void setSuppressVisibleContainerNotifications(bool on) { suppressContainerNotes_ = on; }
  double gmtAdjust() const override { return gmtAdjust_; }
  void setGmtAdjust(double adjust) { gmtAdjust_ = adjust; }
  const basis::Calendar& calendar() const override { return calendar_; }
  void setCalendar(const basis::Calendar& calendar) { calendar_ = calendar; }
  // The user's own calendar and two formatters (one over calendar()), kept for the
  // windows; the data source itself reads only calendar().
  const basis::Calendar& systemCalendar() const { return systemCalendar_; }
  void setSystemCalendar(const basis::Calendar& calendar) { systemCalendar_ = calendar; }
  const basis::DateFormatter& dateFormatter() const { return dateFormatter_; }
  void setDateFormatter(const basis::DateFormatter& formatter) { dateFormatter_ = formatter; }
  const basis::DateFormatter& systemDateFormatter() const { return systemDateFormatter_; }
  void setSystemDateFormatter(const basis::DateFormatter& formatter) {
    systemDateFormatter_ = formatter;
  }
  // Kept for the windows that show dates in calendars and notes; not read here.
  const std::optional<QString>& birthdayCalendarUID() const { return birthdayCalendarUID_; }
  void setBirthdayCalendarUID(std::optional<QString> uid) { birthdayCalendarUID_ = std::move(uid); }
  const std::optional<QString>& anniversaryCalendarUID() const { return anniversaryCalendarUID_; }
  void setAnniversaryCalendarUID(std::optional<QString> uid) {
    anniversaryCalendarUID_ = std::move(uid);
  }
  bool skipPreparingTransformedHTMLNotes() const { return skipPreparingTransformedHTMLNotes_; }
  void setSkipPreparingTransformedHTMLNotes(bool skip) {
    skipPreparingTransformedHTMLNotes_ = skip;
  }
  // A date typed by the user, read with calendar() against today; without a year only
  // when `skipYearCalculation` allows it.
  std::optional<basis::DateComponents> componentsFromDateString(const QString& text,
                                                                bool skipYearCalculation = false);
  std::function<void(const basis::Error&)> databaseFetchErrorHandler;
  std::function<void()> postRefreshCompletionBlock;
  void copySettingsFromDataSource(const DataSource& other);

  // ---- Display preferences the rows depend on, read afresh at every call.
  static bool prefShowHiddenContainers();
  static PhoneDisplayFormatStyle prefPhoneDisplayFormatStyle();
  // Getter name of a custom column to its field label; empty when none is set.
  static QMap<QString, QString> prefListCustomColumnDict();
  static long long prefColumnViewSortChoice();
  static bool prefSortUsesPhoneticNames();
  static NameOrderType prefDefaultNameOrder();
  static std::optional<QString> prefDefaultAddressFormat();
  // The user's contact font, else the 13-point system font.
  static QFont prefDefaultContactFont();

  // ---- Snapshot protocol
  std::int64_t datasourceGeneration() const override { return generation_.load(); }
  void setDatasourceGeneration(std::int64_t g) { generation_.store(g); }
  std::int64_t datasourceChangeGeneration() const override { return changeGeneration_.load(); }
  std::optional<QString> asyncRefreshOperationID() const override { return std::nullopt; }
  std::optional<QSet<QString>> visibleContainerPathUIDs() const override;
  bool isRefreshing() const { return isRefreshing_; }
  bool needsToRefreshDBPredicate() const { return needsToRefreshDBPredicate_; }
  bool needsToRefreshContainersPredicate() const { return needsToRefreshContainersPredicate_; }

  // ---- Caches and invalidation
  void invalidatePredicate();
  void invalidateVisibleContainersPredicate();
  void invalidateVisibleContainersPredicateIfNeeded();
  void clearDateCache() { startOfDayToday_.reset(); }
  void clearCaches();
  DataSourcePrePostPredicates getRefreshedPrePostPredicates(
      const store::ManagedObjectContextPtr& context, const DataSourceSnapshotProtocol& snapshot);
  void reloadTagSortOrderDict();
  const QHash<QString, long long>& tagSortOrderDict();
  // Whether the order changed (the rows then dropped their container sort keys).
  bool loadContainerSortOrderDict();
  QHash<QString, long long> containerSortOrderDict();
  static std::optional<QString> sortDictKeyForContainer(const std::shared_ptr<BookMO>& book);

  // ---- Rows and lookups (main thread)
  const DataSourceObjects& dataObjects() const { return dataObjects_; }
  const DataSourceObjects& readOnlyDataObjects() const { return dataObjects_; }
  const DataSourceObjects& allObjectsIncludingCombined() const {
    return allObjectsIncludingCombined_;
  }
  DataSourceIdenticalItemProcessor& identicalItemProcessor() { return *identicalItemProcessor_; }
  void updateHashMaps(const DataSourceObjects& added, const DataSourceObjects& deleted);
  void invalidateDataObjectSortAndHashes(bool rebuild);
  qsizetype rebuildSyncableManagedObjectIDMap(const DataSourceObjects& rows);
  void flushDataObjects();
  std::uint64_t lastManagedObjectIdentityIndexOperationCount() const { return lastIndexCount_; }
  DataSourceObjects findExistingDataObjectsWithContainerPathUID(
      const std::optional<QString>& containerPath) const;
  DataSourceObjects findExistingDataObjectsWithContainerPathUIDIncludingExcluded(
      const std::optional<QString>& containerPath);
  QHash<QString, DataSourceObjects> existingDataObjectsWithContainerPathUID(
      const std::optional<QString>& containerPath) const;
  DataSourceObjects findExistingDataObjectsWithUID(
      const QString& uid, const std::optional<QString>& containerPath) const;
  DataSourceObjects findExistingDataObjectsWithUIDIncludingExcluded(
      const QString& uid, const std::optional<QString>& containerPath);
  DataSourceObjects findExistingDataObjectsWithSyncableManagedObjectID(
      const store::ObjectID& id) const;

  // ---- Day boundaries (in the time zone of calendar())
  std::optional<basis::Date> startOfDayInUserTimezoneForDate(
      const std::optional<basis::Date>& date) const;
  // Midnight of the first day (by the calendar's first weekday) of the date's week.
  std::optional<basis::Date> startOfWeekInUserTimezoneForDate(
      const std::optional<basis::Date>& date) const;
  std::optional<basis::Date> endOfDayInUserTimezoneForDate(
      const std::optional<basis::Date>& date) const;
  basis::Date startOfDayToday();

  // ---- Predicates (DataSource+Predicate.cpp)
  static predicate::PredicatePtr searchDBPredicateUsingBestSearchType(const QString& text,
                                                                      bool searchTitleOnly);
  static predicate::PredicatePtr searchDBPredicate(const QString& text, DataSourceSearchType type,
                                                   bool searchTitleOnly);
  static std::optional<QString> normalizedSearchString(const QString& text, bool searchTitleOnly);
  static std::optional<QString> normalizedCandidateSearchString(const QString& text,
                                                                bool searchTitleOnly);
  static bool searchStringMatchesCandidate(const QString& search, const QString& candidate,
                                           DataSourceSearchType type, bool searchTitleOnly);
  std::optional<QStringList> searchWordsForSearchDBPredicate() const;
  QList<std::shared_ptr<BookMO>> visibleContainers(bool includeDisabled, bool includeUnchecked,
                                                   const store::ManagedObjectContextPtr& context);
  QSet<QString> visibleContainerPathUIDs(const store::ManagedObjectContextPtr& context);
  std::optional<DataSourcePrePostPredicates> visibleContainersPredicate(
      const DataSourceSnapshotProtocol& snapshot, const store::ManagedObjectContextPtr& context);
  DataSourcePrePostPredicates effectiveDBPredicate(const std::shared_ptr<BookMO>& container,
                                                   const DataSourceSnapshotProtocol& snapshot,
                                                   const store::ManagedObjectContextPtr& context);
  static DataSourcePrePostPredicates singleContainerPredicate(const std::shared_ptr<BookMO>& book);
  // Empty on failure (reported through databaseFetchErrorHandler, and `failed` set).
  QList<std::shared_ptr<ContactMO>> fetchDBEntities(const predicate::PredicatePtr& predicate,
                                                    const store::ManagedObjectContextPtr& context,
                                                    int fetchLimit = 0, bool* failed = nullptr);
  static predicate::PredicatePtr tagIsSetPredicate();
  static predicate::PredicatePtr tagPostDataObjectPredicateForTags(const QStringList& tags);
  static predicate::PredicatePtr contactTypePredicate();
  predicate::PredicatePtr effectivePostDataObjectPredicate() const;
  // Rows that a row predicate admits; a row the predicate cannot be evaluated on is
  // left out, and the first such failure of a call is logged.
  DataSourceObjects filterRows(const DataSourceObjects& rows,
                               const predicate::PredicatePtr& predicate) const;

  // ---- Refresh (DataSource+Refresh.cpp)
  void performRefresh();
  bool hasQueuedRefreshRequests(const QString& label, std::int64_t refreshID);
  void refreshDataWithRefreshID(const DataSourceSnapshotPtr& snapshot);
  void finishedRefreshing(DataSourceObjects rows, const std::optional<DataSourceObjects>& hidden,
                          const DataSourceSnapshotPtr& snapshot);
  static void closeAbandonedRefreshPublication(const DataSourcePublicationPtr& publication);
  QList<std::shared_ptr<ContactMO>> fetchChildObjectsWithUID(
      const QString& uid, const store::ManagedObjectContextPtr& context);
  void sortDataObjects();
  void resortData();
  struct SwitchResult {
    DataSourceObjects rows;
    std::optional<DataSourceObjects> deleted;
    std::optional<DataSourceObjects> identical;
  };
  // Moves rows to another context; the completion runs on that context's queue.
  static void switchDataSourceObjects(const DataSourceObjects& rows,
                                      const std::optional<DataSourceObjects>& deleted,
                                      const std::optional<DataSourceObjects>& identical,
                                      const store::ManagedObjectContextPtr& target,
                                      bool includeMissingItems, bool createCopy,
                                      std::function<bool()> stopCallback, bool merged,
                                      std::function<void(SwitchResult)> completion);
  // Rows for cards (one per card with a sync mirror).
  DataSourceObjects dataObjectsForContacts(const QList<std::shared_ptr<ContactMO>>& cards,
                                           bool asStrongReference,
                                           const DataSourceSnapshotProtocol& snapshot);
  static DataSourceObjects dataObjectsForContacts(const QList<std::shared_ptr<ContactMO>>& cards,
                                                  bool combineIdenticalItems,
                                                  const store::ManagedObjectContextPtr& context);
  DataSourceObjects collapsingDuplicateContactPaths(const DataSourceObjects& rows) const;
  std::optional<DataSourceFullRefreshDiffResult> fullRefreshDiffResult(
      const DataSourceObjects& previous, const DataSourceObjects& refreshed);
  const std::optional<DataSourceFullRefreshDiffSnapshot>& fullRefreshDiffSnapshot() const {
    return fullRefreshDiffSnapshot_;
  }
  static quint64 fullRefreshFingerprint(DataSourceObject& row);
  // One-shot search: rows of the cards matching a text, from a temporary data source.
  static DataSourceObjects dataObjectsForContactsMatchingString(
      const std::optional<QString>& text, DataSourceSearchType type, bool searchTitleOnly,
      const std::shared_ptr<BookMO>& container, const std::function<void(DataSource&)>& configure,
      const store::ManagedObjectContextPtr& context);

  // ---- Asynchronous refresh (main thread)
  basis::Task<DataSourceAsyncRefreshResult> asyncRefreshResult();
  basis::Task<DataSourceObjects> asyncRefresh();
  void performAsyncRefresh(std::function<void(DataSourceObjects)> completion);
  void performAsyncRefreshReturningResult(
      std::function<void(DataSourceAsyncRefreshResult)> completion);
  void cancelAsyncCompletion();
  // Any thread; from another thread it takes effect on the main queue.
  void cancelAsyncCompletionIfMatchesOperationID(const std::optional<QString>& operationID);
  void completeRefreshWithData(const std::optional<DataSourceObjects>& rows);
  bool hasAsyncRefreshOperation() const { return asyncOperation_.has_value(); }

  // ---- Listeners and notifications (main thread)
  void addListener(const DataSourceListenerPtr& listener, bool informImmediately = false,
                   bool informSynchronously = false);
  void removeListener(const DataSourceListenerPtr& listener);
  const QList<DataSourceListenerPtr>& listeners() const { return listeners_; }
  bool currentNotificationCompletesAsyncRefresh() const { return completesAsyncRefreshNow_; }
  void notifySourceObjectsRefreshStarted(const DataSourcePublicationPtr& publication);
  void notifySourceObjectsWillReplace(const DataSourcePublicationPtr& publication);
  void notifySourceObjectsOfAdds(const std::optional<DataSourceObjects>& added,
                                 const std::optional<DataSourceObjects>& deleted,
                                 DataSourceChangeReason reason, bool completesAsyncRefresh,
                                 const DataSourcePublicationPtr& publication);
  // Makes its own publication (kind from the reason) and closes it afterwards.
  void notifySourceObjectsOfAdds(const std::optional<DataSourceObjects>& added,
                                 const std::optional<DataSourceObjects>& deleted,
                                 DataSourceChangeReason reason);
  void notifySourceObjectsDidReplace(const DataSourcePublicationPtr& publication);
  void notifySourceObjectsDidSort(const DataSourcePublicationPtr& publication);
  void notifySourceContainersChanged(const DataSourcePublicationPtr& publication);
  void notifySourceContainerSortOrderChanged(const DataSourcePublicationPtr& publication);
  void notifySourceContainerCollectionExclusionModeChanged(const QStringList& serviceUIDs);
  void notifySourceCalendarChanged();
  void notifyUserDidAdd(const QStringList& pathUIDs, const QStringList& uids,
                        const DataSourcePublicationPtr& publication);

  // ---- Change handling (DataSource+Changes.cpp; main thread)
  void syncableObjectsDidChange(const QList<std::shared_ptr<SyncableObjectMO>>& records,
                                DataSourceChangeReason reason);
  void syncableObjectsDidChange(const QList<std::shared_ptr<SyncableObjectMO>>& records,
                                DataSourceChangeReason reason,
                                const DataSourcePublicationPtr& publication);
  void userDidAddItems(const QStringList& pathUIDs, const QStringList& uids);
  void serviceExclusionsDidChange(const QStringList& serviceUIDs);
  void visibleContainersChanged(bool notifyEvenWhenSuppressed);
  void subscribedContainersChanged();
  void containerSortOrderChanged();
  void timeFormatChanged();
  void addContainer(const std::shared_ptr<BookMO>& book);
  void removeContainer(const std::shared_ptr<BookMO>& book);
  void addService(const std::shared_ptr<RemoteServiceMO>& service);
  void removeService(const std::shared_ptr<RemoteServiceMO>& service);
  void colorsChanged();
  void defaultFontChanged();
  void defaultFormatsChanged();
  void customColumnsChanged();

  QString description() const;

private:
  DataSource();
  void initialise();
  void abandonRefresh(const DataSourceSnapshotPtr& snapshot, bool markerBegun);
  void refreshFetch(const DataSourceSnapshotPtr& snapshot);
  void installRows(DataSourceObjects rows, const std::optional<DataSourceObjects>& hidden);
  // Applies a change's rows: the rows were sorted and their sort keys still hold, so the
  // added rows are placed by binary search and the indexes updated in place.
  void placeChangedRows(const DataSourceObjects& added, const DataSourceObjects& removed);
  std::optional<QString> currentAsyncOperationID() const;
  void informNewListener(const DataSourceListenerPtr& listener);
  template <class Call>
  void forEachListener(const Call& call);

  QString name_;
  bool active_ = false;
  QList<DataSourceListenerPtr> listeners_;
  std::weak_ptr<DataSourceContainerExclusionDelegate> exclusionDelegate_;
  store::ManagedObjectContextPtr dataSourceContext_;
  basis::DispatchQueue refreshQueue_;
  predicate::PredicatePtr searchDBPredicate_, smartGroupDBPredicate_, smartGroupPostPredicate_,
      tagPredicate_, tagPostPredicate_;
  bool includeHidden_ = false, includeUnchecked_ = false, includeDisabled_ = false,
       combine_ = false;
  std::optional<QString> matchUID_, pinningUID_;
  std::optional<QList<predicate::SortDescriptor>> internalSortDescriptors_;
  QStringList extraPrefetchedRelationships_;
  bool precacheLetters_ = false, automaticDiffs_ = false, suppressContainerNotes_ = false;
  double gmtAdjust_ = 0;
  basis::Calendar calendar_;
  basis::Calendar systemCalendar_;
  basis::DateFormatter dateFormatter_;
  basis::DateFormatter systemDateFormatter_;
  std::optional<QString> birthdayCalendarUID_, anniversaryCalendarUID_;
  bool skipPreparingTransformedHTMLNotes_ = false;
  std::optional<basis::Date> startOfDayToday_;
  DataSourceObjects dataObjects_;
  DataSourceObjects allObjectsIncludingCombined_;
  std::unique_ptr<DataSourceIdenticalItemProcessor> identicalItemProcessor_;
  QHash<QString, QHash<QString, DataSourceObjects>> mapContainerToRows_;
  QHash<store::ObjectID, DataSourceObjects> mapSyncableIDToRows_;
  std::uint64_t lastIndexCount_ = 0;
  std::atomic<std::int64_t> generation_{0};
  std::atomic<std::int64_t> changeGeneration_{0};
  bool isRefreshing_ = false;
  bool needsToRefreshDBPredicate_ = true;
  bool needsToRefreshContainersPredicate_ = false;
  bool completesAsyncRefreshNow_ = false;
  std::optional<DataSourcePrePostPredicates> cachedPrePostDBPredicate_;
  predicate::PredicatePtr cachedVisibleContainersPredicate_, cachedPostVisibleServicesPredicate_;
  mutable std::mutex visibleMutex_;
  std::optional<QSet<QString>> visibleContainerPathUIDs_;
  QHash<QString, long long> tagSortOrderDict_;
  bool maintainTagSortOrderDict_ = false;
  QHash<QString, long long> tagFrequency_;
  mutable std::recursive_mutex containerSortMutex_;
  QHash<QString, long long> containerSortOrderDict_;
  std::optional<DataSourceFullRefreshDiffSnapshot> fullRefreshDiffSnapshot_;
  struct AsyncOperation {
    basis::Uuid id;
    basis::CheckedContinuation<DataSourceAsyncRefreshResult> continuation;
  };
  std::optional<AsyncOperation> asyncOperation_;
};

} // namespace zentact
