#include "RecordTestSupport.h"

#include <gtest/gtest.h>

using namespace recordtest;

TEST(SyncMirrors, SavingFillsUidAndTimes) {
  RecordFixture f;
  f.run([&] {
    auto fresh = f.insert<SyncableBookMO>(QStringLiteral("SyncableBook"));
    auto owned = f.insert<SyncableBookMO>(QStringLiteral("SyncableBook"));
    const basis::Date confirmed(1000.0);
    owned->setSyncedDateTime(confirmed);
    ASSERT_TRUE(f.context->save());
    EXPECT_EQ(fresh->uid().size(), 36);
    EXPECT_EQ(fresh->uid(), fresh->uid().toUpper());
    ASSERT_TRUE(fresh->dateTimeUserModification());
    EXPECT_EQ(fresh->dateTimeUserModification(), fresh->dateTimeAnyInternalModification());
    EXPECT_EQ(owned->dateTimeUserModification(), confirmed);
    EXPECT_EQ(owned->dateTimeAnyInternalModification(), confirmed);
    EXPECT_TRUE(owned->isSynced());

    owned->setDateTimeUserModification(confirmed);
    owned->setPendingSyncBool(false);
    EXPECT_FALSE(owned->hasChanges()) << "unchanged values write nothing";
    owned->setPendingSyncBool(true);
    EXPECT_FALSE(owned->isSynced());

    owned->assignFakeUID();
    EXPECT_EQ(owned->uid().size(), 37);
    EXPECT_TRUE(owned->uid().startsWith(QLatin1Char('*')));

    // A card mirror takes its book from the card at save.
    auto book = f.book();
    auto card = f.insert<ContactMO>(QStringLiteral("Contact"));
    auto mirror = f.insert<SyncableContactMO>(QStringLiteral("SyncableContact"));
    card->setObjectInfo(mirror);
    card->setParentContainerDirect(book);
    ASSERT_TRUE(f.context->save());
    EXPECT_EQ(mirror->parentContainer(), book);

    auto orphan = f.insert<SyncableContactMO>(QStringLiteral("SyncableContact"));
    EXPECT_EQ(orphan->childPathToServiceUID(), QStringLiteral("//"));
    EXPECT_EQ(book->realSyncableInfo()->containerPathToServiceUID(), QStringLiteral("BOOK/local"));

    owned->setUserExplicitlyUnsubscribedBool(true);
    EXPECT_TRUE(owned->userExplicitlyUnsubscribedBool());
    owned->setUserExplicitlyUnsubscribedBool(false);
    EXPECT_TRUE(owned->value(QStringLiteral("xProps")).isNull());
  });
}

TEST(SyncMirrors, ProcessWideSyncState) {
  RecordFixture f;
  f.run([&] {
    auto first = f.account(kServiceCardDAV, QStringLiteral("A1"));
    auto second = f.account(kServiceCardDAV, QStringLiteral("A2"));
    ASSERT_TRUE(f.context->save());
    SyncableObjectMO::serviceTaskSyncInProgress(true, first);
    SyncableObjectMO::serviceTaskSyncInProgress(true, second);
    EXPECT_EQ(SyncableObjectMO::currentSyncingRemoteService(f.context), first);
    SyncableObjectMO::suspendSyncInProgress();
    EXPECT_FALSE(SyncableObjectMO::isSyncInProgress());
    SyncableObjectMO::resumeSyncInProgress();
    EXPECT_TRUE(SyncableObjectMO::isSyncInProgress());
    SyncableObjectMO::serviceTaskSyncInProgress(false, second);
    EXPECT_FALSE(SyncableObjectMO::isSyncInProgress());
    EXPECT_FALSE(SyncableObjectMO::currentSyncingRemoteService(f.context));
    // An account deleted meanwhile is forgotten.
    SyncableObjectMO::serviceTaskSyncInProgress(true, first);
    f.context->deleteObject(first);
    EXPECT_FALSE(SyncableObjectMO::currentSyncingRemoteService(f.context));
    SyncableObjectMO::serviceTaskSyncInProgress(false, nullptr);
  });
}

TEST(SyncMirrors, ChangesReachTheOwnersTaskAndThePublisher) {
  RecordFixture f;
  f.run([&] {
    auto account = f.account(kServiceCardDAV, QStringLiteral("ACC"));
    auto task = f.taskManager->task(QStringLiteral("ACC"));
    auto card = f.card(f.book(account));
    auto mirror = card->realSyncableInfo();

    mirror->updateModAndReceivedTimeTo(std::nullopt, true, false, true, false);
    EXPECT_EQ(task->calls, QStringList{"pending 6"});
    EXPECT_EQ(mirror->lastModBy(), QStringLiteral("Me"));
    EXPECT_FALSE(f.taskManager->events.contains(QStringLiteral("received")))
        << "informing the interface needs a sync";
    task->calls.clear();
    mirror->updateModAndReceivedTimeTo(basis::Date(5.0), false, true, false, true);
    EXPECT_TRUE(task->calls.isEmpty()) << "a sync's own change schedules nothing";
    EXPECT_FALSE(f.taskManager->events.contains(QStringLiteral("save")));
    EXPECT_FALSE(mirror->lastModBy());
    EXPECT_EQ(mirror->dateTimeUserModification(), basis::Date(5.0));
    mirror->delaySyncWithOwner();
    mirror->greatlyDelaySyncWithOwner(true);
    EXPECT_EQ(task->calls, (QStringList{"delay -1", "greatly 1"}));

    // A shared book of this Mac: the publisher is stamped, its caches dropped.
    auto publisher = f.publisher();
    auto publisherTask = f.taskManager->task(QStringLiteral("Bonjour Publisher"));
    auto shared = f.book(nullptr, QStringLiteral("SHARED"));
    auto sharedMirror = shared->realSyncableInfo();
    sharedMirror->setPublishedToBonjour(publisher);
    auto sharedCard = f.card(shared, QStringLiteral("SC"));
    sharedCard->realSyncableInfo()->updateModAndReceivedTimeTo(basis::Date(10.0), true, false,
                                                               false, false);
    EXPECT_EQ(dateValue(*publisher, QStringLiteral("lastUpdatedTime")), basis::Date(10.0));
    EXPECT_FALSE(dateValue(*publisher, QStringLiteral("lastListUpdatedTime")));
    EXPECT_EQ(f.peers->flushed, QStringList{"SHARED"});
    sharedMirror->updateInternalModificationDateTo(basis::Date(20.0), false, false);
    EXPECT_EQ(dateValue(*publisher, QStringLiteral("lastListUpdatedTime")), basis::Date(20.0));
    EXPECT_EQ(f.peers->flushed, (QStringList{"SHARED", "SHARED", "list"}));
    EXPECT_TRUE(publisherTask->calls.isEmpty()) << "tickled later on the database thread";
    f.taskManager->drain();
    EXPECT_EQ(publisherTask->calls, (QStringList{"tickle", "tickle"}));
  });
}

TEST(SyncMirrors, ReceivedChangesOfNeverSavedMirrorsAreSavedFirst) {
  RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book());
    card->realSyncableInfo()->updateModAndReceivedTimeTo(std::nullopt, false, true, true, false);
    EXPECT_FALSE(f.context->hasChanges());
    EXPECT_EQ(f.taskManager->events, QStringList{"received"});
  });
}
