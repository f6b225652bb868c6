#include "ModelTestSupport.h"

#include "ZentactModel/Store/ContextExtras.h"
#include "basis/bundle/Bundle.h"
#include "basis/defaults/UserDefaults.h"
#include "store/FetchRequest.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace zentact;
using modeltest::ControllerFixture;
using modeltest::LogRecorder;

namespace {

void peerWrites(const QString& storePath, const QString& firstName) {
  const QString model = zentact::modelURL(kLatestDBVersion).value_or(QString());
  const int status =
      QProcess::execute(QStringLiteral(ZENTACT_MODEL_PEER),
                        {storePath, model, QStringLiteral("VantoModel.peer"), firstName});
  ASSERT_EQ(status, 0) << "the peer process could not write the store";
}

QStringList firstNames(const store::ManagedObjectContextPtr& context) {
  QStringList names;
  store::FetchRequest request(QStringLiteral("Contact"));
  for (const auto& card : context->fetch(request))
    names.append(card->value(QStringLiteral("firstName")).toString().value_or(QString()));
  names.sort();
  return names;
}

bool mergeNow(ControllerFixture& f) {
  bool done = false;
  f.controller->mergeExternalChangesFromPersistentStore([&] { done = true; });
  return f.loop.runUntil([&] { return done; }, 30);
}

} // namespace

TEST(HistoryMerging, AnotherProcessCommitsAndTheMainContextSeesIt) {
  LogRecorder log;
  ControllerFixture f;
  ASSERT_FALSE(f.open());
  const auto main = f.controller->mainQueueObjectContext();
  ASSERT_TRUE(firstNames(main).isEmpty());

  peerWrites(f.databasePath(), QStringLiteral("Ada"));
  ASSERT_TRUE(mergeNow(f));
  EXPECT_EQ(firstNames(main), QStringList{QStringLiteral("Ada")});
  EXPECT_EQ(
      log.count(QStringLiteral("DBController: merging 1 persistent history transaction(s) into "
                               "main context (changedObjectIDs=1, reason=explicitCall)")),
      1);
  const QString tokenKey = QStringLiteral("VantoModel.DBController.PersistentHistoryToken.") +
                           basis::Bundle::main().bundleIdentifier().value_or(QString()) +
                           QStringLiteral(".1.") + f.appName;
  EXPECT_TRUE(basis::UserDefaults::standard()->dataForKey(tokenKey)) << tokenKey.toStdString();

  // The store's watcher notices the next commit by itself and a merge follows.
  f.controller->persistentContainer().watcher =
      std::make_unique<store::RemoteChangeWatcher>(f.controller->persistentStore(), 1.0);
  peerWrites(f.databasePath(), QStringLiteral("Grace"));
  f.loop.runUntil([&] { return log.count(QStringLiteral("DBController: merging ")) == 2; }, 10);
  EXPECT_EQ(
      log.count(QStringLiteral("DBController: merging 1 persistent history transaction(s) into "
                               "main context (changedObjectIDs=1, "
                               "reason=NSPersistentStoreRemoteChange)")),
      1);
  EXPECT_EQ(firstNames(main), (QStringList{QStringLiteral("Ada"), QStringLiteral("Grace")}));

  // This process's own saves are never merged back, but the token moves past them.
  const int merges = log.count(QStringLiteral("DBController: merging "));
  auto privateContext = f.controller->createPrivateManagedObjectContextWithAutomaticMerge(false);
  privateContext->performAndWait([&] {
    privateContext->insertNewObject(QStringLiteral("Contact"))
        ->setValue(QStringLiteral("firstName"), QStringLiteral("Self"));
    EXPECT_TRUE(saveOrRollback(privateContext, false, false));
  });
  const QByteArray before =
      basis::UserDefaults::standard()->dataForKey(tokenKey).value_or(QByteArray());
  ASSERT_TRUE(mergeNow(f));
  EXPECT_EQ(log.count(QStringLiteral("DBController: merging ")), merges);
  EXPECT_NE(basis::UserDefaults::standard()->dataForKey(tokenKey).value_or(QByteArray()), before);

  // The first pass pruned and recorded it under the policy version 2.
  const QString suffix = basis::Bundle::main().bundleIdentifier().value_or(QString()) +
                         QStringLiteral(".1.") + f.appName;
  EXPECT_TRUE(
      basis::UserDefaults::standard()
          ->objectForKey(QStringLiteral("VantoModel.DBController.PersistentHistoryLastPrune.") +
                         suffix)
          .isDate());
  EXPECT_EQ(
      basis::UserDefaults::standard()->integerForKey(
          QStringLiteral("VantoModel.DBController.PersistentHistoryPrunePolicyVersion.") + suffix),
      2);
}

TEST(HistoryMerging, AClosedStoreCallsCompletionsAtOnceAndAGarbageTokenIsDropped) {
  LogRecorder log;
  ControllerFixture f;
  bool called = false;
  f.controller->mergeExternalChangesFromPersistentStore([&] { called = true; });
  EXPECT_TRUE(called);
  const QString tokenKey = QStringLiteral("VantoModel.DBController.PersistentHistoryToken.") +
                           basis::Bundle::main().bundleIdentifier().value_or(QString()) +
                           QStringLiteral(".1.") + f.appName;
  basis::UserDefaults::standard()->set(tokenKey, basis::Value(QByteArray("garbage")));
  ASSERT_FALSE(f.open());
  EXPECT_EQ(log.count(QStringLiteral(
                "DBController: failed to unarchive persistent history token; ignoring: ")),
            1);
  ASSERT_TRUE(mergeNow(f));
  EXPECT_NE(basis::UserDefaults::standard()->dataForKey(tokenKey), QByteArray("garbage"));
}

TEST(HistoryMerging, AnUnusableTokenIsDroppedAndTheWholeHistoryMerged) {
  LogRecorder log;
  ControllerFixture f;
  const QString suffix = basis::Bundle::main().bundleIdentifier().value_or(QString()) +
                         QStringLiteral(".1.") + f.appName;
  const QString tokenKey =
      QStringLiteral("VantoModel.DBController.PersistentHistoryToken.") + suffix;
  basis::UserDefaults::standard()->set(
      tokenKey, basis::Value(store::HistoryToken(QStringLiteral("ANOTHER-STORE"), 7).data()));
  ASSERT_FALSE(f.open());
  ASSERT_TRUE(mergeNow(f));
  EXPECT_EQ(
      log.count(QStringLiteral("DBController: persistent history fetch failed; clearing token "
                               "and retrying from nil (reason=storeOpen): ")),
      1);
  // The other store's token is gone; a token stored since is this store's.
  const auto stored = basis::UserDefaults::standard()->dataForKey(tokenKey);
  if (stored)
    EXPECT_EQ(store::HistoryToken::fromData(*stored).storeIdentifier(),
              f.controller->persistentStore()->identifier());
}

TEST(HistoryMerging, PruningIsSpacedByItsPolicy) {
  LogRecorder log;
  ControllerFixture f;
  ASSERT_FALSE(f.open());
  ASSERT_TRUE(mergeNow(f));
  const QString pruned = QStringLiteral("DBController: pruned persistent history (before=");
  EXPECT_EQ(log.count(pruned), 1) << "the first pass prunes";
  ASSERT_TRUE(mergeNow(f));
  EXPECT_EQ(log.count(pruned), 1) << "not again within six hours";
  const QString suffix = basis::Bundle::main().bundleIdentifier().value_or(QString()) +
                         QStringLiteral(".1.") + f.appName;
  basis::UserDefaults::standard()->set(
      QStringLiteral("VantoModel.DBController.PersistentHistoryPrunePolicyVersion.") + suffix, 1);
  ASSERT_TRUE(mergeNow(f));
  EXPECT_EQ(log.count(pruned), 2) << "an older policy prunes at once";
  f.loop.clock().advance(6 * 3600);
  ASSERT_TRUE(mergeNow(f));
  EXPECT_EQ(log.count(pruned), 3) << "six hours later";
}

TEST(HistoryMerging, TestStoresArePrunedNever) {
  LogRecorder log;
  ControllerFixture f;
  ASSERT_FALSE(f.open(DBStorageMode::unitTest));
  ASSERT_TRUE(mergeNow(f));
  EXPECT_EQ(log.count(QStringLiteral("DBController: pruned persistent history")), 0);
}
