// An account found by discovery that repeats an existing account of the same login and
// server is shown to the user, against a scripted server on loopback.

#include "CardDAVAccountsFixture.h"

#include "ZentactModel/Accounts/RemoteServiceDuplicates.h"

namespace {

using namespace carddavtest;

struct DuplicateRecordingDelegate : tasktest::RecordingDelegate {
  QStringList duplicates;
  void taskManagerPresentRemoteServiceDuplicate(const RemoteServiceDuplicateMatch& match) override {
    duplicates.append(match.existingService()->uid() + u'>' + match.newService()->uid());
  }
};

class CardDAVDuplicateAccount : public CardDAVAccountsFixture {
protected:
  void SetUp() override {
    CardDAVAccountsFixture::SetUp();
    delegate = duplicates;
    manager->setDelegate(delegate);
  }
  // An account of the scripted server known before, with that login.
  void existingAccount(const QString& login) {
    auto existing = account(QStringLiteral("A-existing"));
    existing->setValue(QStringLiteral("url"), server.url(QString()));
    existing->setMaskedLogin(login);
    ASSERT_TRUE(main()->save());
  }
  // A new account that knows only the typed address, so that its run discovers the server.
  void discover() {
    makeTask(server.url(QStringLiteral("/")));
    basis::Error error;
    task->testOnlyNetworkBoundary =
        DAVLiveSyncNetworkBoundary::makeLocal(*basis::Url::fromString(server.url()), &error);
    server.setCollections({});
    runOnce();
    main()->refreshAllObjects();
    ASSERT_TRUE(service->url()) << "discovery did not set the URL";
  }

  std::shared_ptr<DuplicateRecordingDelegate> duplicates =
      std::make_shared<DuplicateRecordingDelegate>();
};

TEST_F(CardDAVDuplicateAccount, DiscoveryShowsAnAccountOfTheSameLogin) {
  existingAccount(QStringLiteral("user"));
  discover();
  EXPECT_EQ(duplicates->duplicates, QStringList{QStringLiteral("A-existing>carddav-account")});
}

TEST_F(CardDAVDuplicateAccount, AnotherLoginIsNoDuplicate) {
  existingAccount(QStringLiteral("someone else"));
  discover();
  EXPECT_TRUE(duplicates->duplicates.isEmpty()) << duplicates->duplicates.join(u',').toStdString();
}

} // namespace
