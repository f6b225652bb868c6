#include "StoreTestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace store;
using storetest::Fixture;
using storetest::freshStorePath;
using storetest::libraryModel;

namespace {

int errorCodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const StoreException& e) {
    return int(e.error().code());
  }
  return 0;
}

} // namespace

TEST(StoreFiles, MetadataIsReadAndWrittenWithoutOpeningTheStore) {
  Fixture f;
  basis::Value meta = PersistentStore::metadataForStore(f.path);
  EXPECT_EQ(meta[kStoreUUIDKey], basis::Value(f.store->identifier()));
  EXPECT_EQ(meta[kModelVersionHashKey], basis::Value(libraryModel()->versionHash()));
  EXPECT_EQ(meta[kStoreTypeKey], basis::Value("SQLite"));

  basis::Value::Dictionary mine;
  mine.insert("Database Version", "1_8_15");
  f.store->setMetadata(basis::Value(mine));
  EXPECT_EQ(PersistentStore::metadataForStore(f.path)["Database Version"], basis::Value("1_8_15"));
  mine.insert("Database Version", "1_9");
  PersistentStore::setMetadataForStore(f.path, basis::Value(mine));
  EXPECT_EQ(f.store->metadata()["Database Version"], basis::Value("1_9"));
  EXPECT_EQ(f.store->metadata()[kModelVersionHashKey],
            basis::Value(libraryModel()->versionHash())); // kept

  EXPECT_EQ(errorCodeOf([] { PersistentStore::metadataForStore(freshStorePath()); }), 134070);
}

TEST(StoreFiles, FilesArePrivateToTheUser) {
  Fixture f;
  f.person("Ada");
  ASSERT_TRUE(f.context->save());
  for (const QString& file : {f.path, f.path + "-wal", f.path + "-shm"}) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file.toStdString();
  }
}

TEST(StoreFiles, ModelVersionsAndBadFiles) {
  Fixture f;
  f.person("Ada");
  ASSERT_TRUE(f.context->save());
  const QString path = f.path;
  EXPECT_EQ(errorCodeOf([&] { PersistentStore::open(path, libraryModel(2)); }), 134100);

  // Without the check, a version that only adds an attribute opens and keeps the rows.
  PersistentStore::Options lenient;
  lenient.failIfModelVersionDiffers = false;
  PersistentStorePtr v2 = PersistentStore::open(path, libraryModel(2), lenient);
  auto c = ManagedObjectContext::make(ManagedObjectContext::ConcurrencyType::MainQueue, v2);
  ManagedObjectPtr ada = c->fetch(FetchRequest("Person")).value(0);
  ASSERT_TRUE(ada);
  ada->setValue("nickname", "A");
  EXPECT_TRUE(c->save());

  const QString junk = freshStorePath();
  QFile file(junk);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  // Not a database: 259 in the Cocoa domain, SQLite's 26 under NSSQLiteErrorDomain.
  try {
    PersistentStore::open(junk, libraryModel());
    ADD_FAILURE();
  } catch (const StoreException& e) {
    EXPECT_EQ(e.error().code(), 259);
    EXPECT_EQ(e.error().userInfo()[kSQLiteErrorKey], basis::Value(26));
  }
}

TEST(StoreFiles, ReplaceCopiesAStoreAndDestroyRemovesIt) {
  Fixture source;
  source.person("From the source");
  ASSERT_TRUE(source.context->save());
  Fixture target;
  target.person("Old 1");
  target.person("Old 2");
  ASSERT_TRUE(target.context->save());
  const QString targetPath = target.path;

  PersistentStore::replaceStore(targetPath, source.path);
  PersistentStorePtr reopened = PersistentStore::open(targetPath, libraryModel());
  EXPECT_EQ(reopened->identifier(), source.store->identifier());
  auto c = ManagedObjectContext::make(ManagedObjectContext::ConcurrencyType::MainQueue, reopened);
  auto people = c->fetch(FetchRequest("Person"));
  ASSERT_EQ(people.size(), 1);
  EXPECT_EQ(people.front()->value("name"), basis::Value("From the source"));
  EXPECT_EQ(errorCodeOf([&] { PersistentStore::replaceStore(targetPath, freshStorePath()); }),
            134070);

  const QString doomed = freshStorePath();
  {
    Fixture scratch;
    PersistentStore::replaceStore(doomed, scratch.path);
  }
  basis::Error error;
  EXPECT_TRUE(PersistentStore::destroyStore(doomed, &error));
  EXPECT_FALSE(QFileInfo::exists(doomed));
  EXPECT_FALSE(QFileInfo::exists(doomed + "-wal"));
  EXPECT_TRUE(PersistentStore::destroyStore(doomed)); // already gone: no error
}
