#include "ModelTestSupport.h"
#include "WebDAVTestSupport.h"

#include "net/testing/ScriptedTransport.h"

using webdavtest::Outcome;
using WebDAVSessionTests = webdavtest::WebDAVTest;

namespace {

TEST_F(WebDAVSessionTests, TestCompletionGoesThroughTheClientAsDelegate) {
  modeltest::LogRecorder log;
  server.requireBasic("/", "dav", "ann", "secret");
  client->testCompletion(server.url(QStringLiteral("/probe")));
  // Its session is not the client's current one, so the client turns the challenge
  // away without asking the owning task.
  ASSERT_TRUE(loop.pumpUntil(
      [&] {
        return !log.lines()
                    .filter(QStringLiteral("authentication challenge ignored for unknown session"))
                    .isEmpty();
      },
      30))
      << log.lines().join(u'\n').toStdString();
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_TRUE(task->credentialQuestions.isEmpty());
  EXPECT_FALSE(client->response());
}

// A client whose account has push subscriptions on one host.
struct PushClient : zentact::WebDAVRequestClient {
  std::optional<QString> pushSubscriptionHost() const override {
    return QStringLiteral("push.example");
  }
};

TEST_F(WebDAVSessionTests, PushCancellationsUseTheLastBearerOfTheirHost) {
  auto scripted = std::make_shared<net::ScriptedTransport>();
  net::ServerTrust trusted;
  trusted.trustedBySystem = true;
  scripted->setServerTrust(trusted);
  scripted->setHandler([](const net::TransportRequest& request) {
    net::ScriptedResponse response;
    if (request.request.url().path() == u"/sub/gone") response.statusCode = 410;
    if (request.request.url().path() == u"/sub/broken") response.statusCode = 500;
    return response;
  });
  auto push = std::make_shared<PushClient>();
  push->setDelegate(task);
  push->transport = scripted;
  push->skipAuthorizingRequests = true;
  modeltest::LogRecorder log;
  auto cancellationLines = [&] {
    return log.lines().filter(QStringLiteral("Could not cancel push subscription"));
  };

  int asked = 0;
  const QList<net::URLRequest> cancellations{
      net::URLRequest(*basis::Url::fromString(QStringLiteral("https://push.example/sub/gone"))),
      net::URLRequest(*basis::Url::fromString(QStringLiteral("https://other.example/sub/x"))),
      net::URLRequest(*basis::Url::fromString(QStringLiteral("https://push.example/sub/broken")))};
  auto requests = [&]() -> std::optional<QList<net::URLRequest>> {
    ++asked;
    return cancellations;
  };
  // No bearer seen for the host yet: nothing to cancel with.
  push->sendPushCancellations(requests);
  EXPECT_EQ(asked, 0);

  auto primer =
      push->requestForURL(QStringLiteral("https://push.example/prime"), std::nullopt, std::nullopt);
  primer->setValue(QStringLiteral("Bearer tok"), QStringLiteral("Authorization"));
  Outcome primed;
  push->sendRequest(primer, {}, primed.completion(), primed.onError());
  ASSERT_TRUE(loop.pumpUntil([&] { return primed.done.load(); }, 30));
  ASSERT_EQ(push->authorizationForPushCancellation(), QStringLiteral("Bearer tok"));

  push->sendPushCancellations(requests);
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(loop.pumpUntil([&] { return !cancellationLines().isEmpty(); }, 30));
  ASSERT_TRUE(loop.pumpUntil([&] { return scripted->requests().size() == 3; }, 30));
  push->terminate();

  const auto sent = scripted->requests();
  for (const auto& request : sent.mid(1)) {
    EXPECT_EQ(request.request.url().host(), QStringLiteral("push.example"));
    EXPECT_EQ(request.request.valueForHTTPHeaderField(QStringLiteral("Authorization")),
              QStringLiteral("Bearer tok"));
  }
  const auto lines = cancellationLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains(QStringLiteral("/sub/broken"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral("status=500"))) << lines[0].toStdString();
}

} // namespace
