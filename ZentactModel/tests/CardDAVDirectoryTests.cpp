// The CardDAV account's people search: what the saved server data allows, the report it
// sends, and the matches it gives back, against a scripted loopback server.

#include "TaskTestSupport.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Sync/DirectoryService/DirectoryController.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"
#include "net/testing/LoopbackServer.h"

namespace {

using namespace tasktest;

const QByteArray kPrincipals = R"(<?xml version="1.0" encoding="utf-8"?>
<d:multistatus xmlns:d="DAV:" xmlns:cs="http://calendarserver.org/ns/" xmlns:s="http://sabredav.org/ns">
 <d:response><d:href>/principals/anna/</d:href><d:propstat><d:prop>
  <d:displayname>Anna Berg</d:displayname>
  <cs:email-address-set><cs:email-address>mailto:anna@example.org</cs:email-address></cs:email-address-set>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/principals/zed/</d:href><d:propstat><d:prop>
  <d:displayname>Zed</d:displayname><s:email-address>annex@example.org</s:email-address>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/principals/bob/</d:href><d:propstat><d:prop>
  <d:displayname>Bob</d:displayname><s:email-address>bob@example.org</s:email-address>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
 <d:response><d:href>/principals/me/</d:href><d:propstat><d:prop>
  <d:displayname>Andy Me</d:displayname><s:email-address>me@example.org</s:email-address>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
</d:multistatus>)";

class CardDAVDirectory : public TaskFixture {
protected:
  CardDAVDirectory() {
    server.setHandler([](const net::LoopbackRequest& request) {
      if (request.method != "REPORT") return net::LoopbackResponse::text(405, {});
      net::LoopbackResponse answer = net::LoopbackResponse::text(207, kPrincipals);
      answer.addHeader("Content-Type", "application/xml; charset=utf-8");
      return answer;
    });
    service = account(QStringLiteral("A"));
    service->setValue(QStringLiteral("url"), server.url(QString()));
    service->setMaskedLogin(QStringLiteral("me"));
    RemoteServiceTask::setPassword(QStringLiteral("pw"), *service, std::nullopt);
    service->saveAsSerializeSyncData(serverData());
    EXPECT_TRUE(main()->save());
    task = std::make_shared<CardDAVSyncTask>();
    task->setUid(service->uid());
    task->setRemoteService(service);
    DirectoryLookup::setTaskFinder([this](const RemoteServiceMO&) { return task; });
  }
  ~CardDAVDirectory() override {
    DirectoryLookup::setTaskFinder({});
    task->terminate();
  }

  static basis::Value::Dictionary serverData() {
    return {
        {QStringLiteral("principal-collection-set"),
         basis::Value(basis::Value::Array{basis::Value(QStringLiteral("/principals/"))})},
        {QStringLiteral("principal-search-property-set"),
         basis::Value(basis::Value::Array{basis::Value(QStringLiteral("displayname"))})},
        {QStringLiteral("http://sabredav.org/ns email-address"),
         basis::Value(QStringLiteral("me@example.org"))},
    };
  }

  // A book of the account, as the type-ahead fields name it.
  std::shared_ptr<BookMO> book() {
    auto result =
        std::dynamic_pointer_cast<BookMO>(main()->insertNewObject(QStringLiteral("Book")));
    auto mirror = std::dynamic_pointer_cast<SyncableBookMO>(
        main()->insertNewObject(QStringLiteral("SyncableBook")));
    mirror->setOwnedBy(service);
    result->setObjectInfo(mirror);
    return result;
  }

  net::LoopbackServer server;
  std::shared_ptr<RemoteServiceMO> service;
  std::shared_ptr<CardDAVSyncTask> task;
  std::shared_ptr<DirectoryController> controller = std::make_shared<DirectoryController>();
};

TEST_F(CardDAVDirectory, SearchReportsMatchesByNameOrAddress) {
  std::optional<std::optional<basis::Value>> results;
  ASSERT_TRUE(controller->startContactLookupForContainer(book(), QStringLiteral("ANN"), false,
                                                         [&](const auto& r) { results = r; }));
  ASSERT_TRUE(fixture.loop.pumpUntil([&] { return results.has_value(); }, 30));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].target, "/principals/");
  EXPECT_TRUE(requests[0].body.contains("principal-property-search"));
  EXPECT_TRUE(requests[0].body.contains(">ann<")) << "the search text in lower case";
  EXPECT_EQ(requests[0].header("Authorization"), "Basic " + QByteArray("me:pw").toBase64());

  ASSERT_TRUE(results->has_value());
  const auto* matches = (*results)->dictionaryIf();
  ASSERT_TRUE(matches);
  // Bob matches nothing; the user's own principal is left out.
  EXPECT_EQ(matches->keys(), (QStringList{QStringLiteral("Anna Berg <anna@example.org>"),
                                          QStringLiteral("annex@example.org (Zed)")}));
  const auto anna = (*matches)[QStringLiteral("Anna Berg <anna@example.org>")].dictionaryIf();
  ASSERT_TRUE(anna);
  EXPECT_EQ(anna->value(QStringLiteral("email")).toString(), QStringLiteral("anna@example.org"));
  EXPECT_EQ(anna->value(QStringLiteral("name")).toString(), QStringLiteral("Anna Berg"));
  EXPECT_EQ(anna->value(QStringLiteral("href")).toString(), QStringLiteral("/principals/anna/"));
  fixture.loop.drain();
  EXPECT_TRUE(controller->directoryLookups().isEmpty());
}

TEST_F(CardDAVDirectory, ServerDataThatAllowsNoSearchStartsNothing) {
  struct Row {
    const char* what;
    std::function<void(basis::Value::Dictionary&)> change;
    QString url;
  };
  const QString local = server.url(QString());
  const Row rows[] = {
      {"no principal collection",
       [](auto& d) { d.remove(QStringLiteral("principal-collection-set")); }, local},
      {"two principal collections",
       [](auto& d) {
         d.insert(QStringLiteral("principal-collection-set"),
                  basis::Value(basis::Value::Array{basis::Value(QStringLiteral("/a/")),
                                                   basis::Value(QStringLiteral("/b/"))}));
       },
       local},
      {"no searchable properties",
       [](auto& d) { d.remove(QStringLiteral("principal-search-property-set")); }, local},
      {"an iCloud account", [](auto&) {}, QStringLiteral("https://contacts.icloud.com")},
  };
  for (const auto& row : rows) {
    auto data = serverData();
    row.change(data);
    service->saveAsSerializeSyncData(data);
    service->setValue(QStringLiteral("url"), row.url);
    ASSERT_TRUE(main()->save());
    EXPECT_FALSE(controller->startContactLookupForContainer(book(), QStringLiteral("ann"), false,
                                                            [](const auto&) {}))
        << row.what;
  }
  EXPECT_TRUE(server.requests().isEmpty());
  EXPECT_TRUE(controller->directoryLookups().isEmpty());
}

TEST_F(CardDAVDirectory, FailedSearchFinishesEmptyAndCancelledSearchIsSilent) {
  server.setHandler([](const net::LoopbackRequest&) {
    net::LoopbackResponse answer;
    answer.dropConnection = true;
    return answer;
  });
  std::optional<std::optional<basis::Value>> results;
  ASSERT_TRUE(controller->startContactLookupForContainer(book(), QStringLiteral("ann"), false,
                                                         [&](const auto& r) { results = r; }));
  ASSERT_TRUE(fixture.loop.pumpUntil([&] { return results.has_value(); }, 30));
  EXPECT_FALSE(results->has_value());
  EXPECT_EQ(task->syncState(), RemoteServiceState::idle) << "a search failure ends no run";

  // A cancelled search stops its client; nobody hears of it.
  int heard = 0;
  auto container = book();
  ASSERT_TRUE(controller->startContactLookupForContainer(container, QStringLiteral("ann"), false,
                                                         [&](const auto&) { ++heard; }));
  auto lookup =
      std::dynamic_pointer_cast<CardDAVDirectoryLookup>(controller->directoryLookups().last());
  ASSERT_TRUE(lookup && lookup->lookupWebdav);
  EXPECT_TRUE(controller->cancelLookupsWithContext(container.get()));
  EXPECT_TRUE(lookup->lookupWebdav->didTerminate());
  fixture.loop.drain();
  EXPECT_EQ(heard, 0);
}

} // namespace
