#include "ContactsMCPHTTP/ContactsMCPHTTPServer.h"

#include "basis/core/Error.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>

namespace zentact {
namespace {

const QString kKey = QString(64, QLatin1Char('a'));

// Connects to the endpoint, sends `request` (errors while sending ignored: a refused
// client may be cut off), and reads until the server closes.
std::string exchange(quint16 port, std::string request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return "connect failed";
  }
  std::size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string reply;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return reply;
}

// The exchange on another thread; its end wakes the main loop that the test pumps.
std::future<std::string> exchangeAsync(quint16 port, std::string request) {
  auto promise = std::make_shared<std::promise<std::string>>();
  auto future = promise->get_future();
  std::thread([port, request = std::move(request), promise] {
    promise->set_value(exchange(port, request));
    basis::DispatchQueue::main().async([] {});
  }).detach();
  return future;
}

std::string post(quint16 port, const std::string& headers, const std::string& body = "{}") {
  return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string auth() {
  return "Authorization: Bearer " + kKey.toStdString() + "\r\n";
}
const std::string kJSON = "Content-Type: application/json\r\n";

class EndpointTest : public ::testing::Test {
protected:
  void SetUp() override { start(); }

  void start(std::optional<QUrl> endpoint = std::nullopt) {
    server_ = std::make_unique<ContactsMCPHTTPServer>(
        0, kKey, endpoint, [this] { ++observed_; },
        [this](const QByteArray& body, const QStringList& versions, std::stop_token token,
               ContactsMCPService::RespondDone done) {
          bodies_.push_back(body);
          versions_ = versions;
          tokens_.push_back(token);
          if (holdReplies_) {
            held_.push_back(std::move(done));
            return;
          }
          if (body.contains("notifications/")) return done(202, std::nullopt);
          done(200, QByteArray(R"({"ok":true})"));
        });
  }

  // Sends on another thread while the main queue (where the gate runs) is pumped.
  std::string send(const std::string& request, const std::function<void()>& meanwhile = {}) {
    auto reply = exchangeAsync(server_->port(), request);
    if (meanwhile) meanwhile();
    EXPECT_TRUE(loop_.pumpUntil(
        [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60));
    return reply.get();
  }

  static int status(const std::string& reply) {
    return reply.size() > 12 ? std::stoi(reply.substr(9, 3)) : 0;
  }

  basis::TestLoop loop_;
  std::unique_ptr<ContactsMCPHTTPServer> server_;
  int observed_ = 0;
  bool holdReplies_ = false;
  std::vector<QByteArray> bodies_;
  QStringList versions_;
  std::vector<std::stop_token> tokens_;
  std::vector<ContactsMCPService::RespondDone> held_;
};

TEST_F(EndpointTest, GateJudgesInOrder) {
  const std::string p = std::to_string(server_->port());
  const std::string host = "Host: 127.0.0.1:" + p + "\r\n";
  auto raw = [&](const std::string& line, const std::string& headers) {
    return line + "\r\n" + headers + "Content-Length: 2\r\n\r\n{}";
  };
  struct Row {
    const char* proves;
    std::string request;
    int status;
    const char* header;
  };
  const Row rows[] = {
      {"accepted", raw("POST /mcp HTTP/1.1", host + auth() + kJSON), 200,
       "Content-Type: application/json"},
      {"other target without key", raw("POST /other HTTP/1.1", host), 404, nullptr},
      {"query", raw("POST /mcp?x=1 HTTP/1.1", host + auth() + kJSON), 404, nullptr},
      {"trailing slash", raw("POST /mcp/ HTTP/1.1", host + auth() + kJSON), 404, nullptr},
      {"case", raw("POST /MCP HTTP/1.1", host + auth() + kJSON), 404, nullptr},
      {"no host", raw("POST /mcp HTTP/1.1", auth() + kJSON), 403, nullptr},
      {"two hosts", raw("POST /mcp HTTP/1.1", host + host + auth() + kJSON), 403, nullptr},
      {"host without port", raw("POST /mcp HTTP/1.1", "Host: localhost\r\n" + auth() + kJSON), 403,
       nullptr},
      {"upper-case loopback name",
       raw("POST /mcp HTTP/1.1", "Host: LOCALHOST:" + p + "\r\n" + auth() + kJSON), 200, nullptr},
      {"origin null", raw("POST /mcp HTTP/1.1", host + "Origin: null\r\n" + auth() + kJSON), 403,
       nullptr},
      {"loopback origin",
       raw("POST /mcp HTTP/1.1", host + "Origin: http://localhost:" + p + "\r\n" + auth() + kJSON),
       200, nullptr},
      {"https loopback origin",
       raw("POST /mcp HTTP/1.1", host + "Origin: https://127.0.0.1:" + p + "\r\n" + auth() + kJSON),
       403, nullptr},
      {"two origins",
       raw("POST /mcp HTTP/1.1", host + "Origin: http://127.0.0.1:" + p +
                                     "\r\nOrigin: http://127.0.0.1:" + p + "\r\n" + auth() + kJSON),
       403, nullptr},
      {"no key", raw("POST /mcp HTTP/1.1", host + kJSON), 401,
       "WWW-Authenticate: Bearer realm=\"Zentact\""},
      {"lower-case scheme",
       raw("POST /mcp HTTP/1.1",
           host + "Authorization: bearer " + kKey.toStdString() + "\r\n" + kJSON),
       200, nullptr},
      {"two spaces",
       raw("POST /mcp HTTP/1.1",
           host + "Authorization: Bearer  " + kKey.toStdString() + "\r\n" + kJSON),
       401, nullptr},
      {"short key",
       raw("POST /mcp HTTP/1.1",
           host + "Authorization: Bearer " + kKey.toStdString().substr(1) + "\r\n" + kJSON),
       401, nullptr},
      {"long key",
       raw("POST /mcp HTTP/1.1",
           host + "Authorization: Bearer " + kKey.toStdString() + "a\r\n" + kJSON),
       401, nullptr},
      {"basic scheme", raw("POST /mcp HTTP/1.1", host + "Authorization: Basic abc\r\n" + kJSON),
       401, nullptr},
      {"two keys", raw("POST /mcp HTTP/1.1", host + auth() + auth() + kJSON), 401, nullptr},
      {"GET without key", raw("GET /mcp HTTP/1.1", host), 401, nullptr},
      {"GET with key", raw("GET /mcp HTTP/1.1", host + auth()), 405, "Allow: POST"},
      {"no content type", raw("POST /mcp HTTP/1.1", host + auth()), 415, nullptr},
      {"text/plain", raw("POST /mcp HTTP/1.1", host + auth() + "Content-Type: text/plain\r\n"), 415,
       nullptr},
      {"two content types", raw("POST /mcp HTTP/1.1", host + auth() + kJSON + kJSON), 415, nullptr},
      {"mixed-case type with charset",
       raw("POST /mcp HTTP/1.1",
           host + auth() + "Content-Type: Application/JSON \t; charset=utf-8\r\n"),
       200, nullptr},
      {"malformed HTTP", "POST /mcp HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n", 400, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    const std::string reply = send(row.request);
    EXPECT_EQ(status(reply), row.status) << reply;
    if (row.header) EXPECT_NE(reply.find(row.header), std::string::npos) << reply;
    for (const char* fixed : {"Connection: close\r\n", "Cache-Control: no-store\r\n"}) {
      EXPECT_NE(reply.find(fixed), std::string::npos) << reply;
    }
    if (row.status != 200) {
      EXPECT_NE(reply.find("Content-Length: 0\r\n"), std::string::npos) << reply;
      EXPECT_EQ(reply.find("Content-Type"), std::string::npos) << reply;
    }
  }
  EXPECT_EQ(observed_, 5);
}

TEST_F(EndpointTest, NotificationIsAcceptedWithoutBodyAndVersionsPassInOrder) {
  const std::string reply =
      send(post(server_->port(),
                auth() + kJSON + "MCP-Protocol-Version: a\r\n" + "mcp-protocol-version: b\r\n",
                R"({"jsonrpc":"2.0","method":"notifications/initialized"})"));
  EXPECT_EQ(status(reply), 202);
  EXPECT_NE(reply.find("Content-Length: 0\r\n"), std::string::npos);
  EXPECT_EQ(reply.find("Content-Type"), std::string::npos);
  EXPECT_EQ(versions_, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(EndpointTest, BodySizeBoundary) {
  const std::string exact(kContactsMCPMaximumBodyBytes, ' ');
  EXPECT_EQ(status(send(post(server_->port(), auth() + kJSON, exact))), 200);
  ASSERT_EQ(bodies_.size(), 1u);
  EXPECT_EQ(bodies_[0].size(), kContactsMCPMaximumBodyBytes);

  // An announced length one byte over is refused before any body arrives.
  const std::string announced =
      "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_->port()) + "\r\n" + auth() +
      kJSON + "Content-Length: 8388609\r\n\r\n";
  const std::string reply = send(announced);
  EXPECT_EQ(status(reply), 413);
  EXPECT_NE(reply.find("Content-Length: 0\r\n"), std::string::npos);

  // A chunked body that grows past the bound is refused as it arrives.
  std::string chunked = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_->port()) +
                        "\r\n" + auth() + kJSON + "Transfer-Encoding: chunked\r\n\r\n";
  const std::string chunk(1 << 20, ' ');
  for (int i = 0; i < 9; ++i) chunked += "100000\r\n" + chunk + "\r\n";
  chunked += "0\r\n\r\n";
  EXPECT_EQ(status(send(chunked)), 413);
  EXPECT_EQ(bodies_.size(), 1u);
}

TEST_F(EndpointTest, ReplyAboveTheBoundBecomes413) {
  server_.reset();
  server_ = std::make_unique<ContactsMCPHTTPServer>(
      0, kKey, std::nullopt, nullptr,
      [](const QByteArray&, const QStringList&, std::stop_token,
         ContactsMCPService::RespondDone done) {
        done(200, QByteArray(kContactsMCPMaximumBodyBytes + 1, 'x'));
      });
  EXPECT_EQ(status(send(post(server_->port(), auth() + kJSON))), 413);
}

TEST_F(EndpointTest, OnlyTheFirstRequestOfAConnectionIsAnswered) {
  const std::string one = post(server_->port(), auth() + kJSON);
  const std::string reply = send(one + one);
  EXPECT_EQ(status(reply), 200);
  EXPECT_EQ(reply.find("HTTP/1.1", 1), std::string::npos);
  EXPECT_EQ(bodies_.size(), 1u);
}

TEST_F(EndpointTest, SilentClientIsDroppedButSlowCallsAreAnswered) {
  const std::string silent = send("", [&] {
    // Accepting needs nothing of the main thread.
    for (int i = 0; i < 1000 && server_->connectionCount() != 1; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(server_->connectionCount(), 1u);
    loop_.advance(29);
    EXPECT_EQ(server_->connectionCount(), 1u);
    loop_.advance(1);
  });
  EXPECT_EQ(silent, "");

  holdReplies_ = true;
  const std::string slow = send(post(server_->port(), auth() + kJSON), [&] {
    ASSERT_TRUE(loop_.pumpUntil([&] { return held_.size() == 1; }, 10));
    loop_.advance(60);
    held_[0](200, QByteArray("{}"));
  });
  EXPECT_EQ(status(slow), 200);
}

TEST_F(EndpointTest, UpdateCancelsCallsAndReplacesTheKey) {
  holdReplies_ = true;
  auto pending = exchangeAsync(server_->port(), post(server_->port(), auth() + kJSON));
  ASSERT_TRUE(loop_.pumpUntil([&] { return held_.size() == 1; }, 10));
  const QString newKey = QString(64, QLatin1Char('b'));
  server_->update(newKey, std::nullopt);
  EXPECT_TRUE(tokens_[0].stop_requested());
  held_[0](200, QByteArray("{}"));
  ASSERT_TRUE(loop_.pumpUntil(
      [&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10));
  EXPECT_EQ(status(pending.get()), 200);
  holdReplies_ = false;
  EXPECT_EQ(status(send(post(server_->port(), auth() + kJSON))), 401);
  EXPECT_EQ(status(send(post(server_->port(),
                             "Authorization: Bearer " + newKey.toStdString() + "\r\n" + kJSON))),
            200);
  server_->update(QString(), std::nullopt);
  EXPECT_EQ(status(send(post(server_->port(), "Authorization: Bearer \r\n" + kJSON))), 401);
}

TEST_F(EndpointTest, PublicEndpointHostsAndOrigins) {
  server_.reset();
  start(ContactsMCPService::validatedPublicEndpoint(
      QStringLiteral("https://Proxy.Example:8443/a/mcp")));
  const std::string line = "POST /mcp HTTP/1.1\r\n";
  auto with = [&](const std::string& headers) {
    return line + headers + auth() + kJSON + "Content-Length: 2\r\n\r\n{}";
  };
  EXPECT_EQ(
      status(send(with("Host: proxy.example:8443\r\nOrigin: https://proxy.example:8443\r\n"))),
      200);
  EXPECT_EQ(status(send(with("Host: proxy.example\r\n"))), 403);
  EXPECT_EQ(status(send(with("Host: proxy.example:8443\r\nOrigin: https://proxy.example\r\n"))),
            403);

  server_.reset();
  start(ContactsMCPService::validatedPublicEndpoint(QStringLiteral("https://proxy.example/mcp")));
  EXPECT_EQ(status(send(with("Host: proxy.example\r\nOrigin: https://proxy.example\r\n"))), 200);
}

TEST(ContactsMCPServiceTest, PublicEndpointValidation) {
  EXPECT_EQ(ContactsMCPService::validatedPublicEndpoint(QStringLiteral(" \n")), std::nullopt);
  EXPECT_EQ(
      ContactsMCPService::validatedPublicEndpoint(QStringLiteral("HTTPS://Proxy.EXAMPLE:443/x/mcp"))
          ->toString(),
      QStringLiteral("https://proxy.example/x/mcp"));
  for (const char* bad :
       {"https://proxy.example/mcp/", "https://proxy.example/MCP", "http://proxy.example/mcp",
        "https://user@proxy.example/mcp", "https://user:pw@proxy.example/mcp",
        "https://proxy.example/mcp?", "https://proxy.example/mcp#", "https://proxy.example:0/mcp",
        "https:///mcp", "proxy.example/mcp"}) {
    SCOPED_TRACE(bad);
    try {
      ContactsMCPService::validatedPublicEndpoint(QString::fromUtf8(bad));
      ADD_FAILURE() << "accepted";
    } catch (const basis::ErrorException& error) {
      EXPECT_EQ(error.message(), QStringLiteral("Enter an HTTPS address ending in /mcp."));
    }
  }
}

TEST(ContactsMCPServiceTest, StoppedServiceAnswers503AndEmptyKeyIsRefused) {
  EXPECT_THROW(ContactsMCPService::create(QString(), std::nullopt, nullptr, nullptr),
               basis::ErrorException);
  auto service = ContactsMCPService::create(kKey, std::nullopt, nullptr, nullptr);
  service->deactivate();
  int status = 0;
  service->handle({"POST", "/mcp", {}}, 1, {},
                  [&](ContactsHTTPReply reply) { status = reply.status; });
  EXPECT_EQ(status, 503);
}

TEST(ContactsMCPServerTest, PortInUseFailsAndStopIsIdempotent) {
  basis::TestLoop loop;
  auto respond = [](const QByteArray&, const QStringList&, std::stop_token,
                    ContactsMCPService::RespondDone done) { done(200, QByteArray("{}")); };
  ContactsMCPHTTPServer first(0, kKey, std::nullopt, nullptr, respond);
  EXPECT_THROW(ContactsMCPHTTPServer(first.port(), kKey, std::nullopt, nullptr, respond),
               basis::ErrorException);
  first.stop();
  first.stop();
  EXPECT_EQ(exchange(first.port(), "x"), "connect failed");
}

} // namespace
} // namespace zentact
