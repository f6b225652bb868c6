#include "RecordTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace recordtest;

TEST(RecordLifecycle, MakingPairsUnderASyncAndByTheUser) {
  RecordFixture f;
  f.run([&] {
    auto account = f.account(kServiceCardDAV, QStringLiteral("ACC"));
    auto task = f.taskManager->task(QStringLiteral("ACC"));
    auto serverBook = f.book(account);

    auto synced = CommonDataMO::makeContactInBook(serverBook, f.context, true, true);
    auto mirror = synced->realSyncableInfo();
    ASSERT_TRUE(mirror);
    EXPECT_EQ(mirror->objectData(), synced);
    EXPECT_EQ(mirror->parentContainer(), serverBook);
    EXPECT_EQ(synced->parentContainerDirect(), serverBook);
    EXPECT_TRUE(mirror->dateTimeUserModification() && mirror->dateTimeAnyInternalModification());
    EXPECT_FALSE(mirror->lastModBy());
    EXPECT_TRUE(task->calls.isEmpty());

    auto byUser = CommonDataMO::makeContactInBook(serverBook, f.context, false, true);
    EXPECT_EQ(byUser->realSyncableInfo()->lastModBy(), QStringLiteral("Me"));
    EXPECT_EQ(task->calls, (QStringList{"pending 6", "delay -1"}));
    EXPECT_EQ(f.taskManager->events, QStringList{"save"});

    auto local = CommonDataMO::makeContainerOnService(nullptr, f.context, false, false);
    EXPECT_TRUE(local->subscribedTo());
    EXPECT_EQ(local->subscriptionSyncStatusInt(), SubscriptionSyncStatus::initialSync);
    EXPECT_FALSE(local->realSyncableInfo()->ownedBy());
    EXPECT_NE(local->localColorAsString(), QStringLiteral("0"));

    auto offered = CommonDataMO::makeContainerOnService(account, f.context, true, false);
    EXPECT_FALSE(offered->subscribedTo()) << "the account does not subscribe automatically";
    account->setValue(QStringLiteral("autoSubscribeContainers"), true);
    EXPECT_TRUE(
        CommonDataMO::makeContainerOnService(account, f.context, true, false)->subscribedTo());

    EXPECT_THROW(CommonDataMO::makeObject(QStringLiteral("Notification"), nullptr, nullptr,
                                          f.context, false, false),
                 std::invalid_argument);
    ASSERT_TRUE(f.context->save());
  });
}

TEST(RecordLifecycle, DeletingLeavesTheMirrorAsTheDeletion) {
  RecordFixture f;
  f.run([&] {
    auto book = f.book();
    auto card = f.card(book);
    auto mirror = card->realSyncableInfo();
    CommonDataMO::deleteObject(card, false, f.context, false, false);
    EXPECT_TRUE(card->isDeleted());
    EXPECT_FALSE(mirror->objectData());
    EXPECT_FALSE(mirror->isDeleted());
    EXPECT_TRUE(mirror->dateTimeUserModification());

    // A card handed over from another context is deleted in the given one.
    ASSERT_TRUE(f.context->save());
    auto other = f.card(book, QStringLiteral("OTHER"));
    ASSERT_TRUE(f.context->save());
    auto second = store::ManagedObjectContext::make(
        store::ManagedObjectContext::ConcurrencyType::PrivateQueue, f.store);
    std::shared_ptr<ContactMO> copy;
    second->performAndWait(
        [&] { copy = as<ContactMO>(second->existingObject(other->objectID())); });
    ASSERT_TRUE(copy);
    CommonDataMO::deleteObject(copy, true, f.context, false, false);
    EXPECT_TRUE(other->isDeleted());
  });
}

TEST(RecordLifecycle, DeletingAPublishedBookUnpublishesItAndRemovesFiles) {
  RecordFixture f;
  f.run([&] {
    auto publisher = f.publisher();
    auto book = f.book(nullptr, QStringLiteral("PB"));
    auto card = f.card(book);
    auto attachment = f.insert<ContactAttachmentExtraMO>(QStringLiteral("ContactAttachmentExtra"));
    attachment->setUid(QStringLiteral("FILE"));
    attachment->setValue(QStringLiteral("fileName"), QStringLiteral("a.txt"));
    attachment->setValue(QStringLiteral("localFileModTime"), basis::Date(1.0));
    attachment->setParentObject(card);
    const QString path = *attachment->pathForAttachmentByExpandingResourceURLs(false);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    book->setIsPublishedViaBonjour(true, f.context, false, false);
    ASSERT_TRUE(book->realSyncableInfo()->publishedToBonjour());
    CommonDataMO::deleteBook(book, f.context, false, false);
    const auto tombstones = publisher->objects(QStringLiteral("unpublishedContainers"));
    ASSERT_EQ(tombstones.size(), 1);
    EXPECT_EQ(stringValue(*tombstones.first(), QStringLiteral("uid")), QStringLiteral("PB"));
    EXPECT_FALSE(QFile::exists(path));
  });
}

TEST(RecordLifecycle, PurgingKeepsMirrorsOnlyWhileSyncing) {
  RecordFixture f;
  f.run([&] {
    auto book = f.book();
    auto kept = f.card(book, QStringLiteral("K"));
    EXPECT_FALSE(book->purgeChildren(true, false, f.context, true));
    EXPECT_TRUE(kept->isDeleted());
    EXPECT_FALSE(kept->objectInfo()->isDeleted());
    auto gone = f.card(book, QStringLiteral("G"));
    const auto goneMirror = gone->objectInfo();
    book->purgeChildren(true, false, f.context, false);
    EXPECT_TRUE(gone->isDeleted());
    EXPECT_TRUE(goneMirror->isDeleted());
  });
}

TEST(RecordLifecycle, RecreatingAndChoosingBooksByCardUid) {
  RecordFixture f;
  f.run([&] {
    auto account = f.account(kServiceCardDAV, QStringLiteral("ACC"));
    account->setValue(QStringLiteral("autoSubscribeContainers"), true);
    auto book = f.book(account, QStringLiteral("RB"));
    auto bookMirror = book->realSyncableInfo();
    CommonDataMO::deleteBook(book, f.context, false, false);
    auto again = CommonDataMO::undeleteContainerForSyncableInfo(bookMirror, f.context, false);
    EXPECT_EQ(bookMirror->objectData(), again);
    EXPECT_TRUE(again->subscribedTo());
    EXPECT_NE(again->localColorAsString(), QStringLiteral("0"));
    EXPECT_EQ(bookMirror->lastModBy(), QStringLiteral("Me"));

    auto readOnly = f.book(account, QStringLiteral("RO"));
    f.remote(readOnly->objectInfo(), 2);
    auto writable = f.book(account, QStringLiteral("RW"));
    f.remote(writable->objectInfo(), 3);
    f.card(readOnly, QStringLiteral("same"));
    f.card(writable, QStringLiteral("SAME"));
    EXPECT_EQ(CommonDataMO::ownedOrWritableOrReadableContainerForChildWithUID(
                  QStringLiteral("Same"), f.context, false),
              writable);
    auto owned = f.book(nullptr, QStringLiteral("OWN"));
    f.card(owned, QStringLiteral("same"));
    EXPECT_EQ(CommonDataMO::ownedOrWritableOrReadableContainerForChildWithUID(
                  QStringLiteral("same"), f.context, false),
              owned);
    EXPECT_FALSE(CommonDataMO::ownedOrWritableOrReadableContainerForChildWithUID(QString(),
                                                                                 f.context, false));
  });
}
