// The data migrations at open: a store of an older version runs each once, a second open
// runs none; the search-rebuild error classes; the attachment mover's kept records.

#include "CardTestSupport.h"
#include "ModelTestSupport.h"

#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Store/StoreDataMigrations.h"
#include "basis/defaults/UserDefaults.h"
#include "store/StoreError.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace zentact;

namespace {

void clearFlags() {
  for (const QString& key :
       {DataMigrationFlags::localSearchText(), DataMigrationFlags::titleSearchText(),
        DataMigrationFlags::publishedToBonjour(), DataMigrationFlags::syncsTo(),
        DataMigrationFlags::fileAttachments(), DataMigrationFlags::smartGroups()})
    basis::UserDefaults::standard()->removeObject(key);
}

// A store recorded as "1_8_4" holding one record of each old shape.
void makeOldStore(const QString& path, bool attachmentWithoutCard = false) {
  QDir().mkpath(QFileInfo(path).path());
  auto store = store::PersistentStore::open(path, DBController::managedObjectModel());
  auto context = store::ManagedObjectContext::make(
      store::ManagedObjectContext::ConcurrencyType::PrivateQueue, store);
  context->performAndWait([&] {
    auto card = as<ContactMO>(context->insertNewObject(QStringLiteral("Contact")));
    card->setTitleStr(QStringLiteral("Jane Doe"));
    card->setValue(QStringLiteral("firstName"), QStringLiteral("Jane"));
    card->setValue(QStringLiteral("lastName"), QStringLiteral("Doe"));
    auto publisher = context->insertNewObject(QStringLiteral("BonjourPublisher"));
    auto book = context->insertNewObject(QStringLiteral("SyncableBook"));
    book->setValue(QStringLiteral("uid"), QStringLiteral("BOOK"));
    book->setObjects(QStringLiteral("publishedTo"), {publisher});
    context->insertNewObject(QStringLiteral("Book"))->setObject(QStringLiteral("objectInfo"), book);
    // Smart groups naming their books by legacy uids, one marked deleted.
    for (const bool deleted : {false, true}) {
      auto group = as<BookSmartGroupMO>(context->insertNewObject(QStringLiteral("BookSmartGroup")));
      group->setValue(QStringLiteral("title"),
                      deleted ? QStringLiteral("Old") : QStringLiteral("Team"));
      group->setIsMarkedDeleted(deleted);
      group->setContainerLegacyUIDsUnarchived(
          QStringList{QStringLiteral("book"), QStringLiteral("xyz")});
    }
    auto mirror = context->insertNewObject(QStringLiteral("SyncableContact"));
    mirror->setValue(QStringLiteral("uid"), QStringLiteral("MIRROR"));
    mirror->setObjects(QStringLiteral("syncsTo"),
                       {context->insertNewObject(QStringLiteral("RemoteObject")),
                        context->insertNewObject(QStringLiteral("RemoteObject"))});
    auto legacy = context->insertNewObject(QStringLiteral("ContactAttachment"));
    legacy->setValue(QStringLiteral("uid"), QStringLiteral("ATT"));
    legacy->setValue(QStringLiteral("fileName"), QStringLiteral("a.pdf"));
    if (!attachmentWithoutCard) legacy->setObject(QStringLiteral("parentObject"), card);
    ASSERT_TRUE(context->save());
  });
  basis::Value metadata = store->metadata();
  metadata.insert(QStringLiteral("Database Version"), QStringLiteral("1_8_4"));
  store->setMetadata(metadata);
}

int startedMigrations(const modeltest::LogRecorder& log) {
  int n = 0;
  for (const QString& line : log.lines())
    n += line.startsWith(QStringLiteral("DBController [migration]: Starting")) ? 1 : 0;
  return n;
}

} // namespace

TEST(DataMigrations, AnOldStoreRunsEachMigrationOnceAndASecondOpenNone) {
  clearFlags();
  modeltest::LogRecorder log;
  {
    modeltest::ControllerFixture f;
    makeOldStore(f.databasePath());
    f.controller->setDataMigrations(std::make_shared<StoreDataMigrations>());
    ASSERT_FALSE(f.open());
    EXPECT_EQ(startedMigrations(log), 5);
    const auto context = f.controller->mainQueueObjectContext();
    const auto card =
        as<ContactMO>(context->fetch(store::FetchRequest(QStringLiteral("Contact"))).first());
    EXPECT_EQ(stringValue(*card, QStringLiteral("localSearchText")), QStringLiteral(" jane doe "));
    EXPECT_EQ(stringValue(*card, QStringLiteral("localTitleSearchText")),
              QStringLiteral("Jane Doe"));
    const auto book = context->fetch(store::FetchRequest(QStringLiteral("SyncableBook"))).first();
    EXPECT_TRUE(book->object(QStringLiteral("publishedToBonjour")));
    EXPECT_TRUE(book->objects(QStringLiteral("publishedTo")).isEmpty());
    const auto mirror =
        context->fetch(store::FetchRequest(QStringLiteral("SyncableContact"))).first();
    EXPECT_TRUE(mirror->object(QStringLiteral("remoteObject")));
    EXPECT_EQ(mirror->objects(QStringLiteral("syncsTo")).size(), 2);
    EXPECT_EQ(log.count(QStringLiteral("DBController [migration]: SyncableObject MIRROR had 2")),
              1);
    EXPECT_TRUE(context->fetch(store::FetchRequest(QStringLiteral("ContactAttachment"))).isEmpty());
    const auto moved =
        context->fetch(store::FetchRequest(QStringLiteral("ContactAttachmentExtra")));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(stringValue(*moved.first(), QStringLiteral("uid")), QStringLiteral("ATT"));
    EXPECT_EQ(moved.first()->object(QStringLiteral("parentObject")), card);
    EXPECT_TRUE(StoreDataMigrations::hasCompletedLocalSearchTextMigration());
    for (const auto& object :
         context->fetch(store::FetchRequest(QStringLiteral("BookSmartGroup")))) {
      const auto group = as<BookSmartGroupMO>(object);
      EXPECT_TRUE(group->rememberContainerSets());
      const auto set = group->containerSetInfoUnarchived();
      if (group->isMarkedDeleted()) {
        EXPECT_FALSE(set) << "a deleted group is never migrated";
      } else {
        ASSERT_TRUE(set);
        ASSERT_EQ(set->size(), 1);
        EXPECT_EQ(set->first().containerUID, QStringLiteral("BOOK"));
      }
    }
    EXPECT_EQ(log.count(QStringLiteral(
                  "DBController [migration]: ... calendar not found during migration: xyz")),
              1);
    EXPECT_EQ(log.count(QStringLiteral(
                  "DBController [migration]: ... total calendars found 1 against UIDs: 2, for: "
                  "Team, will remember? true")),
              1);
    EXPECT_EQ(store::PersistentStore::metadataForStore(f.databasePath())["Database Version"],
              basis::Value(f.controller->modelVersionSuffix()));

    // A second open of the same file by a fresh controller runs nothing.
    const int before = startedMigrations(log);
    f.controller = std::make_shared<DBController>();
    f.controller->setRemoteChangeCheckInterval(3600);
    f.controller->setDataMigrations(std::make_shared<StoreDataMigrations>());
    ASSERT_FALSE(f.open());
    EXPECT_EQ(startedMigrations(log), before);
  }
  clearFlags();
}

TEST(DataMigrations, VersionLimitsRerunFlaggedMigrations) {
  clearFlags();
  basis::UserDefaults::standard()->set(DataMigrationFlags::titleSearchText(), true);
  basis::UserDefaults::standard()->set(DataMigrationFlags::fileAttachments(), true);
  EXPECT_TRUE(StoreDataMigrations::needsTitleSearchMigration(QStringLiteral("1_8_7")));
  EXPECT_FALSE(StoreDataMigrations::needsTitleSearchMigration(QStringLiteral("1_8_8")));
  EXPECT_FALSE(StoreDataMigrations::needsTitleSearchMigration(QString()));
  EXPECT_TRUE(StoreDataMigrations::needsFileAttachmentMigration(QStringLiteral("1_8_6")));
  EXPECT_TRUE(StoreDataMigrations::needsFileAttachmentMigration(QStringLiteral("0")));
  EXPECT_TRUE(StoreDataMigrations::needsSyncsToRelationshipMigration(QString()));
  basis::UserDefaults::standard()->set(DataMigrationFlags::smartGroups(), true);
  EXPECT_FALSE(StoreDataMigrations::needsSmartGroupMigration(QStringLiteral("1_8_6")));
  EXPECT_TRUE(StoreDataMigrations::needsSmartGroupMigration(QStringLiteral("1_8_4")));
  clearFlags();
}

TEST(DataMigrations, AttachmentWithoutCardIsKeptAndTheVersionNotRecorded) {
  clearFlags();
  modeltest::LogRecorder log;
  modeltest::ControllerFixture f;
  makeOldStore(f.databasePath(), true);
  f.controller->setDataMigrations(std::make_shared<StoreDataMigrations>());
  ASSERT_FALSE(f.open());
  EXPECT_EQ(log.count(QStringLiteral(
                "DBController [migration]: Keeping ContactAttachment ATT for retry; missing "
                "parentObject")),
            1);
  EXPECT_EQ(log.count(QStringLiteral(
                "DBController [migration]: Migrated 0 ContactAttachments; kept 1 for retry")),
            1);
  EXPECT_FALSE(basis::UserDefaults::standard()->boolForKey(DataMigrationFlags::fileAttachments()));
  EXPECT_TRUE(basis::UserDefaults::standard()->boolForKey(DataMigrationFlags::syncsTo()));
  // The version stays old, so the mover runs again at the next open.
  EXPECT_EQ(store::PersistentStore::metadataForStore(f.databasePath())["Database Version"],
            basis::Value(QStringLiteral("1_8_4")));
  clearFlags();
}

TEST(DataMigrations, SearchRebuildErrorClasses) {
  using C = SearchRebuildErrorClass;
  const QString cocoa = QString::fromLatin1(store::kCocoaErrorDomain);
  const auto sqlite = [](long long code) {
    return basis::Error(QString::fromLatin1(store::kSQLiteErrorKey), code);
  };
  const auto withChildren = [&](long long code, QList<basis::Error> children, bool underlying) {
    basis::Value::Dictionary info;
    if (underlying) {
      info.insert(QString::fromLatin1(basis::kUnderlyingErrorKey),
                  store::errorValue(children.first()));
    } else {
      basis::Value::Array list;
      for (const auto& c : children) list.append(store::errorValue(c));
      info.insert(QString::fromLatin1(basis::kDetailedErrorsKey), basis::Value(list));
    }
    return basis::Error(cocoa, code, basis::Value(info));
  };
  struct Row {
    const char* what;
    basis::Error error;
    C expected;
  };
  const QList<Row> rows = {
      {"extended corrupt", sqlite(267), C::corruption},
      {"busy", sqlite(5), C::ordinary},
      {"busy extended", sqlite(261), C::ordinary},
      {"full", sqlite(13), C::storageFailure},
      {"save error alone", basis::Error(cocoa, 134030), C::storageFailure},
      {"save error over ordinary", withChildren(134030, {sqlite(5)}, true), C::ordinary},
      {"detailed ordinary and corrupt", withChildren(1560, {sqlite(5), sqlite(11)}, false),
       C::corruption},
      {"detailed ordinary and storage", withChildren(1560, {sqlite(5), sqlite(13)}, false),
       C::storageFailure},
      {"file system", basis::Error(cocoa, 4), C::storageFailure},
      {"posix", basis::Error(QStringLiteral("NSPOSIXErrorDomain"), 28), C::storageFailure},
      {"other", basis::Error(QStringLiteral("Elsewhere"), 1), C::ordinary},
  };
  for (const Row& row : rows)
    EXPECT_EQ(classifySearchRebuildError(row.error), row.expected) << row.what;
}
