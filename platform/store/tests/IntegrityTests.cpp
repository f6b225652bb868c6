// Paths where a store loses data or gives wrong results when used as the app uses it:
// model versions, edits pushed from a child, concurrent link changes, IDs in
// predicates, faults of deleted rows, notices, and batch deletes.

#include "StoreTestSupport.h"

#include "basis/dispatch/TestLoop.h"
#include "predicate/Predicate.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace store;
using storetest::Fixture;

namespace {

using Type = ManagedObjectContext::ConcurrencyType;
using predicate::Predicate;

PersistentStore::Options lenient() {
  PersistentStore::Options o;
  o.failIfModelVersionDiffers = false;
  return o;
}

ManagedObjectContextPtr contextOn(const PersistentStorePtr& s) {
  return ManagedObjectContext::make(Type::MainQueue, s);
}

int errorCodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const StoreException& e) {
    return e.error().code();
  }
  return 0;
}

// A model of the app's shape: an abstract Item with two sub-entities and tags. The
// versions differ in the attributes given here and in entities put first.
ModelPtr shapeModel(const char* version, const char* itemAttributes, const char* noteAttributes,
                    const char* contactAttributes, const char* firstEntities = "") {
  return Model::fromJson(QStringLiteral(R"({"name": "Shape", "version": "%1", "entities": [%2
  {"name": "Item", "abstract": true, "attributes": [%3]},
  {"name": "Note", "parent": "Item", "attributes": [%4]},
  {"name": "Contact", "parent": "Item", "attributes": [%5],
   "relationships": [{"name": "tags", "destination": "Tag", "inverse": "contacts", "toMany": true}]},
  {"name": "Tag", "attributes": [{"name": "name", "type": "string"}],
   "relationships": [{"name": "contacts", "destination": "Contact", "inverse": "tags", "toMany": true}]}]})")
                             .arg(QString::fromLatin1(version), QString::fromLatin1(firstEntities),
                                  QString::fromLatin1(itemAttributes),
                                  QString::fromLatin1(noteAttributes),
                                  QString::fromLatin1(contactAttributes))
                             .toUtf8());
}

const char* kTitle = R"({"name": "title", "type": "string"})";
const char* kBody = R"({"name": "body", "type": "string"})";
const char* kPhone = R"({"name": "phone", "type": "string"})";

ModelPtr shapeV1() {
  return shapeModel("1", kTitle, kBody, kPhone);
}

// Only adds: an entity placed first, a sibling gaining the same attribute name, an
// attribute with a default.
ModelPtr shapeV2() {
  return shapeModel("2", kTitle,
                    R"({"name": "body", "type": "string"}, {"name": "phone", "type": "string"})",
                    R"({"name": "phone", "type": "string"},
         {"name": "rank", "type": "integer32", "optional": false, "default": 7})",
                    R"({"name": "Account", "attributes": [{"name": "login", "type": "string"}]},)");
}

// Changes that cannot be inferred: a type changed, a required attribute without default.
QList<ModelPtr> shapesThatCannotBeInferred() {
  return {shapeModel("3", R"({"name": "title", "type": "integer32"})", kBody, kPhone),
          shapeModel("4",
                     R"({"name": "title", "type": "string"},
                        {"name": "kind", "type": "string", "optional": false})",
                     kBody, kPhone)};
}

struct ShapeV1Store {
  QString path = storetest::freshStorePath();
  ModelPtr v1 = shapeV1();
  ShapeV1Store() {
    PersistentStorePtr s = PersistentStore::open(path, v1);
    ManagedObjectContextPtr c = contextOn(s);
    ManagedObjectPtr tag = c->insertNewObject("Tag");
    tag->setValue("name", "work");
    for (int i = 0; i < 3; ++i) {
      ManagedObjectPtr contact = c->insertNewObject("Contact");
      contact->setValue("title", QStringLiteral("c%1").arg(i));
      contact->setValue("phone", QStringLiteral("555-%1").arg(i));
      contact->addObject("tags", tag);
      ManagedObjectPtr note = c->insertNewObject("Note");
      note->setValue("title", QStringLiteral("n%1").arg(i));
      note->setValue("body", QStringLiteral("body %1").arg(i));
    }
    EXPECT_TRUE(c->save());
  }
};

void expectShapeRowsKept(const PersistentStorePtr& s) {
  ManagedObjectContextPtr c = contextOn(s);
  FetchRequest contacts("Contact");
  contacts.sortedBy("title");
  const QList<ManagedObjectPtr> found = c->fetch(contacts);
  ASSERT_EQ(found.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(found[i]->value("phone"), basis::Value(QStringLiteral("555-%1").arg(i)));
    EXPECT_EQ(found[i]->value("rank"), basis::Value(7)); // the default fills old rows
    EXPECT_EQ(found[i]->objects("tags").size(), 1);
  }
  EXPECT_EQ(c->count(FetchRequest("Note")), 3);
  EXPECT_EQ(c->count(FetchRequest("Item")), 6);
  EXPECT_EQ(c->count(FetchRequest("Tag")), 1);
  // New rows of old and new entities save beside the old ones.
  c->insertNewObject("Account")->setValue("login", "me");
  ManagedObjectPtr note = c->insertNewObject("Note");
  note->setValue("phone", "555-9");
  ManagedObjectPtr contact = c->insertNewObject("Contact");
  contact->setValue("title", "c9");
  basis::Error error;
  ASSERT_TRUE(c->save(&error)) << error.localizedDescription().toStdString();
  ManagedObjectContextPtr again = contextOn(s);
  EXPECT_EQ(again->count(FetchRequest("Item")), 8);
  EXPECT_EQ(again->count(FetchRequest("Note").where("phone", "555-9")), 1);
  EXPECT_EQ(again->count(FetchRequest("Contact").where("phone", "555-1")), 1);
}

} // namespace

TEST(StoreMigration, AVersionThatOnlyAddsKeepsEveryRow) {
  ShapeV1Store old;
  ModelPtr v2 = shapeV2();
  {
    PersistentStorePtr s = PersistentStore::open(old.path, v2, lenient());
    expectShapeRowsKept(s);
  }
  // The mapping stays with the file: opening it again with the new version finds it.
  PersistentStorePtr again = PersistentStore::open(old.path, v2);
  EXPECT_EQ(contextOn(again)->count(FetchRequest("Item")), 8);
}

TEST(StoreMigration, MigrateStoreWritesACopyAndKeepsTheSource) {
  ShapeV1Store old;
  const QString copy = storetest::freshStorePath();
  ModelPtr v2 = shapeV2();
  PersistentStore::migrateStore(old.path, copy, v2);
  expectShapeRowsKept(PersistentStore::open(copy, v2));
  // The source is still a store of version 1.
  PersistentStorePtr source = PersistentStore::open(old.path, old.v1);
  EXPECT_EQ(contextOn(source)->count(FetchRequest("Contact")), 3);
}

TEST(StoreMigration, ChangesThatCannotBeInferredAreRefusedAndTheFileStays) {
  for (const ModelPtr& changed : shapesThatCannotBeInferred()) {
    ShapeV1Store old;
    QFile file(old.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    EXPECT_EQ(errorCodeOf([&] { PersistentStore::open(old.path, changed, lenient()); }), 134100);
    const QString copy = storetest::freshStorePath();
    EXPECT_EQ(errorCodeOf([&] { PersistentStore::migrateStore(old.path, copy, changed); }), 134100);
    EXPECT_FALSE(QFile::exists(copy));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(contextOn(PersistentStore::open(old.path, old.v1))->count(FetchRequest("Item")), 6);
  }
}

TEST(StoreMerge, AChildPushesOnlyTheKeysItChanged) {
  basis::TestLoop loop;
  Fixture f;
  ManagedObjectPtr ada = f.person("Ada", 30);
  ASSERT_TRUE(f.context->save());
  ManagedObjectContextPtr editor = ManagedObjectContext::makeChild(Type::MainQueue, f.context);
  editor->setMergePolicy(ManagedObjectContext::MergePolicy::MergeByPropertyObjectTrump);
  ManagedObjectPtr edited = editor->existingObject(ada->objectID());
  ASSERT_TRUE(edited);
  // A sync change reaches the parent while the edit is open.
  ada->setValue("age", 31);
  ada->setValue("email", "ada@example.org");
  edited->setValue("name", "Ada L.");
  ASSERT_TRUE(editor->save());
  EXPECT_EQ(ada->value("name"), basis::Value("Ada L."));
  EXPECT_EQ(ada->value("age"), basis::Value(31));
  EXPECT_EQ(ada->value("email"), basis::Value("ada@example.org"));
}

TEST(StoreMerge, ManyToManyLinksMergeByAdditionsAndRemovals) {
  for (auto policy : {ManagedObjectContext::MergePolicy::MergeByPropertyObjectTrump,
                      ManagedObjectContext::MergePolicy::MergeByPropertyStoreTrump,
                      ManagedObjectContext::MergePolicy::Error}) {
    Fixture f;
    ManagedObjectPtr book = f.context->insertNewObject("Book");
    book->setValue("title", "Shared");
    QList<ManagedObjectPtr> people{f.person("p0"), f.person("p1"), f.person("p2")};
    book->addObject("authors", people[0]);
    ASSERT_TRUE(f.context->save());
    ManagedObjectContextPtr a = f.newContext(), b = f.newContext();
    a->setMergePolicy(policy);
    b->setMergePolicy(policy);
    ManagedObjectPtr bookA = a->existingObject(book->objectID());
    ManagedObjectPtr bookB = b->existingObject(book->objectID());
    ASSERT_EQ(bookB->objects("authors").size(), 1); // b has read the list before a saves
    bookA->addObject("authors", a->objectWithID(people[1]->objectID()));
    ASSERT_TRUE(a->save());
    bookB->addObject("authors", b->objectWithID(people[2]->objectID()));
    bookB->removeObject("authors", b->objectWithID(people[0]->objectID()));
    basis::Error error;
    const bool saved = b->save(&error);
    ManagedObjectContextPtr reader = f.newContext();
    QStringList names;
    for (const ManagedObjectPtr& p : reader->existingObject(book->objectID())->objects("authors")) {
      names.append(p->value("name").toString().value_or(QString()));
    }
    names.sort();
    if (policy == ManagedObjectContext::MergePolicy::Error) {
      EXPECT_FALSE(saved);
      EXPECT_EQ(error.code(), 133020);
      EXPECT_EQ(names, QStringList({"p0", "p1"}));
    } else {
      EXPECT_TRUE(saved) << error.localizedDescription().toStdString();
      EXPECT_EQ(names, QStringList({"p1", "p2"})) << int(policy);
    }
  }
}

TEST(StorePredicates, ObjectsAndIDsOfAnyContextCompareByID) {
  Fixture f;
  QList<ManagedObjectPtr> people;
  for (const char* name : {"Ada", "Bob", "Cy"}) {
    people.append(f.person(name));
    ManagedObjectPtr phone = f.context->insertNewObject("PhoneField");
    phone->setValue("value", QStringLiteral("%1's phone").arg(name));
    phone->setObject("person", people.back());
  }
  ASSERT_TRUE(f.context->save());
  const QList<ManagedObjectPtr> two{people[0], people[2]};
  const QList<ObjectID> twoIDs{people[0]->objectID(), people[2]->objectID()};
  basis::KeyValue::List objects, uris;
  for (const ManagedObjectPtr& p : two) {
    objects.append(basis::KeyValue(basis::KeyValueObject(p)));
    uris.append(basis::KeyValue(basis::Value(p->objectID().uriRepresentation())));
  }
  struct Case {
    const char* format;
    predicate::FormatArgument argument;
    const char* entity;
    int expected;
  };
  const QList<Case> cases{
      {"SELF IN %@", objects, "Person", 2},
      {"SELF IN %@", predicateConstants(twoIDs), "Person", 2},
      {"SELF IN %@", uris, "Person", 2},
      {"NOT (SELF IN %@)", objects, "Person", 1},
      {"NOT (SELF IN %@)", predicateConstants(twoIDs), "Person", 1},
      {"SELF == %@", people[1], "Person", 1},
      {"person == %@", people[1], "Field", 1},
      {"person == %@", predicateConstant(people[1]->objectID()), "Field", 1},
      {"person IN %@", objects, "Field", 2},
      {"person != %@", people[1], "Field", 2},
  };
  for (const Case& c : cases) {
    FetchRequest request(c.entity);
    request.predicate = Predicate::withFormat(c.format, {c.argument});
    ManagedObjectContextPtr other = f.newContext();
    EXPECT_EQ(other->fetch(request).size(), c.expected) << c.format;
    EXPECT_EQ(other->count(request), c.expected) << c.format;
    // The same with unsaved changes in play (evaluated in memory) and in a child.
    other->insertNewObject("Book")->setValue("title", "pending");
    EXPECT_EQ(other->fetch(request).size(), c.expected) << c.format << " (pending)";
    ManagedObjectContextPtr child = ManagedObjectContext::makeChild(Type::MainQueue, other);
    EXPECT_EQ(child->fetch(request).size(), c.expected) << c.format << " (child)";
  }
}

TEST(StoreFaults, AFaultOfADeletedRowReadsAbsentValuesAndCountsAsDeleted) {
  Fixture f;
  ManagedObjectPtr ada = f.person("Ada");
  ASSERT_TRUE(f.context->save());
  ManagedObjectContextPtr other = f.newContext();
  ManagedObjectPtr fault = other->objectWithID(ada->objectID());
  f.context->deleteObject(ada);
  ASSERT_TRUE(f.context->save());
  EXPECT_EQ(fault->value("name"), basis::Value());
  EXPECT_TRUE(fault->isDeleted());
  EXPECT_FALSE(other->hasChanges());
  EXPECT_TRUE(other->save());

  ManagedObjectContextPtr strictContext = f.newContext();
  strictContext->setShouldDeleteInaccessibleFaults(false);
  ManagedObjectPtr strict = strictContext->objectWithID(ada->objectID());
  EXPECT_EQ(errorCodeOf([&] { strict->value("name"); }), 133000);
}

namespace {

// Counts didTurnIntoFault per object URI.
QHash<QString, int>& faultCounts() {
  static QHash<QString, int> counts;
  return counts;
}

class CountingMO : public ManagedObject {
public:
  using ManagedObject::ManagedObject;
  void didTurnIntoFault() override { ++faultCounts()[objectID().uriRepresentation()]; }
};

const char* kCountingModel = R"({"name": "Counting", "entities": [
  {"name": "Thing", "class": "CountingMO", "attributes": [{"name": "n", "type": "integer32"}],
   "relationships": [{"name": "owner", "destination": "Thing", "inverse": "owned"},
                     {"name": "owned", "destination": "Thing", "inverse": "owner", "toMany": true}]}]})";

const bool countingRegistered = [] {
  ManagedObject::registerClass(QStringLiteral("CountingMO"), [](const EntityDescription* e) {
    return std::make_shared<CountingMO>(e);
  });
  return true;
}();

struct CountingStore {
  PersistentStorePtr store =
      PersistentStore::open(storetest::freshStorePath(), Model::fromJson(kCountingModel));
  ManagedObjectContextPtr context = contextOn(store);
  QList<ManagedObjectPtr> things;
  CountingStore() {
    faultCounts().clear();
    for (int i = 0; i < 4; ++i) {
      things.append(context->insertNewObject("Thing"));
      things.back()->setValue("n", i);
    }
    things[1]->setObject("owner", things[0]);
    EXPECT_TRUE(context->save());
  }
  int faults(const ManagedObjectPtr& o) const {
    return faultCounts().value(o->objectID().uriRepresentation());
  }
};

} // namespace

TEST(StoreNotices, ResetAndDeletionsTurnObjectsIntoFaults) {
  CountingStore s;
  QList<basis::Notification> changes;
  auto token = basis::NotificationCenter::defaultCenter().addObserver(
      kObjectsDidChangeNotification, s.context.get(),
      [&](const basis::Notification& n) { changes.append(n); });

  s.context->deleteObject(s.things[3]);
  ASSERT_TRUE(s.context->save());
  EXPECT_EQ(s.faults(s.things[3]), 1); // a saved deletion

  ManagedObjectContextPtr other = contextOn(s.store);
  other->setAutomaticallyMergesChangesFromParent(true);
  QList<basis::Notification> merged;
  auto otherToken = basis::NotificationCenter::defaultCenter().addObserver(
      kObjectsDidChangeNotification, other.get(),
      [&](const basis::Notification& n) { merged.append(n); });
  ManagedObjectPtr twoThere = other->existingObject(s.things[2]->objectID());
  basis::TestLoop loop;
  s.context->deleteObject(s.things[2]);
  ManagedObjectPtr fresh = s.context->insertNewObject("Thing");
  ASSERT_TRUE(s.context->save());
  loop.drain();
  EXPECT_EQ(faultCounts().value(twoThere->objectID().uriRepresentation()), 2); // both contexts
  ASSERT_FALSE(merged.isEmpty());
  EXPECT_EQ(merged.back().userInfo["deleted"],
            basis::Value(basis::Value::Array{s.things[2]->objectID().uriRepresentation()}));
  EXPECT_EQ(merged.back().userInfo["inserted"],
            basis::Value(basis::Value::Array{fresh->objectID().uriRepresentation()}));

  // A batch delete faults what it removes in the context that runs it.
  FetchRequest byID("Thing");
  byID.predicate = Predicate::withFormat("SELF == %@", {s.things[1]});
  const int before = s.faults(s.things[1]);
  EXPECT_EQ(s.context->batchDelete(byID).size(), 1);
  EXPECT_EQ(s.faults(s.things[1]), before + 1);

  changes.clear();
  const int zeroBefore = s.faults(s.things[0]);
  s.context->reset();
  EXPECT_EQ(s.faults(s.things[0]), zeroBefore + 1);
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes[0].userInfo[kInvalidatedAllObjectsKey], basis::Value(true));
}

TEST(StoreBatchDelete, RunsIDPredicatesAndWritesHistoryForClearedLinks) {
  Fixture f;
  QList<ManagedObjectPtr> people;
  for (const char* name : {"Ada", "Bob", "Cy", "Di"}) {
    people.append(f.person(name));
  }
  ManagedObjectPtr phone = f.context->insertNewObject("PhoneField");
  phone->setObject("person", people[3]);
  ASSERT_TRUE(f.context->save());
  const HistoryToken token = f.store->currentHistoryToken();
  // Another context holds the phone to edit it (error policy) while the batch runs.
  ManagedObjectContextPtr editor = f.newContext();
  ManagedObjectPtr phoneThere = editor->existingObject(phone->objectID());

  ManagedObjectContextPtr c = f.newContext();
  FetchRequest byObjects("Person");
  byObjects.predicate = Predicate::withFormat(
      "SELF IN %@", {basis::KeyValue::List{basis::KeyValue(basis::KeyValueObject(people[0]))}});
  EXPECT_EQ(c->batchDelete(byObjects).size(), 1);
  FetchRequest byIDs("Person");
  byIDs.predicate =
      Predicate::withFormat("SELF IN %@", {predicateConstants({people[1]->objectID()})});
  EXPECT_EQ(c->batchDelete(byIDs).size(), 1);
  FetchRequest byURIs("Person");
  byURIs.predicate = Predicate::withFormat(
      "SELF IN %@", {basis::Value(basis::Value::Array{people[2]->objectID().uriRepresentation()})});
  EXPECT_EQ(c->batchDelete(byURIs).size(), 1);
  FetchRequest byOwner("Field");
  byOwner.predicate = Predicate::withFormat("person != %@", {people[3]});
  EXPECT_EQ(c->batchDelete(byOwner).size(), 0);
  FetchRequest last("Person");
  last.predicate = Predicate::withFormat("SELF == %@", {predicateConstant(people[3]->objectID())});
  EXPECT_EQ(c->batchDelete(last).size(), 1);
  EXPECT_EQ(c->count(FetchRequest("Person")), 0);

  // History: four deletions and the phone whose person link was cleared.
  int deletes = 0;
  bool phoneUpdated = false;
  for (const HistoryTransaction& t : f.store->history(token)) {
    for (const HistoryChange& change : t.changes) {
      deletes += change.type == HistoryChange::Type::Delete ? 1 : 0;
      phoneUpdated = phoneUpdated || (change.type == HistoryChange::Type::Update &&
                                      change.objectURI == phone->objectID().uriRepresentation() &&
                                      change.updatedKeys.contains("person"));
    }
  }
  EXPECT_EQ(deletes, 4);
  EXPECT_TRUE(phoneUpdated);
  // The editor's save of the phone sees that the row changed under it.
  phoneThere->setValue("value", "555");
  basis::Error error;
  EXPECT_FALSE(editor->save(&error));
  EXPECT_EQ(error.code(), 133020);
}

TEST(StorePredicates, LongIDListsRunAsOneList) {
  Fixture f;
  QList<ObjectID> ids;
  QList<ManagedObjectPtr> people;
  for (int i = 0; i < 100; ++i) {
    people.append(f.person(QStringLiteral("p%1").arg(i)));
  }
  ASSERT_TRUE(f.context->save());
  for (int i = 0; i < 80; ++i) {
    ids.append(people[i]->objectID());
  }
  for (const char* format : {"SELF IN %@", "NOT (SELF IN %@)"}) {
    FetchRequest request("Person");
    request.predicate = Predicate::withFormat(format, {predicateConstants(ids)});
    const int expected = QByteArray(format).startsWith("NOT") ? 20 : 80;
    ManagedObjectContextPtr c = f.newContext();
    EXPECT_EQ(c->count(request), expected) << format;
    EXPECT_EQ(c->fetch(request).size(), expected) << format;
    c->insertNewObject("Book")->setValue("title", "pending"); // evaluated in memory
    EXPECT_EQ(c->fetch(request).size(), expected) << format;
  }
}
