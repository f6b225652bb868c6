// What an account leaves behind when it is deleted for good: a Google account its OAuth
// authorization, any other account its password.

#include "AccountTestSupport.h"
#include "CardDAVOAuthRemovalClient.h"
#include "CardDAVTestSupport.h"

namespace {

using namespace carddavtest;

class CardDAVAccountRemoval : public CardDAVFixture {
protected:
  void SetUp() override {
    installRecordServices({recordTasks, peers, queries, accountInfo});
    installAccountServices({accountTasks, cardDAVInfo, accountQueries});
    removed = installRemovalRecordingOAuthClient();
  }
  void TearDown() override {
    uninstallOAuthClient();
    installAccountServices({});
  }

  std::shared_ptr<QStringList> removed;
  std::shared_ptr<accounttest::FakeAccountTasks> accountTasks =
      std::make_shared<accounttest::FakeAccountTasks>();
  std::shared_ptr<accounttest::FakeCardDAVInfo> cardDAVInfo =
      std::make_shared<accounttest::FakeCardDAVInfo>();
  std::shared_ptr<accounttest::FakeAccountInfo> accountInfo =
      std::make_shared<accounttest::FakeAccountInfo>();
  std::shared_ptr<accounttest::FakeAccountQueries> accountQueries =
      std::make_shared<accounttest::FakeAccountQueries>();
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
