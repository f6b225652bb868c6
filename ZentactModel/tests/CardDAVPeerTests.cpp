// The CardDAV sync against real servers, Radicale and Xandikos, on loopback: discovery,
// the book list, the first full read, changes both ways, conflicts, refused sync tokens
// and books created, changed and deleted.

#include "CardDAVTestSupport.h"

#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncNetworkBoundary.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncRequestTrace.h"

namespace {

using namespace carddavtest;
using S = RemoteServiceState;

class CardDAVPeer : public CardDAVFixture, public ::testing::WithParamInterface<Peer> {
protected:
  // A port of its own for every test (ctest runs them side by side), outside the
  // discovery's port scan.
  int port() const {
    static const QStringList cases = {QStringLiteral("DiscoversThePrincipalAndPullsABookInBatches"),
                                      QStringLiteral("ChangesTravelBothWays"),
                                      QStringLiteral("AConflictKeepsTheOtherClientsChange"),
                                      QStringLiteral("ARefusedSyncTokenFallsBackToAFullRead"),
                                      QStringLiteral("BooksAreCreatedChangedAndDeleted"),
                                      QStringLiteral("TagsTravelAsGroupCards")};
    const QString name =
        QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    const auto index = cases.indexOf(name.section(u'/', 0, 0));
    EXPECT_GE(index, 0) << "give the test a port";
    return testPortBase() + int(index) * 2 + (GetParam() == Peer::radicale ? 0 : 1);
  }

  void SetUp() override {
    server = std::make_unique<DavServer>(GetParam(), port());
    ASSERT_TRUE(server->started()) << peerName(GetParam()) << " did not start on port " << port();
    ASSERT_TRUE(server->makeDefaultBook());
  }

  // An account that knows only the typed address, with the request trace and the
  // loopback boundary installed.
  void makeAccount() {
    makeTask(server->base() + QStringLiteral("/user/"));
    trace = std::make_shared<DAVLiveSyncRequestTrace>();
    task->testOnlyRequestTrace = trace;
    basis::Error error;
    task->testOnlyNetworkBoundary =
        DAVLiveSyncNetworkBoundary::makeLocal(*basis::Url::fromString(server->base()), &error);
  }

  QList<DAVLiveSyncRequestRecord> requests(const QString& method) const {
    QList<DAVLiveSyncRequestRecord> found;
    for (const auto& record : trace->records())
      if (record.method == method) found.append(record);
    return found;
  }

  // Makes a change of the user to the card in the main context.
  void editLocally(const std::shared_ptr<ContactMO>& card, const QString& note) {
    card->setContentStr(note);
    auto mirror = card->realSyncableInfo();
    mirror->setDateTimeUserModification(now().addingTimeInterval(1));
    ASSERT_TRUE(main()->save());
  }

  QString hrefOf(const QString& uid) const {
    return server->bookPath() + uid + QStringLiteral(".vcf");
  }

  std::unique_ptr<DavServer> server;
  std::shared_ptr<DAVLiveSyncRequestTrace> trace;
};

TEST_P(CardDAVPeer, DiscoversThePrincipalAndPullsABookInBatches) {
  for (int i = 0; i < 120; ++i) {
    const QString uid = QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
    ASSERT_EQ(server->put(hrefOf(uid), cardText(uid, QStringLiteral("Person %1").arg(i))), "201");
  }
  makeAccount();
  ASSERT_EQ(runOnce(), S::idle);
  main()->refreshAllObjects();
  EXPECT_EQ(service->url(), server->base()) << "the typed address gives the base URL";
  auto book = onlyBook();
  ASSERT_TRUE(book);
  EXPECT_EQ(book->subscriptionSyncStatusInt(), SubscriptionSyncStatus::incremental);
  const auto local = cards();
  EXPECT_EQ(local.size(), 120);
  EXPECT_TRUE(local.contains(QStringLiteral("c042")));

  QList<int> batches;
  for (const auto& record : requests(QStringLiteral("REPORT")))
    if (record.requestBody && record.requestBody->contains("addressbook-multiget"))
      batches.append(record.requestBody->count("href>") / 2);
  EXPECT_EQ(batches, (QList<int>{50, 50, 20}));
  bool listedByTags = false;
  for (const auto& record : requests(QStringLiteral("PROPFIND")))
    if (record.canonicalURL.endsWith(server->bookPath()) && record.requestBody &&
        record.requestBody->contains("getetag"))
      listedByTags = true;
  EXPECT_TRUE(listedByTags) << "a new book without a token is listed by entity tags";

  // The book's token did not change: the second run does not read the book at all.
  trace = std::make_shared<DAVLiveSyncRequestTrace>();
  task->testOnlyRequestTrace = trace;
  ASSERT_EQ(runOnce(), S::idle);
  for (const auto& record : trace->records())
    EXPECT_FALSE(record.canonicalURL.endsWith(server->bookPath())) << record.method.toStdString();
  EXPECT_EQ(cards().size(), 120);
}

TEST_P(CardDAVPeer, ChangesTravelBothWays) {
  for (const char* uid : {"keep", "edit", "server-edit", "server-gone", "local-gone"})
    ASSERT_EQ(server->put(hrefOf(QString::fromUtf8(uid)),
                          cardText(QString::fromUtf8(uid), QString::fromUtf8(uid))),
              "201");
  makeAccount();
  ASSERT_EQ(runOnce(), S::idle);
  auto local = cards();
  ASSERT_EQ(local.size(), 5);

  // Local edit, local new card, local deletion, a little later.
  advance(5);
  editLocally(local[QStringLiteral("edit")], QStringLiteral("edited here"));
  auto added = CommonDataMO::makeContactInBook(onlyBook(), main(), false, false);
  added->setContentStr(QStringLiteral("made here"));
  const QString addedUID = added->realSyncableInfo()->uid();
  CommonDataMO::deleteContact(local[QStringLiteral("local-gone")], main(), false, false);
  ASSERT_TRUE(main()->save());
  // Another client changes and deletes cards on the server.
  ASSERT_EQ(server
                ->put(hrefOf(QStringLiteral("server-edit")),
                      cardText(QStringLiteral("server-edit"), QStringLiteral("Changed Elsewhere")))
                .left(1),
            "2");
  ASSERT_EQ(server->curl({QStringLiteral("-X"), QStringLiteral("DELETE"),
                          server->base() + hrefOf(QStringLiteral("server-gone"))}),
            GetParam() == Peer::radicale ? "200" : "204");

  trace = std::make_shared<DAVLiveSyncRequestTrace>();
  task->testOnlyRequestTrace = trace;
  ASSERT_EQ(runOnce(), S::idle);

  EXPECT_TRUE(server->get(hrefOf(QStringLiteral("edit"))).contains("edited here"));
  EXPECT_TRUE(server->get(hrefOf(QStringLiteral("local-gone"))).isEmpty());

  const auto members = server->members(server->bookPath());
  EXPECT_EQ(members.size(), 4) << members.join(u' ').toStdString();
  bool addedOnServer = false;
  for (const auto& href : members)
    if (server->get(href).contains("made here")) addedOnServer = true;
  EXPECT_TRUE(addedOnServer);

  // The change went with the tag the server had given, so no other client's edit is lost.
  bool conditional = false;
  for (const auto& record : requests(QStringLiteral("PUT")))
    if (record.canonicalURL.endsWith(QStringLiteral("/edit.vcf")))
      conditional = record.ifMatchHeader.has_value();
  EXPECT_TRUE(conditional);
  // Xandikos takes new cards at its add-member URL.
  EXPECT_EQ(requests(QStringLiteral("POST")).size(), GetParam() == Peer::xandikos ? 1 : 0);

  local = cards();
  EXPECT_FALSE(local.contains(QStringLiteral("server-gone")));
  EXPECT_FALSE(local.contains(QStringLiteral("local-gone")));
  ASSERT_TRUE(local.contains(QStringLiteral("server-edit")));
  EXPECT_EQ(local[QStringLiteral("server-edit")]->titleStr(), QStringLiteral("Changed Elsewhere"));
  ASSERT_TRUE(local.contains(addedUID));
  EXPECT_TRUE(local[addedUID]->realSyncableInfo()->remoteObject());
  // Radicale answers a new card with its tag; Xandikos's add-member answer carries none,
  // and the pull of the same run brings the tag.
  for (const auto& response : trace->responses())
    if (response.method == u"POST" ||
        (response.method == u"PUT" && !response.requestURL.endsWith(QStringLiteral("/edit.vcf"))))
      EXPECT_EQ(response.response->valueForHTTPHeaderField(QStringLiteral("ETag")).has_value(),
                GetParam() == Peer::radicale);
  EXPECT_NE(local[addedUID]->realSyncableInfo()->remoteObject()->dynContactETag(), kETagEmpty);

  // The user hears of what others did: a card deleted and a card changed on the server.
  auto change = [&](const QString& uid) {
    const auto notices = service->notificationsForOwnerID(uid, NotificationType::cardDAVChange);
    return notices.isEmpty() ? -1
                             : notices.first()
                                   ->getArchivedData()
                                   .value_or(basis::Value::Dictionary())
                                   .value(QStringLiteral("change"))
                                   .toInt64()
                                   .value_or(-1);
  };
  EXPECT_EQ(change(QStringLiteral("server-gone")), 2);
  EXPECT_EQ(change(QStringLiteral("server-edit")), 3);
  EXPECT_EQ(change(QStringLiteral("edit")), -1) << "the user's own change makes no notice";

  // Nothing changed: a third run sends nothing.
  trace = std::make_shared<DAVLiveSyncRequestTrace>();
  task->testOnlyRequestTrace = trace;
  ASSERT_EQ(runOnce(), S::idle);
  EXPECT_TRUE(requests(QStringLiteral("PUT")).isEmpty());
  EXPECT_TRUE(requests(QStringLiteral("DELETE")).isEmpty());
}

TEST_P(CardDAVPeer, AConflictKeepsTheOtherClientsChange) {
  ASSERT_EQ(server->put(hrefOf(QStringLiteral("both")),
                        cardText(QStringLiteral("both"), QStringLiteral("Original"))),
            "201");
  makeAccount();
  ASSERT_EQ(runOnce(), S::idle);
  ASSERT_EQ(server
                ->put(hrefOf(QStringLiteral("both")),
                      cardText(QStringLiteral("both"), QStringLiteral("Theirs")))
                .left(1),
            "2");
  advance(5);
  editLocally(cards()[QStringLiteral("both")], QStringLiteral("ours"));

  ASSERT_EQ(runOnce(), S::idle);
  const auto body = server->get(hrefOf(QStringLiteral("both")));
  EXPECT_TRUE(body.contains("Theirs")) << body.toStdString();
  EXPECT_FALSE(body.contains("ours"));
  // The refused card is read again from the server.
  EXPECT_EQ(cards()[QStringLiteral("both")]->titleStr(), QStringLiteral("Theirs"));
}

TEST_P(CardDAVPeer, ARefusedSyncTokenFallsBackToAFullRead) {
  for (const char* uid : {"a", "b"})
    ASSERT_EQ(server->put(hrefOf(QString::fromUtf8(uid)),
                          cardText(QString::fromUtf8(uid), QString::fromUtf8(uid))),
              "201");
  makeAccount();
  ASSERT_EQ(runOnce(), S::idle);
  // The server forgets a card behind the engine's back, and the stored token is one the
  // server never gave.
  ASSERT_EQ(server->curl({QStringLiteral("-X"), QStringLiteral("DELETE"),
                          server->base() + hrefOf(QStringLiteral("b"))}),
            GetParam() == Peer::radicale ? "200" : "204");
  auto book = onlyBook();
  book->realSyncableInfo()->remoteObject()->setDynBookSyncToken(
      GetParam() == Peer::radicale ? QStringLiteral("http://radicale.org/ns/sync/0000000000000000")
                                   : QStringLiteral("0000000000000000000000000000000000000000"));
  book->realSyncableInfo()->setPendingSyncBool(true);
  ASSERT_TRUE(main()->save());

  trace = std::make_shared<DAVLiveSyncRequestTrace>();
  task->testOnlyRequestTrace = trace;
  ASSERT_EQ(runOnce(), S::idle);
  bool refused = false;
  for (const auto& response : trace->responses())
    if (response.method == u"REPORT" && response.response &&
        response.response->statusCode() == (GetParam() == Peer::radicale ? 403 : 500))
      refused = true;
  EXPECT_TRUE(refused) << "Radicale refuses an unknown token with 403, Xandikos with 500";
  const auto local = cards();
  EXPECT_TRUE(local.contains(QStringLiteral("a")));
  EXPECT_FALSE(local.contains(QStringLiteral("b")))
      << "the full read removes what the server no longer has";
  EXPECT_NE(
      onlyBook()->realSyncableInfo()->remoteObject()->dynBookSyncToken().value_or(QString()).left(
          4),
      QStringLiteral("0000"));
}

TEST_P(CardDAVPeer, BooksAreCreatedChangedAndDeleted) {
  // A second collection: a server with two books lets the account rename and delete them.
  const QString home =
      GetParam() == Peer::radicale ? QStringLiteral("/user/") : QStringLiteral("/user/contacts/");
  ASSERT_EQ(server->makeBook(home + QStringLiteral("other/"), QStringLiteral("Other"),
                             QStringLiteral("Described")),
            "201");
  makeAccount();
  ASSERT_EQ(runOnce(), S::idle);
  main()->refreshAllObjects();
  std::shared_ptr<BookMO> other;
  std::shared_ptr<BookMO> first;
  for (const auto& container :
       service->ownedContainersWithFilter(ContainerSubscriptionFilterType::all)) {
    auto book = container->realObjectData();
    ASSERT_TRUE(book);
    EXPECT_EQ(container->remoteObject()->remoteAccessInt(), 4u) << "full control with two books";
    if (book->titleStr() == QStringLiteral("Other"))
      other = book;
    else
      first = book;
  }
  ASSERT_TRUE(other && first);
  EXPECT_EQ(other->contentStr(), QStringLiteral("Described"));

  advance(5);
  auto made = CommonDataMO::makeContainerOnService(service, main(), false, false);
  made->setTitleStr(QStringLiteral("Made Here"));
  other->setTitleStr(QStringLiteral("Renamed"));
  other->setContentStr(std::nullopt);
  other->realSyncableInfo()->setDateTimeUserModification(now());
  CommonDataMO::deleteBook(first, main(), false, false);
  ASSERT_TRUE(main()->save());
  trace = std::make_shared<DAVLiveSyncRequestTrace>();
  task->testOnlyRequestTrace = trace;
  // Xandikos answers 500 to the removal of the description: one more refused change,
  // not a failed run.
  ASSERT_EQ(runOnce(), S::idle);

  const QString listing = server->propfind(home, 1, QStringLiteral("<d:displayname/>"));
  EXPECT_TRUE(listing.contains(QStringLiteral("Made Here"))) << listing.toStdString();
  EXPECT_TRUE(listing.contains(QStringLiteral("Renamed")));
  EXPECT_FALSE(listing.contains(server->bookPath())) << "the deleted book is gone from the server";
  for (const auto& response : trace->responses())
    if (response.method == u"PROPPATCH")
      EXPECT_EQ(response.response->statusCode(), GetParam() == Peer::radicale ? 207 : 500);
  EXPECT_EQ(requests(QStringLiteral("MKCOL")).size(), 1);
  EXPECT_EQ(requests(QStringLiteral("DELETE")).size(), 1);
  // The next run finds the server as the account left it.
  ASSERT_EQ(runOnce(), S::idle);
  QStringList titles;
  main()->refreshAllObjects();
  for (const auto& container :
       service->ownedContainersWithFilter(ContainerSubscriptionFilterType::all))
    if (auto book = container->realObjectData(); book && !book->isDeleted())
      titles.append(book->titleStr().value_or(QString()));
  titles.sort();
  EXPECT_EQ(titles, (QStringList{QStringLiteral("Made Here"), QStringLiteral("Renamed")}));
}

TEST_P(CardDAVPeer, TagsTravelAsGroupCards) {
  for (const char* uid : {"ann", "bob"})
    ASSERT_EQ(server->put(hrefOf(QString::fromUtf8(uid)),
                          cardText(QString::fromUtf8(uid), QString::fromUtf8(uid))),
              "201");
  ASSERT_EQ(server->put(hrefOf(QStringLiteral("family")),
                        cardText(QStringLiteral("family"), QStringLiteral("Family"),
                                 QStringLiteral("X-ADDRESSBOOKSERVER-KIND:group\r\n"
                                                "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:ann\r\n"))),
            "201");
  makeAccount();
  ASSERT_EQ(runOnce(), S::idle);
  auto local = cards();
  EXPECT_EQ(local[QStringLiteral("ann")]->tagsUnarchived(), QStringList{QStringLiteral("Family")});
  EXPECT_FALSE(local[QStringLiteral("bob")]->tagsUnarchived());

  // A tag given here becomes a new group card on the server; a tag taken away leaves
  // its group card without the member.
  advance(5);
  local[QStringLiteral("bob")]->setTagListValue(QStringList{QStringLiteral("Work")},
                                                QStringLiteral("tags"));
  local[QStringLiteral("bob")]->realSyncableInfo()->setDateTimeUserModification(now());
  local[QStringLiteral("ann")]->setTagListValue(std::nullopt, QStringLiteral("tags"));
  local[QStringLiteral("ann")]->realSyncableInfo()->setDateTimeUserModification(now());
  ASSERT_TRUE(main()->save());
  ASSERT_EQ(runOnce(), S::idle);

  QByteArray work;
  for (const auto& href : server->members(server->bookPath()))
    if (const auto body = server->get(href); body.contains("FN:Work")) work = body;
  EXPECT_TRUE(work.contains("urn:uuid:bob")) << work.toStdString();
  const auto family = server->get(hrefOf(QStringLiteral("family")));
  EXPECT_FALSE(family.contains("urn:uuid:ann")) << family.toStdString();
  local = cards();
  EXPECT_EQ(local[QStringLiteral("bob")]->tagsUnarchived(), QStringList{QStringLiteral("Work")});
  EXPECT_FALSE(local[QStringLiteral("ann")]->tagsUnarchived());
}

INSTANTIATE_TEST_SUITE_P(Peers, CardDAVPeer, ::testing::Values(Peer::radicale, Peer::xandikos),
                         [](const auto& info) { return std::string(peerName(info.param)); });

} // namespace
