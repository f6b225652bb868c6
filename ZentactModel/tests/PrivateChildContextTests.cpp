#include "ZentactModel/Shared/Utilities/PrivateChildContext.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/testing/TestSupport.h"
#include "store/model/Model.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using Type = store::ManagedObjectContext::ConcurrencyType;

class PrivateChildContextTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto model = store::Model::fromJson(R"({"name":"M","entities":[
      {"name":"Company","attributes":[{"name":"name","type":"string"}],
       "relationships":[{"name":"staff","destination":"Person","inverse":"employer","toMany":true}]},
      {"name":"Person","attributes":[{"name":"name","type":"string"}],
       "relationships":[{"name":"employer","destination":"Company","inverse":"staff",
                         "optional":false}]}]})");
    auto store = store::PersistentStore::open(basis::testing::makeTempDir() + "/m.sqlite", model);
    parent = store::ManagedObjectContext::make(Type::MainQueue, store);
    company = parent->insertNewObject(QStringLiteral("Company"));
    company->setValue(QStringLiteral("name"), QStringLiteral("Acme"));
    person = parent->insertNewObject(QStringLiteral("Person"));
    person->setValue(QStringLiteral("name"), QStringLiteral("Jane"));
    person->setObject(QStringLiteral("employer"), company);
    ASSERT_TRUE(parent->save());
    loop.drain();
    child = PrivateChildContext::make(parent);
    child->setupChangeNotifications();
  }

  // The child's copy of a parent object's attribute.
  QString childName(const store::ManagedObjectPtr& object) {
    // The child's work reads through the main-queue parent: run it, then pump main.
    QString name;
    child->context()->perform([&, id = object->objectID()] {
      name = *child->context()->existingObject(id)->value(QStringLiteral("name")).stringIf();
    });
    loop.drain();
    return name;
  }
  void changeInParent(const store::ManagedObjectPtr& object, const QString& name) {
    object->setValue(QStringLiteral("name"), name);
    parent->processPendingChanges();
    loop.drain();
  }

  basis::TestLoop loop;
  store::ManagedObjectContextPtr parent;
  store::ManagedObjectPtr company, person;
  std::shared_ptr<PrivateChildContext> child;
};

TEST_F(PrivateChildContextTest, RegisteredObjectsFollowTheParentsChanges) {
  EXPECT_EQ(childName(company), QStringLiteral("Acme"));
  EXPECT_EQ(childName(person), QStringLiteral("Jane"));
  changeInParent(company, QStringLiteral("Acme Ltd"));
  EXPECT_EQ(childName(company), QStringLiteral("Acme Ltd"));
  // Set up twice: still one merge per notification, and the parent's changes still arrive.
  child->setupChangeNotifications();
  changeInParent(person, QStringLiteral("Jane Doe"));
  EXPECT_EQ(childName(person), QStringLiteral("Jane Doe"));
}

TEST_F(PrivateChildContextTest, AResetParentResetsTheChild) {
  EXPECT_EQ(childName(company), QStringLiteral("Acme"));
  parent->reset();
  loop.drain();
  bool empty = false;
  child->context()->perform([&] { empty = child->context()->registeredObjects().isEmpty(); });
  loop.drain();
  EXPECT_TRUE(empty);
}

TEST_F(PrivateChildContextTest, AGoneChildIgnoresLaterNotifications) {
  EXPECT_EQ(childName(company), QStringLiteral("Acme"));
  child.reset();
  changeInParent(company, QStringLiteral("Later"));
  EXPECT_EQ(company->value(QStringLiteral("name")), basis::Value(QStringLiteral("Later")));
}

} // namespace
} // namespace zentact
