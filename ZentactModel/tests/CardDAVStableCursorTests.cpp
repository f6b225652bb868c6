// A member listing of a stable-cursor server (SOGo) is trusted only when it is conclusive,
// against a scripted server on loopback.

#include "CardDAVScriptedServer.h"

namespace {

using namespace carddavtest;
using S = RemoteServiceState;

class CardDAVStableCursor : public ScriptedCardDAVFixture {
protected:
  void SetUp() override {
    server.setCollections({{QStringLiteral("/home/own/"),
                            QStringLiteral("<d:displayname>Own</d:displayname><d:resourcetype>"
                                           "<d:collection/><c:addressbook/></d:resourcetype>"
                                           "<cs:getctag>1</cs:getctag>")}});
    // The typed address names the SOGo server; the account's URL is its host.
    makeTask(server.url(QStringLiteral("/SOGo/dav/")), server.url(QString()));
  }
};

TEST_F(CardDAVStableCursor, OnlyAConclusiveMemberListingIsTrusted) {
  const QString etag = QStringLiteral("<d:getetag>\"1\"</d:getetag>");
  const struct {
    const char* what;
    QList<ScriptedRow> rows;
    S state;
  } cases[] = {
      {"every member once with its tag, and the collection",
       {{QStringLiteral("/home/own/"), etag}, {QStringLiteral("/home/own/a.vcf"), etag}},
       S::idle},
      {"a member listed twice",
       {{QStringLiteral("/home/own/"), etag},
        {QStringLiteral("/home/own/a.vcf"), etag},
        {QStringLiteral("/home/own/a.vcf"), etag}},
       S::networkError},
      {"a member without entity tag",
       {{QStringLiteral("/home/own/"), etag},
        {QStringLiteral("/home/own/a.vcf"), QStringLiteral("<d:displayname>a</d:displayname>")}},
       S::networkError},
      {"no row for the collection", {{QStringLiteral("/home/own/a.vcf"), etag}}, S::networkError},
  };
  for (const auto& c : cases) {
    server.on("PROPFIND", QStringLiteral("/home/own/"), 207, multistatus(c.rows));
    // Every case reads the book afresh, as a first read.
    task->performOnTaskContextAndWait([&] {
      for (const auto& container : task->taskRemoteService()->ownedContainersWithFilter(
               ContainerSubscriptionFilterType::all))
        if (auto book = container->realObjectData())
          book->setSubscriptionSyncStatusInt(SubscriptionSyncStatus::initialSync);
      EXPECT_TRUE(task->checkInChangeToDBByForce(true));
    });
    EXPECT_EQ(runOnce(), c.state) << c.what;
  }
}

} // namespace
