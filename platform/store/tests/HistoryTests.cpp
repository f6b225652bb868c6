#include "StoreTestSupport.h"

#include "basis/dispatch/TestLoop.h"
#include "store/RemoteChangeWatcher.h"

#include <gtest/gtest.h>

using namespace store;
using storetest::Fixture;

TEST(StoreHistory, EverySaveAppendsATransaction) {
  Fixture f;
  const HistoryToken start = f.store->currentHistoryToken();
  f.context->setTransactionAuthor("importer");
  f.context->setName("import context");
  ManagedObjectPtr ada = f.person("Ada");
  ASSERT_TRUE(f.context->save());
  ada->setValue("age", 3);
  ASSERT_TRUE(f.context->save());
  f.context->deleteObject(ada);
  ASSERT_TRUE(f.context->save());

  const QList<HistoryTransaction> all = f.store->history(start);
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(all[0].author, "importer");
  EXPECT_EQ(all[0].contextName, "import context");
  const QString uri = ada->objectID().uriRepresentation();
  struct Row {
    HistoryChange::Type type;
    QStringList keys;
  } rows[] = {{HistoryChange::Type::Insert, {}},
              {HistoryChange::Type::Update, {"age"}},
              {HistoryChange::Type::Delete, {}}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(all[i].changes.size(), 1);
    EXPECT_EQ(all[i].changes[0].type, rows[i].type);
    EXPECT_EQ(all[i].changes[0].objectURI, uri);
    EXPECT_EQ(all[i].changes[0].updatedKeys, rows[i].keys);
  }
  // A token archived and read back continues where it was.
  const HistoryToken after =
      HistoryToken::fromData(HistoryToken(f.store->identifier(), all[1].number).data());
  ASSERT_EQ(f.store->history(after).size(), 1);
  EXPECT_TRUE(f.store->history(f.store->currentHistoryToken()).isEmpty());
}

TEST(StoreHistory, GarbageExpiredAndForeignTokensFailCleanly) {
  Fixture f;
  f.person("Ada");
  ASSERT_TRUE(f.context->save());
  const HistoryToken first = f.store->currentHistoryToken();
  f.person("Bob");
  ASSERT_TRUE(f.context->save());
  auto code = [](const std::function<void()>& fn) {
    try {
      fn();
    } catch (const StoreException& e) {
      return e.error().code();
    }
    return 0LL;
  };
  EXPECT_EQ(code([] { HistoryToken::fromData("garbage"); }), 134301);
  EXPECT_EQ(code([&] { f.store->history(HistoryToken("another-store", 0)); }), 134301);
  f.store->deleteHistory(basis::Date::distantFuture());
  EXPECT_EQ(code([&] { f.store->history(HistoryToken(f.store->identifier(), 0)); }), 134301);
  EXPECT_EQ(code([&] { f.store->history(first); }), 134301);
  EXPECT_TRUE(f.store->history(f.store->currentHistoryToken()).isEmpty());
}

TEST(StoreHistory, WatcherAnnouncesCommitsOfOtherConnections) {
  basis::TestLoop loop;
  Fixture f;
  RemoteChangeWatcher watcher(f.store, 5.0);
  int announced = 0;
  auto token = basis::NotificationCenter::defaultCenter().addObserver(
      kRemoteChangeNotification, f.store.get(), [&](const basis::Notification& n) {
        ++announced;
        EXPECT_EQ(n.userInfo["storeUUID"], basis::Value(f.store->identifier()));
      });
  loop.advance(6);
  EXPECT_EQ(announced, 0); // nothing committed
  // Another connection (another store object on the same file) commits.
  PersistentStorePtr second = PersistentStore::open(f.path, storetest::libraryModel());
  auto c = ManagedObjectContext::make(ManagedObjectContext::ConcurrencyType::MainQueue, second);
  ManagedObjectPtr p = c->insertNewObject("Person");
  p->setValue("name", "Remote");
  ASSERT_TRUE(c->save());
  loop.advance(6);
  EXPECT_EQ(announced, 1);
  loop.advance(6);
  EXPECT_EQ(announced, 1);
}
