// The session against the loopback server: real sockets through libcurl.

#include "SessionTestSupport.h"

#include "net/http/URLError.h"
#include "net/testing/LoopbackServer.h"

#include "basis/testing/TestSupport.h"

#include <QFile>

using namespace net;
using namespace net::testing;

namespace {

struct SessionLoopback : ::testing::Test {
  basis::TestLoop loop;
  LoopbackServer server;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  basis::DispatchQueue queue{QStringLiteral("net.test.delegate")};
  URLSession session{URLSessionConfiguration{}, delegate, queue};
};

} // namespace

TEST_F(SessionLoopback, SendsMethodHeadersAndBodiesAsGiven) {
  server.setHandler(
      [](const LoopbackRequest&) { return LoopbackResponse::text(207, "<multistatus/>"); });
  const QString bodyPath = basis::testing::makeTempDir() + QStringLiteral("/body.xml");
  {
    QFile f(bodyPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<propfind from-file/>");
  }
  struct Row {
    const char* why;
    QString method;
    std::optional<QByteArray> body;
    std::optional<QString> bodyFile;
    QByteArray expectedBody;
  };
  const Row rows[] = {
      {"memory body with a WebDAV method",
       QStringLiteral("PROPFIND"),
       QByteArray("<propfind/>"),
       {},
       "<propfind/>"},
      {"body read from a file", QStringLiteral("REPORT"), {}, bodyPath, "<propfind from-file/>"},
      {"method without a body", QStringLiteral("DELETE"), {}, {}, ""},
  };
  for (const Row& row : rows) {
    URLRequest req = request(server.url(QStringLiteral("/dav/")));
    req.setHttpMethod(row.method);
    req.setValue(QStringLiteral("1"), QStringLiteral("Depth"));
    req.addValue(QStringLiteral("text/xml"), QStringLiteral("Accept"));
    req.addValue(QStringLiteral("application/xml"), QStringLiteral("Accept"));
    if (row.body) req.setHttpBody(row.body);
    if (row.bodyFile) req.setHttpBodyFile(row.bodyFile);
    auto result = fetch(loop, session, req);
    EXPECT_EQ(result->status(), 207) << row.why;
    EXPECT_EQ(result->body, "<multistatus/>") << row.why;
    const LoopbackRequest seen = server.requests().last();
    EXPECT_EQ(seen.method, row.method.toLatin1()) << row.why;
    EXPECT_EQ(seen.body, row.expectedBody) << row.why;
    EXPECT_EQ(seen.header("Depth"), "1") << row.why;
    EXPECT_EQ(seen.header("Accept"), "text/xml,application/xml") << row.why;
    // No cookie engine, no form type slipped in, no 100-continue round.
    EXPECT_FALSE(seen.hasHeader("Cookie")) << row.why;
    EXPECT_FALSE(seen.hasHeader("Expect")) << row.why;
    EXPECT_NE(seen.header("Content-Type"), "application/x-www-form-urlencoded") << row.why;
  }
}

TEST_F(SessionLoopback, ResponsesKeepEveryHeaderLineAndConnectionsAreReused) {
  server.setHandler([](const LoopbackRequest&) {
    LoopbackResponse r = LoopbackResponse::text(200, "x");
    r.addHeader("Set-Cookie", "a=1");
    r.addHeader("Set-Cookie", "b=2");
    r.addHeader("ETag", "\"v1\"");
    return r;
  });
  for (int i = 0; i < 3; ++i) {
    auto result = fetch(loop, session, request(server.url(QStringLiteral("/x"))));
    ASSERT_TRUE(result->response);
    EXPECT_EQ(result->response->headers().values(QStringLiteral("set-cookie")),
              (QList<QString>{"a=1", "b=2"}));
    EXPECT_EQ(result->response->valueForHTTPHeaderField(QStringLiteral("Etag")),
              QStringLiteral("\"v1\""));
  }
  // Cookies the server set are never sent back by the session.
  for (const auto& r : server.requests()) EXPECT_FALSE(r.hasHeader("Cookie"));
  EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(SessionLoopback, RedirectsAreDeliveredNotFollowed) {
  server.setHandler([](const LoopbackRequest& r) {
    if (r.target == "/old") return LoopbackResponse::redirect(301, "/new");
    return LoopbackResponse::text(200, "new");
  });
  auto result = fetch(loop, session, request(server.url(QStringLiteral("/old"))));
  EXPECT_EQ(result->status(), 301);
  EXPECT_EQ(result->response->valueForHTTPHeaderField(QStringLiteral("Location")),
            QStringLiteral("/new"));
  EXPECT_EQ(result->body, "moved");
  EXPECT_EQ(server.requests().size(), 1);
}

// A delegate that decides redirects: follows them while `follow` says so.
struct RedirectingDelegate : URLSessionDelegate {
  std::mutex mutex;
  QList<std::pair<int, URLRequest>> asked;
  bool follow = true;
  bool wantsRedirectDecisions() const override { return true; }
  void willPerformHTTPRedirection(URLSessionTask&, const HTTPURLResponse& response,
                                  const URLRequest& proposed,
                                  RedirectCompletion completion) override {
    {
      std::lock_guard lock(mutex);
      asked.append({response.statusCode(), proposed});
    }
    completion(follow ? std::optional<URLRequest>(proposed) : std::nullopt);
  }
};

TEST_F(SessionLoopback, RedirectsGoToADelegateThatDecidesThem) {
  server.setHandler([](const LoopbackRequest& r) {
    if (r.target == "/old") return LoopbackResponse::redirect(301, "/new");
    if (r.target == "/form") return LoopbackResponse::redirect(303, "/done");
    if (r.target == "/loop") return LoopbackResponse::redirect(302, "/loop");
    return LoopbackResponse::text(200, r.method + " " + r.target + " " + r.body);
  });
  auto decider = std::make_shared<RedirectingDelegate>();
  URLSession deciding{URLSessionConfiguration{}, decider, queue};

  // Declined: the redirect answer is the result, as without a decider.
  decider->follow = false;
  auto declined = fetch(loop, deciding, request(server.url(QStringLiteral("/old"))));
  EXPECT_EQ(declined->status(), 301);
  ASSERT_EQ(decider->asked.size(), 1);
  EXPECT_EQ(decider->asked[0].second.url().absoluteString(), server.url(QStringLiteral("/new")));

  // Followed: the final answer is the result; a 303 after a POST turns into a GET.
  decider->follow = true;
  auto followed = fetch(loop, deciding, request(server.url(QStringLiteral("/old"))));
  EXPECT_EQ(followed->body, "GET /new ");
  EXPECT_EQ(followed->response->url().absoluteString(), server.url(QStringLiteral("/new")));
  URLRequest post = request(server.url(QStringLiteral("/form")));
  post.setHttpMethod(QStringLiteral("POST"));
  post.setHttpBody(QByteArray("a=1"));
  auto form = fetch(loop, deciding, post);
  EXPECT_EQ(form->body, "GET /done ");

  // A redirect loop ends with the redirect answer once the delegate was asked 16 times.
  decider->asked.clear();
  auto looping = fetch(loop, deciding, request(server.url(QStringLiteral("/loop"))));
  EXPECT_EQ(looping->status(), 302);
  EXPECT_EQ(decider->asked.size(), 16);
}

TEST_F(SessionLoopback, TransportFailuresMapToUrlErrorsWithTheCurlCode) {
  // A port nobody listens on: bind one, note it, close it.
  int closedPort = 0;
  {
    LoopbackServer gone;
    closedPort = gone.port();
  }
  auto refused =
      fetch(loop, session, request(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
  EXPECT_EQ(refused->errorCode(), URLError::CannotConnectToHost);
  EXPECT_EQ(refused->error->domain(), kURLErrorDomain);
  EXPECT_EQ(curlCode(*refused->error), 7);
  EXPECT_FALSE(refused->response);

  server.setHandler([](const LoopbackRequest&) {
    LoopbackResponse r;
    r.dropConnection = true;
    return r;
  });
  auto dropped = fetch(loop, session, request(server.url()));
  EXPECT_EQ(dropped->errorCode(), URLError::NetworkConnectionLost);
  EXPECT_EQ(curlCode(*dropped->error), 52);

  auto missing = request(server.url());
  missing.setHttpMethod(QStringLiteral("PUT"));
  missing.setHttpBodyFile(QStringLiteral("/nonexistent/body"));
  EXPECT_EQ(fetch(loop, session, missing)->errorCode(), URLError::FileDoesNotExist);

  // Only http and https go through the session.
  EXPECT_EQ(fetch(loop, session, request(QStringLiteral("ftp://127.0.0.1:%1/").arg(server.port())))
                ->errorCode(),
            URLError::UnsupportedURL);
}

TEST_F(SessionLoopback, AServerThatStallsTimesOutOnTheClock) {
  server.setHandler([](const LoopbackRequest&) {
    LoopbackResponse r = LoopbackResponse::text(200, "never");
    r.stallAfterHead = true;
    return r;
  });
  URLRequest req = request(server.url(QStringLiteral("/stall")));
  req.setTimeoutInterval(30);
  auto task = session.dataTask(req);
  task->resume();
  ASSERT_TRUE(loop.pumpUntil([&] { return delegate->responded.load(); }, 20));
  loop.advance(29);
  EXPECT_FALSE(delegate->streamDone);
  loop.advance(2);
  ASSERT_TRUE(loop.pumpUntil([&] { return delegate->streamDone.load(); }, 20));
  ASSERT_TRUE(delegate->streamError);
  EXPECT_EQ(delegate->streamError->code(), URLError::TimedOut);
}

TEST_F(SessionLoopback, SlowBodiesStreamInPiecesAndDownloadsLandInAFile) {
  const QByteArray payload(64 * 1024, 'z');
  server.setHandler([&](const LoopbackRequest&) {
    LoopbackResponse r = LoopbackResponse::text(200, payload);
    r.chunkSize = 8 * 1024;
    r.chunkDelayMs = 5;
    return r;
  });
  auto stream = session.dataTask(request(server.url(QStringLiteral("/slow"))));
  stream->resume();
  ASSERT_TRUE(loop.pumpUntil([&] { return delegate->streamDone.load(); }, 20));
  EXPECT_FALSE(delegate->streamError);
  EXPECT_GT(delegate->chunks.size(), 1);
  EXPECT_EQ(delegate->chunks.join(), payload);

  std::atomic<bool> done{false};
  QByteArray downloaded;
  QString path;
  auto download = session.downloadTask(
      request(server.url(QStringLiteral("/slow"))),
      [&](const QString& file, const std::optional<HTTPURLResponse>& r,
          const std::optional<basis::Error>& e) {
        EXPECT_FALSE(e);
        EXPECT_EQ(r->statusCode(), 200);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        downloaded = f.readAll();
        EXPECT_FALSE(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup))
            << "a download is private to its owner";
        path = file;
        done = true;
      });
  download->resume();
  ASSERT_TRUE(loop.pumpUntil([&] { return done.load(); }, 20));
  EXPECT_EQ(downloaded, payload);
  EXPECT_FALSE(QFile::exists(path)) << "the temporary file goes once the completion returns";
}

TEST_F(SessionLoopback, CancellingEndsTheTaskOnceAsCancelled) {
  server.setHandler([](const LoopbackRequest&) {
    LoopbackResponse r = LoopbackResponse::text(200, "never");
    r.stallAfterHead = true;
    return r;
  });
  std::shared_ptr<URLSessionTask> task;
  auto result = start(session, request(server.url()), &task);
  ASSERT_TRUE(loop.pumpUntil([&] { return task->response().has_value(); }, 20));
  task->cancel();
  task->cancel();
  ASSERT_TRUE(loop.pumpUntil([&] { return result->done.load(); }, 20));
  loop.drain();
  EXPECT_EQ(result->errorCode(), URLError::Cancelled);
  EXPECT_EQ(result->completions, 1);
  EXPECT_EQ(task->state(), URLSessionTask::State::Completed);
}

TEST_F(SessionLoopback, BasicAndDigestChallengesAreAnsweredThroughTheDelegate) {
  server.requireBasic("/basic/", "Basic Realm", "anna", "s3cret");
  server.requireDigest("/digest/", "Digest Realm", "bert", "pa55");
  struct Row {
    const char* why;
    QString path;
    AuthScheme scheme;
    QString realm;
    Credential credential;
  };
  const Row rows[] = {
      {"Basic", QStringLiteral("/basic/card"), AuthScheme::Basic, QStringLiteral("Basic Realm"),
       Credential::user(QStringLiteral("anna"), QStringLiteral("s3cret"))},
      {"Digest, handshake done by libcurl", QStringLiteral("/digest/card"), AuthScheme::Digest,
       QStringLiteral("Digest Realm"),
       Credential::user(QStringLiteral("bert"), QStringLiteral("pa55"))},
  };
  for (const Row& row : rows) {
    delegate->challenges.clear();
    delegate->answers = {{ChallengeDisposition::UseCredential, row.credential}};
    URLRequest req = request(server.url(row.path));
    req.setHttpMethod(QStringLiteral("PUT"));
    req.setHttpBody(QByteArray("BEGIN:VCARD"));
    auto result = fetch(loop, session, req);
    EXPECT_EQ(result->status(), 200) << row.why;
    EXPECT_EQ(result->body, "ok") << row.why;
    EXPECT_EQ(server.requests().last().body, "BEGIN:VCARD")
        << row.why << ": the body is sent again";
    const auto seen = delegate->seen();
    ASSERT_EQ(seen.size(), 1) << row.why;
    EXPECT_EQ(seen[0].protectionSpace.authenticationMethod, row.scheme) << row.why;
    EXPECT_EQ(seen[0].protectionSpace.realm, row.realm) << row.why;
    EXPECT_EQ(seen[0].protectionSpace.host, QStringLiteral("127.0.0.1")) << row.why;
    EXPECT_EQ(seen[0].previousFailureCount, 0) << row.why;
    EXPECT_EQ(seen[0].failureResponse->statusCode(), 401) << row.why;
  }
}

TEST_F(SessionLoopback, WrongPasswordsCountFailuresAndDefaultHandlingDeliversThe401) {
  server.requireDigest("/", "R", "bert", "pa55");
  delegate->answers = {{ChallengeDisposition::UseCredential, Credential::user("bert", "wrong")},
                       {ChallengeDisposition::UseCredential, Credential::user("bert", "wrong2")},
                       {ChallengeDisposition::PerformDefaultHandling, std::nullopt}};
  auto result = fetch(loop, session, request(server.url()));
  EXPECT_EQ(result->status(), 401);
  EXPECT_EQ(result->body, "authentication required");
  const auto seen = delegate->seen();
  ASSERT_EQ(seen.size(), 3);
  EXPECT_EQ(seen[0].previousFailureCount, 0);
  EXPECT_EQ(seen[1].previousFailureCount, 1);
  EXPECT_EQ(seen[2].previousFailureCount, 2);
}

TEST_F(SessionLoopback, BearerTokensAreSentAsTheDelegateGivesThem) {
  server.setHandler([](const LoopbackRequest& r) {
    if (r.header("Authorization") == "Bearer t0ken") return LoopbackResponse::text(200, "ok");
    LoopbackResponse denied = LoopbackResponse::text(401, "no");
    denied.addHeader("WWW-Authenticate", R"(Bearer realm="api", error="invalid_token")");
    return denied;
  });
  delegate->answers = {{ChallengeDisposition::UseCredential, Credential::bearer("t0ken")}};
  auto result = fetch(loop, session, request(server.url(QStringLiteral("/api"))));
  EXPECT_EQ(result->status(), 200);
  const auto seen = delegate->seen();
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen[0].protectionSpace.authenticationMethod, AuthScheme::Bearer);
  EXPECT_EQ(seen[0].protectionSpace.parameters.value("error"), QStringLiteral("invalid_token"));
}
