#include "WebDAVTestSupport.h"

#include "ModelTestSupport.h"

#include "VantoCore/Logging/LogHub.h"
#include "VantoCore/Logging/LogSink.h"
#include "VantoCore/Logging/Logging.h"
#include "net/http/URLError.h"
#include "net/session/URLSession.h"

#include <QDir>
#include <QTemporaryDir>

using namespace webdavtest;
using basis::Value;
using zentact::WebDAVRequestClient;

namespace {

const QString kCardDAV = QStringLiteral("urn:ietf:params:xml:ns:carddav");

class WebDAVClientTests : public WebDAVTest {
protected:
  // The last request the server saw.
  net::LoopbackRequest last() const { return server.requests().last(); }
};

TEST_F(WebDAVClientTests, EntityTagConditions) {
  struct Row {
    const char* method;
    std::optional<QString> tag;
    const char* field;
    const char* value;
  };
  const Row rows[] = {
      {"PUT", std::nullopt, "If-None-Match", "*"},
      {"PUT", QStringLiteral(""), "If-None-Match", "*"},
      {"PUT", QStringLiteral("conflict"), nullptr, nullptr},
      {"PUT", QStringLiteral("\"e1\""), "If-Match", "\"e1\""},
      {"GET", QStringLiteral("\"e1\""), "If-None-Match", "\"e1\""},
      {"DELETE", QStringLiteral("\"e1\""), "If-Match", "\"e1\""},
      {"DELETE", QStringLiteral("0"), nullptr, nullptr},
      {"PROPFIND", QStringLiteral("\"e1\""), nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.method) + " " + row.tag.value_or("(none)").toStdString());
    auto request = client->requestForURL(QStringLiteral("http://h.example/a.vcf"),
                                         QString::fromUtf8(row.method), row.tag);
    ASSERT_TRUE(request);
    const auto ifMatch = request->valueForHTTPHeaderField(QStringLiteral("If-Match"));
    const auto ifNoneMatch = request->valueForHTTPHeaderField(QStringLiteral("If-None-Match"));
    if (!row.field) {
      EXPECT_FALSE(ifMatch || ifNoneMatch);
      continue;
    }
    EXPECT_EQ(request->valueForHTTPHeaderField(QString::fromUtf8(row.field)),
              QString::fromUtf8(row.value));
  }
}

TEST_F(WebDAVClientTests, URLEscaping) {
  const std::pair<const char*, const char*> rows[] = {
      {"http://h.example/book/a%2Fb.vcf", "http://h.example/book/a%2Fb.vcf"},
      {"http://h.example/my book/my card.vcf", "http://h.example/my%20book/my%20card.vcf"},
      {"http://h.example/my%20book/my%20card.vcf", "http://h.example/my%20book/my%20card.vcf"},
      {"http://h.example/my book/", "http://h.example/my%20book/"},
  };
  for (const auto& [in, out] : rows) {
    auto request = client->requestForURL(QString::fromUtf8(in), std::nullopt, std::nullopt);
    ASSERT_TRUE(request) << in;
    EXPECT_EQ(request->url().absoluteString(), QString::fromUtf8(out)) << in;
  }
  EXPECT_FALSE(client->requestForURL(QStringLiteral("no url"), std::nullopt, std::nullopt));
}

TEST_F(WebDAVClientTests, RequestBodies) {
  EXPECT_TRUE(WebDAVRequestClient::propfindBody({}).contains(
      "<d:propfind xmlns:d=\"DAV:\"><d:propname/></d:propfind>"));
  // DAV: is "d" even when first used late; the fourth other namespace is "e".
  const QByteArray prefixes = WebDAVRequestClient::propfindBody(
      {QStringLiteral("urn:a x"), QStringLiteral("urn:b y"), QStringLiteral("urn:c z"),
       QStringLiteral("urn:e w"), QStringLiteral("getetag")});
  EXPECT_TRUE(prefixes.contains("xmlns:d=\"DAV:\"")) << prefixes.constData();
  EXPECT_TRUE(prefixes.contains("<a:x/><b:y/><c:z/><e:w/><d:getetag/>")) << prefixes.constData();

  const QByteArray removeOnly =
      client->proppatchBody({{QStringLiteral("displayname"), Value()},
                             {kCardDAV + QStringLiteral(" addressbook-description"), Value()}});
  EXPECT_TRUE(removeOnly.contains("<d:remove><d:prop>")) << removeOnly.constData();
  EXPECT_FALSE(removeOnly.contains("<d:set>"));

  const QByteArray typed = client->proppatchBody(
      {{QStringLiteral("resourcetype"),
        Value::Array{QStringLiteral("collection"), kCardDAV + QStringLiteral(" addressbook")}},
       {QStringLiteral("group-member-set"),
        Value::Array{QStringLiteral("/p/1"), QStringLiteral("/p/2")}},
       {QStringLiteral("displayname"), QStringLiteral("Friends & Co")}});
  EXPECT_TRUE(typed.contains("<d:resourcetype><d:collection/><a:addressbook/></d:resourcetype>"))
      << typed.constData();
  EXPECT_TRUE(typed.contains(
      "<d:group-member-set><d:href>/p/1</d:href><d:href>/p/2</d:href></d:group-member-set>"));
  EXPECT_TRUE(typed.contains("<d:displayname>Friends &amp; Co</d:displayname>"));

  const QByteArray mkcol =
      client->mkcolBody({kCardDAV + QStringLiteral(" addressbook")},
                        {{QStringLiteral("displayname"), QStringLiteral("B")}});
  EXPECT_TRUE(mkcol.contains(
      "<d:mkcol xmlns:d=\"DAV:\" "
      "xmlns:a=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop><d:resourcetype><d:collection/"
      "><a:addressbook/></d:resourcetype><d:displayname>B</d:displayname>"))
      << mkcol.constData();

  const QByteArray search = WebDAVRequestClient::principalPropertySearchBody(
      QStringLiteral("An"), {QStringLiteral("displayname"), QStringLiteral("urn:x email")},
      {QStringLiteral("displayname")});
  EXPECT_EQ(search.count("<d:match match-type=\"starts-with\">An</d:match>"), 2)
      << search.constData();
  EXPECT_TRUE(search.contains("test=\"anyof\""));

  const QByteArray multiput = WebDAVRequestClient::multiputBody(
      {Value::Dictionary{{QStringLiteral("multiput_href"), QStringLiteral("/b/1.vcf")},
                         {QStringLiteral("multiput_etag"), QStringLiteral("conflict")}},
       Value::Dictionary{{QStringLiteral("multiput_href"), QStringLiteral("/b/2.vcf")},
                         {QStringLiteral("multiput_etag"), QStringLiteral("\"e2\"")},
                         {QStringLiteral("multiput_props"),
                          Value::Array{Value::Dictionary{
                              {QStringLiteral("property"), QStringLiteral("urn:x data")},
                              {QStringLiteral("value"), QStringLiteral("v")}}}}}});
  EXPECT_TRUE(multiput.contains("<d:href>/b/1.vcf</d:href><a:if-none-match>*</a:if-none-match>"))
      << multiput.constData();
  EXPECT_TRUE(
      multiput.contains("<a:if-match><d:getetag>\"e2\"</d:getetag></"
                        "a:if-match><d:set><d:prop><b:data>v</b:data></d:prop></d:set>"));
}

TEST_F(WebDAVClientTests, OperationHeadersAsSent) {
  client->skipAuthorizingRequests = true;
  struct Row {
    const char* what;
    std::function<void(WebDAVRequestClient::FetchCompletion, WebDAVRequestClient::ErrorCallback)>
        send;
    QList<std::pair<QByteArray, QByteArray>> headers; // empty value: must be absent
    QByteArray bodyPart;
  };
  const QString url = server.url(QStringLiteral("/book/"));
  const Row rows[] = {
      {"propfind depth -1",
       [&](auto c, auto e) { client->propfindXML(url, 0, -1, {QStringLiteral("getetag")}, c, e); },
       {{"Depth", ""},
        {"Brief", "t"},
        {"Prefer", "return=minimal"},
        {"Content-Type", "text/xml; charset=UTF-8"}},
       "<d:getetag/>"},
      {"propfind depth 2",
       [&](auto c, auto e) { client->propfindXML(url, 0, 2, {}, c, e); },
       {{"Depth", "infinity"}},
       "<d:propname/>"},
      {"sync level without depth 1",
       [&](auto c, auto e) {
         client->syncCollectionReport(url, QStringLiteral("t1"), {QStringLiteral("getetag")}, true,
                                      false, 0, c, e);
       },
       {{"Depth", "0"}, {"Brief", "t"}},
       "<d:sync-token>t1</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></"
       "d:prop>"},
      {"sync level with depth 1",
       [&](auto c, auto e) {
         client->syncCollectionReport(url, std::nullopt, {}, true, true, 5, c, e);
       },
       {{"Depth", "1"}},
       "<d:sync-token/><d:sync-level>1</d:sync-level><d:limit><d:nresults>5</d:nresults></"
       "d:limit>"},
      {"principal search",
       [&](auto c, auto e) {
         client->principalPropertySearchReport(url, QStringLiteral("an"),
                                               {QStringLiteral("displayname")}, {}, c, e);
       },
       {{"Depth", "0"}},
       "<d:principal-property-search"},
      {"move keeping",
       [&](auto c, auto e) { client->move(url, QStringLiteral("http://h/x y"), false, c, e); },
       {{"Destination", "http://h/x%20y"}, {"Overwrite", "F"}},
       ""},
      {"copy overwriting",
       [&](auto c, auto e) { client->copy(url, QStringLiteral("http://h/x"), true, c, e); },
       {{"Overwrite", ""}},
       ""},
      {"post with header pairs",
       [&](auto c, auto e) {
         client->post(url, 0, QStringLiteral("text/plain"), "hi",
                      {QStringLiteral("1"), QStringLiteral("X-A"), QStringLiteral("2"),
                       QStringLiteral("X-A")},
                      {}, c, e);
       },
       {{"X-A", "1,2"}, {"Content-Type", "text/plain"}},
       "hi"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Outcome outcome;
    run(outcome, row.send);
    EXPECT_TRUE(outcome.completed);
    const auto request = last();
    for (const auto& [field, value] : row.headers) {
      if (value.isEmpty())
        EXPECT_FALSE(request.hasHeader(field)) << field.constData();
      else
        EXPECT_EQ(request.header(field), value) << field.constData();
    }
    EXPECT_TRUE(request.body.contains(row.bodyPart)) << request.body.constData();
  }
  EXPECT_EQ(client->foundProperties(), QStringList());
}

TEST_F(WebDAVClientTests, ICalendarDates) {
  const auto date = basis::Date::fromUnix(1700000000);
  EXPECT_EQ(WebDAVRequestClient::iCalendarStringFromDate(date), QStringLiteral("20231114T221320Z"));
  EXPECT_EQ(WebDAVRequestClient::dateFromiCalendarString(QStringLiteral("20231114T221320Z")), date);
  EXPECT_FALSE(WebDAVRequestClient::dateFromiCalendarString(QStringLiteral("2023-11-14")));
  EXPECT_FALSE(WebDAVRequestClient::iCalendarStringFromDate(std::nullopt));
}

TEST_F(WebDAVClientTests, RequestsGoOutOneAtATime) {
  client->skipAuthorizingRequests = true;
  client->setResponseQueue(basis::DispatchQueue(QStringLiteral("task queue")));
  std::mutex mutex;
  QStringList events;
  auto note = [&](const QString& event) {
    std::lock_guard lock(mutex);
    events.append(event);
  };
  server.setHandler([&](const net::LoopbackRequest& request) {
    note(QStringLiteral("server ") + QString::fromUtf8(request.target));
    return net::LoopbackResponse::text(request.target == "/b" ? 500 : 200, "x");
  });
  Outcome first, second;
  client->get(server.url(QStringLiteral("/a")), std::nullopt,
              [&] {
                note(QStringLiteral("done a"));
                first.done = true;
              },
              {});
  client->get(server.url(QStringLiteral("/b")), std::nullopt,
              [&] {
                note(QStringLiteral("done b ") + QString::number(client->response()->statusCode()));
                second.done = true;
              },
              {});
  ASSERT_TRUE(loop.pumpUntil([&] { return second.done.load(); }, 30));
  EXPECT_EQ(events, (QStringList{"server /a", "done a", "server /b", "done b 500"}));

  // Without callbacks the owning task hears of the end, and the queue moves on.
  client->get(server.url(QStringLiteral("/c")), std::nullopt, {}, {});
  Outcome third;
  run(third,
      [&](auto c, auto e) { client->get(server.url(QStringLiteral("/d")), std::nullopt, c, e); });
  EXPECT_EQ(task->finished.load(), 1);
}

TEST_F(WebDAVClientTests, FailuresBeforeTheNetwork) {
  client->setDelegate(nullptr);
  Outcome noDelegate;
  run(noDelegate, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
  ASSERT_TRUE(noDelegate.error);
  EXPECT_EQ(noDelegate.error->localizedDescription(),
            QStringLiteral("Request client does not have a delegate set!"));
  EXPECT_EQ(noDelegate.error->domain(), QStringLiteral("Dayvex"));

  // A request queued behind one on the wire fails without arguments after terminate.
  client->setDelegate(task);
  client->skipAuthorizingRequests = true;
  std::atomic<bool> entered = false;
  server.setHandler([&](const net::LoopbackRequest&) {
    entered = true;
    net::LoopbackResponse stalled;
    stalled.stallAfterHead = true;
    return stalled;
  });
  Outcome onWire, queued;
  client->get(server.url(), std::nullopt, onWire.completion(), onWire.onError());
  client->get(server.url(), std::nullopt, queued.completion(), queued.onError());
  ASSERT_TRUE(loop.pumpUntil([&] { return entered.load(); }, 30));
  client->terminate();
  ASSERT_TRUE(loop.pumpUntil([&] { return queued.done.load(); }, 30));
  EXPECT_TRUE(queued.failed);
  EXPECT_FALSE(queued.failedWithClient);
  EXPECT_FALSE(queued.error);
}

TEST_F(WebDAVClientTests, Downloads) {
  client->skipAuthorizingRequests = true;
  QTemporaryDir dir;
  server.setHandler([](const net::LoopbackRequest& request) {
    return net::LoopbackResponse::text(request.target == "/gone" ? 404 : 200, "photo");
  });
  const QString target = dir.filePath(QStringLiteral("new/folder/photo.jpg"));
  Outcome fetched;
  run(fetched,
      [&](auto c, auto e) { client->getFile(server.url(QStringLiteral("/p")), target, 0, c, e); });
  EXPECT_TRUE(fetched.completed);
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "photo");

  // Onto the existing file, then a 404.
  Outcome again;
  run(again,
      [&](auto c, auto e) { client->getFile(server.url(QStringLiteral("/p")), target, 0, c, e); });
  EXPECT_TRUE(again.completed);
  Outcome missing;
  run(missing, [&](auto c, auto e) {
    client->getFile(server.url(QStringLiteral("/gone")), target, 0, c, e);
  });
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->code(), 404);
  EXPECT_EQ(missing.error->userInfo()["httpStatus"].toInt(), 404);
  EXPECT_FALSE(client->fileDownloadURL());
}

TEST_F(WebDAVClientTests, BasicCredentialsStayInsideTheAccountDomain) {
  Outcome inside;
  client->authorizationDomain = QStringLiteral(".127.0.0.1.");
  run(inside, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
  EXPECT_EQ(last().header("Authorization"), "Basic " + QByteArray("ann:secret").toBase64());

  // Another host (even with the mismatch flag off) gets no credentials and no question.
  client->authorizationDomain = QStringLiteral("dav.example.org");
  client->skipIfAuthorizingDomainMismatch = false;
  Outcome outside;
  run(outside, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
  EXPECT_FALSE(last().hasHeader("Authorization"));
  EXPECT_EQ(task->credentialQuestions.size(), 1);

  // The user cancelled the prompt: nothing is sent and the request ends without error.
  client->authorizationDomain.reset();
  task->credentialResult = 0;
  task->user.clear();
  const auto before = server.requests().size();
  Outcome cancelled;
  run(cancelled, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
  EXPECT_TRUE(cancelled.failed);
  EXPECT_FALSE(cancelled.error);
  EXPECT_TRUE(client->userAborted());
  EXPECT_EQ(server.requests().size(), before);
}

TEST_F(WebDAVClientTests, ChallengesAreAnsweredThroughTheOwningTask) {
  client->skipAuthorizingRequests = true; // no credentials ahead of the challenge
  server.requireBasic("/", "dav", "ann", "secret");
  struct Row {
    const char* what;
    std::optional<QString> domain;
    long long answer;
    int status; // 0: the request fails
    bool asked;
    bool userAborted;
  };
  const Row rows[] = {
      {"credentials", std::nullopt, 1, 200, true, false},
      {"user cancelled", std::nullopt, 0, 0, true, true},
      {"gave up", std::nullopt, 2, 0, true, false},
      {"outside the domain", QStringLiteral("dav.example.org"), 1, 401, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    task->credentialQuestions.clear();
    task->credentialResult = row.answer;
    client->authorizationDomain = row.domain;
    Outcome outcome;
    run(outcome,
        [&](auto c, auto e) { client->get(server.url(QStringLiteral("/a")), std::nullopt, c, e); });
    EXPECT_EQ(!task->credentialQuestions.isEmpty(), row.asked);
    EXPECT_EQ(client->userAborted(), row.userAborted);
    if (row.status) {
      ASSERT_TRUE(outcome.completed);
      EXPECT_EQ(client->response()->statusCode(), row.status);
    } else {
      ASSERT_TRUE(outcome.error);
      EXPECT_EQ(outcome.error->code(), net::URLError::UserCancelledAuthentication);
    }
  }
}

TEST_F(WebDAVClientTests, RedirectsAreReturnedNotFollowed) {
  client->skipAuthorizingRequests = true;
  modeltest::LogRecorder log;
  server.setHandler([](const net::LoopbackRequest&) {
    return net::LoopbackResponse::redirect(301, "/elsewhere/");
  });
  auto result = [&] {
    Outcome outcome;
    run(outcome, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
    return client->unprocessedResultFromLastRequest();
  }();
  ASSERT_TRUE(result);
  EXPECT_EQ((*result)["status"].toInt(), 301);
  EXPECT_EQ((*result)["headers"]["Location"].toString(), QStringLiteral("/elsewhere/"));
  EXPECT_EQ(server.requests().size(), 1);
  // The session asked, and the client declined.
  EXPECT_EQ(log.count(QStringLiteral("WebDAVRequestClient: willPerformHTTPRedirection ignoring "
                                     "redirect request: GET ") +
                      server.url(QStringLiteral("/elsewhere/"))),
            1);
}

TEST_F(WebDAVClientTests, UnsupportedSchemesAreRejectedWithoutAsking) {
  client->skipAuthorizingRequests = true;
  modeltest::LogRecorder log;
  for (const QByteArray scheme : {QByteArray("Negotiate"), QByteArray("X-MobileMe-AuthToken")}) {
    server.setHandler([scheme](const net::LoopbackRequest&) {
      auto answer = net::LoopbackResponse::text(401, "no");
      answer.addHeader("WWW-Authenticate", scheme + " realm=\"x\"");
      return answer;
    });
    Outcome outcome;
    run(outcome, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
    ASSERT_TRUE(outcome.completed) << scheme.constData();
    EXPECT_EQ(client->response()->statusCode(), 401);
  }
  EXPECT_TRUE(task->credentialQuestions.isEmpty());
  EXPECT_EQ(log.count(QStringLiteral(
                "WebDAVRequestClient: rejecting unsupported negotiate auth method (0)")),
            1);
  EXPECT_EQ(log.count(QStringLiteral(
                "WebDAVRequestClient: rejecting unsupported mobileme auth method (0)")),
            1);
}

} // namespace

namespace {

// A Google authorization whose next refresh is scripted.
struct FakeGoogle : zentact::WebDAVGoogleAuthorization {
  std::optional<QString> refresh = QStringLiteral("r1");
  std::optional<QString> access = QStringLiteral("a1");
  QString granted = QStringLiteral("s1 s2 s3");
  std::optional<QString> nextRefresh;
  std::optional<basis::Error> nextError;
  std::optional<QString> refreshToken() const override { return refresh; }
  std::optional<QString> accessToken() const override { return access; }
  QString grantedScopes() const override { return granted; }
  void authorizeRequest(net::URLRequest& request,
                        std::function<void(std::optional<basis::Error>)> completion) override {
    if (nextError) return completion(nextError);
    access = QStringLiteral("a2");
    if (nextRefresh) refresh = nextRefresh;
    request.setValue(QStringLiteral("Bearer ") + *access, QStringLiteral("Authorization"));
    completion(std::nullopt);
  }
};

struct FakeMicrosoft;

// Makes applications that know the accounts it lists; fails when told to.
struct FakeMicrosoftConfig : zentact::WebDAVMicrosoftClientConfiguration,
                             std::enable_shared_from_this<FakeMicrosoftConfig> {
  QStringList accounts{QStringLiteral("account-1")};
  bool failMaking = false;
  mutable std::atomic<int> made = 0;
  std::shared_ptr<zentact::WebDAVMicrosoftClientApplication> makeApplication(
      std::optional<basis::Error>& error) const override;
};

struct FakeMicrosoft : zentact::WebDAVMicrosoftClientApplication {
  std::shared_ptr<const FakeMicrosoftConfig> config = std::make_shared<FakeMicrosoftConfig>();
  std::optional<QString> token;
  std::optional<basis::Error> tokenError;
  std::atomic<int> lookups = 0;
  std::optional<zentact::WebDAVMicrosoftSilentTokenParameters> lastParameters;
  std::shared_ptr<const zentact::WebDAVMicrosoftClientConfiguration> configuration()
      const override {
    return config;
  }
  std::optional<zentact::WebDAVMicrosoftAccount> accountForIdentifier(
      const QString& identifier, std::optional<basis::Error>& error) override {
    ++lookups;
    if (config->accounts.contains(identifier)) return zentact::WebDAVMicrosoftAccount{identifier};
    error = basis::Error(zentact::kMicrosoftSignInErrorDomain, zentact::kMicrosoftInternalError);
    return std::nullopt;
  }
  void acquireTokenSilent(const zentact::WebDAVMicrosoftSilentTokenParameters& parameters,
                          std::function<void(std::optional<QString>, std::optional<basis::Error>)>
                              completion) override {
    lastParameters = parameters;
    completion(token, tokenError);
  }
};

std::shared_ptr<zentact::WebDAVMicrosoftClientApplication> FakeMicrosoftConfig::makeApplication(
    std::optional<basis::Error>& error) const {
  if (failMaking) {
    error = basis::Error(zentact::kMicrosoftSignInErrorDomain, zentact::kMicrosoftInternalError);
    return nullptr;
  }
  ++made;
  auto app = std::make_shared<FakeMicrosoft>();
  app->config = shared_from_this();
  return app;
}

basis::Error microsoftAccountMissing() {
  basis::Error missing(zentact::kMicrosoftSignInErrorDomain, zentact::kMicrosoftInternalError);
  missing.userInfo().insert(QString::fromUtf8(zentact::kMicrosoftErrorDescriptionKey),
                            QStringLiteral("No account matching request found"));
  return missing;
}

TEST_F(WebDAVClientTests, GoogleTokensRefreshAndRevocation) {
  auto google = std::make_shared<FakeGoogle>();
  task->oauthWrapper = std::make_shared<zentact::WebDAVOauthRequestWrapper>(
      google, nullptr, std::nullopt, QStringList{"x"});
  EXPECT_EQ(task->oauthWrapper->scopes(), (QStringList{"s1", "s2", "s3"}));

  // A new access token under the same refresh token is not news.
  Outcome same;
  run(same, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
  EXPECT_EQ(last().header("Authorization"), "Bearer a2");
  EXPECT_EQ(task->tokensUpdated.load(), 0);

  google->nextRefresh = QStringLiteral("r2");
  Outcome changed;
  run(changed, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
  EXPECT_TRUE(changed.completed);
  EXPECT_EQ(task->tokensUpdated.load(), 1);
  EXPECT_EQ(task->oauthLookups.load(), 1);

  // A revoked grant: the task hears of it, and the next request asks again.
  google->nextError = basis::Error(zentact::kOAuthTokenErrorDomain, zentact::kOAuthInvalidGrant);
  Outcome revoked;
  run(revoked, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
  ASSERT_TRUE(revoked.error);
  EXPECT_EQ(revoked.error->code(), zentact::kOAuthInvalidGrant);
  EXPECT_EQ(task->revoked.load(), 1);
  EXPECT_TRUE(client->userAborted());
  google->nextError.reset();
  Outcome again;
  run(again, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
  EXPECT_EQ(task->oauthLookups.load(), 2);
}

TEST_F(WebDAVClientTests, MicrosoftSilentTokens) {
  auto microsoft = std::make_shared<FakeMicrosoft>();
  task->oauthWrapper = std::make_shared<zentact::WebDAVOauthRequestWrapper>(
      nullptr, microsoft, std::nullopt, QStringList{"Contacts.Read"});
  task->oauthWrapper->setMicrosoftAccountIdentifier(QStringLiteral("account-1"));
  client->setResponseQueue(basis::DispatchQueue(QStringLiteral("task queue")));
  Outcome empty;
  run(empty, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
  ASSERT_TRUE(empty.error);
  EXPECT_EQ(empty.error->localizedDescription(), QStringLiteral("Auth token not retrieved"));

  microsoft->token = QStringLiteral("tok");
  Outcome sent;
  run(sent, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
  EXPECT_TRUE(sent.completed);
  EXPECT_EQ(last().header("Authorization"), "Bearer tok");
  EXPECT_EQ(microsoft->lastParameters->scopes, QStringList{"Contacts.Read"});
  EXPECT_EQ(microsoft->lastParameters->account.identifier, QStringLiteral("account-1"));
  EXPECT_EQ(microsoft->lookups.load(), 1);

  // The library lost the account: the request fails as needing sign-in, and the next one
  // looks the account up again.
  microsoft->tokenError = microsoftAccountMissing();
  Outcome missing;
  run(missing, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->code(), zentact::kMicrosoftInteractionRequired);
  EXPECT_TRUE(zentact::WebDAVMicrosoftErrorIndicatesMissingAccount(*missing.error));
  microsoft->tokenError.reset();
  Outcome again;
  run(again, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
  EXPECT_TRUE(again.completed);
  EXPECT_EQ(microsoft->lookups.load(), 2);

  EXPECT_TRUE(zentact::WebDAVMicrosoftErrorIndicatesMissingAccount(microsoftAccountMissing()));
  EXPECT_FALSE(zentact::WebDAVMicrosoftErrorIndicatesMissingAccount(
      basis::Error(zentact::kMicrosoftSignInErrorDomain, zentact::kMicrosoftInternalError)));
}

TEST(WebDAVOauthRequestWrapperTests, CachedAccountFollowsTheIdentifier) {
  auto app = std::make_shared<FakeMicrosoft>();
  zentact::WebDAVOauthRequestWrapper wrapper(
      nullptr, app, zentact::WebDAVMicrosoftAccount{QStringLiteral("account-1")}, {"s"});
  // The account handed over is cached; no lookup is needed.
  ASSERT_TRUE(wrapper.microsoftAccount());
  EXPECT_EQ(app->lookups.load(), 0);
  wrapper.setMicrosoftAccountIdentifier(QStringLiteral("account-1"));
  EXPECT_TRUE(wrapper.microsoftAccount());
  EXPECT_EQ(app->lookups.load(), 0);

  wrapper.setMicrosoftAccountIdentifier(QStringLiteral("unknown"));
  EXPECT_FALSE(wrapper.microsoftAccount());
  EXPECT_EQ(app->lookups.load(), 1);
  std::optional<basis::Error> error;
  EXPECT_FALSE(wrapper.microsoftSilentTokenParameters(std::nullopt, error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), zentact::kMicrosoftInteractionRequired);

  wrapper.setMicrosoftAccountIdentifier(QStringLiteral("account-1"));
  auto parameters = wrapper.microsoftSilentTokenParameters(std::nullopt, error);
  ASSERT_TRUE(parameters);
  EXPECT_FALSE(error);
  EXPECT_EQ(parameters->scopes, QStringList{"s"});
  EXPECT_EQ(app->lookups.load(), 3);
  wrapper.microsoftAccount();
  EXPECT_EQ(app->lookups.load(), 3);
  wrapper.invalidateCachedMicrosoftAccount();
  wrapper.microsoftAccount();
  EXPECT_EQ(app->lookups.load(), 4);

  wrapper.setMicrosoftAccountIdentifier(std::nullopt);
  EXPECT_FALSE(wrapper.microsoftAccount());
  EXPECT_EQ(app->lookups.load(), 4);
}

TEST(WebDAVOauthRequestWrapperTests, ApplicationIsMadeAgainFromItsConfiguration) {
  auto app = std::make_shared<FakeMicrosoft>();
  auto config = std::const_pointer_cast<FakeMicrosoftConfig>(app->config);
  zentact::WebDAVOauthRequestWrapper wrapper(nullptr, app, std::nullopt, {"s"});
  wrapper.setMicrosoftAccountIdentifier(QStringLiteral("account-1"));
  app.reset();
  EXPECT_FALSE(wrapper.microsoftClientApp());

  config->failMaking = true;
  std::optional<basis::Error> error;
  EXPECT_FALSE(wrapper.microsoftSilentTokenParameters(QStringList{"x"}, error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), zentact::kMicrosoftInteractionRequired);

  config->failMaking = false;
  auto parameters = wrapper.microsoftSilentTokenParameters(QStringList{"x"}, error);
  ASSERT_TRUE(parameters);
  EXPECT_EQ(parameters->scopes, QStringList{"x"});
  EXPECT_EQ(parameters->account.identifier, QStringLiteral("account-1"));
  ASSERT_TRUE(wrapper.microsoftClientApp());
  wrapper.microsoftSilentTokenParameters(std::nullopt, error);
  EXPECT_EQ(config->made.load(), 1);

  // Without an application nor a configuration there is nothing to ask.
  zentact::WebDAVOauthRequestWrapper bare(nullptr, nullptr, std::nullopt, {});
  bare.setMicrosoftAccountIdentifier(QStringLiteral("account-1"));
  EXPECT_FALSE(bare.microsoftAccount());
  EXPECT_FALSE(bare.microsoftSilentTokenParameters(std::nullopt, error));
  EXPECT_TRUE(error);
}

} // namespace

namespace {

// A client that reads its answers through the session's streaming callbacks.
struct StreamingClient : zentact::WebDAVRequestClient {
  QString className() const override { return QStringLiteral("StreamingClient"); }
  void sessionDidComplete(net::URLSessionTask&, const std::optional<basis::Error>&) override {
    ++completed;
  }
  std::atomic<int> completed = 0;
};

TEST_F(WebDAVClientTests, SessionDelegateModeOverlapsAndStreams) {
  auto streaming = std::make_shared<StreamingClient>();
  streaming->setDelegate(task);
  streaming->skipAuthorizingRequests = true;
  streaming->sessionUsesDelegate = true;
  std::atomic<int> inHandler = 0, maxInHandler = 0;
  std::atomic<bool> release = false;
  server.setHandler([&](const net::LoopbackRequest&) {
    maxInHandler = std::max<int>(maxInHandler, ++inHandler);
    while (!release && maxInHandler < 2) std::this_thread::yield();
    release = true;
    --inHandler;
    return net::LoopbackResponse::text(200, "x");
  });
  QList<net::URLSessionTask::State> statesWhenAdded;
  bool completionCalled = false;
  for (int i = 0; i < 2; ++i)
    streaming->get(server.url(), std::nullopt, [&] { completionCalled = true; }, {});
  for (int i = 0; i < 2; ++i)
    streaming->sendRequest(streaming->requestForURL(server.url(), std::nullopt, std::nullopt),
                           [&](const auto& t) { statesWhenAdded.append(t->state()); }, {}, {});
  ASSERT_TRUE(loop.pumpUntil([&] { return streaming->completed.load() == 4; }, 30));
  EXPECT_EQ(maxInHandler.load(), 2);
  EXPECT_EQ(statesWhenAdded,
            (QList{net::URLSessionTask::State::Suspended, net::URLSessionTask::State::Suspended}));
  EXPECT_FALSE(completionCalled);
  streaming->terminate();

  // Names in log lines and the class name standing in for an empty one.
  EXPECT_EQ(streaming->name(), QString());
  streaming->setName(QString());
  EXPECT_EQ(streaming->name(), QStringLiteral(" (StreamingClient)"));
}

} // namespace

namespace {

TEST_F(WebDAVClientTests, CardsAndCredentialsStayOutOfTheDetailedLog) {
  auto sink = std::make_shared<zentact::MemoryLogSink>();
  zentact::LogHub::shared().addSink(sink);
  const auto mask = zentact::defaultDebugLevel().load();
  zentact::setDefaultLogLevel(15); // up to detailed; verbose off
  client->logging = true;
  server.setHandler([](const net::LoopbackRequest&) {
    return net::LoopbackResponse::text(207, "<d:multistatus xmlns:d=\"DAV:\"/>");
  });
  Outcome put, propfind;
  run(put, [&](auto c, auto e) {
    client->put(server.url(QStringLiteral("/b/1.vcf")), std::nullopt, QStringLiteral("text/vcard"),
                "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n", c, e);
  });
  run(propfind, [&](auto c, auto e) {
    client->propfindXML(server.url(QStringLiteral("/b/")), 0, 1, {QStringLiteral("getetag")}, c, e);
  });
  zentact::LogHub::shared().flush();
  zentact::setDefaultLogLevel(mask);
  zentact::LogHub::shared().removeSink(sink);

  const QString all = sink->texts().join(u'\n');
  EXPECT_TRUE(all.contains(QStringLiteral("<d:getetag/>"))) << all.toStdString();
  EXPECT_FALSE(all.contains(QStringLiteral("BEGIN:VCARD"))) << all.toStdString();
  EXPECT_FALSE(all.contains(QString::fromLatin1(QByteArray("ann:secret").toBase64())));
  EXPECT_TRUE(all.contains(QStringLiteral("PUT ")));
}

} // namespace
