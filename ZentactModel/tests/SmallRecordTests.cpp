#include "RecordTestSupport.h"

#include "ZentactModel/Entities/ContainerIdentityInfo.h"
#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"

#include <gtest/gtest.h>

using namespace recordtest;

TEST(RemoteObjects, SharedStorageAndTrustedTimes) {
  RecordFixture f;
  f.run([&] {
    auto r = f.insert<RemoteObjectMO>(QStringLiteral("RemoteObject"));
    r->setDynContactETag(QStringLiteral("etag"));
    EXPECT_EQ(r->dynBookSyncToken(), QStringLiteral("etag"));
    EXPECT_EQ(r->dynAnyChangeKey(), QStringLiteral("etag"));
    r->setDynSyncDataDict({{"k", "v"}});
    r->setDynContainerDeltaLink(std::nullopt);
    EXPECT_FALSE(r->dynContainerSyncState());
    EXPECT_TRUE(r->dynSyncDataDict().isEmpty());
    r->setDynAnyChecksumDict({{"photo", "42"}});
    EXPECT_EQ(r->dynAnyChecksumDict().value("photo"), QStringLiteral("42"));
    r->setDynEWSFullSyncMarker(QStringLiteral("m"));
    EXPECT_EQ(r->dynEWSFullSyncMarker(), QStringLiteral("m"));
    r->setDynEWSFullSyncMarker(std::nullopt);
    EXPECT_TRUE(r->value(QStringLiteral("xProps")).isNull());

    const basis::Date epoch = basis::Date::fromUnix(0), meaningful = basis::Date::fromUnix(1e9);
    struct Row {
      std::optional<basis::Date> modified, updated;
      bool trusted;
    };
    const Row rows[] = {{epoch, std::nullopt, false},
                        {meaningful, meaningful, false},
                        {meaningful, std::nullopt, true},
                        {meaningful, epoch, true}};
    for (const Row& row : rows) {
      r->setValue(QStringLiteral("remoteLastModTime"),
                  row.modified ? basis::Value(*row.modified) : basis::Value());
      r->setValue(QStringLiteral("remoteLastUpdateTime"),
                  row.updated ? basis::Value(*row.updated) : basis::Value());
      EXPECT_EQ(r->dynEventKitRemoteLastModTimeIsTrusted(), row.trusted);
    }
    r->updateTrackedEventKitRemoteLastModTimeUsing(basis::Date::fromUnix(10), meaningful);
    EXPECT_EQ(dateValue(*r, QStringLiteral("remoteLastModTime")), meaningful);
    EXPECT_FALSE(r->dynEventKitRemoteLastModTimeIsTrusted());
    EXPECT_FALSE(r->dynTrustedEventKitRemoteLastModTime());

    r->setRemoteAccessInt(3);
    ASSERT_TRUE(f.context->save());
    r->setRemoteAccessInt(3);
    EXPECT_FALSE(r->hasChanges());
  });
}

TEST(Notifications, DefaultsAndPayload) {
  RecordFixture f;
  f.run([&] {
    auto account = f.account(kServiceCardDAV);
    auto notice = NotificationMO::makeNotificationOfType(15, account, f.context);
    EXPECT_EQ(notice->typeInt(), 15);
    EXPECT_TRUE(notice->transNewBool());
    EXPECT_EQ(stringValueOrEmpty(*notice, QStringLiteral("uid")).size(), 36);
    auto bare = f.insert<NotificationMO>(QStringLiteral("Notification"));
    EXPECT_EQ(bare->typeInt(), 0);
    EXPECT_FALSE(bare->transMarkBool() || bare->transNewBool() || bare->shownInNCBool());
    bare->setArchivedData(basis::Value::Dictionary{});
    EXPECT_FALSE(bare->getArchivedData());
    bare->setArchivedData(basis::Value::Dictionary{{"uid", "X"}, {"change", 2}});
    EXPECT_EQ((*bare->getArchivedData())["uid"], basis::Value("X"));
    bare->setValue(QStringLiteral("data"), QByteArray("junk"));
    EXPECT_FALSE(bare->getArchivedData());
  });
}

TEST(Contacts, TypedViews) {
  RecordFixture f;
  f.run([&] {
    auto card = f.insert<ContactMO>(QStringLiteral("Contact"));
    EXPECT_EQ(card->contactTypeStr(), QStringLiteral("contact"));
    EXPECT_EQ(card->genderInt() + card->classificationInt(), 0u);
    EXPECT_FALSE(card->localMarkBool());
    card->setContactTypeInt(1);
    EXPECT_EQ(card->contactTypeStr(), QStringLiteral("organization"));
    card->setContactTypeInt(9);
    EXPECT_EQ(card->contactTypeStr(), QStringLiteral("contact"));
    card->setLocalMarkBool(false);
    EXPECT_FALSE(card->value(QStringLiteral("localMark")).isNull()) << "none and false differ";
    card->setGenderInt(2);
    ASSERT_TRUE(f.context->save());
    card->setContactTypeInt(9);
    EXPECT_FALSE(card->hasChanges());
    card->setGenderInt(2);
    EXPECT_TRUE(card->hasChanges()) << "the gender is always written";
    EXPECT_TRUE(card->description().startsWith(QStringLiteral("<None>\n")));
  });
}

TEST(ContainerIdentities, BestMatchRules) {
  ContainerIdentityInfo wanted;
  wanted.serviceName = kServiceCardDAV;
  wanted.serviceType = 1;
  wanted.serviceUID = QStringLiteral("acc");
  wanted.serviceLogin = QStringLiteral("Ann@me.com");
  wanted.containerName = QStringLiteral("Team");
  wanted.containerUID = QStringLiteral("book");

  auto named = wanted; // same account, another uid: 200
  named.containerUID = QStringLiteral("other");
  auto aliased = wanted; // alias domain of one provider, same book uid: 300
  aliased.serviceUID = QStringLiteral("new account");
  aliased.serviceLogin = QStringLiteral("ann@icloud.com");
  auto stranger = wanted;
  stranger.serviceLogin = QStringLiteral("bob@icloud.com");

  EXPECT_FALSE(wanted.findBestMatchInRememberedIdentities(std::nullopt));
  EXPECT_FALSE(wanted.findBestMatchInRememberedIdentities(QList<ContainerIdentityInfo>{stranger}));
  EXPECT_EQ(
      wanted.findBestMatchInRememberedIdentities(QList<ContainerIdentityInfo>{named, aliased})
          ->serviceUID,
      QStringLiteral("new account"));
  auto remote = wanted;
  remote.containerRemoteID = QStringLiteral("/dav/team/");
  auto sameRemote = named;
  sameRemote.containerRemoteID = QStringLiteral("/dav/team/");
  auto exact = wanted;
  exact.containerRemoteID = QStringLiteral("/dav/team/");
  exact.serviceUID = QStringLiteral("exact");
  // An equal remote ID ends the search before a later 400.
  EXPECT_EQ(
      remote.findBestMatchInRememberedIdentities(QList<ContainerIdentityInfo>{sameRemote, exact})
          ->containerUID,
      QStringLiteral("other"));
  auto differentRemote = wanted;
  differentRemote.containerRemoteID = QStringLiteral("/dav/else/");
  EXPECT_FALSE(
      remote.findBestMatchInRememberedIdentities(QList<ContainerIdentityInfo>{differentRemote}));

  ContainerIdentityInfo web;
  web.serviceType = 18;
  web.containerRemoteID = QStringLiteral("https://p42-caldav.example.com/x");
  EXPECT_EQ(web.normalizedRemoteIDForComparison(), QStringLiteral("https://example.com/x"));
  web.serviceType = 1;
  EXPECT_EQ(web.normalizedRemoteIDForComparison(), web.containerRemoteID);
}

TEST(ContainerIdentities, AliasDomainsFoldOntoTheProvidersMainDomain) {
  const struct {
    const char* domain;
    const char* canonical;
  } rows[] = {
      {"me.com", "icloud.com"},
      {"mac.com", "icloud.com"},
      {"icloud.com", "icloud.com"},
      {"googlemail.com", "gmail.com"},
      {"hotmail.com", "outlook.com"},
      {"live.com", "outlook.com"},
      {"msn.com", "outlook.com"},
      {"fastmail.fm", "fastmail.com"},
      {"fastmail.com", "fastmail.com"},
      {"ymail.com", "yahoo.com"},
      {"example.org", "example.org"}, // any other domain stays as it is
      {"Me.com", "Me.com"},           // callers pass lower-cased domains: exact match only
  };
  for (const auto& row : rows)
    EXPECT_EQ(ContainerIdentityInfo::canonicalLoginDomain(QString::fromLatin1(row.domain)),
              QString::fromLatin1(row.canonical))
        << row.domain;
}

TEST(ContainerIdentities, BuiltFromBooksAndCoded) {
  RecordFixture f;
  f.run([&] {
    const auto local = f.book()->toIdentifyInfo();
    EXPECT_EQ(local.serviceName, QStringLiteral("local"));
    EXPECT_EQ(local.serviceUID, QStringLiteral("local"));
    EXPECT_EQ(local.containerRemoteID, QString(""));
    const auto noRemote =
        f.book(f.account(kServiceCardDAV), QStringLiteral("DAV"))->toIdentifyInfo();
    EXPECT_FALSE(noRemote.containerRemoteID);
    EXPECT_FALSE(QString::fromUtf8(noRemote.toJSONData()).contains("containerRemoteID"));
    const auto web =
        f.book(f.account(QStringLiteral("WebDAV Subscribe Synchronization"), "W"), "WB")
            ->toIdentifyInfo();
    EXPECT_EQ(web.containerRemoteID, QStringLiteral(":"));
    EXPECT_EQ(
        ContainerIdentityInfo::fromContainerUID(QStringLiteral("DAV"), f.context)->containerUID,
        QStringLiteral("DAV"));
    EXPECT_FALSE(ContainerIdentityInfo::fromContainerUID(QStringLiteral("none"), f.context));

    auto other = noRemote;
    other.containerUID = other.containerUID.toLower();
    other.serviceLogin = QStringLiteral("X");
    auto upper = noRemote;
    upper.serviceLogin = QStringLiteral("x");
    other.containerName = QStringLiteral("renamed");
    EXPECT_TRUE(other == upper);
    EXPECT_EQ(other.hash(), upper.hash());
    auto renamedKind = noRemote;
    renamedKind.serviceName = noRemote.serviceName.toUpper();
    EXPECT_FALSE(renamedKind == noRemote);

    const auto back = ContainerIdentityInfo::fromJSONData(noRemote.toJSONData());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->containerRemoteID, QString("")) << "JSON gives the empty text back";
    EXPECT_FALSE(ContainerIdentityInfo::fromJSONData(
        R"({"serviceName":"a","serviceType":1,"serviceUID":"u","containerName":"","containerUID":""})"));
    basis::Error error;
    EXPECT_TRUE(ContainerIdentityInfo::fromCloudKitData(noRemote.toCloudKitData(), &error));
    EXPECT_FALSE(ContainerIdentityInfo::fromCloudKitData("{}", &error));
    EXPECT_EQ(error.code(), 4864);
    EXPECT_TRUE(ContainerIdentityInfo::arrayFromData(std::nullopt).isEmpty());
    EXPECT_FALSE(ContainerIdentityInfo::arrayFromString(QStringLiteral("[1]")));
    EXPECT_EQ(ContainerIdentityInfo::arrayFromString(
                  QString::fromUtf8(*ContainerIdentityInfo::arrayToData({local, noRemote})))
                  ->size(),
              2);

    // The keyed archive keeps a missing remote ID missing, under either class name.
    const QByteArray archive =
        basis::KeyedArchiver::archivedData(std::make_shared<ContainerIdentityInfo>(noRemote));
    const auto decoded = secureModelValueFromArchive<ContainerIdentityInfo>(archive, nullptr);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == noRemote);
    EXPECT_FALSE(decoded->containerRemoteID);
    for (const char* name : {"SmartGroupContainerInfo", "ZentactModel.ContainerIdentityInfo"}) {
      const auto entry =
          basis::ArchiveRegistry::shared().entryForClassName(QString::fromLatin1(name));
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->className, QStringLiteral("ContainerIdentityInfo"));
    }

    EXPECT_TRUE(ContainerIdentityInfo::haveMatchingContainers({}, {}));
    EXPECT_FALSE(ContainerIdentityInfo::haveMatchingContainers({local}, {}));
    EXPECT_EQ(&ContainerIdentityInfo::EmptyIdentity(), &ContainerIdentityInfo::EmptyIdentity());
    EXPECT_TRUE(ContainerIdentityInfo::EmptyIdentity().isEmptyInfo);
  });
}
