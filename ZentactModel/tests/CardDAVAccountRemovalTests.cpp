// What an account leaves behind when it is deleted for good: a Google account its OAuth
// authorization, any other account its password.

#include "CardDAVAccountsFixture.h"
#include "CardDAVOAuthRemovalClient.h"

namespace {

using namespace carddavtest;

class CardDAVAccountRemoval : public CardDAVAccountsFixture {
protected:
  void SetUp() override {
    CardDAVAccountsFixture::SetUp();
    removed = installRemovalRecordingOAuthClient();
  }
  void TearDown() override {
    uninstallOAuthClient();
    CardDAVAccountsFixture::TearDown();
  }

  std::shared_ptr<QStringList> removed;
};

TEST_F(CardDAVAccountRemoval, AGoogleAccountLosesItsOAuthAuthorization) {
  makeTask(QStringLiteral("https://www.googleapis.com/"),
           QStringLiteral("https://www.googleapis.com"));
  service->setMaskedLogin(QStringLiteral("ann@example.org"));
  service->setEncryptedPassword(QStringLiteral("sealed"));
  ASSERT_TRUE(main()->save());
  task->servicePermanentlyDeleted();
  const QString item = QStringLiteral("Zentact - Google (ann@example.org)");
  EXPECT_TRUE(removed->contains(item)) << removed->join(u',').toStdString();
  EXPECT_TRUE(removed->contains(QStringLiteral("legacy ") + item));
  EXPECT_FALSE(service->encryptedPassword());
}

TEST_F(CardDAVAccountRemoval, APasswordAccountLosesItsPasswordOnly) {
  makeTask(QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("http://127.0.0.1:1"));
  ASSERT_EQ(RemoteServiceTask::passwordForService(*service, std::nullopt, true),
            QStringLiteral("pw"));
  task->servicePermanentlyDeleted();
  EXPECT_TRUE(removed->isEmpty());
  EXPECT_FALSE(RemoteServiceTask::passwordForService(*service, std::nullopt, true));
}

} // namespace
