// The address-book list read by the changes of the home set, where the server keeps a
// sync token for it, against a scripted server on loopback.

#include "CardDAVScriptedServer.h"

namespace {

using namespace carddavtest;
using S = RemoteServiceState;

QString book(const QString& name) {
  return QStringLiteral(
             "<d:displayname>%1</d:displayname><d:resourcetype><d:collection/>"
             "<c:addressbook/></d:resourcetype><cs:getctag>1</cs:getctag>")
      .arg(name);
}

class CardDAVHomeSync : public ScriptedCardDAVFixture {
protected:
  void SetUp() override {
    server.dav = "1, 3, addressbook, calendarserver-home-sync";
    server.on("PROPFIND", QStringLiteral("/home/"), 207,
              multistatus({{QStringLiteral("/home/"),
                            QStringLiteral("<d:resourcetype><d:collection/></d:resourcetype>"
                                           "<d:sync-token>home-1</d:sync-token>")},
                           {QStringLiteral("/home/a/"), book(QStringLiteral("A"))},
                           {QStringLiteral("/home/b/"), book(QStringLiteral("B"))}}));
    makeAccount();
    ASSERT_EQ(runOnce(), S::idle);
    ASSERT_EQ(titles(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  }
  QStringList titles() {
    main()->refreshAllObjects();
    QStringList found;
    for (const auto& container :
         service->ownedContainersWithFilter(ContainerSubscriptionFilterType::all))
      if (auto b = container->realObjectData(); b && !b->isDeleted())
        found.append(b->titleStr().value_or(QString()));
    found.sort();
    return found;
  }
};

TEST_F(CardDAVHomeSync, LaterRunsReadOnlyTheChangedCollections) {
  // A truncated answer is continued with its token; the token is kept once it is whole.
  server.on("REPORT", QStringLiteral("/home/"), [](const net::LoopbackRequest& request) {
    if (request.body.contains("home-1"))
      return xmlAnswer(
          207, multistatus(
                   {{QStringLiteral("/home/b/"), {}, {}, QStringLiteral("HTTP/1.1 404 Not Found")},
                    {QStringLiteral("/home/"),
                     {},
                     {},
                     QStringLiteral("HTTP/1.1 507 Insufficient Storage")}},
                   QStringLiteral("<d:sync-token>home-2</d:sync-token>")));
    return xmlAnswer(207, multistatus({{QStringLiteral("/home/c/"), book(QStringLiteral("C"))},
                                       {QStringLiteral("/home/a/"),
                                        QStringLiteral("<d:displayname>A2</d:displayname>")}},
                                      QStringLiteral("<d:sync-token>home-3</d:sync-token>")));
  });
  ASSERT_EQ(runOnce(), S::idle);
  const auto reports = server.requests("REPORT", QStringLiteral("/home/"));
  ASSERT_EQ(reports.size(), 2);
  EXPECT_TRUE(reports[0].body.contains("sync-collection") && reports[0].body.contains("home-1"));
  EXPECT_TRUE(reports[1].body.contains("home-2"));
  EXPECT_EQ(server.requests("PROPFIND", QStringLiteral("/home/")).size(), 1)
      << "the home set is not listed in full again";
  EXPECT_EQ(titles(), (QStringList{QStringLiteral("A2"), QStringLiteral("C")}));
  EXPECT_EQ(savedSyncData().value(QStringLiteral("sync-token")).toString(),
            QStringLiteral("home-3"));
}

TEST_F(CardDAVHomeSync, AnInternalErrorFallsBackToAFullListing) {
  server.on("REPORT", QStringLiteral("/home/"), 500);
  ASSERT_EQ(runOnce(), S::idle);
  EXPECT_EQ(server.requests("REPORT", QStringLiteral("/home/")).size(), 1);
  EXPECT_EQ(server.requests("PROPFIND", QStringLiteral("/home/")).size(), 2);
  EXPECT_EQ(titles(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

} // namespace
