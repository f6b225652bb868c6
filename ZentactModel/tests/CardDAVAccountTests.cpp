// A new CardDAV account from what the user entered: its record and its sync task.

#include "TaskTestSupport.h"

#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTaskSupport.h"

namespace {

using namespace tasktest;

class CardDAVAccount : public TaskFixture {};

TEST_F(CardDAVAccount, AddedFromTheUsersEntries) {
  CardDAVSyncTask::registerTaskClass();
  basis::Value::Dictionary options{{QStringLiteral("ignoreMapTagsToGroups"), true}};
  auto service = CardDAVSyncTaskSupport::addService(
      QStringLiteral(" ann@example.com\n"), QStringLiteral("secret"),
      QStringLiteral("  https://dav.example.com/dav/ \n"), 0, QStringLiteral("Mine"), true, 900,
      options);
  ASSERT_TRUE(service);
  EXPECT_EQ(service->urlAlternate(), QStringLiteral("https://dav.example.com/dav/"));
  EXPECT_EQ(service->maskedLogin(), QStringLiteral("ann@example.com"));
  EXPECT_FALSE(service->url()) << "the URL is found by discovery";
  EXPECT_FALSE(service->encryptedPassword()) << "the password lives in the keychain";
  EXPECT_EQ(RemoteServiceTask::passwordForService(*service, std::nullopt, false),
            QStringLiteral("secret"));
  EXPECT_TRUE(service->readSyncOptionValueAsBooleanForKey(QStringLiteral("ignoreMapTagsToGroups")));
  EXPECT_TRUE(
      std::dynamic_pointer_cast<CardDAVSyncTask>(TaskManager::taskForRemoteService(service.get())));

  auto posteo = CardDAVSyncTaskSupport::addService(QStringLiteral("b"), std::nullopt,
                                                   QStringLiteral("https://posteo.net/"), 0,
                                                   std::nullopt, true, 900, basis::Value());
  EXPECT_EQ(posteo->urlAlternate(), QStringLiteral("posteo.de"));
}

} // namespace
