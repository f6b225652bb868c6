// What the model's database code calls on contexts beyond fetch and save: user info,
// dictionary results with IDs, prefetching, merging history, refreshing, willSave().

#include "StoreTestSupport.h"

#include "predicate/Predicate.h"

#include <gtest/gtest.h>

using namespace store;
using storetest::Fixture;

namespace {

using Type = ManagedObjectContext::ConcurrencyType;

struct People : Fixture {
  QList<ManagedObjectPtr> people;
  People() {
    for (const char* name : {"Ada", "Bob", "Cy"}) {
      people.append(person(name));
      for (int i = 0; i < 2; ++i) {
        ManagedObjectPtr phone = context->insertNewObject("PhoneField");
        phone->setValue("value", QStringLiteral("%1 %2").arg(name).arg(i));
        phone->setObject("person", people.back());
      }
      ManagedObjectPtr book = context->insertNewObject("Book");
      book->setValue("title", QStringLiteral("%1's book").arg(name));
      book->addObject("authors", people.back());
    }
    EXPECT_TRUE(context->save());
  }
};

} // namespace

TEST(StoreContextApi, UserInfoHoldsRequestsAndClosures) {
  Fixture f;
  FetchRequest cached("Person");
  cached.where("name", "Ada");
  f.context->userInfo().insert("request", cached);
  int calls = 0;
  f.context->userInfo().insert("action", std::function<void()>([&] { ++calls; }));
  EXPECT_EQ(std::any_cast<FetchRequest>(f.context->userInfo().value("request")).entityName,
            "Person");
  std::any_cast<std::function<void()>>(f.context->userInfo().value("action"))();
  EXPECT_EQ(calls, 1);
}

TEST(StoreContextApi, DictionaryResultsCarryTheObjectID) {
  People f;
  FetchRequest request("Person");
  request.propertiesToFetch = {"objectID", "name"};
  request.sortedBy("name");
  const basis::Value::Array rows = f.newContext()->fetchDictionaries(request);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0]["objectID"], basis::Value(f.people[0]->objectID().uriRepresentation()));
  EXPECT_EQ(rows[0]["name"], basis::Value("Ada"));
}

TEST(StoreContextApi, PrefetchingLoadsRelationshipsWithTheFetch) {
  People f;
  ManagedObjectContextPtr c = f.newContext();
  FetchRequest request("Person");
  request.relationshipKeyPathsForPrefetching = {"fields", "books.authors"};
  request.sortedBy("name");
  const QList<ManagedObjectPtr> found = c->fetch(request);
  ASSERT_EQ(found.size(), 3);
  // Rows removed after the fetch do not change what it loaded: nothing is read later.
  ManagedObjectContextPtr other = f.newContext();
  for (const ManagedObjectPtr& field : other->fetch(FetchRequest("Field"))) {
    other->deleteObject(field);
  }
  ASSERT_TRUE(other->save());
  for (const ManagedObjectPtr& p : found) {
    const QList<ManagedObjectPtr> fields = p->objects("fields");
    ASSERT_EQ(fields.size(), 2);
    EXPECT_FALSE(fields[0]->isFault());
    EXPECT_EQ(fields[0]->object("person"), p);
    ASSERT_EQ(p->objects("books").size(), 1);
    EXPECT_EQ(p->objects("books")[0]->objects("authors"), QList<ManagedObjectPtr>{p});
  }
  EXPECT_EQ(found[0]->objects("fields")[1]->value("value"), basis::Value("Ada 1"));

  // A to-one path: the destinations load with the fetch instead of as faults.
  ManagedObjectContextPtr keeping = f.newContext();
  for (const ManagedObjectPtr& book : keeping->fetch(FetchRequest("Book"))) {
    book->setObject("keeper", book->objects("authors").value(0));
  }
  ASSERT_TRUE(keeping->save());
  ManagedObjectContextPtr books = f.newContext();
  FetchRequest byBook("Book");
  byBook.relationshipKeyPathsForPrefetching = {"keeper", "authors"};
  for (const ManagedObjectPtr& book : books->fetch(byBook)) {
    ASSERT_TRUE(book->object("keeper"));
    EXPECT_FALSE(book->object("keeper")->isFault());
    ASSERT_EQ(book->objects("authors").size(), 1);
    EXPECT_EQ(book->objects("authors")[0], book->object("keeper"));
  }
  FetchRequest bySomeone("Book");
  bySomeone.relationshipKeyPathsForPrefetching = {"authors.fields.person"};
  EXPECT_EQ(f.newContext()->fetch(bySomeone).size(), 3);
}

TEST(StoreContextApi, HistoryTransactionsMergeIntoAContext) {
  People f;
  const HistoryToken token = f.store->currentHistoryToken();
  ManagedObjectContextPtr reader = f.newContext();
  ManagedObjectPtr ada = reader->existingObject(f.people[0]->objectID());
  ManagedObjectPtr bob = reader->existingObject(f.people[1]->objectID());
  // Another connection to the file, as another process writes.
  PersistentStorePtr elsewhere = PersistentStore::open(f.path, f.store->model());
  ManagedObjectContextPtr writer = ManagedObjectContext::make(Type::MainQueue, elsewhere);
  writer->existingObject(ada->objectID())->setValue("age", 77);
  writer->deleteObject(writer->existingObject(bob->objectID()));
  ManagedObjectPtr di = writer->insertNewObject("Person");
  di->setValue("name", "Di");
  ASSERT_TRUE(writer->save());

  QList<basis::Notification> notices;
  auto observation = basis::NotificationCenter::defaultCenter().addObserver(
      kObjectsDidChangeNotification, reader.get(),
      [&](const basis::Notification& n) { notices.append(n); });
  for (const HistoryTransaction& t : f.store->history(token)) {
    reader->mergeChangesFromHistory(t);
  }
  EXPECT_EQ(ada->value("age"), basis::Value(77));
  EXPECT_EQ(bob->managedObjectContext(), nullptr);
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0].userInfo["inserted"],
            basis::Value(basis::Value::Array{di->objectID().uriRepresentation()}));
  EXPECT_EQ(notices[0].userInfo["deleted"],
            basis::Value(basis::Value::Array{bob->objectID().uriRepresentation()}));

  // The change dictionary form merges into several contexts at once.
  ManagedObjectContextPtr second = f.newContext();
  ManagedObjectPtr adaThere = second->existingObject(ada->objectID());
  writer->existingObject(ada->objectID())->setValue("age", 78);
  const HistoryToken before = f.store->currentHistoryToken();
  ASSERT_TRUE(writer->save());
  const QList<HistoryTransaction> last = f.store->history(before);
  ASSERT_EQ(last.size(), 1);
  ManagedObjectContext::mergeChangesFromRemoteContextSave(last[0].changeDictionary(),
                                                          {reader, second});
  EXPECT_EQ(ada->value("age"), basis::Value(78));
  EXPECT_EQ(adaThere->value("age"), basis::Value(78));
}

TEST(StoreContextApi, RefreshAllObjectsRereadsAndKeepsUnsavedChanges) {
  People f;
  ManagedObjectContextPtr c = f.newContext();
  ManagedObjectPtr ada = c->existingObject(f.people[0]->objectID());
  ManagedObjectPtr bob = c->existingObject(f.people[1]->objectID());
  bob->setValue("email", "bob@example.org");
  f.people[0]->setValue("age", 40);
  f.people[1]->setValue("age", 41);
  ASSERT_TRUE(f.context->save());
  c->refreshAllObjects();
  EXPECT_TRUE(ada->isFault());
  EXPECT_EQ(ada->value("age"), basis::Value(40));
  EXPECT_EQ(bob->value("age"), basis::Value(41));
  EXPECT_EQ(bob->value("email"), basis::Value("bob@example.org"));
  EXPECT_TRUE(c->setQueryGenerationFromCurrent());
}

namespace {

// Fills its required name in willSave(), as records fill defaults before validation.
class NamingMO : public ManagedObject {
public:
  using ManagedObject::ManagedObject;
  void willSave() override {
    if (value(QStringLiteral("name")).isNull()) {
      setValue(QStringLiteral("name"), QStringLiteral("unnamed"));
    }
  }
};

const bool namingRegistered = [] {
  ManagedObject::registerClass(QStringLiteral("NamingMO"), [](const EntityDescription* e) {
    return std::make_shared<NamingMO>(e);
  });
  return true;
}();

} // namespace

TEST(StoreContextApi, WillSaveMayFillWhatValidationChecks) {
  PersistentStorePtr s = PersistentStore::open(storetest::freshStorePath(),
                                               Model::fromJson(R"({"name": "Naming", "entities": [
        {"name": "Tag", "class": "NamingMO",
         "attributes": [{"name": "name", "type": "string", "optional": false}]}]})"));
  ManagedObjectContextPtr c = ManagedObjectContext::make(Type::MainQueue, s);
  ManagedObjectPtr tag = c->insertNewObject("Tag");
  basis::Error error;
  ASSERT_TRUE(c->save(&error)) << error.localizedDescription().toStdString();
  EXPECT_EQ(ManagedObjectContext::make(Type::MainQueue, s)
                ->existingObject(tag->objectID())
                ->value("name"),
            basis::Value("unnamed"));
}
