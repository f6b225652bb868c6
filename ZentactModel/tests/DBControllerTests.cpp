#include "ModelTestSupport.h"

#include "ZentactModel/Store/ContextExtras.h"
#include "basis/defaults/StateFolders.h"
#include "basis/values/Value.h"
#include "store/PersistentStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace zentact;
using modeltest::ControllerFixture;
using modeltest::LogRecorder;

namespace {

int modeOf(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A store file of the current model whose recorded version is `version`.
void makeStoreRecording(const QString& path, const QString& version) {
  QDir().mkpath(QFileInfo(path).path());
  auto store = store::PersistentStore::open(path, DBController::managedObjectModel());
  basis::Value metadata = store->metadata();
  metadata.insert(QStringLiteral("Database Version"), version);
  store->setMetadata(metadata);
}

class RecordingAdmission : public SyncChangePublicationAdmission {
public:
  void closeSyncChangePublicationAdmissionForStoreReplacement() override { open = false; }
  void openSyncChangePublicationAdmissionAfterStoreReplacement() override { open = true; }
  bool open = true;
};

} // namespace

TEST(DBControllerPaths, EveryModeAndKindLiesWhereItShould) {
  ControllerFixture f;
  const QString app = f.appName;
  const QString legacy = basis::dataRoot() + QStringLiteral("/Application Support/") + app;
  struct Row {
    SupportPathType type;
    DBStorageMode mode;
    QString expected;
  };
  const Row rows[] = {
      {SupportPathType::database, DBStorageMode::appGroup, f.container + "/Data/" + app + ".vsql"},
      {SupportPathType::database, DBStorageMode::legacy, legacy + "/" + app + ".vsql"},
      {SupportPathType::database, DBStorageMode::unitTest, legacy + "/Data/Test" + app + ".vsql"},
      {SupportPathType::database, DBStorageMode::demo, f.container + "/Data/" + app + "Demo.vsql"},
      {SupportPathType::attachments, DBStorageMode::demo, f.container + "/Attachments"},
      {SupportPathType::attachments, DBStorageMode::appGroup, f.container + "/Data/Attachments"},
      {SupportPathType::doviKitCapture, DBStorageMode::appGroup,
       f.container + "/DoviKit/DoviKitCapture.sqlite3"},
      {SupportPathType::tags, DBStorageMode::appGroup, f.container + "/Data/Tags.plist"},
      {SupportPathType::logs, DBStorageMode::appGroup, f.container + "/Logs"},
      {SupportPathType::weather, DBStorageMode::legacy, legacy + "/Weather.data"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(DBController::getSupportPath(row.type, row.mode, app, false), row.expected)
        << int(row.type) << " in mode " << int(row.mode);
  }
  EXPECT_FALSE(QFileInfo::exists(f.container + "/Data")) << "nothing is created when not asked";
  DBController::getSupportPath(SupportPathType::database, DBStorageMode::appGroup, app, true);
  EXPECT_TRUE(QFileInfo(f.container + "/Data").isDir());
}

TEST(DBControllerPaths, MissingGroupContainer) {
  LogRecorder log;
  ControllerFixture f;
  DBController::setAppGroupContainerResolver([] { return QString(); });
  const QString standBy = DBController::getSupportPath(SupportPathType::database,
                                                       DBStorageMode::appGroup, f.appName, true);
  EXPECT_EQ(standBy, QStringLiteral("/dev/null/VantoModelUnavailable/0"));
  EXPECT_FALSE(DBController::doesDatabaseExist(DBStorageMode::appGroup, f.appName, true));
  basis::Error error;
  EXPECT_FALSE(DBController::resolveSupportPath(SupportPathType::database, DBStorageMode::appGroup,
                                                f.appName, false, &error));
  EXPECT_EQ(error.code(), 2002);
  EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("Zentact")));
  EXPECT_TRUE(DBController::requiresFatalStartupStop(error));
  EXPECT_FALSE(DBController::requiresFatalStartupStop(basis::Error(kDBOpenErrorDomain, 2001)));
  EXPECT_FALSE(DBController::requiresFatalStartupStop(basis::Error(QStringLiteral("other"), 2002)));
  EXPECT_NO_THROW(DBController::getSupportPathThrowing(SupportPathType::database,
                                                       DBStorageMode::legacy, f.appName, false));
  EXPECT_EQ(log.count(QStringLiteral("DBController could not resolve support storage for ")), 2);
  const auto failure = f.open();
  ASSERT_TRUE(failure);
  EXPECT_TRUE(DBController::requiresFatalStartupStop(*failure));
  EXPECT_FALSE(f.controller->isOpen());
}

TEST(DBControllerOpen, ANewStoreIsCreatedPrivateAndRecordsItsVersion) {
  ControllerFixture f;
  bool handled = false;
  f.controller->openDb(DBStorageMode::appGroup, f.appName, true,
                       [&](std::optional<basis::Error> e) {
                         EXPECT_FALSE(e);
                         handled = true;
                       });
  EXPECT_FALSE(handled) << "the entry returns before its handler runs";
  f.loop.runUntil([&] { return handled; }, 30);
  ASSERT_TRUE(f.controller->isDBOpen());
  EXPECT_TRUE(f.controller->dbWasCreatedThisLaunch()) << "vacuum on a first launch creates nothing";
  EXPECT_EQ(f.controller->dbStorageMode(), DBStorageMode::appGroup);
  const QString path = f.databasePath();
  EXPECT_EQ(modeOf(path), 0600);
  EXPECT_EQ(modeOf(QFileInfo(path).path()), 0700);
  EXPECT_EQ(f.controller->readDBMetaDataVersion(path, false), QStringLiteral("1_8_16"));
  EXPECT_EQ(f.controller->readDBMetaDataVersion(path, true), QString());
  // Opening again changes nothing, whatever the name.
  bool again = false;
  f.controller->openDb(DBStorageMode::appGroup, QStringLiteral("Other"), false,
                       [&](std::optional<basis::Error> e) {
                         EXPECT_FALSE(e);
                         again = true;
                       });
  f.loop.runUntil([&] { return again; }, 5);
  EXPECT_EQ(f.controller->dbAppName(), f.appName);
}

TEST(DBControllerOpen, OpensStartedTogetherShareOneLoad) {
  ControllerFixture f;
  int handled = 0;
  for (int i = 0; i < 2; ++i)
    f.controller->openDb(DBStorageMode::appGroup, f.appName, false,
                         [&](std::optional<basis::Error> e) {
                           EXPECT_FALSE(e);
                           ++handled;
                         });
  f.loop.runUntil([&] { return handled == 2; }, 30);
  EXPECT_EQ(handled, 2);
  EXPECT_TRUE(f.controller->isOpen());
  EXPECT_FALSE(f.controller->isOpening());
}

TEST(DBControllerOpen, BadFilesAreReportedAndNeverOverwritten) {
  struct Row {
    QByteArray bytes; // empty: a store recording the version below
    QString version;
    QString domain;
    long long code;
    const char* proves;
  };
  const Row rows[] = {
      {QByteArray(4096, 'x'), {}, QStringLiteral("NSCocoaErrorDomain"), 259, "not a database"},
      {{}, QStringLiteral("1_9"), QStringLiteral("NSCocoaErrorDomain"), 256, "a newer model"},
  };
  for (const auto& row : rows) {
    ControllerFixture f;
    const QString path = f.databasePath();
    if (row.bytes.isEmpty())
      makeStoreRecording(path, row.version);
    else
      writeBytes(path, row.bytes);
    const QByteArray before = readBytes(path);
    const auto error = f.open();
    ASSERT_TRUE(error) << row.proves;
    EXPECT_EQ(error->domain(), row.domain) << row.proves;
    EXPECT_EQ(error->code(), row.code) << row.proves;
    EXPECT_FALSE(f.controller->isOpen()) << row.proves;
    EXPECT_EQ(f.controller->lastOpenError(), error) << row.proves;
    EXPECT_EQ(readBytes(path), before) << row.proves;
  }
}

TEST(DBControllerOpen, FailIfMigrationRequired) {
  {
    ControllerFixture f;
    makeStoreRecording(f.databasePath(), QStringLiteral("1_8_14"));
    const auto error =
        f.open(DBStorageMode::appGroup, true, OpenMigrationPolicy::failIfMigrationRequired);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 2001);
    EXPECT_EQ(error->localizedDescription(),
              QStringLiteral("Database migration required before opening (on-disk version 1_8_14 "
                             "!= current 1_8_16)."));
  }
  {
    ControllerFixture f;
    EXPECT_FALSE(
        f.open(DBStorageMode::appGroup, false, OpenMigrationPolicy::failIfMigrationRequired));
    EXPECT_EQ(f.controller->readDBMetaDataVersion(f.databasePath(), false),
              QStringLiteral("1_8_16"));
  }
}

namespace {

class FailingMigrations : public DataMigrations {
public:
  int pendingSteps(DBController&, const QString& version) override {
    seenVersion = version;
    return 1;
  }
  basis::Task<bool> run(std::shared_ptr<DBController>, QString,
                        std::shared_ptr<MigrationProgress> progress) override {
    sawProgress = progress != nullptr;
    throw basis::ErrorException(basis::Error::withDescription(
        QStringLiteral("NSCocoaErrorDomain"), 259, QStringLiteral("rebuild met corruption")));
    co_return false;
  }
  QString seenVersion;
  bool sawProgress = false;
};

class RecordingPresenter : public MigrationProgressPresenter {
public:
  void showStatus(const QString& s) override { statuses.append(s); }
  void showProgress(double p, const QString&, const std::optional<QString>&) override {
    percents.append(p);
  }
  void close() override { closed = true; }
  QStringList statuses;
  QList<double> percents;
  bool closed = false;
};

} // namespace

TEST(DBControllerOpen, AFailedDataMigrationLeavesTheControllerClosed) {
  ControllerFixture f;
  makeStoreRecording(f.databasePath(), QStringLiteral("1_8_4"));
  auto migrations = std::make_shared<FailingMigrations>();
  auto presenter = std::make_shared<RecordingPresenter>();
  f.controller->setDataMigrations(migrations);
  f.controller->setMigrationProgressPresenterFactory([presenter] { return presenter; });
  const auto error = f.open();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 259);
  EXPECT_EQ(migrations->seenVersion, QStringLiteral("1_8_4"));
  EXPECT_TRUE(migrations->sawProgress);
  EXPECT_FALSE(f.controller->isOpen());
  EXPECT_FALSE(f.controller->isDBOpen()) << "not left half open";
  EXPECT_TRUE(presenter->closed);
  EXPECT_FALSE(f.controller->isPerformingMigrations());
  EXPECT_EQ(f.controller->readDBMetaDataVersion(f.databasePath(), false), QStringLiteral("1_8_4"))
      << "the version is not moved on";
}

TEST(DBControllerReopen, UnitTestModeSwapsInAFreshContainer) {
  ControllerFixture f;
  ASSERT_FALSE(f.open(DBStorageMode::unitTest));
  auto editing = f.controller->createChildManagedObjectContextForEdits();
  editing->insertNewObject(QStringLiteral("Book"));
  auto reopen = [&] {
    bool done = false;
    std::optional<basis::Error> result;
    f.controller->resetAndReopenDb(DBStorageMode::unitTest, f.appName, false,
                                   [&](std::optional<basis::Error> e) {
                                     result = e;
                                     done = true;
                                   });
    f.loop.runUntil([&] { return done; }, 30);
    return result;
  };
  EXPECT_FALSE(reopen());
  EXPECT_TRUE(f.controller->isDBOpen());
  EXPECT_FALSE(f.controller->dbWasCreatedThisLaunch());
  EXPECT_FALSE(f.controller->isEditingContext(editing));
  EXPECT_FALSE(editing->hasChanges()) << "reset";
  // A store that cannot load leaves the old one in place.
  writeBytes(f.databasePath(DBStorageMode::unitTest) + QStringLiteral("-shm"), QByteArray());
  QFile::remove(f.databasePath(DBStorageMode::unitTest));
  QDir().mkpath(f.databasePath(DBStorageMode::unitTest)); // a folder where the file should be
  EXPECT_TRUE(reopen());
  EXPECT_TRUE(f.controller->isDBOpen());
  EXPECT_TRUE(f.controller->isOpen());
}

TEST(DBControllerReopen, AFailedReopenLeavesTheStoreClosedAndSyncAdmissionShut) {
  ControllerFixture f;
  auto admission = std::make_shared<RecordingAdmission>();
  f.controller->setSyncChangePublicationAdmission(admission);
  ASSERT_FALSE(f.open());
  const QString path = f.databasePath();
  // The controller lets go of the file only during the reopening; the damage is done
  // before: a file that is no database, without the companions that would still hold the
  // old pages.
  for (const QString& p : {path, path + "-wal", path + "-shm"}) QFile::remove(p);
  writeBytes(path, QByteArray(4096, 'x'));
  bool done = false;
  std::optional<basis::Error> result;
  f.controller->resetAndReopenDb(DBStorageMode::appGroup, f.appName, false,
                                 [&](std::optional<basis::Error> e) {
                                   result = e;
                                   done = true;
                                 });
  f.loop.runUntil([&] { return done; }, 30);
  ASSERT_TRUE(result);
  EXPECT_FALSE(f.controller->isDBOpen());
  EXPECT_FALSE(admission->open);
}

TEST(DBControllerContexts, FactoriesAndTheEditingRegistry) {
  ControllerFixture f;
  ASSERT_FALSE(f.open());
  auto root = f.controller->createPrivateManagedObjectContextWithAutomaticMerge(true);
  auto child = f.controller->createPrivateChildManagedObjectContext(false);
  root->performAndWait(
      [&] { EXPECT_EQ(root->transactionAuthor(), DBController::persistentHistoryAuthorName()); });
  EXPECT_EQ(child->parent(), f.controller->mainQueueObjectContext());
  EXPECT_FALSE(f.controller->isEditingContext(root));
  EXPECT_FALSE(f.controller->isEditingContext(f.controller->mainQueueObjectContext()));
  auto first = f.controller->createChildManagedObjectContextForEdits();
  auto busy = f.controller->createChildManagedObjectContextForEdits();
  busy->insertNewObject(QStringLiteral("Book"));
  f.controller->createChildManagedObjectContextForEdits();
  EXPECT_FALSE(f.controller->isEditingContext(first)) << "idle and empty: pruned";
  EXPECT_TRUE(f.controller->isEditingContext(busy)) << "changes keep it";
  f.controller->releaseEditingContext(busy);
  EXPECT_FALSE(f.controller->isEditingContext(busy));
  EXPECT_TRUE(f.controller->trackedManagedObjectContexts().contains(root));
  EXPECT_FALSE(f.controller->trackedManagedObjectContexts().contains(busy));
}

TEST(DBControllerContexts, RunningOnTheDatabaseThread) {
  ControllerFixture f;
  int ran = 0;
  f.controller->runOnDatabaseThread([&] { ++ran; });
  EXPECT_EQ(ran, 0) << "closed: later";
  ASSERT_FALSE(f.open());
  f.loop.advance(0.3);
  EXPECT_EQ(ran, 1);
  f.controller->runOnDatabaseThread([&] { ++ran; });
  EXPECT_EQ(ran, 2) << "open, on the main thread: in line";
  f.controller->runOnDatabaseThreadAsync([&] { ++ran; });
  EXPECT_EQ(ran, 2);
  f.loop.drain();
  EXPECT_EQ(ran, 3);
  f.controller->runOnDatabaseThread([&] { ++ran; }, 2.0);
  f.loop.advance(1.9);
  EXPECT_EQ(ran, 3);
  f.loop.advance(0.2);
  EXPECT_EQ(ran, 4);
  EXPECT_TRUE(DBController::onDatabaseThread());
}

TEST(DBControllerMaintenance, StatementsOnTheFileItself) {
  ControllerFixture f;
  try {
    f.controller->analyzeDatabase();
    FAIL() << "no open has begun";
  } catch (const basis::ErrorException& e) {
    EXPECT_EQ(e.error().code(), 0);
    EXPECT_EQ(e.error().localizedDescription(), QStringLiteral("Database not open"));
  }
  const QString missing = f.container + QStringLiteral("/nowhere/x.vsql");
  try {
    DBController::executeSQL(QStringLiteral("ANALYZE;"), missing);
    FAIL();
  } catch (const basis::ErrorException& e) {
    EXPECT_EQ(e.error().code(), SQLITE_CANTOPEN);
    EXPECT_TRUE(
        e.error().localizedDescription().startsWith(QStringLiteral("Unable to open database: ")));
  }
  const QString absent = f.container + QStringLiteral("/absent.vsql");
  EXPECT_THROW(DBController::executeSQL(QStringLiteral("VACUUM;"), absent), basis::ErrorException);
  EXPECT_FALSE(QFileInfo::exists(absent)) << "maintenance never creates a database";

  ASSERT_FALSE(f.open());
  EXPECT_NO_THROW(f.controller->vacuumDatabase());
  // A write lock held elsewhere keeps VACUUM from finishing.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(f.databasePath()).constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  try {
    f.controller->vacuumDatabase();
    FAIL() << "VACUUM under a lock";
  } catch (const basis::ErrorException& e) {
    EXPECT_EQ(e.error().code(), 3);
    EXPECT_TRUE(
        e.error().localizedDescription().startsWith(QStringLiteral("Failed to execute VACUUM;: ")));
  }
  sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

TEST(DBControllerMaintenance, FileModesAreMadePrivate) {
  LogRecorder log;
  const QString folder = basis::testing::makeTempDir();
  const QString path = folder + QStringLiteral("/x.vsql");
  writeBytes(path, "x");
  ::chmod(QFile::encodeName(path).constData(), 0444);
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  DBController::normalizeSQLiteFilePermissions(path);
  EXPECT_EQ(modeOf(path), 0600);
  EXPECT_EQ(modeOf(folder), 0700);
  EXPECT_EQ(log.count(QStringLiteral("DBController: normalized SQLite file permissions for ")), 1);
  EXPECT_EQ(log.count(QStringLiteral("DBController: normalized SQLite directory permissions for ")),
            1);
  const int before = log.lines().size();
  DBController::normalizeSQLiteFilePermissions(path);
  EXPECT_EQ(log.lines().size(), before) << "nothing to change, nothing logged; no -wal, no line";
}

TEST(DBControllerReset, CompanionsGoBeforeTheirDatabaseAttachmentsLast) {
  const QString folder = basis::testing::makeTempDir();
  const QString legacy = folder + QStringLiteral("/legacy.vsql");
  const QString database = folder + QStringLiteral("/db.vsql");
  const QString attachments = folder + QStringLiteral("/Attachments");
  for (const QString& p : {legacy, legacy + "-wal", database, database + "-wal"})
    writeBytes(p, "x");
  writeBytes(attachments + QStringLiteral("/a.jpg"), "x");
  EXPECT_NO_THROW(DBController::removeDatabaseFilesForReset(database, attachments, legacy))
      << "missing -shm files are skipped";
  EXPECT_TRUE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(DBControllerIdentity, OneApplicationNameAndStorageMode) {
  EXPECT_EQ(DBController::sharedDatabaseHostAppName(QString()), QStringLiteral("Zentact"));
  EXPECT_EQ(DBController::sharedDatabaseHostAppName(QStringLiteral("Mailwisp")),
            QStringLiteral("Zentact"));
  EXPECT_EQ(DBController::preferredStorageModeForCurrentProcess(true), DBStorageMode::unitTest);
  EXPECT_EQ(DBController::preferredStorageModeForCurrentProcess(false), DBStorageMode::appGroup);
  EXPECT_TRUE(
      DBController::persistentHistoryAuthorName().startsWith(QStringLiteral("VantoModel.")));
}

TEST(DBControllerOpen, AGivenPathAndTheOnCompletionForm) {
  ControllerFixture f;
  const QString path = basis::testing::makeTempDir() + QStringLiteral("/elsewhere.vsql");
  bool done = false;
  f.controller->openDb(
      DBStorageMode::appGroup, f.appName, false,
      [&](std::optional<basis::Error> e) {
        EXPECT_FALSE(e);
        done = true;
      },
      OpenMigrationPolicy::migrateIfNeeded, path);
  f.loop.runUntil([&] { return done; }, 30);
  EXPECT_EQ(f.controller->persistentStore()->path(), path);
  EXPECT_FALSE(QFileInfo::exists(f.databasePath())) << "not the support path of the mode";

  ControllerFixture g;
  DBController::setAppGroupContainerResolver([] { return QString(); });
  bool called = false;
  g.controller->openDbWithOnCompletion(DBStorageMode::appGroup, g.appName, false,
                                       [&] { called = true; });
  g.loop.runUntil([&] { return called; }, 30);
  EXPECT_TRUE(called) << "called although the open failed";
  EXPECT_FALSE(g.controller->isOpen());
}

TEST(DBControllerOpen, AStoreLockedByAnotherProcessIsReportedNotTouched) {
  ControllerFixture f;
  makeStoreRecording(f.databasePath(), QStringLiteral("1_8_15"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(f.databasePath()).constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  const auto error = f.open();
  sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 256);
  EXPECT_FALSE(f.controller->isOpen());
  EXPECT_EQ(f.controller->readDBMetaDataVersion(f.databasePath(), false), QStringLiteral("1_8_15"));
}

TEST(ContextExtras, MetadataAndFetchingAgainElsewhere) {
  ControllerFixture f;
  ASSERT_FALSE(f.open());
  auto main = f.controller->mainQueueObjectContext();
  setMetaData(main, basis::Value(QStringLiteral("a")), QStringLiteral("k1"));
  setMetaData(main, basis::Value(QStringLiteral("b")), QStringLiteral("k2"));
  f.loop.drain();
  EXPECT_EQ(metaData(main)["k1"], basis::Value(QStringLiteral("a")))
      << "overlapping writes keep each other";
  EXPECT_EQ(metaData(main)["k2"], basis::Value(QStringLiteral("b")));
  setMetaData(main, basis::Value(), QStringLiteral("k1"));
  f.loop.drain();
  EXPECT_FALSE(metaData(main).contains(QStringLiteral("k1")));

  auto saved = main->insertNewObject(QStringLiteral("Book"));
  ASSERT_TRUE(saveOrRollback(main, false, false));
  auto worker = f.controller->createPrivateManagedObjectContextWithAutomaticMerge(false);
  store::ManagedObjectPtr unsaved;
  worker->performAndWait([&] { unsaved = worker->insertNewObject(QStringLiteral("Book")); });
  const auto found = getExistingObjects(worker, QList<store::ManagedObjectPtr>{saved, unsaved});
  ASSERT_EQ(found.size(), 2);
  EXPECT_EQ(found[0]->managedObjectContext(), worker.get());
  EXPECT_EQ(found[1], unsaved) << "a temporary ID is looked up nowhere";
  EXPECT_EQ(getExistingObjects(worker, QList<store::ObjectID>{saved->objectID()}).size(), 1);
}

namespace {
// Data migrations that take one step and succeed; the progress they show makes the open
// wait, so a second open arrives while it runs.
class QuickMigrations : public DataMigrations {
public:
  int pendingSteps(DBController&, const QString&) override { return 1; }
  basis::Task<bool> run(std::shared_ptr<DBController>, QString,
                        std::shared_ptr<MigrationProgress>) override {
    co_return true;
  }
};
} // namespace

TEST(DBControllerOpen, JoinersAreReleasedBeforeTheOpenersOwnCallbackAndShareItsFailure) {
  ControllerFixture f;
  f.controller->setDataMigrations(std::make_shared<QuickMigrations>());
  QStringList order;
  auto first = f.controller->openDbInternal(DBStorageMode::appGroup, f.appName, false,
                                            OpenMigrationPolicy::migrateIfNeeded, std::nullopt,
                                            [&] { order << QStringLiteral("first"); });
  auto second = f.controller->openDbInternal(DBStorageMode::appGroup, f.appName, false,
                                             OpenMigrationPolicy::migrateIfNeeded, std::nullopt,
                                             [&] { order << QStringLiteral("second"); });
  basis::detach(std::move(first), basis::DispatchQueue::main());
  basis::detach(std::move(second), basis::DispatchQueue::main());
  f.loop.runUntil([&] { return order.size() == 2; }, 30);
  EXPECT_EQ(order, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));

  ControllerFixture g;
  writeBytes(g.databasePath(), QByteArray(4096, 'x'));
  QList<std::optional<basis::Error>> errors;
  for (int i = 0; i < 2; ++i)
    g.controller->openDb(DBStorageMode::appGroup, g.appName, false,
                         [&](std::optional<basis::Error> e) { errors.append(e); });
  g.loop.runUntil([&] { return errors.size() == 2; }, 30);
  ASSERT_EQ(errors.size(), 2);
  EXPECT_EQ(errors[0], errors[1]);
  EXPECT_TRUE(errors[1]) << "a second open of the bad file fails the same way";
}
