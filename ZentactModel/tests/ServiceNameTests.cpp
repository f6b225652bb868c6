#include "RecordTestSupport.h"

#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"

#include <gtest/gtest.h>

using namespace recordtest;

namespace {

struct FakeAccountInfo : RecordAccountInfo {
  std::optional<basis::Date> lastSync;
  std::optional<QString> cardDAVServerType(const RemoteServiceMO& s) override {
    return s.uid() == QStringLiteral("google") ? std::optional(kProviderGoogle) : std::nullopt;
  }
  std::optional<QString> exchangeServerType(const RemoteServiceMO&) override {
    return std::nullopt;
  }
  std::optional<basis::Date> lastSuccessfulSyncStartTime(const RemoteServiceMO&) override {
    return lastSync;
  }
  bool googleContactLabelsEnabled(const RemoteServiceMO& s) override {
    return s.uid() == QStringLiteral("google");
  }
  // Prefix and host of "prefix/host:port".
  QString urlWithoutPort(const QString& address) override { return address.section(':', 0, 0); }
};

} // namespace

TEST(ServiceNames, NamesKindsAndLastSync) {
  RecordFixture f;
  auto info = std::make_shared<FakeAccountInfo>();
  installRecordServices({f.taskManager, f.peers, f.queries, info});
  f.run([&] {
    auto publisher = f.publisher();
    EXPECT_EQ(publisher->nameForService(), QStringLiteral("LAN"));
    auto loose = store::ManagedObject::create(
        f.context->model()->entity(QStringLiteral("BonjourPublisher")));
    EXPECT_EQ(as<CommonServiceMO>(loose)->nameForService(), QStringLiteral("<INVALID SERVICE>"));

    auto dav = f.account(kServiceCardDAV, QStringLiteral("dav"));
    setMaskedStringValue(*dav, QStringLiteral("ann@example.org"), QStringLiteral("login"));
    dav->setValue(QStringLiteral("title"), QStringLiteral(" \n"));
    EXPECT_EQ(dav->nameForService(), QStringLiteral("ann@example.org"));
    EXPECT_EQ(dav->providerName(), QStringLiteral("CardDAV"));
    EXPECT_EQ(f.account(kServiceCardDAV, QStringLiteral("google"))->nameForService(),
              QStringLiteral("Google"));

    struct Row {
      QString kind;
      long long type;
      QString name;
    };
    const Row rows[] = {{kServiceMSGraph, 24, "Outlook"},
                        {kServiceMSGraph, 25, "Office 365"},
                        {kServiceExchange, 0, "Exchange"},
                        {QStringLiteral("CalDAV Synchronization"), 0, "<CalDAV Synchronization>"}};
    for (const Row& r : rows) {
      auto a = f.account(r.kind, r.name);
      a->setValue(QStringLiteral("serviceType"), r.type);
      EXPECT_EQ(a->nameForService(), r.name);
    }

    auto lan = f.account(kServiceBonjourSubscribe, QStringLiteral("lan"));
    EXPECT_FALSE(lan->serviceSupportsManualConfiguration());
    lan->setValue(QStringLiteral("url"), QStringLiteral("local.:Office Mac"));
    lan->setValue(QStringLiteral("urlAlternate"), QStringLiteral("bonjour/mac.local:5000"));
    EXPECT_TRUE(lan->serviceSupportsManualRefresh());
    EXPECT_EQ(lan->nameForService(), QStringLiteral("Office Mac/mac.local"));

    EXPECT_FALSE(publisher->lastSyncString());
    info->lastSync = basis::Date(basis::Date::now().secondsSinceReferenceDate() - 1001 * 86400.0);
    EXPECT_EQ(dav->lastSyncString(), QStringLiteral("Last synced: never"));
    info->lastSync = basis::Date(basis::Date::now().secondsSinceReferenceDate() - 999 * 86400.0);
    EXPECT_NE(dav->lastSyncString(), QStringLiteral("Last synced: never"));
  });
}

TEST(ServiceNames, GoogleContactLabelCatalog) {
  RecordFixture f;
  installRecordServices({f.taskManager, f.peers, f.queries, std::make_shared<FakeAccountInfo>()});
  f.run([&] {
    auto google = f.account(kServiceCardDAV, QStringLiteral("google"));
    for (const char* id : {"contactGroups/friends", "contactGroups", "contactGroups/gone"}) {
      auto label = f.insert<LabelMO>(QStringLiteral("Label"));
      label->setValue(QStringLiteral("remoteID"), QString::fromLatin1(id));
      label->setObject(QStringLiteral("remoteService"), google);
      if (QString::fromLatin1(id).endsWith(QStringLiteral("gone"))) f.context->deleteObject(label);
    }
    const auto catalog = f.book(google)->googleContactLabelCatalog();
    ASSERT_TRUE(catalog);
    ASSERT_EQ(catalog->size(), 1);
    EXPECT_EQ(stringValue(*catalog->first(), QStringLiteral("remoteID")),
              QStringLiteral("contactGroups/friends"));
    EXPECT_FALSE(f.book(f.account(kServiceCardDAV, QStringLiteral("off")), QStringLiteral("B2"))
                     ->googleContactLabelCatalog());
  });
}

TEST(ServiceNames, PortWritesOnlyChanges) {
  RecordFixture f;
  f.run([&] {
    auto publisher = f.publisher();
    publisher->setPortInt(5000);
    ASSERT_TRUE(f.context->save());
    publisher->setPortInt(5000);
    EXPECT_FALSE(publisher->hasChanges());
    EXPECT_EQ(publisher->portInt(), 5000);
  });
}
