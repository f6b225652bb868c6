#include "RecordTestSupport.h"

#include "VantoCore/Utilities/ColorValues.h"

#include <gtest/gtest.h>

using namespace recordtest;

TEST(Books, SubscribePassword) {
  RecordFixture f;
  f.run([&] {
    auto account = f.account(kServiceBonjourSubscribe, QStringLiteral("LAN"));
    auto task = f.taskManager->task(QStringLiteral("LAN"));
    auto book = f.book(account);
    EXPECT_FALSE(book->setSubscribePassword(QString())) << "none stored, none given";
    EXPECT_TRUE(book->setSubscribePassword(QStringLiteral("secret")));
    EXPECT_EQ(book->accessTypeInt(), kAccessReadWrite);
    EXPECT_EQ(task->calls, QStringList{"force"});
    EXPECT_FALSE(book->setSubscribePassword(QStringLiteral("secret")));
    book->setAccessTypeInt(2);
    EXPECT_TRUE(book->setSubscribePassword(std::nullopt));
    EXPECT_EQ(book->localSubscribeAccessTypeInt(), 2u);
    EXPECT_TRUE(book->value(QStringLiteral("localSubscribePassword")).isNull());
    EXPECT_EQ(task->calls, QStringList{"force"}) << "clearing starts no sync";
  });
}

TEST(Books, DefaultSubscriberAccessFollowsPasswordsAndRemoteRight) {
  RecordFixture f;
  f.run([&] {
    struct Row {
      std::optional<QString> read, write;
      std::optional<std::uint64_t> remoteRight;
      AccessType expected;
    };
    const Row rows[] = {
        {"r", std::nullopt, 4, kAccessNone},
        {std::nullopt, "w", std::nullopt, kAccessReadOnly},
        {std::nullopt, std::nullopt, std::nullopt, kAccessReadWrite},
        {std::nullopt, std::nullopt, 2, kAccessReadOnly},
    };
    int n = 0;
    for (const Row& r : rows) {
      auto book = f.book(nullptr, QString::number(++n));
      if (r.remoteRight) f.remote(book->objectInfo(), *r.remoteRight);
      book->setMaskedLocalReadPassword(r.read);
      book->setMaskedLocalWritePassword(r.write);
      book->setDefaultSubscriberAccessWhileSyncing(false);
      EXPECT_EQ(book->accessTypeInt(), r.expected) << n;
    }
  });
}

TEST(Books, SubscribingAndUnsubscribing) {
  RecordFixture f;
  f.run([&] {
    auto local = f.book();
    EXPECT_FALSE(local->setSubscribedTo(true, false, true, f.context));
    EXPECT_EQ(local->subscriptionSyncStatusInt(), SubscriptionSyncStatus::initialSync);

    auto account = f.account(kServiceCardDAV, QStringLiteral("ACC"));
    auto task = f.taskManager->task(QStringLiteral("ACC"));
    auto book = f.book(account, QStringLiteral("SB"));
    book->setSubscribedTo(true, f.context, false);
    EXPECT_TRUE(book->subscribedTo());
    EXPECT_FALSE(book->realSyncableInfo()->userExplicitlyUnsubscribedBool());
    EXPECT_TRUE(task->calls.contains(QStringLiteral("online")));
    EXPECT_TRUE(f.taskManager->events.contains(QStringLiteral("subscribed")));

    auto card = f.card(book);
    book->setLocalTitleStr(QStringLiteral("Mine"));
    book->setSubscribedTo(false, f.context, false);
    EXPECT_FALSE(book->subscribedTo());
    EXPECT_TRUE(card->isDeleted()) << "unsubscribing empties the book";
    EXPECT_FALSE(book->localTitleStr());
    EXPECT_TRUE(book->realSyncableInfo()->userExplicitlyUnsubscribedBool());
    EXPECT_TRUE(f.taskManager->events.contains(QStringLiteral("refresh")));

    // An account that cannot unsubscribe keeps the book subscribed.
    f.taskManager->unsubscribable = false;
    auto fixed = f.book(account, QStringLiteral("FB"));
    fixed->setSubscribedTo(false, f.context, false);
    EXPECT_TRUE(fixed->subscribedTo());
  });
}

TEST(Books, PublishingOnTheLocalNetwork) {
  RecordFixture f;
  f.run([&] {
    auto publisher = f.publisher();
    auto account = f.account(kServiceCardDAV);
    auto book = f.book(nullptr, QStringLiteral("PB"));
    EXPECT_TRUE(book->canBePublishedToService(publisher.get()));
    EXPECT_FALSE(book->canBePublishedToService(account.get()));
    book->setIsPublished(true, account, false, f.context, false, false);
    EXPECT_FALSE(book->isPublishedViaBonjour()) << "only the publisher publishes";
    book->setIsPublished(true, publisher, false, f.context, false, false);
    EXPECT_TRUE(book->isPublishedViaBonjour());
    EXPECT_EQ(publisher->publicContainersUsingContext(f.context).size(), 1);
    book->setIsPublished(false, account, false, f.context, false, false);
    EXPECT_FALSE(book->isPublishedViaBonjour());
    const auto since = publisher->publicContainersReceivedSince(basis::Date(0.0), f.context);
    ASSERT_EQ(since.size(), 1);
    EXPECT_EQ(since.first()->uid(), QStringLiteral("PB"));
    EXPECT_FALSE(since.first()->objectData()) << "a withdrawn book";
    EXPECT_FALSE(publisher->publicContainerWithUID(QStringLiteral("PB")));
    book->setIsPublished(true, publisher, false, f.context, false, false);
    EXPECT_TRUE(publisher->objects(QStringLiteral("unpublishedContainers")).isEmpty());
    EXPECT_EQ(publisher->publicContainerWithUID(QStringLiteral("PB")), book->realSyncableInfo());
  });
}

TEST(Books, ChangedMirrorsAndColours) {
  RecordFixture f;
  f.run([&] {
    auto book = f.book();
    auto synced = f.card(book, QStringLiteral("S"));
    auto changed = f.card(book, QStringLiteral("C"));
    auto neverSynced = f.card(book, QStringLiteral("N"));
    for (const auto& c : {synced, changed, neverSynced})
      c->realSyncableInfo()->setDateTimeUserModification(basis::Date(1.0));
    synced->realSyncableInfo()->setSyncedDateTime(basis::Date(1.0));
    changed->realSyncableInfo()->setSyncedDateTime(basis::Date(0.5));
    CommonDataMO::deleteObject(neverSynced, false, f.context, false, false);
    const auto modified = book->modifiedRemoteChildren();
    ASSERT_EQ(modified.size(), 1);
    EXPECT_EQ(modified.first()->uid(), QStringLiteral("C"));
    EXPECT_EQ(book->childWithUID(QStringLiteral("S"), f.context), synced->realSyncableInfo());
    EXPECT_FALSE(book->childWithUID(std::nullopt, f.context));
    EXPECT_TRUE(book->description().startsWith(QStringLiteral("<None>\n")));

    QList<QString> colours;
    for (int i = 0; i < 21; ++i) {
      book->setRandomColor();
      colours.append(book->localColorAsString());
    }
    EXPECT_EQ(colours[20], colours[0]);
    EXPECT_NE(colours[1], colours[0]);
  });
}
