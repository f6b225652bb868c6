#include "ModelTestSupport.h"

#include "ZentactModel/Store/ContextExtras.h"
#include "ZentactModel/Store/ContextObservers.h"
#include "ZentactModel/Store/SaveRetrier.h"
#include "store/StoreError.h"

#include <gtest/gtest.h>

using namespace zentact;
using modeltest::ControllerFixture;
using modeltest::LogRecorder;

namespace {

store::ManagedObjectPtr newCard(const ContextPtr& context, const QString& name) {
  auto card = context->insertNewObject(QStringLiteral("Contact"));
  card->setValue(QStringLiteral("firstName"), name);
  return card;
}

basis::Error sqliteBusy(long long code) {
  return basis::Error(QStringLiteral("NSSQLiteErrorDomain"), code);
}

} // namespace

TEST(ContextExtras, SaveOrRollbackReactions) {
  LogRecorder log;
  ControllerFixture f;
  ASSERT_FALSE(f.open());
  auto context = f.controller->mainQueueObjectContext();
  EXPECT_TRUE(saveOrRollback(context, true, false)) << "nothing to save";
  newCard(context, QStringLiteral("A"));
  setIsMakingChangesToBeSavedAtomically(context, true);
  setIsMakingChangesToBeSavedAtomically(context, true);
  setIsMakingChangesToBeSavedAtomically(context, false);
  EXPECT_FALSE(saveOrRollback(context, false, false)) << "still inside one atomic scope";
  EXPECT_TRUE(context->hasChanges());
  setIsMakingChangesToBeSavedAtomically(context, false);
  EXPECT_TRUE(saveOrRollback(context, false, false));
  // A required value missing: a validation failure.
  auto mirror = context->insertNewObject(QStringLiteral("Label"));
  (void)mirror;
  auto broken = store::Model::fromJson(R"({"name":"V","entities":[{"name":"R","attributes":[
      {"name":"x","type":"string","optional":false}]}]})");
  auto store = store::PersistentStore::open(basis::testing::makeTempDir() + "/v.sqlite", broken);
  auto strict = store::ManagedObjectContext::make(
      store::ManagedObjectContext::ConcurrencyType::PrivateQueue, store);
  strict->performAndWait([&] {
    strict->insertNewObject(QStringLiteral("R"));
    EXPECT_FALSE(saveOrRollback(strict, false, true));
    EXPECT_TRUE(strict->hasChanges()) << "ignored: the changes stay";
    EXPECT_EQ(log.count(QStringLiteral("Database save failed; leaving changes pending: ")), 1);
    EXPECT_THROW(saveOrRollback(strict, false, false), DatabaseSaveError);
    EXPECT_FALSE(saveOrRollback(strict, true, false));
    EXPECT_FALSE(strict->hasChanges()) << "rolled back";
  });
}

TEST(ContextExtras, RequestCacheRecursiveSaveAndCalendarDates) {
  ControllerFixture f;
  ASSERT_FALSE(f.open());
  auto main = f.controller->mainQueueObjectContext();
  int built = 0;
  const auto build = [&] {
    ++built;
    store::FetchRequest request(QStringLiteral("Contact"));
    request.fetchLimit = 5;
    return request;
  };
  auto first = cacheOrReturnFetchRequest(main, QStringLiteral("k"), build);
  EXPECT_EQ(cacheOrReturnFetchRequest(main, QStringLiteral("k"), build), first);
  store::FetchRequest copy = cachedFetchRequestCopy(main, QStringLiteral("k"), build);
  copy.fetchLimit = 1;
  EXPECT_EQ(built, 1);
  EXPECT_EQ(first->fetchLimit, 5);

  // A child without changes saves nothing, not even its parent.
  auto editing = f.controller->createChildManagedObjectContextForEdits();
  newCard(main, QStringLiteral("Parent's"));
  recursiveSave(editing);
  EXPECT_TRUE(main->hasChanges());
  newCard(editing, QStringLiteral("Child's"));
  recursiveSave(editing);
  EXPECT_FALSE(main->hasChanges());
  EXPECT_EQ(changedObjectsCount(main), 0);

  auto card = newCard(main, QStringLiteral("Dates"));
  const auto at = [](double s) {
    return DXCalendarDate::dateWithTimeIntervalSinceReferenceDate(s);
  };
  setCalendarDateArrayValue(*card, QList<DXCalendarDate>{at(300), at(100), at(200)},
                            QStringLiteral("localSearchText"));
  const auto dates = calendarDateArrayValue(*card, QStringLiteral("localSearchText"));
  ASSERT_TRUE(dates);
  ASSERT_EQ(dates->size(), 3);
  EXPECT_EQ((*dates)[0].timeIntervalSinceReferenceDate(), 100);
  setCalendarDateArrayValue(*card, QList<DXCalendarDate>{}, QStringLiteral("localSearchText"));
  EXPECT_FALSE(calendarDateArrayValue(*card, QStringLiteral("localSearchText")));
  card->setValue(QStringLiteral("localSearchText"), QStringLiteral("nothing,parses"));
  EXPECT_EQ(calendarDateArrayValue(*card, QStringLiteral("localSearchText")),
            QList<DXCalendarDate>{});
  EXPECT_FALSE(retainedObjectHasBeenDeleted(*card));
  main->deleteObject(card);
  EXPECT_TRUE(retainedObjectHasBeenDeleted(*card));
}

TEST(ContextObservers, DidSaveViewsAndMergingIntoAnotherContext) {
  ControllerFixture f;
  ASSERT_FALSE(f.open());
  auto main = f.controller->mainQueueObjectContext();
  auto worker = f.controller->createPrivateManagedObjectContextWithAutomaticMerge(false);
  std::optional<ContextDidSaveNotification> saved;
  auto token = addContextDidSaveNotificationObserver(
      worker, [&](const ContextDidSaveNotification& note) { saved = note; });
  worker->performAndWait([&] {
    newCard(worker, QStringLiteral("One"));
    newCard(worker, QStringLiteral("Two"));
    ASSERT_TRUE(saveOrRollback(worker, false, false));
  });
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->insertedObjectIDs().size(), 2);
  EXPECT_TRUE(saved->updatedObjectIDs().isEmpty());
  EXPECT_TRUE(saved->debugDescription().contains(QStringLiteral("updated: {}")));
  QList<store::ManagedObjectPtr> merged;
  bool done = false;
  performMergeChanges(main, *saved, false, [&](QList<store::ManagedObjectPtr> objects) {
    merged = objects;
    done = true;
  });
  f.loop.runUntil([&] { return done; }, 5);
  EXPECT_EQ(merged.size(), 2);
  for (const auto& object : merged) EXPECT_EQ(object->managedObjectContext(), main.get());

  std::optional<bool> invalidatedAll;
  auto changes =
      addObjectsDidChangeNotificationObserver(main, [&](const ObjectsDidChangeNotification& note) {
        invalidatedAll = note.invalidatedAllObjects();
      });
  main->reset();
  EXPECT_EQ(invalidatedAll, true);
}

TEST(SaveRetrier, PoliciesAndPassingErrors) {
  const DBSaveRetryPolicy clamped(0, -1, std::nan(""));
  EXPECT_EQ(clamped.maxAttempts(), 1);
  EXPECT_EQ(clamped.baseDelay(), 0);
  EXPECT_EQ(clamped.maxDelay(), 0);
  EXPECT_FALSE(saveResultFromRawValue(3));
  EXPECT_TRUE(isPassingSaveError(sqliteBusy(5)));
  basis::Value::Dictionary info{
      {QString::fromLatin1(basis::kUnderlyingErrorKey), store::errorValue(sqliteBusy(6))}};
  EXPECT_TRUE(isPassingSaveError(
      basis::Error(QStringLiteral("NSCocoaErrorDomain"), 134030, basis::Value(info))));
  EXPECT_TRUE(isPassingSaveError(
      basis::Error::withDescription(QStringLiteral("x"), 1, QStringLiteral("Database is locked"))));
  EXPECT_FALSE(isPassingSaveError(basis::Error(QStringLiteral("NSCocoaErrorDomain"), 1570)));
}

TEST(SaveRetrier, RetriesPassingFailuresWithGrowingPauses) {
  LogRecorder log;
  ControllerFixture f;
  ASSERT_FALSE(f.open());
  auto context = f.controller->mainQueueObjectContext();
  auto retrier = std::make_shared<DBSaveRetrier>();
  int failuresLeft = 2;
  retrier->saveImpl = [&](const store::ManagedObjectContextPtr& c, basis::Error* error) {
    if (failuresLeft-- > 0) {
      *error = sqliteBusy(5);
      return false;
    }
    return c->save(error);
  };
  newCard(context, QStringLiteral("Retried"));
  QList<DBSaveRetrierSaveResult> results;
  const auto record = [&](DBSaveRetrierSaveResult r, std::optional<basis::Error>) {
    results.append(r);
  };
  EXPECT_EQ(retrier->saveOrScheduleRetry(context, QStringLiteral("op"), false, record),
            DBSaveRetrierSaveResult::retryScheduled);
  f.loop.advance(0.049);
  EXPECT_TRUE(results.isEmpty());
  f.loop.advance(0.002 + 0.1);
  ASSERT_EQ(results.size(), 1);
  EXPECT_EQ(results[0], DBSaveRetrierSaveResult::saved);
  EXPECT_FALSE(context->hasChanges());
  EXPECT_EQ(
      log.count(QStringLiteral(
          "DBSaveRetrier: transient save failure; scheduling retry in 0.05s (attempt=1, op=op)")),
      1);
  EXPECT_EQ(
      log.count(QStringLiteral(
          "DBSaveRetrier: transient save failure; scheduling retry in 0.1s (attempt=2, op=op)")),
      1);

  // One attempt only: a passing failure fails at once; a lasting one with roll-back
  // leaves no changes.
  auto once = std::make_shared<DBSaveRetrier>(DBSaveRetryPolicy(1, 0.05, 2));
  once->saveImpl = [](const store::ManagedObjectContextPtr&, basis::Error* error) {
    *error = sqliteBusy(5);
    return false;
  };
  newCard(context, QStringLiteral("Never"));
  EXPECT_EQ(once->saveOrScheduleRetry(context, QStringLiteral("op"), true),
            DBSaveRetrierSaveResult::failed);
  EXPECT_EQ(log.count(QStringLiteral("DBSaveRetrier: save failed after 1 attempts (op=op)")), 1);
  EXPECT_FALSE(context->hasChanges());
  EXPECT_EQ(retrier->saveOrScheduleRetry(context, QStringLiteral("op"), false),
            DBSaveRetrierSaveResult::saved);
}
