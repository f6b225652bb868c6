#include "DataSourceTestSupport.h"

#include "ZentactModel/DataSource/DataSourceController.h"
#include "ZentactModel/DataSource/DataSourceObjectAttribute.h"
#include "ZentactModel/Entities/FieldDataMO.h"

#include "basis/tasks/TaskHandle.h"

using namespace zentact;
using namespace datasourcetest;

TEST_F(DataSourceFixture, RefreshInstallsSortedRowsAndSettlesItsPublication) {
  auto book = makeBook(QStringLiteral("B1"));
  makeCard(book, QStringLiteral("C2"), QStringLiteral("Zoe"), QStringLiteral("Young"));
  makeCard(book, QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  save();
  auto ds = DataSource::createDataSource(QStringLiteral("contacts"));
  ds->setSortDescriptors({predicate::SortDescriptor(QStringLiteral("lastFirstSort"))});
  auto listener = std::make_shared<Recorder>();
  ds->addListener(listener);

  ds->performRefresh();
  EXPECT_EQ(uidsOf(ds->dataObjects()), (QStringList{"C1", "C2"}));
  EXPECT_EQ(listener->events, (QStringList{"willReplace", "added 2 full reason 3", "didReplace"}));
  const auto publication = listener->publications.value(0);
  ASSERT_TRUE(publication);
  EXPECT_EQ(publication->kind(), DataSourcePublicationKind::refresh);
  EXPECT_EQ(publication->expectedFanoutCompletions(), 2);
  EXPECT_FALSE(publication->settlementHandle().isRegistrationClosed());
  loop.drain(); // the refresh-started notification arrives afterwards
  EXPECT_EQ(listener->events.last(), QStringLiteral("refreshStarted"));
  EXPECT_TRUE(publication->settlementHandle().isSettled());
  EXPECT_FALSE(ds->isRefreshing());
  EXPECT_EQ(ds->findExistingDataObjectsWithUID(QStringLiteral("C1"), bookPath(book)).size(), 1);
  EXPECT_TRUE(ds->findExistingDataObjectsWithUID(QStringLiteral("C1"), std::nullopt).isEmpty());
}

TEST_F(DataSourceFixture, SearchAndPinningSelectTheRows) {
  auto book = makeBook(QStringLiteral("B1"));
  makeCard(book, QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  makeCard(book, QStringLiteral("C2"), QStringLiteral("Bob"), QStringLiteral("Brown"));
  makeCard(book, QStringLiteral("C3"), QStringLiteral("Annette"), QStringLiteral("Brown"));
  save();
  auto ds = DataSource::createDataSource(QStringLiteral("search"));
  ds->setSortDescriptors({predicate::SortDescriptor(QStringLiteral("uid"))});
  struct Row {
    QString search;
    QStringList expected;
  };
  const Row rows[] = {
      {QStringLiteral("brown ann"), {"C3"}}, // all words, any order
      {QStringLiteral("ann"), {"C1", "C3"}}, // inside a longer name
      {QStringLiteral("\"ann brown\""), {}}, // a phrase keeps its order
      {QStringLiteral("\"annette brown\""), {"C3"}},
      {QStringLiteral("   "), {"C1", "C2", "C3"}}, // nothing to search: no filter
  };
  for (const auto& row : rows) {
    ds->setSearchStringUsingBestSearchType(row.search, false);
    ds->performRefresh();
    EXPECT_EQ(uidsOf(ds->dataObjects()), row.expected) << row.search.toStdString();
  }
  ds->setSearchStringUsingBestSearchType(QStringLiteral("zzz"), false);
  ds->setMatchObjectUIDAdditionally(QStringLiteral("C2"));
  ds->performRefresh();
  EXPECT_EQ(uidsOf(ds->dataObjects()), QStringList{"C2"});
  ds->setPinningObjectUID(QStringLiteral("C1"));
  ds->performRefresh();
  EXPECT_EQ(uidsOf(ds->dataObjects()), (QStringList{"C1", "C2"}));
}

TEST(DataSourceSearch, ChoosesTheTypeAndMatchesInMemory) {
  struct Row {
    const char* search;
    const char* candidate;
    DataSourceSearchType type;
    bool titleOnly;
    bool matches;
  };
  const Row rows[] = {
      {"smith john", "John Smith", DataSourceSearchType::allWords, false, true},
      {"john smith", "John Smith", DataSourceSearchType::phrase, false, true},
      {"ohn smith", "John Smith", DataSourceSearchType::phrase, false, false},
      {"#vip ann", "Ann #vip", DataSourceSearchType::leadingSymbol, false, true},
      {"#vip nn", "Ann #vip", DataSourceSearchType::leadingSymbol, false, false},
      {"Émile", "emile", DataSourceSearchType::contains, true, true},
      {"bob", "John Smith", DataSourceSearchType::doesNotContain, false, true},
      {"", "John", DataSourceSearchType::contains, false, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(DataSource::searchStringMatchesCandidate(QString::fromUtf8(row.search),
                                                       QString::fromUtf8(row.candidate), row.type,
                                                       row.titleOnly),
              row.matches)
        << row.search;
  EXPECT_EQ(DataSource::searchDBPredicateUsingBestSearchType(QStringLiteral("  "), false), nullptr);
  EXPECT_EQ(DataSource::searchDBPredicateUsingBestSearchType(QStringLiteral("\"\""), false),
            nullptr);
  // A phone number searches as words; a leading digit with letters as a leading symbol.
  const auto phone =
      DataSource::searchDBPredicateUsingBestSearchType(QStringLiteral("555-12"), false);
  const auto symbol =
      DataSource::searchDBPredicateUsingBestSearchType(QStringLiteral("5th ave"), false);
  ASSERT_TRUE(phone && symbol);
  EXPECT_TRUE(symbol->predicateFormat().contains(QStringLiteral("\" ave\"")));
  EXPECT_FALSE(phone->predicateFormat().contains(QStringLiteral("\" ")));
}

TEST_F(DataSourceFixture, ANewerRefreshAbandonsTheOlderOneOnAPrivateContext) {
  auto book = makeBook(QStringLiteral("B1"));
  makeCard(book, QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  save();
  auto ds = DataSource::createDataSource(QStringLiteral("contacts"), privateContext());
  auto listener = std::make_shared<Recorder>();
  ds->addListener(listener);
  ds->performRefresh();
  ds->setSearchStringUsingBestSearchType(QStringLiteral("nobody"), false);
  ds->performRefresh();
  loop.runUntil([&] { return !ds->isRefreshing(); }, 10);
  loop.drain();
  // Only the second refresh installed rows; both publications are closed.
  EXPECT_EQ(listener->events.count(QStringLiteral("added 0 full reason 3")), 1);
  EXPECT_EQ(listener->events.filter(QStringLiteral("added")).size(), 1);
  EXPECT_TRUE(ds->dataObjects().isEmpty());
  for (const auto& publication : listener->publications)
    EXPECT_TRUE(publication->settlementHandle().isRegistrationClosed());

  ds->setSearchDBPredicate(nullptr);
  ds->invalidatePredicate();
  ds->performRefresh();
  loop.runUntil([&] { return !ds->isRefreshing(); }, 10);
  ASSERT_EQ(ds->dataObjects().size(), 1);
  // The installed rows wrap objects of the main-queue context.
  EXPECT_EQ(ds->dataObjects().first()->syncableObject()->managedObjectContext(), main.get());
}

TEST_F(DataSourceFixture, AsyncRefreshCompletesOrIsCancelled) {
  auto book = makeBook(QStringLiteral("B1"));
  makeCard(book, QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  save();
  auto ds = DataSource::createDataSource(QStringLiteral("contacts"), privateContext());
  std::optional<DataSourceAsyncRefreshResult> first, second;
  ds->performAsyncRefreshReturningResult([&](DataSourceAsyncRefreshResult r) { first = r; });
  // A second call while the first waits: the first ends cancelled, the second completes.
  ds->performAsyncRefreshReturningResult([&](DataSourceAsyncRefreshResult r) { second = r; });
  loop.runUntil([&] { return first && second; }, 10);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(first->didComplete());
  EXPECT_TRUE(first->dataObjects.isEmpty());
  EXPECT_TRUE(second->didComplete());
  EXPECT_EQ(second->dataObjects.size(), 1);

  // Only the matching upper-case identifier cancels.
  std::optional<DataSourceAsyncRefreshResult> third;
  ds->setActive(false); // no refresh starts: the operation waits
  ds->performAsyncRefreshReturningResult([&](DataSourceAsyncRefreshResult r) { third = r; });
  loop.drain();
  ds->cancelAsyncCompletionIfMatchesOperationID(QStringLiteral("nothing"));
  ds->cancelAsyncCompletionIfMatchesOperationID(std::nullopt);
  loop.drain();
  EXPECT_FALSE(third);
  ds->completeRefreshWithData(std::nullopt);
  loop.drain();
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->didComplete());
  EXPECT_EQ(asyncRefreshDispositionFromRawValue(2), std::nullopt);
}

TEST_F(DataSourceFixture, ChangedCardsAreAppliedAsADelta) {
  auto book = makeBook(QStringLiteral("B1"));
  auto ann = makeCard(book, QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  auto bob = makeCard(book, QStringLiteral("C2"), QStringLiteral("Bob"), QStringLiteral("Brown"));
  save();
  auto ds = DataSource::createDataSource(QStringLiteral("contacts"));
  ds->setSearchStringUsingBestSearchType(QStringLiteral("a"), false);
  ds->performRefresh();
  ASSERT_EQ(uidsOf(ds->dataObjects()), QStringList{"C1"});
  auto listener = std::make_shared<Recorder>();
  ds->addListener(listener);

  // Ann no longer matches; Bob now does.
  setSearchText(ann, QStringLiteral("xx"));
  setSearchText(bob, QStringLiteral("bob a"));
  save();
  ds->syncableObjectsDidChange({mirrorOf(ann), mirrorOf(bob)}, 1);
  EXPECT_EQ(uidsOf(ds->dataObjects()), QStringList{"C2"});
  EXPECT_EQ(listener->events,
            (QStringList{"willReplace", "added 1 delta 1 reason 1", "didReplace"}));
  EXPECT_EQ(listener->publications.first()->kind(), DataSourcePublicationKind::sync);
  EXPECT_TRUE(listener->publications.first()->settlementHandle().isSettled());

  // A pinned card stays although it fails the search.
  ds->setPinningObjectUID(QStringLiteral("C1"));
  ds->syncableObjectsDidChange({mirrorOf(ann)}, 2);
  EXPECT_TRUE(uidsOf(ds->dataObjects()).contains(QStringLiteral("C1")));

  // Inactive: logged and ignored, the change generation stays.
  listener->events.clear();
  ds->setActive(false);
  const auto generation = ds->datasourceChangeGeneration();
  ds->syncableObjectsDidChange({mirrorOf(bob)}, 1);
  EXPECT_TRUE(listener->events.isEmpty());
  EXPECT_EQ(ds->datasourceChangeGeneration(), generation);
}

TEST_F(DataSourceFixture, IdenticalCopiesFoldIntoOneRow) {
  auto b1 = makeBook(QStringLiteral("B1"));
  auto b2 = makeBook(QStringLiteral("B2"));
  makeCard(b1, QStringLiteral("SAME"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  makeCard(b2, QStringLiteral("SAME"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  makeCard(b2, QStringLiteral("OTHER"), QStringLiteral("Bob"), QStringLiteral("Brown"));
  save();
  auto ds = DataSource::createDataSource(QStringLiteral("contacts"));
  ds->setCombineIdenticalItems(true);
  ds->performRefresh();
  EXPECT_EQ(ds->dataObjects().size(), 2);
  EXPECT_EQ(ds->allObjectsIncludingCombined().size(), 3);
  EXPECT_EQ(ds->identicalItemProcessor().allExcludedItems().size(), 1);
  const auto kept = ds->findExistingDataObjectsWithUID(QStringLiteral("SAME"), bookPath(b1));
  const auto hidden = ds->findExistingDataObjectsWithUID(QStringLiteral("SAME"), bookPath(b2));
  ASSERT_EQ(kept.size() + hidden.size(), 2);
  for (const auto& row : kept + hidden) EXPECT_TRUE(row->hasIdenticalItems());
}

TEST_F(DataSourceFixture, BadInputKeepsRowsOrDropsOnlyTheBadRow) {
  auto book = makeBook(QStringLiteral("B1"));
  makeCard(book, QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  save();
  auto ds = DataSource::createDataSource(QStringLiteral("contacts"));
  ds->performRefresh();
  ASSERT_EQ(ds->dataObjects().size(), 1);
  modeltest::LogRecorder log;

  // A row predicate that cannot be evaluated drops the row and logs once.
  ds->setSmartGroupPostDataObjectPredicate(
      predicate::Predicate::withFormat(QStringLiteral("noSuchRowKey == 1")));
  ds->performRefresh();
  EXPECT_TRUE(ds->dataObjects().isEmpty());
  EXPECT_EQ(log.count(QStringLiteral("datasource: (contacts) row predicate failed")), 1);

  // A refresh whose fetch fails keeps the last good rows.
  ds->setSmartGroupPostDataObjectPredicate(nullptr);
  ds->performRefresh();
  ASSERT_EQ(ds->dataObjects().size(), 1);
  int errors = 0;
  ds->databaseFetchErrorHandler = [&](const basis::Error&) { ++errors; };
  ds->setSmartGroupDBPredicate(predicate::Predicate::withFormat(QStringLiteral("noSuchKey == 1")));
  ds->performRefresh();
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(ds->dataObjects().size(), 1);
}

TEST_F(DataSourceFixture, RowsAnswerEveryAttributeNameAndCompareByPath) {
  auto book = makeBook(QStringLiteral("B1"));
  auto card =
      makeCard(book, QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("O'Brien"));
  save();
  auto ds = DataSource::createDataSource(QStringLiteral("contacts"));
  ds->performRefresh();
  ASSERT_EQ(ds->dataObjects().size(), 1);
  const auto row = ds->dataObjects().first();
  EXPECT_EQ(DataSourceObjectAttribute::allNames().size(), 128);
  for (const auto& name : DataSourceObjectAttribute::allNames())
    EXPECT_NO_THROW(row->valueForKey(name)) << name.toStdString();
  EXPECT_EQ(row->valueForKey(QStringLiteral("lastFirstSort")).toValue(),
            basis::Value(QStringLiteral("OBrien Ann")));
  EXPECT_EQ(row->valueForKey(QStringLiteral("primaryEmail")).toValue(),
            basis::Value(nilStringThatSortsLast()));
  // A card of this Mac has no account: no limits, and the answer is cached.
  EXPECT_FALSE(row->isOnExchangeOrO365Service());
  EXPECT_EQ(row->maxSupported(QStringLiteral("Phones")), kNilNumberThatSortsLast);
  EXPECT_TRUE(row->cachedValueForKey(QStringLiteral("isOnExchangeOrO365Service")));
  EXPECT_FALSE(row->hasNotes());
  EXPECT_TRUE(DataSourceObject::isNilValue(basis::Value(QString(28, QLatin1Char('z')))));
  EXPECT_FALSE(DataSourceObject::isNilValue(basis::Value(QString())));

  // Another row of the same path is equal; caches drop by key and merge digit.
  auto twin = DataSourceObject::make(ds, card->realSyncableInfo(), false);
  EXPECT_TRUE(row->isEqualToDataSourceObject(twin));
  EXPECT_EQ(row->hash(), twin->hash());
  EXPECT_FALSE(row->isEqualToDataSourceObject(DataSourceObjectPtr()));
  row->setCachedValue(basis::Value(1), QStringLiteral("color_0"));
  row->setCachedValue(basis::Value(1), QStringLiteral("color_1"));
  row->setCachedValue(basis::Value(1), QStringLiteral("textColor_0"));
  row->removeCacheKeysWithMergedVariants({QStringLiteral("color")});
  EXPECT_FALSE(row->cachedValueForKey(QStringLiteral("color_0")));
  EXPECT_FALSE(row->cachedValueForKey(QStringLiteral("color_1")));
  EXPECT_TRUE(row->cachedValueForKey(QStringLiteral("textColor_0")));
  const auto deleted = DataSourceObject::makeDeletedWithoutSyncableObject(*row);
  EXPECT_EQ(deleted->pathUID(), row->pathUID());
  EXPECT_FALSE(deleted->syncableManagedObjectID());
}

TEST_F(DataSourceFixture, PublicationsFollowTheirFactoriesAndFanouts) {
  struct Row {
    DataSourceChangeReason reason;
    DataSourcePublicationKind kind;
  };
  const Row rows[] = {
      {0, DataSourcePublicationKind::containers}, {1, DataSourcePublicationKind::sync},
      {2, DataSourcePublicationKind::edit},       {3, DataSourcePublicationKind::refresh},
      {4, DataSourcePublicationKind::other},      {-1, DataSourcePublicationKind::other}};
  std::uint64_t last = 0;
  for (const auto& row : rows) {
    auto publication = DataSource::makePublicationForChangeReason(row.reason);
    EXPECT_EQ(publication->kind(), row.kind);
    EXPECT_GT(publication->sequence(), last);
    last = publication->sequence();
    EXPECT_EQ(publication->publicationID(), publication->editPublicationID().rawValue);
  }
  auto single = DataSource::makePublication(DataSourcePublicationKind::edit);
  single->completeFanout();
  EXPECT_TRUE(single->settlementHandle().isSettled());
  single->completeFanout(); // ignored once closed
  EXPECT_EQ(single->completedFanouts(), 1);

  auto refresh = DataSource::makePublication(DataSourcePublicationKind::refresh, nullptr,
                                             DataSourcePublicationDeliveryPolicy::whenChanged,
                                             DataSourcePublicationFanout::fullRefresh);
  const auto surface = basis::Uuid::random();
  modeltest::LogRecorder log;
  auto handle = refresh->registerPrimaryPresentationReceipt(surface);
  ASSERT_TRUE(handle);
  EXPECT_FALSE(refresh->registerPrimaryPresentationReceipt(surface));
  EXPECT_EQ(log.count(QStringLiteral("edit: invalid DataSource presentation receipt registration")),
            1);
  EXPECT_TRUE(log.lines().value(0).contains(QStringLiteral("reason=duplicateReceipt")));
  refresh->completeFanout();
  EXPECT_FALSE(refresh->settlementHandle().isRegistrationClosed());
  refresh->completeFanout();
  EXPECT_TRUE(refresh->settlementHandle().isRegistrationClosed());
  EXPECT_FALSE(refresh->settlementHandle().isSettled());
  handle->resolveFailed(QStringLiteral("render"));
  EXPECT_TRUE(refresh->settlementHandle().isSettled());

  const auto operation = EditOperationID::random();
  std::optional<EditPublicationID> seen;
  auto edit =
      DataSource::makeEditPublication(std::nullopt, operation, DataSourcePublicationFanout::single,
                                      [&](EditPublicationID id, EditPipelineSequence) {
                                        seen = id;
                                        return nullptr;
                                      });
  EXPECT_EQ(edit->kind(), DataSourcePublicationKind::edit);
  EXPECT_EQ(edit->deliveryPolicy(), DataSourcePublicationDeliveryPolicy::always);
  EXPECT_EQ(edit->editOperationID(), operation);
  EXPECT_EQ(seen, edit->editPublicationID());
  EXPECT_EQ(deliveryPolicyFromRawValue(2), std::nullopt);
}

TEST_F(DataSourceFixture, AutomaticDiffsReportOnlyRealChanges) {
  auto book = makeBook(QStringLiteral("B1"));
  makeCard(book, QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  save();
  auto ds = DataSource::createDataSource(QStringLiteral("contacts"));
  ds->setEnableAutomaticDiffsOnFullRefresh(true);
  ds->performRefresh(); // the baseline: a full replacement
  const auto before = ds->dataObjects();
  auto listener = std::make_shared<Recorder>();
  ds->addListener(listener);
  ds->performRefresh();
  EXPECT_TRUE(listener->events.filter(QStringLiteral("Replace")).isEmpty());
  EXPECT_EQ(ds->dataObjects().first(), before.first()); // the rows keep their identity

  makeCard(book, QStringLiteral("C2"), QStringLiteral("Bob"), QStringLiteral("Brown"));
  save();
  ds->performRefresh();
  EXPECT_TRUE(listener->events.contains(QStringLiteral("added 1 delta 0 reason 3")));
}

TEST_F(DataSourceFixture, ListenersGetTheGreetingInOrder) {
  auto ds = DataSource::createDataSource(QStringLiteral("contacts"));
  auto listener = std::make_shared<Recorder>();
  ds->addListener(listener, true, false);
  EXPECT_TRUE(listener->events.isEmpty());
  loop.drain();
  EXPECT_EQ(listener->events,
            (QStringList{"addedListener", "calendar 0", "containers 0", "sortOrder 0"}));
  ds->addListener(listener, true, true); // once only
  EXPECT_EQ(listener->events.size(), 4);
  auto stranger = std::make_shared<Recorder>();
  ds->removeListener(stranger);
  EXPECT_EQ(stranger->events, QStringList{"removedListener"});
  EXPECT_EQ(DataSource::dataSourcesWithNames({QStringLiteral("contacts")}).size(), 1);
  DataSource::destroyDataSource(nullptr);
}

TEST_F(DataSourceFixture, ADeltaPlacesChangedRowsInSortOrder) {
  auto book = makeBook(QStringLiteral("B1"));
  auto ann = makeCard(book, QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  makeCard(book, QStringLiteral("C2"), QStringLiteral("Bob"), QStringLiteral("Brown"));
  makeCard(book, QStringLiteral("C3"), QStringLiteral("Cid"), QStringLiteral("Cole"));
  save();
  auto ds = DataSource::createDataSource(QStringLiteral("contacts"));
  ds->setSortDescriptors({predicate::SortDescriptor(QStringLiteral("lastFirstSort"))});
  ds->performRefresh();
  ASSERT_EQ(uidsOf(ds->dataObjects()), (QStringList{"C1", "C2", "C3"}));

  ann->setValue(QStringLiteral("lastName"), basis::Value(QStringLiteral("Zorn")));
  save();
  ds->syncableObjectsDidChange({mirrorOf(ann)}, 2);
  EXPECT_EQ(uidsOf(ds->dataObjects()), (QStringList{"C2", "C3", "C1"}));
  EXPECT_EQ(uidsOf(ds->allObjectsIncludingCombined()), (QStringList{"C1", "C2", "C3"}));
  const auto found =
      ds->findExistingDataObjectsWithSyncableManagedObjectID(mirrorOf(ann)->objectID());
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found.first(), ds->dataObjects().last());
  EXPECT_EQ(ds->findExistingDataObjectsWithUID(QStringLiteral("C1"), bookPath(book)), found);
}

namespace {
struct Labels : DataSourceControllerDelegate {
  std::optional<QString> labelForField(DataSourceController&,
                                       const std::optional<Field>&) override {
    return QStringLiteral("brother");
  }
};
} // namespace

TEST_F(DataSourceFixture, DisplayValuesAskTheControllerAndFallBack) {
  auto book = makeBook(QStringLiteral("B1"));
  auto card = makeCard(book, QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  auto related =
      std::dynamic_pointer_cast<FieldDataMO>(main->insertNewObject(QStringLiteral("FieldData")));
  related->setFieldTypeInt(15);
  related->setFieldString(QStringLiteral("Bob"));
  related->setUid(QStringLiteral("F1"));
  related->setParentObject(card);
  save();
  auto ds = DataSource::createDataSource(QStringLiteral("contacts"));
  ds->performRefresh();
  ASSERT_EQ(ds->dataObjects().size(), 1);
  const auto row = ds->dataObjects().first();
  // No delegate: the gender is the placeholder, the relationship status none.
  EXPECT_EQ(row->valueForKey(QStringLiteral("gender")).toValue(),
            basis::Value(nilStringThatSortsLast()));
  EXPECT_TRUE(row->valueForKey(QStringLiteral("relationshipStatus")).isNull());

  auto labels = std::make_shared<Labels>();
  DataSourceController::shared().setDelegate(labels);
  EXPECT_EQ(row->relatedSummary(), QStringLiteral("brother: Bob"));
  DataSourceController::shared().setDelegate({});
  // The summary is a display format: the formats hook drops it.
  row->formatsChanged();
  EXPECT_EQ(row->relatedSummary(), QStringLiteral(": Bob"));
}

TEST_F(DataSourceFixture, BookChangesReloadTheBooksRowsAndNotifyContainers) {
  auto book = makeBook(QStringLiteral("B1"));
  auto ann = makeCard(book, QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  save();
  auto ds = DataSource::createDataSource(QStringLiteral("contacts"));
  ds->performRefresh();
  auto listener = std::make_shared<Recorder>();
  ds->addListener(listener);
  const auto oldRow = ds->dataObjects().value(0);

  // The book and one of its cards in one call: the book goes first, then the card.
  ds->syncableObjectsDidChange({mirrorOf(ann), book->realSyncableInfo()}, 2);
  ASSERT_EQ(ds->dataObjects().size(), 1);
  EXPECT_NE(ds->dataObjects().first(), oldRow);
  EXPECT_EQ(listener->events,
            (QStringList{"willReplace", "added 1 delta 1 reason 2", "didReplace", "containers 1"}));

  // Removing an account requests a refresh and tells container listeners 0.2 s later.
  listener->events.clear();
  ds->removeService(nullptr);
  EXPECT_FALSE(listener->events.contains(QStringLiteral("containers 1")));
  loop.advance(0.1);
  EXPECT_FALSE(listener->events.contains(QStringLiteral("containers 1")));
  loop.advance(0.15);
  EXPECT_TRUE(listener->events.contains(QStringLiteral("containers 1")));
}
