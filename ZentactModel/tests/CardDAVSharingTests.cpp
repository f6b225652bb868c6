// The CardDAV sync's shared books, owners, notifications, invitations and me card,
// against a scripted server on loopback (the real peers the other tests use share no
// books).

#include "CardDAVScriptedServer.h"

#include "ZentactModel/Entities/CommonServiceMO.h"
#include "ZentactModel/Entities/OtherRecords.h"

namespace {

using namespace carddavtest;
using S = RemoteServiceState;

const QString kAddressBook = QStringLiteral("<d:collection/><c:addressbook/>");

QString bookProps(const QString& name, const QString& extraType, const QString& extra = {}) {
  return QStringLiteral(
             "<d:displayname>%1</d:displayname><d:resourcetype>%2%3</d:resourcetype>"
             "<cs:getctag>1</cs:getctag>%4")
      .arg(name, kAddressBook, extraType, extra);
}

QString ownerProp(const QString& href) {
  return QStringLiteral("<d:owner><d:href>%1</d:href></d:owner>").arg(href);
}

class CardDAVSharing : public ScriptedCardDAVFixture {
protected:
  // The book whose server title is the name, with its group's title ("" without group).
  std::pair<std::shared_ptr<BookMO>, QString> book(const QString& name) {
    main()->refreshAllObjects();
    for (const auto& container :
         service->ownedContainersWithFilter(ContainerSubscriptionFilterType::all))
      if (auto found = container->realObjectData(); found && found->titleStr() == name) {
        auto group = found->object(QStringLiteral("parentGroup"));
        return {found, group ? group->value(QStringLiteral("title")).toString().value_or(QString())
                             : QString()};
      }
    return {};
  }
};

TEST_F(CardDAVSharing, OwnersOfSharedBooksAreReadOnceAndNameTheirGroups) {
  server.setCollections(
      {{QStringLiteral("/home/own/"), bookProps(QStringLiteral("Own"), {})},
       {QStringLiteral("/home/ann-1/"),
        bookProps(QStringLiteral("Ann 1"), QStringLiteral("<cs:shared/>"),
                  ownerProp(QStringLiteral("/principals/ann/")))},
       {QStringLiteral("/home/ann-2/"),
        bookProps(QStringLiteral("Ann 2"), QStringLiteral("<cs:shared/>"),
                  ownerProp(QStringLiteral("/principals/ann/")))},
       {QStringLiteral("/home/bob/"),
        bookProps(QStringLiteral("Bob"), QStringLiteral("<f:shared-addressbook/>"),
                  ownerProp(QStringLiteral("/principals/bob/")))},
       // The user's own book shared with others, and a shared book without owner: no
       // owner is read for either.
       {QStringLiteral("/home/mine/"),
        bookProps(QStringLiteral("Mine"), QStringLiteral("<cs:shared-owner/>"),
                  ownerProp(QStringLiteral("/principals/me/")))},
       {QStringLiteral("/home/nobody/"),
        bookProps(QStringLiteral("Nobody"), QStringLiteral("<cs:shared/>"))}});
  server.on(
      "PROPFIND", QStringLiteral("/principals/ann/"), 207,
      multistatus({{QStringLiteral("/principals/ann/"),
                    QStringLiteral("<d:displayname>Ann</d:displayname><cs:email-address-set>"
                                   "<cs:email-address>mailto:ann@example.org</cs:email-address>"
                                   "</cs:email-address-set>"),
                    QStringLiteral("<s:email-address/>")}}));
  server.on("PROPFIND", QStringLiteral("/principals/bob/"), 503);
  makeAccount();
  ASSERT_EQ(runOnce(), S::idle);

  const auto annRequests = server.requests("PROPFIND", QStringLiteral("/principals/ann/"));
  ASSERT_EQ(annRequests.size(), 2) << "one read per shared book of the owner";
  EXPECT_EQ(annRequests.first().header("Depth"), "0");
  EXPECT_TRUE(annRequests.first().body.contains("email-address-set"));
  EXPECT_EQ(server.requests("PROPFIND", QStringLiteral("/principals/bob/")).size(), 1);
  EXPECT_TRUE(server.requests("PROPFIND", QStringLiteral("/principals/me/")).isEmpty());

  auto owners = savedSyncData().value(QStringLiteral("owners")).toDictionary();
  ASSERT_TRUE(owners);
  EXPECT_EQ(owners->keys(), QStringList{QStringLiteral("/principals/ann/")})
      << "an owner answering 503 gets no record";
  const auto ann = owners->value(QStringLiteral("/principals/ann/")).toDictionary();
  ASSERT_TRUE(ann);
  EXPECT_EQ(ann->value(QStringLiteral("displayname")).toString(), QStringLiteral("Ann"));
  EXPECT_TRUE(ann->contains(calendarServerName("email-address-set")));
  EXPECT_FALSE(ann->contains(sabreDAVName("email-address"))) << "only properties answered 200";

  // Both of Ann's books hang under one group named after her; Bob's under "Shared".
  const auto [ann1, ann1Group] = book(QStringLiteral("Ann 1"));
  const auto [ann2, ann2Group] = book(QStringLiteral("Ann 2"));
  ASSERT_TRUE(ann1 && ann2);
  EXPECT_EQ(ann1Group, QStringLiteral("Ann"));
  EXPECT_EQ(ann1->object(QStringLiteral("parentGroup")),
            ann2->object(QStringLiteral("parentGroup")));
  EXPECT_EQ(book(QStringLiteral("Bob")).second, QStringLiteral("Shared"));
  EXPECT_EQ(book(QStringLiteral("Mine")).second, QString());
  EXPECT_EQ(book(QStringLiteral("Own")).second, QString());

  // Next run: Ann is known and not read again; Bob is asked again.
  server.on("PROPFIND", QStringLiteral("/principals/bob/"), 207,
            multistatus({{QStringLiteral("/principals/bob/"),
                          QStringLiteral("<d:displayname>Bob</d:displayname>")}}));
  ASSERT_EQ(runOnce(), S::idle);
  EXPECT_EQ(server.requests("PROPFIND", QStringLiteral("/principals/ann/")).size(), 2);
  EXPECT_EQ(server.requests("PROPFIND", QStringLiteral("/principals/bob/")).size(), 2);
  owners = savedSyncData().value(QStringLiteral("owners")).toDictionary();
  ASSERT_TRUE(owners);
  EXPECT_EQ(owners->size(), 2);
}

TEST_F(CardDAVSharing, NoSharedBooksReadNoOwners) {
  server.setCollections({{QStringLiteral("/home/own/"), bookProps(QStringLiteral("Own"), {})}});
  makeAccount();
  ASSERT_EQ(runOnce(), S::idle);
  for (const auto& request : server.requests("PROPFIND"))
    EXPECT_FALSE(request.target.startsWith("/principals/")) << request.target.toStdString();
  const auto owners = savedSyncData().value(QStringLiteral("owners")).toDictionary();
  ASSERT_TRUE(owners);
  EXPECT_TRUE(owners->isEmpty());
}

TEST_F(CardDAVSharing, SharingDecisionsAndTheMeCardReachTheServer) {
  const QString invite = QStringLiteral(
      "<cs:allowed-sharing-modes><cs:can-be-shared/></cs:allowed-sharing-modes>"
      "<cs:invite><cs:user><d:href>mailto:a@example.org</d:href><cs:common-name>A</cs:common-name>"
      "<cs:access><cs:read/></cs:access></cs:user></cs:invite>");
  server.setCollections(
      {{QStringLiteral("/home/own/"),
        bookProps(QStringLiteral("Own"), QStringLiteral("<cs:shared-owner/>"), invite)}});
  makeAccount();
  ASSERT_EQ(runOnce(), S::idle);
  auto [own, group] = book(QStringLiteral("Own"));
  ASSERT_TRUE(own);
  EXPECT_EQ(CardDAVSyncTaskSupport::typeOfAddressBook(*own, *service),
            CarddavAddressBookType::sharedByUser);
  const auto sharees = CardDAVSyncTaskSupport::getSharingForAddressBook(*own, *service);
  ASSERT_TRUE(sharees);
  ASSERT_EQ(sharees->size(), 1);

  // A gets write access, B is added; the same list again queues nothing more.
  const QString access = calendarServerName("access");
  const basis::Value::Array users = {
      basis::Value::Dictionary{{QStringLiteral("href"), QStringLiteral("mailto:a@example.org")},
                               {access, calendarServerName("read-write")}},
      basis::Value::Dictionary{{QStringLiteral("href"), QStringLiteral("mailto:b@example.org")},
                               {calendarServerName("common-name"), QStringLiteral("B")},
                               {access, calendarServerName("read")}}};
  CardDAVSyncTaskSupport::postSharingForAddressBook(*own, users, service);
  CardDAVSyncTaskSupport::postReplyToSharingInvitation(
      {{calendarServerName("uid"), QStringLiteral("inv-1")},
       {QStringLiteral("href"), QStringLiteral("mailto:user@example.org")},
       {calendarServerName("hosturl"), QStringLiteral("/home/ann/")}},
      true, service);
  auto stop = NotificationMO::makeNotificationOfType(3, service, main());
  stop->setArchivedData(
      basis::Value::Dictionary{{QStringLiteral("message"), QStringLiteral("stop")},
                               {QStringLiteral("href"), QStringLiteral("/home/own")}});
  // A server notification the user dismissed.
  auto dismissed = NotificationMO::makeNotificationOfType(0, service, main());
  dismissed->setValue(QStringLiteral("remoteURL"), QStringLiteral("/notifications/old.xml"));
  server.on("DELETE", QStringLiteral("/notifications/old.xml"), 204);
  server.on("POST", QStringLiteral("/home/own/"), 200);
  server.on("POST", QStringLiteral("/home/"), 200);
  server.on("PROPPATCH", QStringLiteral("/home/own/"), 207, multistatus({}));
  // The server refuses the me card: the choice is cleared all the same.
  server.on("PROPPATCH", QStringLiteral("/home/"), 403);
  CardDAVSyncTaskSupport::setMeCard(std::nullopt, *service);
  ASSERT_TRUE(main()->save());
  ASSERT_EQ(runOnce(), S::idle);

  QList<QByteArray> sent;
  for (const auto& request : server.requests())
    if (request.method == "POST" || request.method == "DELETE" || request.method == "PROPPATCH")
      sent.append(request.method + ' ' + request.target);
  ASSERT_EQ(sent.size(), 5) << sent.join(", ").toStdString();
  EXPECT_EQ(QSet<QByteArray>(sent.begin(), sent.begin() + 3),
            (QSet<QByteArray>{"POST /home/own/", "POST /home/", "PROPPATCH /home/own/"}))
      << "sharing actions go before deletions";
  EXPECT_EQ(sent[3], "DELETE /notifications/old.xml");
  EXPECT_EQ(sent[4], "PROPPATCH /home/") << "the me card goes last";
  const auto share = server.requests("POST", QStringLiteral("/home/own/")).first().body;
  EXPECT_TRUE(share.contains("share")) << share.toStdString();
  EXPECT_EQ(share.count("set>"), 4) << "two sharees to set: " << share.toStdString();
  EXPECT_TRUE(share.contains("read-write/>")) << "the access level stands directly in set";
  EXPECT_TRUE(share.contains("remove")) << "A's old invitation is removed";
  const auto reply = server.requests("POST", QStringLiteral("/home/")).first().body;
  EXPECT_TRUE(reply.contains("invite-reply") && reply.contains("invite-accepted") &&
              reply.contains("inv-1") && reply.contains("/home/ann/"))
      << reply.toStdString();
  const auto stopBody = server.requests("PROPPATCH", QStringLiteral("/home/own/")).first().body;
  EXPECT_TRUE(stopBody.contains("resourcetype") && stopBody.contains("addressbook"));
  const auto meCard = server.requests("PROPPATCH", QStringLiteral("/home/")).first().body;
  EXPECT_TRUE(meCard.contains("remove") && meCard.contains("me-card") &&
              meCard.contains("principal-address"))
      << meCard.toStdString();

  main()->refreshAllObjects();
  EXPECT_TRUE(service->allNotificationsOfType(NotificationType::serverNotification).isEmpty());
  EXPECT_FALSE(service->unarchivedSyncOptionsDict().contains(QStringLiteral("meCard")));
  EXPECT_FALSE(savedSyncData().contains(calendarServerName("me-card")));
}

TEST_F(CardDAVSharing, InvitationsAreReadFromTheNotificationCollection) {
  server.principal +=
      QStringLiteral("<cs:notification-URL><d:href>/notifications/</d:href></cs:notification-URL>");
  server.setCollections({{QStringLiteral("/home/own/"), bookProps(QStringLiteral("Own"), {})}});
  const auto listing = [](const QList<ScriptedRow>& rows) { return multistatus(rows); };
  const QString invite = QStringLiteral(
      "<d:getetag>\"1\"</d:getetag><cs:notificationtype><cs:invite-notification/>"
      "</cs:notificationtype>");
  server.on(
      "PROPFIND", QStringLiteral("/notifications/"), 207,
      listing({{QStringLiteral("/notifications/"), QStringLiteral("<d:getetag>\"c\"</d:getetag>")},
               {QStringLiteral("/notifications/inv.xml"), invite},
               {QStringLiteral("/notifications/inv.txt"), invite},
               {QStringLiteral("/notifications/other.xml"),
                QStringLiteral("<d:getetag>\"2\"</d:getetag><cs:notificationtype>"
                               "<cs:resource-changed/></cs:notificationtype>")}}));
  server.on("GET", QStringLiteral("/notifications/inv.xml"), [](const net::LoopbackRequest&) {
    net::LoopbackResponse answer = xmlAnswer(
        200,
        "<?xml version=\"1.0\"?><cs:notification xmlns:d=\"DAV:\" "
        "xmlns:cs=\"http://calendarserver.org/ns/\"><cs:dtstamp>20260101T100000Z</cs:dtstamp>"
        "<cs:invite-notification><d:href>mailto:user@example.org</d:href>"
        "<cs:uid>inv-1</cs:uid><cs:hosturl><d:href>/home/ann/</d:href></cs:hosturl>"
        "<cs:access><cs:read/></cs:access><cs:summary>Ann's book</cs:summary>"
        "<cs:invite-noresponse/></cs:invite-notification></cs:notification>");
    answer.addHeader("ETag", "\"1\"");
    return answer;
  });
  makeAccount();
  ASSERT_EQ(runOnce(), S::idle);
  EXPECT_EQ(server.requests("GET").size(), 1) << "only the listed invitation is downloaded";

  main()->refreshAllObjects();
  auto notices = service->allNotificationsOfType(NotificationType::serverNotification);
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices.first()->value(QStringLiteral("ownerID")).toString(),
            QStringLiteral("/notifications/"));
  EXPECT_EQ(notices.first()->value(QStringLiteral("remoteURL")).toString(),
            QStringLiteral("/notifications/inv.xml"));
  const auto payload = notices.first()->getArchivedData().value_or(basis::Value::Dictionary());
  const auto body = payload.value(calendarServerName("invite-notification")).toDictionary();
  ASSERT_TRUE(body) << basis::Value(payload).debugDescription().toStdString();
  EXPECT_EQ(body->value(calendarServerName("uid")).toString(), QStringLiteral("inv-1"));
  EXPECT_EQ(body->value(calendarServerName("access")).toString(), calendarServerName("read"));

  // The same entity tag is not downloaded again; an invitation the server no longer lists
  // goes.
  ASSERT_EQ(runOnce(), S::idle);
  EXPECT_EQ(server.requests("GET").size(), 1);
  main()->refreshAllObjects();
  EXPECT_EQ(service->allNotificationsOfType(NotificationType::serverNotification).size(), 1);
  server.on("PROPFIND", QStringLiteral("/notifications/"), 207,
            listing({{QStringLiteral("/notifications/"),
                      QStringLiteral("<d:getetag>\"d\"</d:getetag>")}}));
  ASSERT_EQ(runOnce(), S::idle);
  main()->refreshAllObjects();
  EXPECT_TRUE(service->allNotificationsOfType(NotificationType::serverNotification).isEmpty());
}

TEST_F(CardDAVSharing, BooksAreAnsweredFromTheStoredSyncData) {
  makeAccount();
  service->setValue(QStringLiteral("url"), QStringLiteral("https://contacts.icloud.com"));
  service->setMaskedLogin(QStringLiteral("ann"));
  auto book = std::dynamic_pointer_cast<BookMO>(main()->insertNewObject(QStringLiteral("Book")));
  auto mirror = std::dynamic_pointer_cast<SyncableBookMO>(
      main()->insertNewObject(QStringLiteral("SyncableBook")));
  mirror->setUid(QStringLiteral("B"));
  mirror->setOwnedBy(service);
  book->setObjectInfo(mirror);
  auto remote = std::dynamic_pointer_cast<RemoteObjectMO>(
      main()->insertNewObject(QStringLiteral("RemoteObject")));
  remote->setValue(QStringLiteral("remoteID"), QStringLiteral("/home/ann%20book/"));
  mirror->setRemoteObject(remote);
  const basis::Value::Dictionary dict = {
      {QStringLiteral("href"), QStringLiteral("/home/ann%20book/")},
      {QStringLiteral("sharing"), calendarServerName("shared")},
      {QStringLiteral("family-sharing"), QString()},
      {QStringLiteral("owner"), QStringLiteral("/principals/ann/")}};
  service->saveAsSerializeSyncData(basis::Value::Dictionary{
      {QStringLiteral("collections"), basis::Value::Array{dict}},
      {calendarServerName("me-card"), QStringLiteral("/home/own/me.vcf")},
      {QStringLiteral("owners"),
       basis::Value::Dictionary{
           {QStringLiteral("/principals/ann/"),
            basis::Value::Dictionary{
                {QStringLiteral("displayname"), QStringLiteral("Ann")},
                {calendarServerName("email-address-set"),
                 basis::Value::Array{QStringLiteral("urn:uuid:1"), QStringLiteral("mailto:x@y.org"),
                                     QStringLiteral("mailto:ann@y.org")}}}}}}});
  ASSERT_TRUE(main()->save());

  EXPECT_TRUE(CardDAVSyncTaskSupport::isFamilySharedAddressBook(*book, *service))
      << "an empty family-sharing entry still counts";
  EXPECT_TRUE(
      CardDAVSyncTaskSupport::addressBookDictForHREF(QStringLiteral("/home/ann book"), *service))
      << "escapes and the trailing slash do not matter by href";
  EXPECT_EQ(CardDAVSyncTaskSupport::meCardRemoteIDForCardDAVService(*service),
            QStringLiteral("me.vcf"));
  CardDAVSyncTask::registerTaskClass();
  EXPECT_EQ(RemoteServiceTask::meCardRemoteID(*service), QStringLiteral("me.vcf"))
      << "the task framework asks the engine";
  // On iCloud the owner's mail address holding the login wins, without "mailto:".
  std::optional<QString> name;
  EXPECT_EQ(CardDAVSyncTaskSupport::bestUserAddressForAddressBook(*book, &name, *service, false),
            QStringLiteral("ann@y.org"));
  EXPECT_EQ(name, QStringLiteral("Ann"));
  service->setValue(QStringLiteral("url"), server.url(QString()));
  EXPECT_EQ(CardDAVSyncTaskSupport::bestUserAddressForAddressBook(*book, nullptr, *service, false),
            QStringLiteral("urn:uuid:1"));
  // Nothing the server does not have already queues nothing.
  CardDAVSyncTaskSupport::postSharingForAddressBook(*book, {}, service);
  EXPECT_TRUE(service->allNotificationsOfType(NotificationType::serverNotification).isEmpty());
}

TEST(CardDAVSharingRules, KindsOfBooks) {
  const struct {
    std::optional<QString> sharing;
    CarddavAddressBookType kind;
  } cases[] = {{std::nullopt, CarddavAddressBookType::notShared},
               {calendarServerName("shared"), CarddavAddressBookType::sharedWithUser},
               {fruuxName("shared-addressbook"), CarddavAddressBookType::sharedWithUser},
               {calendarServerName("shared-owner"), CarddavAddressBookType::sharedByUser},
               {calendarServerName("family-shared"), CarddavAddressBookType::notShared}};
  for (const auto& c : cases) {
    basis::Value::Dictionary dict{{QStringLiteral("href"), QStringLiteral("/b/")}};
    if (c.sharing) dict.insert(QStringLiteral("sharing"), *c.sharing);
    EXPECT_EQ(CardDAVSyncTaskSupport::typeOfAddressBookDict(dict), c.kind)
        << c.sharing.value_or(QStringLiteral("none")).toStdString();
  }
  EXPECT_EQ(CardDAVSyncTaskSupport::typeOfAddressBookDict(std::nullopt),
            CarddavAddressBookType::notShared);
}

} // namespace
