// What the CardDAV sync tells of an account from its addresses, its login and the DAV
// header its server announced.

#include "CardDAVTestSupport.h"

#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTaskSupport.h"

namespace {

using namespace carddavtest;

class CardDAVServerKinds : public CardDAVFixture {};

TEST_F(CardDAVServerKinds, ProviderKeysAndPrimaryBooks) {
  const auto& hosts = cardDAVServiceHosts();
  const std::optional<QString> none;
  const struct {
    std::optional<QString> url;
    std::optional<QString> alternate;
    std::optional<QString> provider;
    bool primary;
  } rows[] = {
      {QStringLiteral("https://www.GOOGLEapis.com/carddav/v1/"), none, hosts.googleDomain, true},
      // An empty url is not replaced by the typed address.
      {QString(), QStringLiteral("https://carddav.fastdovi.com/"), none, false},
      {none, QStringLiteral("https://CARDDAV.fastdovi.com/dav/"), hosts.fastDoviHost, false},
      {QStringLiteral("https://carddav.yahoo.com/"), none, hosts.yahooDomain, false},
      {QStringLiteral("https://dav.fruux.com/"), none, hosts.fruuxDAVHost, false},
      {QStringLiteral("https://carddav.pelmorra.com/u/"), none, hosts.pelmorraHost, false},
      {QStringLiteral("https://api.fullcontact.com/v2/carddav/"), none, hosts.fullContactHost,
       true},
      {QStringLiteral("http://127.0.0.1:5232/"), none, none, false},
      {none, none, none, false},
  };
  int n = 0;
  for (const auto& row : rows) {
    auto a = account(QStringLiteral("kind-%1").arg(n++));
    if (row.url) a->setValue(QStringLiteral("url"), *row.url);
    if (row.alternate) a->setValue(QStringLiteral("urlAlternate"), *row.alternate);
    const QString what = row.url.value_or(QStringLiteral("(none)")) + u' ' +
                         row.alternate.value_or(QStringLiteral("(none)"));
    EXPECT_EQ(CardDAVSyncTaskSupport::serverType(*a), row.provider) << what.toStdString();
    EXPECT_EQ(CardDAVSyncTaskSupport::isPrimaryAddressBook(a.get()), row.primary)
        << what.toStdString();
  }
  // iCloud is told by its domain before any word in the address.
  auto iCloud = account(QStringLiteral("kind-icloud"));
  iCloud->setValue(QStringLiteral("url"), QStringLiteral("https://contacts.icloud.com/google/"));
  ASSERT_TRUE(iCloud->iCloudDAVDomain());
  EXPECT_EQ(CardDAVSyncTaskSupport::serverType(*iCloud), iCloud->iCloudDAVDomain());
  EXPECT_TRUE(CardDAVSyncTaskSupport::isPrimaryAddressBook(iCloud.get()));
  EXPECT_FALSE(CardDAVSyncTaskSupport::isPrimaryAddressBook(nullptr));
}

TEST_F(CardDAVServerKinds, TheDuplicateHashIsTheLogin) {
  auto a = account(QStringLiteral("hash"));
  EXPECT_FALSE(CardDAVSyncTaskSupport::hashForService(*a));
  a->setMaskedLogin(QStringLiteral("Ann@example.org"));
  EXPECT_EQ(CardDAVSyncTaskSupport::hashForService(*a), QStringLiteral("Ann@example.org"));
}

TEST_F(CardDAVServerKinds, SharingFollowsTheAnnouncedDAVHeader) {
  const std::optional<QString> none;
  const struct {
    std::optional<QString> dav;
    std::optional<QString> server;
    bool sharing;
  } rows[] = {
      {QStringLiteral("1, 2, addressbook, calendarserver-sharing"), none, true},
      {QStringLiteral("1, 2, addressbook, calendarserver-sharing"), QStringLiteral("Kerio"), false},
      {QStringLiteral("1, 2, addressbook, calendarserver-sharing"), QStringLiteral("kerio"), true},
      {QStringLiteral("1, addressbook, fruux-carddav-sharing"), QStringLiteral("Sabre"), true},
      {QStringLiteral("1, addressbook, CALENDARSERVER-SHARING"), none, false},
      {QStringLiteral("1, 2, addressbook"), none, false},
      {none, none, false},
  };
  auto a = account(QStringLiteral("sharing"));
  for (const auto& row : rows) {
    basis::Value::Dictionary data;
    if (row.dav) data.insert(QStringLiteral("dav"), *row.dav);
    if (row.server) data.insert(QStringLiteral("server"), *row.server);
    a->saveAsSerializeSyncData(data);
    EXPECT_EQ(CardDAVSyncTaskSupport::supportsSharing(a.get()), row.sharing)
        << row.dav.value_or(QStringLiteral("(none)")).toStdString() << " / "
        << row.server.value_or(QStringLiteral("(none)")).toStdString();
  }
  a->saveAsSerializeSyncData(basis::Value::Dictionary{{QStringLiteral("dav"), 3}});
  EXPECT_FALSE(CardDAVSyncTaskSupport::supportsSharing(a.get())) << "a DAV entry that is no text";
  EXPECT_FALSE(CardDAVSyncTaskSupport::supportsSharing(nullptr));
}

} // namespace
