#include "StoreTestSupport.h"

#include "basis/dispatch/TestLoop.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <thread>

using namespace store;
using storetest::Fixture;

namespace {

using Type = ManagedObjectContext::ConcurrencyType;

ManagedObjectPtr onlyPerson(const ManagedObjectContextPtr& c, const QString& name) {
  auto found = c->fetch(FetchRequest("Person").where("name", name));
  return found.size() == 1 ? found.front() : nullptr;
}

} // namespace

TEST(StoreContext, SaveGivesPermanentIDsAndAnotherContextReadsTheRows) {
  Fixture f;
  ManagedObjectPtr ada = f.person("Ada", 36);
  ManagedObjectPtr mail = f.context->insertNewObject("EmailField");
  mail->setValue("value", "ada@example.org");
  mail->setObject("person", ada);
  ManagedObjectPtr book = f.context->insertNewObject("Book");
  book->setValue("title", "Notes");
  book->addObject("authors", ada);
  EXPECT_TRUE(ada->objectID().isTemporaryID());
  EXPECT_TRUE(f.context->hasChanges());
  basis::Error error;
  ASSERT_TRUE(f.context->save(&error)) << error.localizedDescription().toStdString();
  EXPECT_FALSE(f.context->hasChanges());
  EXPECT_FALSE(ada->objectID().isTemporaryID());
  EXPECT_EQ(ada->objectID().storeIdentifier(), f.store->identifier());

  ManagedObjectContextPtr other = f.newContext();
  ManagedObjectPtr again = other->existingObject(ada->objectID());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->value("age"), basis::Value(36));
  ASSERT_EQ(again->objects("fields").size(), 1);
  ManagedObjectPtr field = again->objects("fields").front();
  EXPECT_EQ(field->entity().name(), "EmailField"); // the row's sub-entity, not the abstract one
  EXPECT_EQ(field->value("value"), basis::Value("ada@example.org"));
  ASSERT_EQ(again->objects("books").size(), 1);
  EXPECT_EQ(again->objects("books").front()->value("title"), basis::Value("Notes"));
  EXPECT_EQ(field->object("person"), again);
}

TEST(StoreContext, ValidationRefusesTheWholeSave) {
  Fixture f;
  ManagedObjectPtr nameless = f.context->insertNewObject("Person");
  basis::Error error;
  EXPECT_FALSE(f.context->save(&error));
  EXPECT_EQ(error.code(), 1570);
  EXPECT_EQ(error.userInfo()[kValidationKeyKey], basis::Value("name"));
  f.context->insertNewObject("Book"); // no title either: two errors
  EXPECT_FALSE(f.context->save(&error));
  EXPECT_EQ(error.code(), 1560);
  EXPECT_EQ(error.userInfo()[basis::kDetailedErrorsKey].size(), 2);
  EXPECT_EQ(f.newContext()->count(FetchRequest("Person")), 0); // nothing written
}

TEST(StoreContext, DeleteRulesCascadeNullifyAndDeny) {
  Fixture f;
  ManagedObjectPtr ada = f.person("Ada");
  ManagedObjectPtr phone = f.context->insertNewObject("PhoneField");
  phone->setObject("person", ada);
  ManagedObjectPtr book = f.context->insertNewObject("Book");
  book->setValue("title", "Kept");
  book->addObject("authors", ada);
  book->setObject("keeper", ada);
  ASSERT_TRUE(f.context->save());

  // Deny: Ada keeps a book.
  f.context->deleteObject(ada);
  basis::Error error;
  EXPECT_FALSE(f.context->save(&error));
  EXPECT_EQ(error.code(), 1600);
  f.context->rollback();
  EXPECT_FALSE(ada->isDeleted());
  EXPECT_EQ(ada->objects("keptBooks").size(), 1);

  // Without the kept book: fields cascade, the book's author list is nullified.
  book->setObject("keeper", nullptr);
  f.context->deleteObject(ada);
  f.context->processPendingChanges();
  EXPECT_TRUE(phone->isDeleted());
  EXPECT_TRUE(book->objects("authors").isEmpty());
  ASSERT_TRUE(f.context->save(&error)) << error.localizedDescription().toStdString();
  ManagedObjectContextPtr other = f.newContext();
  EXPECT_EQ(other->count(FetchRequest("Person")), 0);
  EXPECT_EQ(other->count(FetchRequest("Field")), 0);
  auto books = other->fetch(FetchRequest("Book"));
  ASSERT_EQ(books.size(), 1);
  EXPECT_TRUE(books.front()->objects("authors").isEmpty());
}

TEST(StoreContext, ConflictingSavesFollowTheMergePolicy) {
  using Policy = ManagedObjectContext::MergePolicy;
  struct Row {
    Policy policy;
    bool saved;
    basis::Value name, age; // after the second save
    const char* proves;
  } rows[] = {
      {Policy::Error, false, "Theirs", 1, "the error policy refuses with 133020"},
      {Policy::MergeByPropertyStoreTrump, true, "Theirs", 50,
       "the store's change wins its key, ours stands on others"},
      {Policy::MergeByPropertyObjectTrump, true, "Mine", 50, "our changed keys win"},
      {Policy::Overwrite, true, "Mine", 50, "everything of ours is written"},
      {Policy::Rollback, true, "Theirs", 1, "the store's row wins whole"},
  };
  for (const Row& row : rows) {
    Fixture f;
    f.person("Start", 1);
    ASSERT_TRUE(f.context->save());
    ManagedObjectContextPtr a = f.newContext(), b = f.newContext();
    ManagedObjectPtr pa = onlyPerson(a, "Start"), pb = onlyPerson(b, "Start");
    pa->setValue("name", "Theirs");
    ASSERT_TRUE(a->save());
    pb->setValue("name", "Mine");
    pb->setValue("age", 50);
    b->setMergePolicy(row.policy);
    basis::Error error;
    EXPECT_EQ(b->save(&error), row.saved) << row.proves;
    if (!row.saved) {
      EXPECT_EQ(error.code(), 133020) << row.proves;
      EXPECT_EQ(error.userInfo()[kConflictListKey].size(), 1);
    }
    ManagedObjectPtr stored = f.newContext()->existingObject(pa->objectID());
    EXPECT_EQ(stored->value("name"), row.name) << row.proves;
    EXPECT_EQ(stored->value("age"), row.age) << row.proves;
    if (row.saved) {
      EXPECT_EQ(pb->value("name"), row.name) << row.proves; // the context holds what was written
      EXPECT_FALSE(b->hasChanges()) << row.proves;
    }
  }
}

TEST(StoreContext, VanishedRowsGiveACleanError) {
  Fixture f;
  ManagedObjectPtr ada = f.person("Ada");
  ASSERT_TRUE(f.context->save());
  const ObjectID id = ada->objectID();
  ManagedObjectContextPtr other = f.newContext();
  ManagedObjectPtr fault = other->objectWithID(id);
  EXPECT_TRUE(fault->isFault());
  f.context->deleteObject(ada);
  ASSERT_TRUE(f.context->save());
  basis::Error error;
  EXPECT_EQ(f.newContext()->existingObject(id, &error), nullptr);
  EXPECT_EQ(error.code(), 133000);
  // The fault of the deleted row reads absent values and counts as deleted.
  EXPECT_EQ(fault->value("name"), basis::Value());
  EXPECT_TRUE(fault->isDeleted());
}

TEST(StoreContext, RollbackRefreshAndReset) {
  Fixture f;
  ManagedObjectPtr ada = f.person("Ada", 30);
  ASSERT_TRUE(f.context->save());
  ada->setValue("age", 31);
  ManagedObjectPtr extra = f.person("Extra");
  f.context->rollback();
  EXPECT_EQ(ada->value("age"), basis::Value(30));
  EXPECT_EQ(extra->managedObjectContext(), nullptr);
  EXPECT_FALSE(f.context->hasChanges());

  // refresh(merge) takes the store's new values and keeps ours where we changed.
  ManagedObjectContextPtr other = f.newContext();
  ManagedObjectPtr there = other->existingObject(ada->objectID());
  there->setValue("age", 40);
  there->setValue("email", "a@x");
  ASSERT_TRUE(other->save());
  ada->setValue("email", "mine@x");
  f.context->refresh(ada, true);
  EXPECT_EQ(ada->value("age"), basis::Value(40));
  EXPECT_EQ(ada->value("email"), basis::Value("mine@x"));
  f.context->refresh(ada, false);
  EXPECT_TRUE(ada->isFault());
  EXPECT_EQ(ada->value("email"), basis::Value("a@x"));

  f.context->reset();
  EXPECT_TRUE(f.context->registeredObjects().isEmpty());
  EXPECT_EQ(ada->managedObjectContext(), nullptr);
}

TEST(StoreContext, NotificationsCarryTheChangedIDs) {
  Fixture f;
  QList<basis::Notification> changes, saves;
  auto t1 = basis::NotificationCenter::defaultCenter().addObserver(
      kObjectsDidChangeNotification, f.context.get(),
      [&](const basis::Notification& n) { changes.append(n); });
  auto t2 = basis::NotificationCenter::defaultCenter().addObserver(
      kDidSaveNotification, f.context.get(),
      [&](const basis::Notification& n) { saves.append(n); });
  ManagedObjectPtr ada = f.person("Ada");
  const QString temp = ada->objectID().uriRepresentation();
  f.context->processPendingChanges();
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes[0].userInfo["inserted"], basis::Value(basis::Value::Array{temp}));
  ASSERT_TRUE(f.context->save());
  ASSERT_EQ(saves.size(), 1);
  EXPECT_EQ(saves[0].userInfo["inserted"],
            basis::Value(basis::Value::Array{ada->objectID().uriRepresentation()}));
  EXPECT_TRUE(saves[0].userInfo["historyToken"].isData());
}

TEST(StoreContext, MergingADidSaveRefreshesAndInvalidates) {
  Fixture f;
  ManagedObjectPtr ada = f.person("Ada", 1), bob = f.person("Bob", 2);
  ASSERT_TRUE(f.context->save());
  ManagedObjectContextPtr other = f.newContext();
  other->setAutomaticallyMergesChangesFromParent(true);
  ManagedObjectPtr ada2 = other->existingObject(ada->objectID());
  ManagedObjectPtr bob2 = other->existingObject(bob->objectID());
  basis::TestLoop loop;
  ada->setValue("age", 10);
  f.context->deleteObject(bob);
  ASSERT_TRUE(f.context->save());
  loop.drain(); // the merge runs on the other context's queue (here the main queue)
  EXPECT_EQ(ada2->value("age"), basis::Value(10));
  EXPECT_EQ(bob2->managedObjectContext(), nullptr);
}

TEST(StoreContext, ChildContextsPushIntoTheirParent) {
  basis::TestLoop loop;
  Fixture f;
  ManagedObjectPtr ada = f.person("Ada", 1);
  ASSERT_TRUE(f.context->save());
  // A main-queue child of a main-queue parent: a private child would wait on the main
  // queue while the test thread waits on it.
  ManagedObjectContextPtr child = ManagedObjectContext::makeChild(Type::MainQueue, f.context);
  ObjectID bookID;
  child->performAndWait([&] {
    ManagedObjectPtr a = child->existingObject(ada->objectID());
    ASSERT_TRUE(a);
    a->setValue("age", 2);
    ManagedObjectPtr book = child->insertNewObject("Book");
    book->setValue("title", "From the child");
    book->addObject("authors", a);
    // The parent's unsaved changes count in the child's fetches.
    EXPECT_EQ(child->count(FetchRequest("Person")), 1);
    ASSERT_TRUE(child->save());
    bookID = book->objectID();
  });
  EXPECT_EQ(ada->value("age"), basis::Value(2));
  EXPECT_TRUE(f.context->hasChanges());
  ASSERT_EQ(ada->objects("books").size(), 1);
  EXPECT_EQ(ada->objects("books").front()->objectID(), bookID);
  EXPECT_EQ(f.newContext()->count(FetchRequest("Book")), 0); // not in the store yet
  ASSERT_TRUE(f.context->save());
  EXPECT_EQ(f.newContext()->count(FetchRequest("Book")), 1);
}

TEST(StoreContext, PrivateContextsRunOnTheirOwnQueue) {
  Fixture f;
  ManagedObjectContextPtr worker = ManagedObjectContext::make(Type::PrivateQueue, f.store);
  bool onQueue = false;
  worker->performAndWait([&] {
    onQueue = worker->queue().isCurrent();
    // Re-entrant: a nested performAndWait runs at once.
    worker->performAndWait([&] { worker->setTransactionAuthor("unused"); });
    ManagedObjectPtr p = worker->insertNewObject("Person");
    p->setValue("name", "Worker");
    EXPECT_TRUE(worker->save());
  });
  EXPECT_TRUE(onQueue);
  EXPECT_EQ(f.context->count(FetchRequest("Person")), 1);
}

TEST(StoreContext, ObtainPermanentIDsBeforeSaving) {
  Fixture f;
  ManagedObjectPtr ada = f.person("Ada");
  ASSERT_TRUE(f.context->obtainPermanentIDs({ada}));
  const ObjectID id = ada->objectID();
  EXPECT_FALSE(id.isTemporaryID());
  ASSERT_TRUE(f.context->save());
  EXPECT_EQ(ada->objectID(), id);
  EXPECT_TRUE(f.newContext()->existingObject(id));
}

TEST(StoreContext, AWriterHoldingTheFileMakesTheSaveBusy) {
  Fixture f;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(f.path.toUtf8().constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  f.person("Ada");
  basis::Error error;
  EXPECT_FALSE(f.context->save(&error));
  EXPECT_EQ(error.code(), 132001);
  EXPECT_EQ(error.userInfo()[kSQLiteErrorKey], basis::Value(5));
  EXPECT_EQ(error.userInfo()[basis::kUnderlyingErrorKey]["code"], basis::Value(5));
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_TRUE(f.context->save(&error)); // the changes were kept for the retry
  EXPECT_EQ(f.newContext()->count(FetchRequest("Person")), 1);
}

TEST(StoreContext, PrivateChildOfAPrivateParentSavesThroughIt) {
  Fixture f;
  ManagedObjectContextPtr parent = ManagedObjectContext::make(Type::PrivateQueue, f.store);
  ManagedObjectContextPtr child = ManagedObjectContext::makeChild(Type::PrivateQueue, parent);
  child->performAndWait([&] {
    ManagedObjectPtr p = child->insertNewObject("Person");
    p->setValue("name", "Nested");
    ASSERT_TRUE(child->save());
  });
  bool saved = false;
  parent->performAndWait([&] {
    EXPECT_EQ(parent->insertedObjects().size(), 1);
    saved = parent->save();
  });
  EXPECT_TRUE(saved);
  EXPECT_EQ(f.context->count(FetchRequest("Person").where("name", "Nested")), 1);
}

using StoreContextDeathTest = ::testing::Test;

TEST_F(StoreContextDeathTest, UseOffTheContextsQueueAborts) {
  if (!ManagedObjectContext::kChecksQueues) {
    GTEST_SKIP() << "queue checks are compiled out of this build";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Fixture f;
  ManagedObjectContextPtr worker = ManagedObjectContext::make(Type::PrivateQueue, f.store);
  worker->performAndWait([&] { worker->setName("worker"); });
  EXPECT_DEATH(worker->insertNewObject("Person"), "context \"worker\" used off its queue");
  // An object of a main-queue context, read from another thread.
  ManagedObjectPtr ada = f.person("Ada");
  EXPECT_DEATH(std::thread([&] { ada->value("name"); }).join(), "used off its queue");
}
