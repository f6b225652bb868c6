#include "RecordTestSupport.h"

#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"

#include <gtest/gtest.h>

using namespace recordtest;

TEST(EffectiveAccess, CombinesTheRecordTheBookAndTheAccount) {
  RecordFixture f;
  f.run([&] {
    // A card without a mirror has its own level.
    auto loose = f.insert<ContactMO>(QStringLiteral("Contact"));
    loose->setAccessTypeInt(2);
    EXPECT_EQ(loose->effectiveAccessWhileSyncing(false), 2u);

    // This Mac's book: the book is owned; a card keeps its lower level.
    auto local = f.book();
    auto localCard = f.card(local);
    localCard->setAccessTypeInt(3);
    EXPECT_EQ(local->effectiveAccessWhileSyncing(false), kAccessOwner);
    EXPECT_EQ(localCard->effectiveAccessWhileSyncing(false), 3u);

    // A local-network subscription with a subscribe password granting owner.
    auto lan =
        f.book(f.account(kServiceBonjourSubscribe, QStringLiteral("LAN")), QStringLiteral("LB"));
    lan->setAccessTypeInt(3);
    ASSERT_TRUE(lan->setMaskedLocalSubscribePassword(QStringLiteral("pw")));
    lan->setLocalSubscribeAccessTypeInt(4);
    EXPECT_EQ(lan->effectiveAccessWhileSyncing(false), kAccessReadOnly);
    EXPECT_EQ(lan->effectiveAccessForChildrenWhileSyncing(false), kAccessReadWrite);

    // A CardDAV book whose remote record reports read-only; the cache follows the
    // remote access.
    auto dav = f.book(f.account(kServiceCardDAV, QStringLiteral("DAV")), QStringLiteral("DB"));
    auto remote = f.remote(dav->objectInfo(), 2);
    auto davCard = f.card(dav, QStringLiteral("DC"));
    davCard->setAccessTypeInt(3);
    EXPECT_EQ(davCard->effectiveAccessWhileSyncing(false), 2u);
    using Entry = std::array<AccessType, 2>;
    EXPECT_TRUE(davCard->customCached<Entry>(QStringLiteral("effectiveAccessCached_children0")));
    remote->setRemoteAccessInt(3);
    EXPECT_EQ(davCard->effectiveAccessWhileSyncing(false), 3u);

    // While syncing, a book of an account without a remote record is owned; no cache.
    auto exchange = f.book(f.account(kServiceExchange, QStringLiteral("EX")), QStringLiteral("EB"));
    exchange->setAccessTypeInt(2);
    auto exCard = f.card(exchange, QStringLiteral("EC"));
    exCard->setAccessTypeInt(3);
    EXPECT_EQ(exCard->effectiveAccessWhileSyncing(true), 3u);
    EXPECT_EQ(exCard->effectiveAccessWhileSyncing(false), 2u);
    exCard->clearCache();
    exCard->effectiveAccessWhileSyncing(true);
    EXPECT_TRUE(exCard->customValueCache().isEmpty());
  });
}

TEST(EffectiveAccess, ChangingAccessClearsTheCachedValue) {
  RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book());
    card->setAccessTypeInt(4);
    EXPECT_EQ(card->effectiveAccessWhileSyncing(false), kAccessOwner);
    card->setAccessTypeInt(2);
    EXPECT_EQ(card->effectiveAccessWhileSyncing(false), 2u);
  });
}

TEST(EffectiveTitle, NonOwnersRenameOnlyOnThisMac) {
  RecordFixture f;
  f.run([&] {
    auto book = f.book(f.account(kServiceCardDAV));
    book->setTitleStr(QStringLiteral("Team"));
    EXPECT_FALSE(book->setEffectiveTitle(QStringLiteral("Mine"), false, kAccessReadWrite));
    EXPECT_EQ(book->localTitleStr(), QStringLiteral("Mine"));
    EXPECT_EQ(book->titleStr(), QStringLiteral("Team"));
    EXPECT_EQ(book->effectiveTitleWhileSyncing(false, kAccessReadWrite), QStringLiteral("Mine"));
    EXPECT_FALSE(book->setEffectiveTitle(QStringLiteral("Team"), false, kAccessReadWrite));
    EXPECT_FALSE(book->localTitleStr()) << "the server's title clears the local one";

    book->setLocalTitleStr(QStringLiteral("Renamed"));
    EXPECT_TRUE(book->setEffectiveTitle(QStringLiteral("Renamed"), true, kAccessOwner));
    EXPECT_FALSE(book->localTitleStr());
    EXPECT_EQ(book->titleStr(), QStringLiteral("Renamed"));

    auto untitled = f.book();
    EXPECT_EQ(untitled->effectiveTitleWhileSyncing(false), QStringLiteral("Untitled"));
  });
}

TEST(Containers, SubscriptionDefaultsAndTags) {
  RecordFixture f;
  f.run([&] {
    auto local = f.book();
    EXPECT_TRUE(local->subscribedTo()) << "this Mac's book is always subscribed";
    auto server = f.book(f.account(kServiceCardDAV), QStringLiteral("S"));
    EXPECT_FALSE(server->subscribedTo());
    server->setSubscriptionSyncStatusInt(SubscriptionSyncStatus::incremental);
    EXPECT_TRUE(server->subscribedTo());
    EXPECT_TRUE(local->localShowGraphicPreviewsBool());
    EXPECT_FALSE(local->localShowNotificationsBool() || local->localFetchAttachmentsBool());
    local->setAccessTypeInt(2);
    EXPECT_TRUE(local->isReadOnly());
    local->setAccessTypeInt(3);
    EXPECT_FALSE(local->isReadOnly());
    f.context->deleteObject(local->objectInfo());
    EXPECT_FALSE(local->subscribedTo()) << "a deleted mirror";

    auto card = f.card(server);
    card->setTagListValue(QStringList{"beta", "Alpha", "beta", "alpha", "Gamma"},
                          QStringLiteral("tags"));
    const auto tags = *card->tagsUnarchived();
    ASSERT_EQ(tags.size(), 4);
    EXPECT_EQ(tags.last(), QStringLiteral("Gamma"));
    EXPECT_EQ(tags[2], QStringLiteral("beta"));
    card->setTagListValue(QStringList{}, QStringLiteral("tags"));
    EXPECT_TRUE(card->value(QStringLiteral("tags")).isNull());
    EXPECT_EQ(card->tagsUnarchived(), QStringList{}) << "cached";
    card->clearCache();
    EXPECT_FALSE(card->tagsUnarchived());
  });
}

TEST(Containers, GraphAccountsAndFetchSetting) {
  RecordFixture f;
  f.run([&] {
    auto work = f.account(kServiceMSGraph, QStringLiteral("W"));
    work->setValue(QStringLiteral("serviceType"), 25);
    auto book = f.book(work);
    EXPECT_EQ(book->getRemoteServiceIfMSGraphWithPersonalOnly(false), work);
    EXPECT_FALSE(book->getRemoteServiceIfMSGraphWithPersonalOnly(true));
    EXPECT_EQ(book->getRemoteServiceIfExchangeOrMSGraph(), work);
    f.context->processPendingChanges();
    ASSERT_TRUE(f.context->save());
    book->setFetchAttachments(false);
    EXPECT_FALSE(book->hasChanges()) << "an unchanged setting writes nothing";
  });
}

TEST(LocalNetworkPasswords, KeptInTheKeychainAndComparedMasked) {
  RecordFixture f;
  f.run([&] {
    auto book = f.book();
    const QByteArray readMasked = maskedData("r"), writeMasked = maskedData("w");
    struct Row {
      std::optional<QString> readPassword, writePassword;
      QByteArray offered;
      bool grantsRead, grantsWrite, notNeeded;
    };
    const Row rows[] = {
        {"r", std::nullopt, readMasked, true, false, false},
        {"r", std::nullopt, {}, false, false, false},
        {std::nullopt, std::nullopt, readMasked, true, true, true},
        {std::nullopt, std::nullopt, {}, true, true, false},
        {std::nullopt, "w", readMasked, true, false, false},
        {std::nullopt, "w", writeMasked, true, true, false},
        {"r", "w", writeMasked, true, true, false},
    };
    for (const Row& r : rows) {
      ASSERT_TRUE(book->setMaskedLocalReadPassword(r.readPassword));
      ASSERT_TRUE(book->setMaskedLocalWritePassword(r.writePassword));
      EXPECT_EQ(book->passwordGrantsReadAccess(r.offered), r.grantsRead);
      EXPECT_EQ(book->passwordGrantsWriteAccess(r.offered), r.grantsWrite);
      EXPECT_EQ(book->passwordWasNotNeeded(r.offered), r.notNeeded);
    }
    // The record holds a reference, never the password or its masked form.
    const QByteArray stored = *book->value(QStringLiteral("localReadPassword")).toData();
    EXPECT_FALSE(stored.contains(readMasked));
    EXPECT_EQ(f.keychain->items().size(), 2);
    EXPECT_EQ(book->maskedLocalReadPassword(), QStringLiteral("r"));
    ASSERT_TRUE(book->setMaskedLocalReadPassword(std::nullopt));
    ASSERT_TRUE(book->setMaskedLocalWritePassword(QString()));
    EXPECT_TRUE(f.keychain->items().isEmpty()) << "cleared passwords leave the keychain";

    // A record written before the keychain holds the masked bytes; they still read.
    book->setValue(QStringLiteral("localSubscribePassword"), maskedData("old"));
    EXPECT_EQ(book->maskedLocalSubscribePassword(), QStringLiteral("old"));

    f.keychain->failWith(secrets::Status::ioError);
    EXPECT_FALSE(book->setMaskedLocalReadPassword(QStringLiteral("x")));
    EXPECT_TRUE(book->value(QStringLiteral("localReadPassword")).isNull());
    f.keychain->failWith(secrets::Status::success);
  });
}

// Against the real Secret Service: run by the ctest entry that starts one on a private
// bus (ZENTACT_SECRET_SERVICE set); the plain test run leaves it to that entry.
TEST(LocalNetworkPasswords, SecretServiceKeepsThePassword) {
  if (qEnvironmentVariableIsEmpty("ZENTACT_SECRET_SERVICE"))
    GTEST_SKIP() << "runs under the ZentactModel_secret_service entry";
  RecordFixture f;
  secrets::installKeychains(
      {secrets::makeSecretServiceKeychain(secrets::KeychainKind::applicationGroup),
       secrets::makeSecretServiceKeychain(secrets::KeychainKind::application)});
  f.run([&] {
    auto book = f.book();
    ASSERT_TRUE(book->setMaskedLocalReadPassword(QStringLiteral("über")));
    EXPECT_EQ(book->maskedLocalReadPassword(), QStringLiteral("über"));
    EXPECT_TRUE(book->passwordGrantsReadAccess(maskedData(QStringLiteral("über").toUtf8())));
    ASSERT_TRUE(book->setMaskedLocalReadPassword(std::nullopt));
    EXPECT_TRUE(secrets::installedKeychains().application->items().isEmpty());
  });
}
