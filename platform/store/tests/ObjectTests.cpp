#include "StoreTestSupport.h"

#include "basis/data/Uuid.h"
#include "basis/kvc/KeyValueCoding.h"

#include <gtest/gtest.h>

using namespace store;
using storetest::Fixture;
using storetest::libraryModel;

namespace {

class PersonMO : public ManagedObject {
public:
  using ManagedObject::ManagedObject;
  QString name() const { return value(QStringLiteral("name")).toString().value_or(QString()); }
  void awakeFromInsert() override {
    setValue(QStringLiteral("email"), QStringLiteral("new@example.org"));
  }
};

const bool registered = [] {
  ManagedObject::registerClass(QStringLiteral("PersonMO"), [](const EntityDescription* e) {
    return std::make_shared<PersonMO>(e);
  });
  return true;
}();

} // namespace

TEST(StoreObjectID, URIFormsRoundTripAndCompare) {
  ModelPtr m = libraryModel();
  const EntityDescription* person = m->entity("Person");
  const ObjectID p = ObjectID::permanent(person, "AAAA-1", 42);
  EXPECT_EQ(p.uriRepresentation(), "x-coredata://AAAA-1/Person/p42");
  EXPECT_EQ(ObjectID::fromURI(p.uriRepresentation(), *m), p);
  const ObjectID t = ObjectID::temporary(person);
  EXPECT_TRUE(t.isTemporaryID());
  EXPECT_TRUE(t.uriRepresentation().startsWith("x-coredata:///Person/t"));
  EXPECT_EQ(ObjectID::fromURI(t.uriRepresentation(), *m), t);
  EXPECT_NE(t, ObjectID::temporary(person));
  // A key read through an abstract destination names the same row as its sub-entity.
  EXPECT_EQ(ObjectID::permanent(m->entity("Field"), "S", 3),
            ObjectID::permanent(m->entity("EmailField"), "S", 3));
  EXPECT_EQ(qHash(ObjectID::permanent(m->entity("Field"), "S", 3)),
            qHash(ObjectID::permanent(m->entity("EmailField"), "S", 3)));
  for (const char* bad :
       {"", "x-coredata://S/Person", "x-coredata://S/Nobody/p1", "x-coredata://S/Person/p0",
        "x-coredata://S/Person/px", "x-coredata:///Person/p1", "x-coredata://S/Person/tnot-a-uuid",
        "http://S/Person/p1"}) {
    EXPECT_FALSE(ObjectID::fromURI(bad, *m)) << bad;
  }
}

TEST(StoreObject, ValuesAreCheckedAgainstTheirAttributeTypes) {
  ModelPtr m = libraryModel();
  ManagedObjectPtr p = ManagedObject::create(m->entity("Person"));
  EXPECT_EQ(p->value("age"), basis::Value(0));       // default
  EXPECT_EQ(p->value("active"), basis::Value(true)); // default
  struct Row {
    const char* key;
    basis::Value value;
    bool accepted;
    const char* proves;
  } rows[] = {
      {"name", "Ada", true, "text in a string attribute"},
      {"name", 3, false, "a number is no text"},
      {"age", 41, true, "an integer"},
      {"age", 4.5, false, "a real is no integer"},
      {"age", 3000000000LL, false, "out of integer32 range"},
      {"rating", 3, true, "an integer becomes a double"},
      {"active", 1, false, "an integer is no bool"},
      {"born", basis::Value(basis::Date(10)), true, "a date"},
      {"born", 10.0, false, "seconds are no date"},
      {"photo", QByteArray("\x01\x02"), true, "data"},
      {"uid", "6ba7b810-9dad-11d1-80b4-00c04fd430c8", true, "a UUID in text"},
      {"uid", "not-a-uuid", false, "a malformed UUID"},
      {"email", basis::Value(), true,
       "null in an optional attribute (checked at save for required ones)"},
      {"nosuch", 1, false, "an unknown key"},
  };
  for (const Row& row : rows) {
    if (row.accepted) {
      EXPECT_NO_THROW(p->setValue(row.key, row.value)) << row.proves;
    } else {
      try {
        p->setValue(row.key, row.value);
        ADD_FAILURE() << row.proves;
      } catch (const StoreException& e) {
        EXPECT_EQ(e.error().code(), 1550) << row.proves;
      }
    }
  }
  EXPECT_EQ(p->value("rating"), basis::Value(3.0));
  EXPECT_EQ(
      p->value("uid"),
      basis::Value(basis::Uuid::fromString(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"))
                       ->toString()));
  EXPECT_THROW(ManagedObject::create(m->entity("Field")), StoreException); // abstract
}

TEST(StoreObject, KeyValueCodingReadsAttributesAndRelationships) {
  Fixture f;
  ManagedObjectPtr p = f.person("Ada", 36);
  ManagedObjectPtr b = f.context->insertNewObject("Book");
  b->setValue("title", "Notes");
  b->addObject("authors", p);
  EXPECT_EQ(basis::valueForKeyPath(basis::KeyValue(basis::KeyValueObject(p)), "name").toValue(),
            basis::Value("Ada"));
  EXPECT_EQ(
      basis::valueForKeyPath(basis::KeyValue(basis::KeyValueObject(p)), "books.@count").toValue(),
      basis::Value(1));
  EXPECT_EQ(
      basis::valueForKeyPath(basis::KeyValue(basis::KeyValueObject(b)), "authors.name").toValue(),
      basis::Value(basis::Value::Array{basis::Value("Ada")}));
  EXPECT_THROW(p->valueForKey("nosuch"), basis::UndefinedKeyException);
  p->setValueForKey(basis::KeyValue(basis::Value(40)), "age");
  EXPECT_EQ(p->value("age"), basis::Value(40));
}

TEST(StoreObject, RelationshipsKeepBothSidesInStep) {
  Fixture f;
  ManagedObjectPtr ada = f.person("Ada"), bob = f.person("Bob");
  ManagedObjectPtr mail = f.context->insertNewObject("EmailField");
  mail->setObject("person", ada);
  EXPECT_EQ(ada->objects("fields"), QList<ManagedObjectPtr>{mail});
  // Moving the field takes it from Ada's list into Bob's.
  bob->addObject("fields", mail);
  EXPECT_TRUE(ada->objects("fields").isEmpty());
  EXPECT_EQ(mail->object("person"), bob);
  // Many-to-many: both lists, in the order links were made.
  ManagedObjectPtr b1 = f.context->insertNewObject("Book"), b2 = f.context->insertNewObject("Book");
  ada->addObject("books", b2);
  ada->addObject("books", b1);
  EXPECT_EQ(ada->objects("books"), (QList<ManagedObjectPtr>{b2, b1}));
  EXPECT_EQ(b1->objects("authors"), QList<ManagedObjectPtr>{ada});
  b1->removeObject("authors", ada);
  EXPECT_EQ(ada->objects("books"), QList<ManagedObjectPtr>{b2});
  EXPECT_THROW(mail->setObject("person", b1), StoreException); // wrong destination entity
}

TEST(StoreObject, RegisteredClassAndHooksComeBack) {
  Fixture f;
  ManagedObjectPtr p = f.person("Ada");
  ASSERT_TRUE(std::dynamic_pointer_cast<PersonMO>(p));
  EXPECT_EQ(p->value("email"), basis::Value("new@example.org")); // awakeFromInsert ran
  ASSERT_TRUE(f.context->save());
  auto again = f.newContext()->fetch(FetchRequest("Person"));
  ASSERT_EQ(again.size(), 1);
  auto typed = std::dynamic_pointer_cast<PersonMO>(again.front());
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->name(), "Ada");
}

TEST(StoreObject, ObjectsMadeWithoutAContextJoinWhenInserted) {
  Fixture f;
  ManagedObjectPtr p = ManagedObject::create(f.store->model()->entity("Person"));
  ManagedObjectPtr field = ManagedObject::create(f.store->model()->entity("PhoneField"));
  p->setValue("name", "Loose");
  field->setObject("person", p);
  EXPECT_EQ(p->managedObjectContext(), nullptr);
  f.context->insert(p);
  EXPECT_EQ(field->managedObjectContext(), f.context.get());
  EXPECT_EQ(f.context->insertedObjects().size(), 2);
  ASSERT_TRUE(f.context->save());
  EXPECT_FALSE(field->objectID().isTemporaryID());
}
