#include "AccountTestSupport.h"

#include <gtest/gtest.h>

using namespace accounttest;

namespace {

using Dict = basis::Value::Dictionary;

class AccountRecord : public ::testing::Test {
protected:
  recordtest::RecordFixture f;
};

} // namespace

TEST_F(AccountRecord, SyncOptionsKeepTheCopyFromBeforeTheFirstChange) {
  f.run([&] {
    auto a = f.account(kExchangeServiceName);
    a->saveSyncOptionValue(QStringLiteral("a@x"), QStringLiteral("autodiscoverEmail"));
    a->saveSyncOptionValue(1, QStringLiteral("keep"));
    EXPECT_FALSE(a->unarchivedSyncOptionsDict().contains(RemoteServiceMO::SYNC_OPTIONS_PREVIOUS()))
        << "saving one option starts no previous copy";

    Dict same = a->unarchivedSyncOptionsDict();
    same.insert(RemoteServiceMO::SYNC_OPTIONS_PREVIOUS(), Dict{{QStringLiteral("x"), 1}});
    EXPECT_FALSE(a->updateSyncOptionsDictWith(same)) << "the reserved entry is ignored";

    EXPECT_TRUE(a->updateSyncOptionsDictWith(Dict{{QStringLiteral("keep"), 2}}));
    EXPECT_TRUE(a->updateSyncOptionsDictWith(Dict{{QStringLiteral("keep"), 3}}));
    const Dict previous =
        *a->unarchivedSyncOptionsDict()[RemoteServiceMO::SYNC_OPTIONS_PREVIOUS()].toDictionary();
    EXPECT_EQ(previous.value(QStringLiteral("keep")), basis::Value(1));
    EXPECT_EQ(a->exchangeAutoDiscoverEmail(), QStringLiteral("a@x"))
        << "typed readers fall back to the previous copy";
    EXPECT_TRUE(a->readSyncOptionValueForKey(QStringLiteral("autodiscoverEmail")).isNull());

    a->removeAutoDiscoverEmailFromSyncOptions();
    EXPECT_EQ(a->exchangeAutoDiscoverEmail(), QStringLiteral("a@x"));
    a->setMsalAccountIdentifier(QStringLiteral("id"));
    a->markSyncOptionsDictUnchanged();
    EXPECT_FALSE(a->exchangeAutoDiscoverEmail());
    EXPECT_EQ(a->msalAccountIdentifier(), QStringLiteral("id"));

    a->updateSyncOptionsDictWith(Dict{{QStringLiteral("other"), true}});
    a->setMsalAccountIdentifier(std::nullopt);
    EXPECT_FALSE(a->msalAccountIdentifier()) << "none removes it from both copies";
  });
}

TEST_F(AccountRecord, SyncOptionsStoreNoEmptyDictionary) {
  f.run([&] {
    auto a = f.account(kCardDAVServiceName);
    EXPECT_TRUE(a->updateSyncOptionsDictWith(std::nullopt));
    EXPECT_EQ(a->unarchivedSyncOptionsDict(),
              (Dict{{RemoteServiceMO::SYNC_OPTIONS_PREVIOUS(), Dict{}}}));

    a->replaceSyncOptionsWith(Dict{{QStringLiteral("k"), QStringLiteral("v")},
                                   {RemoteServiceMO::SYNC_OPTIONS_PREVIOUS(), Dict{}}});
    EXPECT_EQ(a->unarchivedSyncOptionsDict(), (Dict{{QStringLiteral("k"), QStringLiteral("v")}}));
    a->saveSyncOptionValue({}, QStringLiteral("k"));
    EXPECT_TRUE(a->value(QStringLiteral("syncOptions")).isNull());

    a->saveSyncOptionValue(QStringLiteral("yes"), QStringLiteral("flag"));
    a->saveSyncOptionValue(1, QStringLiteral("one"));
    EXPECT_FALSE(a->readSyncOptionValueAsBooleanForKey(QStringLiteral("flag")));
    EXPECT_TRUE(a->readSyncOptionValueAsBooleanForKey(QStringLiteral("one")));
    EXPECT_TRUE(a->readSyncOptionValueAsNumberForKey(QStringLiteral("flag")).isNull());

    // A key only in the previous copy goes from there.
    a->replaceSyncOptionsWith(Dict{{QStringLiteral("gone"), 1}});
    a->updateSyncOptionsDictWith(Dict{{QStringLiteral("new"), 1}});
    a->removeSyncOptionValueFromCurrentAndPreviousForKey(QStringLiteral("gone"));
    EXPECT_EQ(
        a->unarchivedSyncOptionsDict(),
        (Dict{{QStringLiteral("new"), 1}, {RemoteServiceMO::SYNC_OPTIONS_PREVIOUS(), Dict{}}}));
  });
}

TEST_F(AccountRecord, SyncDataTypedAttributesAndSummary) {
  f.run([&] {
    auto a = f.account(kCardDAVServiceName);
    a->saveAsSerializeSyncData(Dict{{QStringLiteral("ctag"), QStringLiteral("7")}});
    EXPECT_TRUE(a->unsafeInternalSyncData().startsWith("bplist00"));
    EXPECT_EQ(a->readDeserializedSyncData().value(QStringLiteral("ctag")), basis::Value("7"));
    a->saveAsSerializeSyncData(Dict{});
    EXPECT_TRUE(a->value(QStringLiteral("syncData")).isNull());
    a->setUnsafeInternalSyncData("damaged");
    EXPECT_TRUE(a->readDeserializedSyncData().isEmpty());

    EXPECT_THROW(a->setServiceTypeInt(40000), basis::InvalidArgument);
    a->setServiceTypeInt(2);
    a->setMaskedLogin(QStringLiteral("me@x"));
    EXPECT_EQ(a->toAccountSummary(), QStringLiteral("2:CardDAV Synchronization:me@x"));
    a->setMaskedLogin(QString());
    EXPECT_TRUE(a->value(QStringLiteral("login")).isNull());

    a->setSortOrderInt(0);
    EXPECT_EQ(a->value(QStringLiteral("sortOrder")), basis::Value(0)) << "absent: 0 is stored";
    a->setLastSuccessfulSyncStartTime(basis::Date(100));
    EXPECT_EQ(a->lastSuccessfulSyncStartTime(), basis::Date(100));
    a->setBonjourCrashDuringSynctime(basis::Date(5));
    EXPECT_EQ(a->rateLimitStartedOnDate(), basis::Date(5));

    a->setUnarchivedLastSyncError(basis::Error(QStringLiteral("D"), 3));
    EXPECT_EQ(a->unarchivedLastSyncError(), basis::Error(QStringLiteral("D"), 3));
    a->setValue(QStringLiteral("lastSyncError"), QByteArray("junk"));
    EXPECT_FALSE(a->unarchivedLastSyncError());
  });
}

TEST_F(AccountRecord, DisplayOrderFallsThroughToTitleThenUid) {
  f.run([&] {
    auto a = f.account(kCardDAVServiceName, QStringLiteral("B"));
    auto b = f.account(kCardDAVServiceName, QStringLiteral("A"));
    a->setMaskedLogin(QStringLiteral("x@y"));
    a->setValue(QStringLiteral("title"), QStringLiteral("Item 2"));
    b->setValue(QStringLiteral("title"), QStringLiteral("Item 10"));
    EXPECT_LT(remoteServiceSort(*a, *b), 0) << "one login only: titles by number value";
    b->setValue(QStringLiteral("title"), QStringLiteral("Item 2"));
    EXPECT_GT(remoteServiceSort(*a, *b), 0) << "then the uid";
    b->setSortOrderInt(-1);
    EXPECT_GT(remoteServiceSort(*a, *b), 0);
  });
}

TEST_F(AccountRecord, ServiceKinds) {
  struct Case {
    QString name;
    long long type;
    std::optional<QString> url, alternate;
    std::optional<QString> icon;
    bool google, exchangeOrOffice;
  };
  const QString card = kCardDAVServiceName, ews = kExchangeServiceName;
  const std::vector<Case> cases = {
      {card,
       2,
       QStringLiteral("https://dav.example.com"),
       {},
       QStringLiteral("acct-google"),
       true,
       false},
      {card,
       0,
       {},
       QStringLiteral("https://calendar.google.com/x"),
       QStringLiteral("acct-google"),
       true,
       false},
      {card,
       7,
       QStringLiteral("https://x/EWS/Exchange.asmx"),
       {},
       QStringLiteral("acct-carddav"),
       false,
       false},
      {card,
       0,
       QStringLiteral("https://contacts.icloud.com"),
       {},
       QStringLiteral("acct-icloud"),
       false,
       false},
      {card, 4, {}, {}, QStringLiteral("acct-fruux"), false, false},
      {ews, 22, {}, {}, QStringLiteral("acct-exchange"), false, true},
      {ews, 22, QStringLiteral("https://mail.example.com"), {}, std::nullopt, false, false},
      {ews,
       0,
       QStringLiteral("https://x/EWS/Exchange.asmx"),
       {},
       QStringLiteral("acct-exchange"),
       false,
       true},
      {ews,
       0,
       QStringLiteral("https://outlook.office365.com"),
       {},
       QStringLiteral("acct-office"),
       false,
       true},
      {QStringLiteral("MSGraph"),
       25,
       QStringLiteral("https://outlook.office365.com"),
       {},
       QStringLiteral("acct-officegraph"),
       false,
       true},
  };
  f.run([&] {
    for (const Case& c : cases) {
      auto a = f.account(c.name);
      a->setServiceTypeInt(c.type);
      a->setValue(QStringLiteral("url"), c.url ? basis::Value(*c.url) : basis::Value());
      a->setValue(QStringLiteral("urlAlternate"),
                  c.alternate ? basis::Value(*c.alternate) : basis::Value());
      const QString where = c.name + QStringLiteral(" ") + QString::number(c.type) +
                            QStringLiteral(" ") + c.url.value_or(c.alternate.value_or(QString()));
      EXPECT_EQ(a->getAccountIconName(), c.icon) << where.toStdString();
      EXPECT_EQ(a->isGoogleCardDAV(), c.google) << where.toStdString();
      EXPECT_EQ(a->isExchangeOrOffice365(), c.exchangeOrOffice) << where.toStdString();
    }
  });
}

TEST_F(AccountRecord, EndpointsAndTLS) {
  f.run([&] {
    auto a = f.account(kExchangeServiceName);
    a->setServiceTypeInt(7);
    a->setExternalURLImport(QStringLiteral("https://ext"));
    EXPECT_EQ(a->effectiveExternalServiceURL(), QStringLiteral("https://ext"));
    a->setValue(QStringLiteral("url"), QStringLiteral("https://Mail.Example.com/ews"));
    EXPECT_EQ(a->effectiveExternalServiceURL(), std::nullopt) << "with url: urlAlternate";
    EXPECT_EQ(a->urlHostname(), QStringLiteral("mail.example.com"));
    EXPECT_EQ(a->minimumTLSVersionAsString(), QStringLiteral("Automatic"));
    a->saveSyncOptionValue(3, QStringLiteral("minTLSVersion"));
    EXPECT_EQ(a->minimumTLSVersionAsString(), QStringLiteral("v1.2"));
    a->saveSyncOptionValue(9, QStringLiteral("minTLSVersion"));
    EXPECT_EQ(a->minimumTLSVersionAsString(), QStringLiteral("Uknown"));
  });
}

TEST_F(AccountRecord, ICloudDomainsAndAuthenticationState) {
  EXPECT_EQ(RemoteServiceMO::iCloudDomainForHost(QStringLiteral("P01-CONTACTS.ICLOUD.COM.")),
            kICloudDomain);
  EXPECT_EQ(RemoteServiceMO::iCloudDomainForHost(QStringLiteral("contacts.icloud.com.cn")),
            kICloudChinaDomain);
  EXPECT_FALSE(RemoteServiceMO::iCloudDomainForHost(QStringLiteral("noticloud.com")));
  f.run([&] {
    auto a = f.account(kCardDAVServiceName);
    a->setValue(QStringLiteral("url"), QStringLiteral("contacts.icloud.com/123"));
    EXPECT_EQ(a->iCloudDAVDomain(), kICloudDomain) << "a missing scheme is added";
    auto byLogin = f.account(kCalDAVServiceName, QStringLiteral("L"));
    byLogin->setMaskedLogin(QStringLiteral("someone@me.com"));
    EXPECT_EQ(byLogin->iCloudDAVDomain(), kICloudDomain);

    EXPECT_EQ(a->iCloudDAVAuthenticationState(), ICloudDAVAuthenticationState::none);
    a->setUnarchivedLastSyncError(basis::Error(QStringLiteral("Other"), kICloudAuthErrorCode));
    a->requestICloudDAVCredentialRetry();
    EXPECT_EQ(a->unarchivedLastSyncError()->userInfo().size(), 0) << "another domain: unchanged";

    a->setUnarchivedLastSyncError(
        basis::Error(kICloudAuthErrorDomain, kICloudAuthErrorCode,
                     Dict{{kICloudDAVAuthenticationRetryKey, 7}, {QStringLiteral("keep"), 1}}));
    EXPECT_EQ(a->iCloudDAVAuthenticationState(), ICloudDAVAuthenticationState::credentialsRejected);
    a->requestICloudDAVCredentialRetry();
    EXPECT_EQ(a->iCloudDAVAuthenticationState(),
              ICloudDAVAuthenticationState::credentialRetryRequested);
    a->beginICloudDAVAuthenticationRetry();
    EXPECT_EQ(a->iCloudDAVAuthenticationState(),
              ICloudDAVAuthenticationState::authenticationRetrying);
    EXPECT_EQ(a->unarchivedLastSyncError()->userInfo()[QStringLiteral("keep")], basis::Value(1));
    a->setUnarchivedLastSyncError(basis::Error(kICloudAuthErrorDomain, kICloudAuthErrorCode,
                                               Dict{{kICloudDAVAuthenticationRetryKey, 0}}));
    EXPECT_EQ(a->iCloudDAVAuthenticationState(), ICloudDAVAuthenticationState::none);
  });
}

TEST_F(AccountRecord, StoredCredentials) {
  auto tasks = std::make_shared<accounttest::FakeAccountTasks>();
  f.run([&] {
    auto a = f.account(kCardDAVServiceName);
    EXPECT_THROW(a->passwordForService(), AccountServiceMissing);
    installAccountServices({tasks, nullptr, nullptr});
    a->setEncryptedPassword(QStringLiteral("secret"));
    EXPECT_FALSE(a->value(QStringLiteral("token")).toData()->contains("secret"))
        << "never in clear";
    EXPECT_EQ(a->encryptedPassword(), QStringLiteral("secret"));
    a->setValue(QStringLiteral("token"), QByteArray("not a cipher"));
    EXPECT_FALSE(a->encryptedPassword());
    EXPECT_THROW(a->setMaskedTransientPassword(QStringLiteral("pw")), basis::InvalidArgument);

    a->setValue(QStringLiteral("urlAlternate"), QStringLiteral("https://dav.example.com/"));
    EXPECT_EQ(a->passwordForService(), QStringLiteral("from tasks"));
    a->setPasswordForService(QStringLiteral("pw"));
    a->setPasswordForService(std::nullopt);
    EXPECT_EQ(tasks->calls, (QStringList{QStringLiteral("get https://dav.example.com/ 0"),
                                         QStringLiteral("set pw https://dav.example.com/"),
                                         QStringLiteral("set - https://dav.example.com/"),
                                         QStringLiteral("set - -")}));
  });
  installAccountServices({});
}

TEST(AccountLabels, OnePerNameSortedIgnoringCaseAndDiacritics) {
  recordtest::RecordFixture f;
  f.run([&] {
    auto a = f.account(kCardDAVServiceName);
    const QStringList names = {QStringLiteral("zeta"), QStringLiteral("Élan"),
                               QStringLiteral("alpha"), QStringLiteral("Beta"),
                               QStringLiteral("alpha")};
    int order = 0;
    for (const QString& name : names) {
      auto label = f.insert<LabelMO>(QStringLiteral("Label"));
      label->setValue(QStringLiteral("name"), name);
      label->setValue(QStringLiteral("sortOrder"), ++order);
      label->setObject(QStringLiteral("remoteService"), a);
    }
    EXPECT_EQ(a->getAllLabelsAsString(),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Élan"),
                           QStringLiteral("zeta")}));
    const auto wrappers = a->getAllLabelWrappers();
    ASSERT_EQ(wrappers.size(), 4);
    EXPECT_EQ(wrappers[3].sortOrder, 1);
    const LabelWrapper other(QStringLiteral("alpha"), QStringLiteral("other"), 9, 0, 0, 0);
    EXPECT_EQ(wrappers[0], other) << "equal by name alone";
    EXPECT_EQ(qHash(wrappers[0]), qHash(other));
  });
}

TEST(AccountAttachments, OnlyThoseOfCardsInOwnedBooks) {
  AccountFixture f;
  f.run([&] {
    auto mine = f.account(kCardDAVServiceName, QStringLiteral("MINE"));
    auto other = f.account(kCardDAVServiceName, QStringLiteral("OTHER"));
    const auto attach = [&](const std::shared_ptr<CommonDataMO>& owner) {
      auto a = f.insert<ContactAttachmentExtraMO>(QStringLiteral("ContactAttachmentExtra"));
      if (owner) a->setParentObject(owner);
      return a;
    };
    auto ownedCard = f.card(f.book(mine, QStringLiteral("B1")), QStringLiteral("C1"));
    auto kept = attach(ownedCard);
    attach(f.card(f.book(other, QStringLiteral("B2")), QStringLiteral("C2")));
    attach(f.card(f.book(nullptr, QStringLiteral("B3")), QStringLiteral("C3")));
    attach(nullptr);
    auto mirrorless = f.card(f.book(mine, QStringLiteral("B4")), QStringLiteral("C4"));
    mirrorless->setObjectInfo(nullptr);
    attach(mirrorless);
    const auto owned = mine->ownedFileAttachmentsUsingContext(f.context);
    ASSERT_EQ(owned.size(), 1);
    EXPECT_EQ(owned.first(), kept);
  });
}
