#include "RecordTestSupport.h"

#include "ZentactModel/Entities/ConflictDeletionAfterSave.h"

#include <gtest/gtest.h>

using namespace recordtest;

namespace {

struct ConflictFixture : RecordFixture {
  std::shared_ptr<BookMO> theBook;
  std::shared_ptr<ContactMO> theCard;
  store::ObjectID mirrorID;
  store::ObjectID cardID;

  ConflictFixture() {
    run([&] {
      theBook = book(account(kServiceCardDAV));
      theBook->setTitleStr(QStringLiteral("Team"));
      theCard = card(theBook);
      theCard->setTitleStr(QStringLiteral("Ada"));
      ASSERT_TRUE(context->save());
      mirrorID = theCard->objectInfo()->objectID();
      cardID = theCard->objectID();
    });
  }
  // A sync run's context with unsaved work of its own.
  store::ManagedObjectContextPtr deciding() {
    auto d = store::ManagedObjectContext::make(
        store::ManagedObjectContext::ConcurrencyType::PrivateQueue, store);
    d->performAndWait(
        [&] { d->existingObject(cardID)->setValue(QStringLiteral("localHidden"), true); });
    return d;
  }
  void report(const store::ManagedObjectContextPtr& in, const std::optional<QString>& reason) {
    in->performAndWait([&] {
      as<SyncableObjectMO>(in->existingObject(mirrorID))
          ->informOfConflictAndDeleteOriginal(true, false, reason, 412, in, true);
    });
  }
};

} // namespace

TEST(ConflictHandling, ReportsCollectTitlesOrUIDs) {
  ConflictFixture f;
  f.run([&] {
    const auto mirror = f.theCard->objectInfo();
    mirror->informOfConflictAndDeleteOriginal(
        false, false, QStringLiteral("Card modified on server"), 412, f.context, true);
    mirror->informOfConflictAndDeleteOriginal(false, false, std::nullopt, 0, f.context, true);
    f.theBook->objectInfo()->informOfConflictAndDeleteOriginal(false, false, QStringLiteral("Gone"),
                                                               0, f.context, true);
    EXPECT_EQ(f.taskManager->conflicts.value(QStringLiteral("Card modified on server")),
              QStringList{QStringLiteral("Ada")});
    EXPECT_EQ(f.taskManager->conflicts.value(QStringLiteral("-")),
              QStringList{QStringLiteral("CARD")});
    EXPECT_EQ(f.taskManager->conflicts.value(QStringLiteral("Gone")),
              QStringList{QStringLiteral("Team")});
    EXPECT_TRUE(f.taskManager->containerConflict);
    EXPECT_TRUE(f.taskManager->later.isEmpty()) << "nothing to delete";

    // A whole book reported, silently without a reason.
    as<SyncableContainerMO>(f.theBook->objectInfo())->containerErrorWithReason(std::nullopt);
    EXPECT_EQ(f.taskManager->conflicts.value(QStringLiteral("-")).size(), 2);

    // A mirror whose card is gone only logs.
    CommonDataMO::deleteObject(f.theCard, false, f.context, true, false);
    f.taskManager->conflicts.clear();
    mirror->informOfConflictAndDeleteOriginal(true, false, QStringLiteral("x"), 0, f.context, true);
    EXPECT_TRUE(f.taskManager->conflicts.isEmpty());
    EXPECT_TRUE(f.taskManager->later.isEmpty());
  });
}

TEST(ConflictHandling, DeletionWaitsForTheDecidingContextsSave) {
  ConflictFixture f;
  const auto run = f.deciding();
  f.report(run, QStringLiteral("Card modified on server"));
  f.report(run, std::nullopt);
  EXPECT_TRUE(f.taskManager->later.isEmpty());
  run->performAndWait([&] {
    EXPECT_EQ(ConflictDeletionAfterSave::waitingOn(*run).size(), 2);
    ASSERT_TRUE(run->save());
    EXPECT_FALSE(run->userInfo().contains(ConflictDeletionAfterSave::userInfoKey()));
  });
  EXPECT_EQ(f.taskManager->later.size(), 2) << "one save releases both";
  f.run([&] {
    const auto mirror = f.theCard->objectInfo();
    const auto before = mirror->dateTimeUserModification();
    f.taskManager->drain();
    EXPECT_TRUE(f.theCard->isDeleted());
    EXPECT_FALSE(mirror->objectData());
    EXPECT_NE(mirror->dateTimeUserModification(), before) << "the deletion is to be pushed";
    EXPECT_EQ(f.taskManager->task(QStringLiteral("ACCOUNT"))->calls, QStringList())
        << "a sync's deletion does not schedule its own account";
  });
}

TEST(ConflictHandling, DeletionWithoutPendingChangesIsHandedOverAtOnce) {
  ConflictFixture f;
  f.report(f.context, QStringLiteral("r"));
  ASSERT_EQ(f.taskManager->later.size(), 1);
  f.run([&] {
    f.taskManager->drain();
    EXPECT_TRUE(f.theCard->isDeleted());
  });
}

TEST(ConflictHandling, RecordChangedAfterTheDecisionStays) {
  ConflictFixture f;
  f.report(f.context, QStringLiteral("r"));
  f.run([&] {
    f.theCard->objectInfo()->updateModAndReceivedTimeTo(basis::Date::now().addingTimeInterval(60),
                                                        true, false, false, false);
    f.taskManager->drain();
    EXPECT_FALSE(f.theCard->isDeleted());
    EXPECT_TRUE(f.theCard->objectInfo()->objectData());
  });
  // A waited-for deletion is skipped when the main context changed the mirror meanwhile.
  const auto run = f.deciding();
  f.report(run, QStringLiteral("r"));
  run->performAndWait([&] { ASSERT_TRUE(run->save()); });
  f.run([&] {
    f.theCard->objectInfo()->setPendingSyncBool(true);
    f.taskManager->drain();
    EXPECT_FALSE(f.theCard->isDeleted());
  });
}

TEST(ConflictHandling, DeletingASharedBookAndIgnoringTheNextConflict) {
  RecordFixture f;
  f.run([&] {
    auto exchange = f.account(kServiceExchange, QStringLiteral("EX"));
    auto book = f.book(exchange);
    auto card = f.card(book);
    auto remote = f.remote(card->objectInfo(), 3);
    card->objectInfo()->ignoreConflictWhenStored();
    EXPECT_TRUE(remote->transIgnoreConflictBool());

    auto cardDAVCard =
        f.card(f.book(f.account(kServiceCardDAV, QStringLiteral("DAV")), QStringLiteral("B2")),
               QStringLiteral("C2"));
    auto davRemote = f.remote(cardDAVCard->objectInfo(), 3);
    cardDAVCard->objectInfo()->ignoreConflictWhenStored();
    EXPECT_FALSE(davRemote->transIgnoreConflictBool());

    auto shared = f.book(nullptr, QStringLiteral("SHARED"));
    auto mirror = as<SyncableBookMO>(shared->objectInfo());
    mirror->setPublishedToBonjour(f.publisher());
    mirror->deleteObjectDataForConflict(shared, f.context, false, false);
    EXPECT_TRUE(shared->isDeleted());
    EXPECT_FALSE(mirror->publishedToBonjour());
    EXPECT_FALSE(mirror->objectData());
    EXPECT_TRUE(mirror->dateTimeUserModification());
  });
}
