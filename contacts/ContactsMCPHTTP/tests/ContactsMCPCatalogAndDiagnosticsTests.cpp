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

// One request on a socket of its own, on another thread; the whole reply.
std::future<std::string> postAsync(quint16 port, const std::string& key, const std::string& body,
                                   const std::string& headers) {
  const std::string request =
      "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + headers +
      "Authorization: Bearer " + key +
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
    promise->set_value(reply);
    // Wakes the main loop that the test pumps.
    basis::DispatchQueue::main().async([] {});
  }).detach();
  return future;
}

class CatalogTest : public ::testing::Test {
protected:
  // The reply's status line and headers, and its body.
  std::pair<std::string, std::string> exchange(const std::string& body,
                                               const std::string& key = kKey.toStdString(),
                                               const std::string& headers = {}) {
    auto reply = postAsync(server_->port(), key, body, headers);
    EXPECT_TRUE(loop_.pumpUntil(
        [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60));
    const std::string all = reply.get();
    const auto split = all.find("\r\n\r\n");
    if (split == std::string::npos) return {all, {}};
    return {all.substr(0, split), all.substr(split + 4)};
  }
  std::string post(const std::string& body, const std::string& key = kKey.toStdString()) {
    return exchange(body, key).second;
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

TEST_F(CatalogTest, JSONRPCAnswersKeepTheirStatusAndID) {
  struct Row {
    const char* proves;
    std::string body;
    std::string headers;
    int status;
    Json answer; // null: no body
  };
  const auto error = [](const Json& id, int code, const char* message) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
  };
  const Row rows[] = {
      {"not JSON", "{", "", 400, error(nullptr, -32700, "Parse error")},
      {"unsupported version", R"({"jsonrpc":"2.0","id":4,"method":"ping"})",
       "MCP-Protocol-Version: 2024-11-05\r\n", 400,
       error(nullptr, -32600, "Unsupported MCP protocol version")},
      {"supported version", R"({"jsonrpc":"2.0","id":5,"method":"ping"})",
       "MCP-Protocol-Version: 2025-06-18\r\n", 200,
       Json{{"jsonrpc", "2.0"}, {"id", 5}, {"result", Json::object()}}},
      {"notification", R"({"jsonrpc":"2.0","method":"notifications/initialized"})", "", 202,
       nullptr},
      {"unknown method", R"({"jsonrpc":"2.0","id":"x","method":"resources/list"})", "", 200,
       error("x", -32601, "Method not found")},
      {"unknown tool", R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"x"}})",
       "", 200, error(6, -32602, "Unknown tool or invalid arguments")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    const auto [head, body] = exchange(row.body, kKey.toStdString(), row.headers);
    EXPECT_EQ(head.substr(9, 3), std::to_string(row.status));
    if (row.answer.is_null()) {
      EXPECT_EQ(body, "");
      EXPECT_EQ(head.find("Content-Type"), std::string::npos);
    } else {
      EXPECT_EQ(Json::parse(body), row.answer);
      EXPECT_NE(head.find("Content-Type: application/json"), std::string::npos);
    }
  }
  EXPECT_TRUE(fake_.requests.empty());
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
