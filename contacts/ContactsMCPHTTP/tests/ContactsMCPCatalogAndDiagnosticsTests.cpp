#include "ContactsMCPHTTP/ContactsMCPHTTPServer.h"
#include "ContactsMCPHTTP/ZentactAutomationSupportDiagnostics.h"
#include "MCPPeerSupport.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace zentact {
namespace {

using Json = nlohmann::json;
const QString kKey = QString(64, QLatin1Char('d'));

// One request on a socket of its own, on another thread; the reply's body.
std::future<std::string> postAsync(quint16 port, const std::string& key, const std::string& body) {
  const std::string request =
      "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
      "\r\nAuthorization: Bearer " + key +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n" + body;
  auto promise = std::make_shared<std::promise<std::string>>();
  auto future = promise->get_future();
  std::thread([port, request, promise] {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
      char buffer[65536];
      for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, n);
    }
    ::close(fd);
    const auto split = reply.find("\r\n\r\n");
    promise->set_value(split == std::string::npos ? reply : reply.substr(split + 4));
    // Wakes the main loop that the test pumps.
    basis::DispatchQueue::main().async([] {});
  }).detach();
  return future;
}

class CatalogTest : public ::testing::Test {
protected:
  std::string post(const std::string& body, const std::string& key = kKey.toStdString()) {
    auto reply = postAsync(server_->port(), key, body);
    EXPECT_TRUE(loop_.pumpUntil(
        [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60));
    return reply.get();
  }

  basis::TestLoop loop_;
  mcptest::FakeExecutor fake_;
  std::unique_ptr<ContactsMCPHTTPServer> server_ = ContactsMCPHTTPServer::withExecutor(
      0, kKey, std::nullopt, &ZentactAutomationSupportDiagnostics::recordRequestSeen,
      fake_.executor());
};

TEST_F(CatalogTest, BundledCatalogIsTheModelsToolMetadata) {
  QFile source(QStringLiteral(ZENTACT_TOOL_METADATA_SOURCE));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  EXPECT_EQ(loadContactsMCPToolMetadata(), source.readAll());
}

TEST_F(CatalogTest, ListenerWithExecutorListsAndCallsTools) {
  const Json listed = Json::parse(post(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"));
  const Json catalog = Json::parse(loadContactsMCPToolMetadata().toStdString());
  ASSERT_EQ(listed["result"]["tools"].size(), catalog["tools"].size());
  for (std::size_t i = 0; i < catalog["tools"].size(); ++i) {
    EXPECT_EQ(listed["result"]["tools"][i]["name"], catalog["tools"][i]["toolName"]);
  }

  const Json called = Json::parse(post(
      R"({"jsonrpc":"2.0","id":"c","method":"tools/call","params":{"name":"list_tags","arguments":{"limit":2}}})"));
  EXPECT_EQ(called["id"], "c");
  EXPECT_EQ(called["result"]["isError"], false);
  EXPECT_EQ(called["result"]["structuredContent"], (Json{{"result", {{"limit", 2}}}}));
  ASSERT_EQ(fake_.requests.size(), 1u);
  EXPECT_EQ(fake_.requests[0].command(), QStringLiteral("listTags"));
}

TEST_F(CatalogTest, DiagnosticsRecordOnlyAcceptedRequests) {
  const auto defaults = basis::UserDefaults::suite(kGroupContainerIdentifier);
  ASSERT_TRUE(defaults);
  defaults->removeObject(QStringLiteral("ClaudeMCPLastObservedRequestDate"));
  EXPECT_EQ(ZentactAutomationSupportDiagnostics::mcpSummary(), QStringLiteral("No"));

  // 2026-01-02T03:04:05Z on the test clock.
  loop_.clock().setWallTime(basis::Date::fromUnix(1767323045.4));
  post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})", std::string(64, 'x'));
  EXPECT_EQ(ZentactAutomationSupportDiagnostics::mcpSummary(), QStringLiteral("No"));
  post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  EXPECT_EQ(ZentactAutomationSupportDiagnostics::mcpSummary(),
            QStringLiteral("Yes (Last request: 2026-01-02T03:04:05Z)"));

  defaults->set(QStringLiteral("ClaudeMCPLastObservedRequestDate"),
                basis::Value(QStringLiteral("2026-01-02T03:04:05Z")));
  EXPECT_EQ(ZentactAutomationSupportDiagnostics::mcpSummary(), QStringLiteral("No"));
}

} // namespace
} // namespace zentact
