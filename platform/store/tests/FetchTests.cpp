#include "StoreTestSupport.h"

#include "basis/data/Uuid.h"
#include "predicate/Predicate.h"

#include <gtest/gtest.h>

using namespace store;
using storetest::Fixture;

namespace {

QStringList names(const QList<ManagedObjectPtr>& objects) {
  QStringList out;
  for (const ManagedObjectPtr& o : objects) {
    out.append(o->value("name").toString().value_or(QStringLiteral("?")));
  }
  return out;
}

struct Populated : Fixture {
  Populated() {
    const char* list[] = {"Cleo", "Ada", "Eve", "Bob", "Dan"};
    int age = 30;
    for (const char* n : list) {
      person(n, age);
      age += (age % 20 == 0) ? 5 : 10; // 30, 40, 45, 55, 60
    }
    ManagedObjectPtr ada = context->fetch(FetchRequest("Person").where("name", "Ada")).value(0);
    ManagedObjectPtr mail = context->insertNewObject("EmailField");
    mail->setValue("value", "ada@x");
    mail->setObject("person", ada);
    ManagedObjectPtr phone = context->insertNewObject("PhoneField");
    phone->setValue("value", "555");
    phone->setObject("person", ada);
    EXPECT_TRUE(context->save());
  }
};

} // namespace

TEST(StoreFetch, FiltersSortsAndCutsTheSameWithAndWithoutPendingChanges) {
  Populated f;
  FetchRequest sorted("Person");
  sorted.sortedBy("name");
  const QStringList all = {"Ada", "Bob", "Cleo", "Dan", "Eve"};
  struct Row {
    long long limit, offset, batch;
    QStringList expected;
    const char* proves;
  } rows[] = {
      {0, 0, 0, all, "all, by name"},
      {2, 0, 0, {"Ada", "Bob"}, "limit"},
      {2, 3, 0, {"Dan", "Eve"}, "offset and limit"},
      {0, 9, 0, {}, "offset past the end"},
      {0, 0, 2, all, "batch size changes nothing"},
  };
  for (const Row& row : rows) {
    FetchRequest r = sorted;
    r.fetchLimit = row.limit;
    r.fetchOffset = row.offset;
    r.fetchBatchSize = row.batch;
    EXPECT_EQ(names(f.context->fetch(r)), row.expected) << row.proves << " (store path)";
    // An unsaved change sends the fetch through memory.
    f.context->fetch(FetchRequest("Person").where("name", "Eve"))
        .value(0)
        ->setValue("email", "eve@x");
    ASSERT_TRUE(f.context->hasChanges());
    EXPECT_EQ(names(f.context->fetch(r)), row.expected) << row.proves << " (memory path)";
    f.context->rollback();
  }
  FetchRequest desc("Person");
  desc.sortedBy("age", false);
  EXPECT_EQ(names(f.context->fetch(desc)), QStringList({"Dan", "Bob", "Eve", "Ada", "Cleo"}));
}

TEST(StoreFetch, PendingChangesOfTheContextCount) {
  Populated f;
  ManagedObjectPtr bob = f.context->fetch(FetchRequest("Person").where("name", "Bob")).value(0);
  ManagedObjectPtr cleo = f.context->fetch(FetchRequest("Person").where("name", "Cleo")).value(0);
  bob->setValue("age", 99);
  f.context->deleteObject(cleo);
  f.person("Fay", 99);
  FetchRequest r = FetchRequest("Person").where("age", 99);
  r.sortedBy("name");
  EXPECT_EQ(names(f.context->fetch(r)), QStringList({"Bob", "Fay"}));
  EXPECT_EQ(f.context->count(FetchRequest("Person")), 5);
  r.includesPendingChanges = false;
  EXPECT_TRUE(f.context->fetch(r).isEmpty()); // the store has no age 99 yet
  EXPECT_EQ(f.newContext()->count(FetchRequest("Person")), 5);
}

TEST(StoreFetch, SubEntitiesRelationshipsAndResultTypes) {
  Populated f;
  ManagedObjectContextPtr c = f.newContext();
  EXPECT_EQ(c->count(FetchRequest("Field")), 2);
  EXPECT_EQ(c->count(FetchRequest("EmailField")), 1);
  FetchRequest only("Field");
  only.includesSubentities = false;
  EXPECT_EQ(c->count(only), 0); // abstract: no rows of its own
  ManagedObjectPtr ada = c->fetch(FetchRequest("Person").where("name", "Ada")).value(0);
  ASSERT_TRUE(ada);
  EXPECT_EQ(c->fetchObjectIDs(FetchRequest("Field").where("person", ada->objectID())).size(), 2);
  EXPECT_EQ(c->count(FetchRequest("Field").where("person", ObjectID())), 0);

  FetchRequest dict("Person");
  dict.propertiesToFetch = {"active"};
  dict.returnsDistinctResults = true;
  basis::Value::Array rows = c->fetchDictionaries(dict);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["active"], basis::Value(true));
  dict.returnsDistinctResults = false;
  EXPECT_EQ(c->fetchDictionaries(dict).size(), 5);

  EXPECT_THROW(c->fetch(FetchRequest("Nobody")), StoreException);
  // Unknown keys fail even where no row would be read.
  EXPECT_THROW(c->count(FetchRequest("Book").where("nosuch", 1)), StoreException);
  EXPECT_THROW(c->fetch(FetchRequest("Book").sortedBy("nosuch")), StoreException);
  EXPECT_THROW(c->fetch(FetchRequest("Person").where("nosuch", 1)), StoreException);
  FetchRequest badSort("Person");
  badSort.sortedBy("nosuch");
  EXPECT_THROW(c->fetch(badSort), StoreException);
  // A value the attribute cannot hold matches nothing rather than failing.
  EXPECT_EQ(c->count(FetchRequest("Person").where("age", "thirty")), 0);
}

TEST(StoreFetch, RefetchKeepsUnsavedChangesUnlessAskedToRefresh) {
  Populated f;
  ManagedObjectPtr ada = f.context->fetch(FetchRequest("Person").where("name", "Ada")).value(0);
  ManagedObjectContextPtr other = f.newContext();
  ManagedObjectPtr there = other->fetch(FetchRequest("Person").where("name", "Ada")).value(0);
  there->setValue("age", 77);
  ASSERT_TRUE(other->save());
  f.context->fetch(FetchRequest("Person").where("name", "Ada"));
  EXPECT_EQ(ada->value("age"), basis::Value(40)); // registered objects keep what they hold
  FetchRequest refresh = FetchRequest("Person").where("name", "Ada");
  refresh.shouldRefreshRefetchedObjects = true;
  f.context->fetch(refresh);
  EXPECT_EQ(ada->value("age"), basis::Value(77));
}

TEST(StoreFetch, BatchDeleteRemovesRowsAndReturnsTheirIDs) {
  Populated f;
  ManagedObjectPtr ada = f.context->fetch(FetchRequest("Person").where("name", "Ada")).value(0);
  const QList<ObjectID> fields = f.context->fetchObjectIDs(FetchRequest("Field"));
  const QList<ObjectID> gone = f.context->batchDelete(FetchRequest("Person").where("name", "Ada"));
  EXPECT_EQ(gone, QList<ObjectID>{ada->objectID()});
  EXPECT_EQ(ada->managedObjectContext(), nullptr);
  ManagedObjectContextPtr c = f.newContext();
  EXPECT_EQ(c->count(FetchRequest("Person")), 4);
  // No rule runs, but no row keeps a key to the deleted one.
  EXPECT_EQ(c->count(FetchRequest("Field").where("person", ObjectID())), 2);
}

TEST(StoreFetch, UUIDsCompareAsTheEvaluatorComparesThem) {
  Fixture f;
  QList<basis::Uuid> uids;
  for (int i = 0; i < 4; ++i) {
    uids.append(basis::Uuid::random());
    f.person(QStringLiteral("p%1").arg(i))->setValue("uid", uids.back().toString());
  }
  ASSERT_TRUE(f.context->save());
  const QString canonical = uids[2].toString();
  struct Case {
    const char* format;
    QString argument;
    int expected;
  };
  for (const Case& c :
       QList<Case>{{"uid == %@", canonical, 1},
                   {"uid == %@", canonical.toLower(), canonical == canonical.toLower() ? 1 : 0},
                   {"uid ==[c] %@", canonical.toLower(), 1},
                   {"uid ==[d] %@", canonical, 1},
                   {"uid != %@", canonical, 3},
                   // IN a text: the value is looked for inside the text.
                   {"uid IN %@", canonical, 1}}) {
    FetchRequest request("Person");
    request.predicate = predicate::Predicate::withFormat(c.format, {c.argument});
    EXPECT_EQ(f.newContext()->count(request), c.expected) << c.format;
    EXPECT_EQ(f.newContext()->fetch(request).size(), c.expected) << c.format;
  }
}
