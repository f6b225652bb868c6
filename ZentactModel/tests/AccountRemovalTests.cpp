#include "AccountTestSupport.h"

#include "ZentactModel/Entities/OtherRecords.h"

#include <gtest/gtest.h>

using namespace recordtest;

namespace {

qsizetype countOf(RecordFixture& f, const QString& entity) {
  return f.context->fetch(store::FetchRequest(entity)).size();
}

} // namespace

TEST(AccountRemoval, MakingAnAccountAndItsRecords) {
  RecordFixture f;
  f.run([&] {
    auto account = CommonDataMO::makeRemoteServiceUsingContext(f.context, kServiceCardDAV);
    EXPECT_EQ(account->uid().size(), 36);
    EXPECT_EQ(account->serviceName(), kServiceCardDAV);
    EXPECT_EQ(account->lastSyncAttemptStartTime(), basis::Date::fromUnix(0));
    EXPECT_EQ(f.taskManager->events, QStringList{QStringLiteral("willBeAdded")});
    EXPECT_EQ(CommonDataMO::remoteServiceInMainContext(account), account);

    auto label = CommonDataMO::makeLabel(QStringLiteral("Work"), 2, account, f.context, true, true);
    EXPECT_EQ(label->typeInt(), 2);
    EXPECT_EQ(label->object(QStringLiteral("remoteService")), account);
    auto notice = CommonDataMO::makeNotificationOfType(15, account, f.context);
    EXPECT_TRUE(notice->transNewBool());
    EXPECT_EQ(notice->object(QStringLiteral("ownedBy")), account);
  });
}

TEST(AccountRemoval, AccountEventsGoToTheTaskManager) {
  RecordFixture f;
  f.run([&] {
    auto account = f.account(kServiceCardDAV, QStringLiteral("A"));
    CommonDataMO::remoteServiceInitialSyncHasCompleted(nullptr);
    CommonDataMO::remoteServiceInitialSyncHasPulledContainers(nullptr);
    CommonDataMO::remoteServiceHasSentChangesToServer(nullptr);
    CommonDataMO::remoteServiceInitialSyncHasCompleted(account);
    CommonDataMO::remoteServiceInitialSyncHasPulledContainers(account);
    CommonDataMO::remoteServiceHasMeCardChanges(account);
    CommonDataMO::remoteServiceHasNotificationChanges(account);
    EXPECT_EQ(f.taskManager->events, (QStringList{"changesSent none", "initialSyncCompleted A",
                                                  "pulledContainers A", "meCard A", "inbox"}));
  });
}

TEST(AccountRemoval, RemovesBooksCardsMirrorsAndFilesAndTellsPeers) {
  accounttest::AccountFixture f;
  f.run([&] {
    auto publisher = f.publisher();
    auto account = f.account(kServiceCardDAV, QStringLiteral("A"));
    auto label = CommonDataMO::makeLabel(QStringLiteral("L"), 2, account, f.context, false, false);
    const auto task = f.taskManager->task(QStringLiteral("A"));
    QList<std::shared_ptr<ContactMO>> cards;
    for (const QString uid : {QStringLiteral("B1"), QStringLiteral("B2")}) {
      auto book = f.book(account, uid);
      as<SyncableBookMO>(book->objectInfo())->setPublishedToBonjour(publisher);
      auto card = f.card(book, uid + QStringLiteral("-card"));
      f.remote(card->objectInfo(), 3);
      cards.append(card);
    }
    auto attachment = f.insert<ContactAttachmentExtraMO>(QStringLiteral("ContactAttachmentExtra"));
    attachment->setValue(QStringLiteral("uid"), QStringLiteral("FILE"));
    attachment->setObject(QStringLiteral("parentObject"), cards[0]);
    auto localBook = f.book(nullptr, QStringLiteral("LOCAL"));
    f.card(localBook, QStringLiteral("LOCAL-card"));
    ASSERT_TRUE(f.context->save());

    CommonDataMO::deleteRemoteServiceTaskFor(account);
    EXPECT_TRUE(account->isDeleted());
    EXPECT_TRUE(label->isDeleted()) << "labels go with their account";
    EXPECT_EQ(task->calls, QStringList{QStringLiteral("willBeDeleted")});
    EXPECT_TRUE(f.taskManager->events.contains(QStringLiteral("willBeDeleted")));
    EXPECT_TRUE(f.taskManager->events.contains(QStringLiteral("didDelete")));
    ASSERT_TRUE(f.context->save());

    QStringList gone;
    for (const auto& u :
         f.context->fetch(store::FetchRequest(QStringLiteral("UnpublishedContainer")))) {
      gone.append(stringValueOrEmpty(*u, QStringLiteral("uid")));
      EXPECT_TRUE(u->value(QStringLiteral("lastModTime")).isDate());
      EXPECT_EQ(u->object(QStringLiteral("publisher")), publisher);
    }
    gone.sort();
    EXPECT_EQ(gone, (QStringList{"B1", "B2"}));
    EXPECT_EQ(countOf(f, QStringLiteral("Book")), 1) << "only this Mac's book stays";
    EXPECT_EQ(countOf(f, QStringLiteral("Contact")), 1);
    EXPECT_EQ(countOf(f, QStringLiteral("SyncableObject")), 2);
    EXPECT_EQ(countOf(f, QStringLiteral("RemoteObject")), 0);

    f.taskManager->drain();
    EXPECT_EQ(task->calls.last(), QStringLiteral("exit"));
    EXPECT_FALSE(CommonDataMO::deleteRemoteServiceNowFor(account)) << "already gone";
  });
}

TEST(AccountRemoval, ARunningBackgroundTaskPostponesTheRemoval) {
  RecordFixture f;
  f.run([&] {
    auto account = f.account(kServiceCardDAV, QStringLiteral("A"));
    auto book = f.book(account);
    const auto task = f.taskManager->task(QStringLiteral("A"));
    task->runningBackground = true;
    CommonDataMO::deleteRemoteServiceTaskFor(account);
    EXPECT_FALSE(account->isDeleted());
    EXPECT_FALSE(book->isDeleted());
    EXPECT_EQ(f.taskManager->events, QStringList{QStringLiteral("save")});
    f.taskManager->drain();
    EXPECT_EQ(task->calls, (QStringList{"willBeDeleted", "exit"}));
  });
}

TEST(AccountRemoval, ALocalNetworkSubscriptionWithoutBooksRescans) {
  RecordFixture f;
  f.run([&] {
    auto subscription = f.account(kServiceBonjourSubscribe, QStringLiteral("S"));
    auto any = f.book();
    any->refreshServerListIfNeeded(*subscription);
    EXPECT_EQ(f.taskManager->events, QStringList{QStringLiteral("refresh")});
    f.taskManager->events.clear();
    any->refreshServerListIfNeeded(*f.account(kServiceCardDAV, QStringLiteral("D")));
    EXPECT_TRUE(f.taskManager->events.isEmpty());
  });
}
