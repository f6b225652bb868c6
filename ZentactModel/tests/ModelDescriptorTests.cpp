#include "ZentactModel/Shared/Utilities/ModelTypeString.h"
#include "ZentactModel/Store/Migration.h"
#include "basis/testing/TestSupport.h"
#include "store/ManagedObjectContext.h"

#include <gtest/gtest.h>

using namespace zentact;

TEST(ModelDescriptor, CurrentVersionLoadsAndNamesEveryModelType) {
  const store::ModelPtr model = zentact::managedObjectModel(kLatestDBVersion);
  ASSERT_TRUE(model) << "the current descriptor ships with the library";
  EXPECT_EQ(model->name(), QStringLiteral("ContactsDataModel"));
  EXPECT_EQ(model->version(), QStringLiteral("1_8_16"));
  for (int i = 0; i <= int(SharedModelType::Label); ++i)
    EXPECT_TRUE(model->entity(rawValue(SharedModelType(i))))
        << rawValue(SharedModelType(i)).toStdString();
  for (int i = 0; i <= int(ContactModelType::SyncableContact); ++i)
    EXPECT_TRUE(model->entity(rawValue(ContactModelType(i))))
        << rawValue(ContactModelType(i)).toStdString();
  EXPECT_TRUE(model->entity(QStringLiteral("Contact"))
                  ->isKindOf(model->entity(QStringLiteral("CommonData"))));
  EXPECT_TRUE(
      model->entity(QStringLiteral("RemoteService"))->attribute(QStringLiteral("syncOptions")));
  EXPECT_TRUE(
      model->entity(QStringLiteral("SyncableBook"))->relationship(QStringLiteral("ownedBy")));
  // The older versions exist as names only.
  EXPECT_FALSE(zentact::modelURL(DBVersion::version25));
}

TEST(ModelDescriptor, ACardWithItsMirrorFieldsAndAttachmentsSaves) {
  const QString path = basis::testing::makeTempDir() + QStringLiteral("/m.vsql");
  auto store = store::PersistentStore::open(path, zentact::managedObjectModel(kLatestDBVersion));
  auto context = store::ManagedObjectContext::make(
      store::ManagedObjectContext::ConcurrencyType::PrivateQueue, store);
  context->performAndWait([&] {
    auto book = context->insertNewObject(QStringLiteral("Book"));
    auto bookMirror = context->insertNewObject(QStringLiteral("SyncableBook"));
    book->setObject(QStringLiteral("objectInfo"), bookMirror);
    auto card = context->insertNewObject(QStringLiteral("Contact"));
    auto mirror = context->insertNewObject(QStringLiteral("SyncableContact"));
    mirror->setValue(QStringLiteral("uid"), QStringLiteral("card-1"));
    card->setObject(QStringLiteral("objectInfo"), mirror);
    card->setObject(QStringLiteral("parentContainerDirect"), book);
    card->setValue(QStringLiteral("firstName"), QStringLiteral("Ada"));
    auto field = context->insertNewObject(QStringLiteral("FieldData"));
    field->setValue(QStringLiteral("fieldType"), 4);
    field->setObject(QStringLiteral("parentObject"), card);
    auto photo = context->insertNewObject(QStringLiteral("ContactAttachmentExtra"));
    photo->setValue(QStringLiteral("attachmentType"), 1);
    photo->setObject(QStringLiteral("parentObject"), card);
    auto account = context->insertNewObject(QStringLiteral("RemoteService"));
    account->setValue(QStringLiteral("serviceType"), 6);
    bookMirror->setObject(QStringLiteral("ownedBy"), account);
    basis::Error error;
    ASSERT_TRUE(context->save(&error)) << error.localizedDescription().toStdString();
    context->reset();
    const auto cards = context->fetch(store::FetchRequest(QStringLiteral("Contact")));
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0]->objects(QStringLiteral("fields")).size(), 1);
    EXPECT_EQ(cards[0]->objects(QStringLiteral("attachmentExtras")).size(), 1);
    EXPECT_EQ(cards[0]->object(QStringLiteral("objectInfo"))->value(QStringLiteral("uid")),
              basis::Value(QStringLiteral("card-1")));
  });
}
