#include "VantoCore/Network/URLConnection.h"

#include "net/testing/LoopbackServer.h"

#include "basis/data/Digest.h"
#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>
#include <atomic>

namespace {

using namespace zentact;

struct Outcome {
  std::optional<int> status;
  QByteArray data;
  std::optional<basis::Error> error;
};

class URLConnectionTest : public ::testing::Test {
protected:
  Outcome fetch(net::LoopbackServer& server, std::optional<QByteArray> pin,
                std::shared_ptr<URLConnection>* out = nullptr) {
    std::atomic<bool> done = false;
    Outcome outcome;
    auto connection = URLConnection::start(
        net::URLRequest(*basis::Url::fromString(server.url(QStringLiteral("/hello")))),
        std::move(pin), queue,
        [&](const std::optional<net::HTTPURLResponse>& response, const QByteArray& data,
            const std::optional<basis::Error>& error) {
          if (response) outcome.status = response->statusCode();
          outcome.data = data;
          outcome.error = error;
          done = true;
        });
    EXPECT_TRUE(loop.pumpUntil([&] { return done.load(); }, 10));
    queue->waitUntilAllOperationsAreFinished();
    if (out) *out = connection;
    return outcome;
  }

  basis::TestLoop loop;
  std::shared_ptr<basis::OperationQueue> queue =
      std::make_shared<basis::OperationQueue>(QStringLiteral("connections"));
};

TEST_F(URLConnectionTest, TrustOnlyThePinnedCertificate) {
  net::LoopbackServer server(
      [](const net::LoopbackRequest&) { return net::LoopbackResponse::text(200, "hi"); },
      net::LoopbackTLS{true, 0});
  const auto untrusted = fetch(server, std::nullopt);
  EXPECT_TRUE(untrusted.error) << "the system does not know the certificate";
  EXPECT_TRUE(untrusted.data.isEmpty());
  EXPECT_TRUE(fetch(server, basis::sha256("some other certificate")).error)
      << "another fingerprint is no pin";

  std::shared_ptr<URLConnection> connection;
  const auto pinned = fetch(server, basis::sha256(server.certificateDer()), &connection);
  EXPECT_FALSE(pinned.error);
  EXPECT_EQ(pinned.status, 200);
  EXPECT_EQ(pinned.data, QByteArray("hi"));
  EXPECT_FALSE(connection->hasSession()) << "released after the handler";
  EXPECT_FALSE(connection->isLive());
}

TEST_F(URLConnectionTest, BusyOrSuspendedQueuesOmitTheConnection) {
  net::LoopbackServer server;
  queue->setSuspended(true);
  bool called = false;
  const auto omitted = URLConnection::start(net::URLRequest(*basis::Url::fromString(server.url())),
                                            std::nullopt, queue, [&](auto&&...) { called = true; });
  EXPECT_TRUE(omitted->isOmitted());
  EXPECT_FALSE(URLConnection::start(net::URLRequest(*basis::Url::fromString(server.url())),
                                    std::nullopt, nullptr, [&](auto&&...) { called = true; })
                   ->isLive());
  queue->setSuspended(false);
  queue->waitUntilAllOperationsAreFinished();
  EXPECT_FALSE(called);
  EXPECT_TRUE(server.requests().isEmpty());
  const basis::Error error = URLConnection::connectionOmittedError();
  EXPECT_EQ(error.code(), -786);
  EXPECT_EQ(error.localizedDescription(), QStringLiteral("connection error"));
}

} // namespace
