#include "ZentactModel/Store/Migration.h"
#include "basis/testing/TestSupport.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStore.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace zentact;

TEST(ModelVersions, NamesSuffixesAndSuccessors) {
  struct Row {
    const char* suffix;
    std::optional<DBVersion> version;
  };
  const Row rows[] = {
      {"0", DBVersion::version1},
      {"1.0", DBVersion::version1},
      {"1_8_15", DBVersion::version26},
      {" 1_8_15", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"1_9", std::nullopt},
      {"1_8_16", DBVersion::version27},
  };
  for (const auto& row : rows)
    EXPECT_EQ(versionMatchingSuffix(QString::fromUtf8(row.suffix)), row.version) << row.suffix;
  EXPECT_EQ(allDBVersions().size(), 27);
  EXPECT_EQ(versionSuffix(DBVersion::version26), QStringLiteral("1_8_15"));
  EXPECT_EQ(versionSuffix(DBVersion::version1), QStringLiteral("1.0"));
  EXPECT_EQ(versionName(DBVersion::version8), QStringLiteral("ContactsDataModel_1_7_1"));
  EXPECT_EQ(versionCaseName(DBVersion::version26), QStringLiteral("version26"));
  EXPECT_EQ(successor(DBVersion::version13), DBVersion::version14);
  EXPECT_FALSE(successor(DBVersion::version14));
  EXPECT_FALSE(successor(DBVersion::version26));
  EXPECT_TRUE(migrationSteps(DBVersion::version26, DBVersion::version26).isEmpty());
  EXPECT_FALSE(temporaryURL().isEmpty());
  EXPECT_NE(temporaryURL(), temporaryURL());
}

TEST(ModelVersions, MigratingAStoreNeverHarmsTheOnlyGoodCopy) {
  const QString folder = basis::testing::makeTempDir();
  const QString notAStore = folder + QStringLiteral("/junk.vsql");
  {
    QFile file(notAStore);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'j'));
  }
  EXPECT_FALSE(
      migrateStore(notAStore, folder + QStringLiteral("/out.vsql"), kLatestDBVersion, true))
      << "a store whose version is not found is left alone";
  EXPECT_TRUE(QFileInfo::exists(notAStore));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/out.vsql")));

  const QString source = folder + QStringLiteral("/current.vsql");
  store::PersistentStore::open(source, managedObjectModel(kLatestDBVersion));
  EXPECT_EQ(versionOfStore(source), kLatestDBVersion);
  EXPECT_FALSE(versionOfStore(folder + QStringLiteral("/none.vsql")));
  EXPECT_TRUE(migrateStore(source, source, kLatestDBVersion, true));
  EXPECT_TRUE(QFileInfo::exists(source)) << "the same place as target: never destroyed";
  const QString target = folder + QStringLiteral("/target.vsql");
  int begun = -1;
  MigrationProgressCallbacks progress;
  progress.begin = [&](int steps) { begun = steps; };
  EXPECT_TRUE(migrateStore(source, target, kLatestDBVersion, false, progress));
  EXPECT_EQ(begun, 0);
  EXPECT_EQ(versionOfStore(target), kLatestDBVersion)
      << "no steps: the target is a copy of the source";
  EXPECT_TRUE(QFileInfo::exists(source));
}

TEST(ModelVersions, AStoreOfThePreviousVersionOpensWithTheAddedEntities) {
  const QString path = basis::testing::makeTempDir() + QStringLiteral("/previous.vsql");
  {
    auto previous = store::PersistentStore::open(path, managedObjectModel(DBVersion::version26));
    ASSERT_TRUE(previous);
  }
  EXPECT_EQ(versionOfStore(path), DBVersion::version26);
  // As the database controller opens it: what the new version adds is inferred.
  store::PersistentStore::Options options;
  options.failIfModelVersionDiffers = false;
  auto store = store::PersistentStore::open(path, managedObjectModel(kLatestDBVersion), options);
  auto context = store::ManagedObjectContext::make(
      store::ManagedObjectContext::ConcurrencyType::PrivateQueue, store);
  context->performAndWait([&] {
    auto run = context->insertNewObject(QStringLiteral("GroupDoviSendRun"));
    run->setValue(QStringLiteral("uuid"), QStringLiteral("6B1A3C5E-0000-4000-8000-000000000001"));
    run->setValue(QStringLiteral("createdAt"), basis::Date::now());
    basis::Error error;
    EXPECT_TRUE(context->save(&error)) << error.localizedDescription().toStdString();
  });
  EXPECT_EQ(versionOfStore(path), kLatestDBVersion);
}
