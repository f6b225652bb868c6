#include "ContactsMCPClient/ContactsMCPRelay.h"

#include "basis/core/Error.h"
#include "net/testing/LoopbackServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>

namespace zentact {
namespace {

using Json = nlohmann::json;

const QString kKey = QStringLiteral("k3y");

// What the fake endpoint answers, by the method of the request (a batch by its first
// element's).
net::LoopbackResponse answer(const net::LoopbackRequest& request) {
  const Json message = Json::parse(request.body.toStdString(), nullptr, false);
  const Json* first = message.is_array() && !message.empty() ? &message[0] : &message;
  if (!first->is_object()) {
    return net::LoopbackResponse::text(
        400, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})");
  }
  const std::string method = first->value("method", "");
  const Json id = first->contains("id") ? (*first)["id"] : Json();
  const auto result = [&](const Json& value) {
    return net::LoopbackResponse::text(
        200,
        QByteArray::fromStdString(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", value}}.dump()));
  };
  const Json params = first->value("params", Json::object());
  if (method == "initialize" && !params.value("refuse", false)) return result(params);
  if (method == "ping") return result(Json::object());
  if (method == "initialize" || method == "refused") {
    return net::LoopbackResponse::text(
        400, QByteArray::fromStdString(Json{
                 {"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32600}, {"message", "no"}}}}
                                           .dump()));
  }
  if (method == "accepted" || method.starts_with("notifications/"))
    return net::LoopbackResponse::text(202, "ignored");
  if (method == "unauthorized") return net::LoopbackResponse::text(401, "");
  if (method == "redirect") return net::LoopbackResponse::redirect(307, "/elsewhere");
  if (method == "no-jsonrpc") return net::LoopbackResponse::text(200, R"({"id":1,"result":{}})");
  if (method == "jsonrpc-number")
    return net::LoopbackResponse::text(200, R"({"jsonrpc":2,"id":1,"result":{}})");
  if (method == "array-reply")
    return net::LoopbackResponse::text(200, R"([{"jsonrpc":"2.0","id":1,"result":{}}])");
  if (method == "line-break") return result(Json{{"text", "a\nb"}});
  if (method == "event-stream")
    return net::LoopbackResponse::text(200, "event: message\ndata: {}\n\n");
  return net::LoopbackResponse::text(500, "");
}

class RelayTest : public ::testing::Test {
protected:
  // Runs the relay over `input` and returns its output lines.
  QList<QByteArray> relay(const QByteArray& input, const basis::Url& endpoint) {
    QFile in(dir_.filePath(QStringLiteral("in")));
    EXPECT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
    in.write(input);
    in.close();
    const QString outPath = dir_.filePath(QStringLiteral("out"));
    const int inFd = ::open(in.fileName().toLocal8Bit().constData(), O_RDONLY);
    const int outFd = ::open(outPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ContactsMCPRelay::run(endpoint, kKey, inFd, outFd);
    ::close(inFd);
    ::close(outFd);
    QFile out(outPath);
    EXPECT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray all = out.readAll();
    EXPECT_TRUE(all.isEmpty() || all.endsWith('\n'));
    QList<QByteArray> lines = all.split('\n');
    lines.removeLast();
    return lines;
  }

  basis::Url endpoint() const {
    return *basis::Url::fromString(server_.url(QStringLiteral("/mcp")));
  }

  QTemporaryDir dir_;
  net::LoopbackServer server_{answer};
};

Json parsed(const QByteArray& line) {
  return Json::parse(line.toStdString());
}

Json failure(const Json& id) {
  return Json{
      {"jsonrpc", "2.0"},
      {"id", id},
      {"error",
       {{"code", -32603},
        {"message", "Zentact could not complete the HTTP request. Check Settings > Automation."}}}};
}

TEST(RelayEndpointTest, OnlyTheExactLoopbackEndpointIsAccepted) {
  EXPECT_EQ(ContactsMCPRelay::localEndpoint(QStringLiteral("http://127.0.0.1:4242/mcp"))
                ->absoluteString(),
            QStringLiteral("http://127.0.0.1:4242/mcp"));
  EXPECT_TRUE(ContactsMCPRelay::localEndpoint(QStringLiteral("http://127.0.0.1:65535/mcp")));
  for (const char* refused : {"https://127.0.0.1:4242/mcp",  "HTTP://127.0.0.1:4242/mcp",
                              "http://localhost:4242/mcp",   "http://127.0.0.2:4242/mcp",
                              "http://127.0.0.%31:4242/mcp", "http://127.0.0.1/mcp",
                              "http://127.0.0.1:/mcp",       "http://127.0.0.1:0/mcp",
                              "http://127.0.0.1:65536/mcp",  "http://127.0.0.1:4242/mcp/",
                              "http://127.0.0.1:4242/MCP",   "http://127.0.0.1:4242/%6Dcp",
                              "http://u@127.0.0.1:4242/mcp", "http://u:p@127.0.0.1:4242/mcp",
                              "http://@127.0.0.1:4242/mcp",  "http://127.0.0.1:4242/mcp?",
                              "http://127.0.0.1:4242/mcp?a", "http://127.0.0.1:4242/mcp#",
                              "http://127.0.0.1:4242/mcp x", ""}) {
    EXPECT_FALSE(ContactsMCPRelay::localEndpoint(QString::fromUtf8(refused))) << refused;
  }
}

TEST_F(RelayTest, BadEndpointOrEmptyKeyFailsBeforeReading) {
  const auto check = [&](const basis::Url& url, const QString& key) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    try {
      ContactsMCPRelay::run(url, key, fds[0], fds[1]);
      ADD_FAILURE() << "ran";
    } catch (const basis::ErrorException& error) {
      EXPECT_EQ(error.error().domain(), QStringLiteral("NSURLErrorDomain"));
      EXPECT_EQ(error.error().code(), -1000);
    }
    ::close(fds[0]);
    ::close(fds[1]);
  };
  check(*basis::Url::fromString(server_.url(QStringLiteral("/other"))), kKey);
  check(endpoint(), QString());
  EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(RelayTest, RelaysRepliesAndAnswersFailuresForRequestsWithIds) {
  struct Row {
    const char* proves;
    QByteArray line;
    std::optional<Json> output; // none: no output line
  };
  const Row rows[] = {
      {"empty line", "", std::nullopt},
      {"CR LF alone", "\r", std::nullopt},
      {"blanks are forwarded; the 400 reply is written", "   ",
       Json{{"jsonrpc", "2.0"},
            {"id", nullptr},
            {"error", {{"code", -32700}, {"message", "Parse error"}}}}},
      {"CR before LF is dropped",
       R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
       "\r",
       Json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", Json::object()}}},
      {"401 with a string id", R"({"jsonrpc":"2.0","id":"a","method":"unauthorized"})",
       failure("a")},
      {"401 without id", R"({"jsonrpc":"2.0","method":"unauthorized"})", std::nullopt},
      {"redirect with a null id", R"({"jsonrpc":"2.0","id":null,"method":"redirect"})",
       failure(nullptr)},
      {"202 for a request", R"({"jsonrpc":"2.0","id":7,"method":"accepted"})", std::nullopt},
      {"202 for a notification", R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
       std::nullopt},
      {"reply without jsonrpc", R"({"jsonrpc":"2.0","id":7,"method":"no-jsonrpc"})", failure(7)},
      {"jsonrpc as a number", R"({"jsonrpc":"2.0","id":8,"method":"jsonrpc-number"})", failure(8)},
      {"event stream", R"({"jsonrpc":"2.0","id":9,"method":"event-stream"})", failure(9)},
      {"server error", R"({"jsonrpc":"2.0","id":10,"method":"other"})", failure(10)},
      {"400 with an error object", R"({"jsonrpc":"2.0","id":11,"method":"refused"})",
       Json{{"jsonrpc", "2.0"}, {"id", 11}, {"error", {{"code", -32600}, {"message", "no"}}}}},
      {"line break inside a string", R"({"jsonrpc":"2.0","id":12,"method":"line-break"})",
       Json{{"jsonrpc", "2.0"}, {"id", 12}, {"result", {{"text", "a\nb"}}}}},
      {"batch answered with one object", R"([{"jsonrpc":"2.0","id":13,"method":"ping"}])",
       Json{{"jsonrpc", "2.0"}, {"id", 13}, {"result", Json::object()}}},
      {"batch answered with an array", R"([{"jsonrpc":"2.0","id":14,"method":"array-reply"}])",
       std::nullopt},
      {"batch that fails", R"([{"jsonrpc":"2.0","id":15,"method":"unauthorized"}])", std::nullopt},
      {"last line without terminator", R"({"jsonrpc":"2.0","id":16,"method":"ping"})",
       Json{{"jsonrpc", "2.0"}, {"id", 16}, {"result", Json::object()}}},
  };
  QByteArray input;
  std::vector<Json> expected;
  for (const Row& row : rows) {
    input += row.line;
    if (&row != &rows[std::size(rows) - 1]) input += '\n';
    if (row.output) expected.push_back(*row.output);
  }
  const QList<QByteArray> lines = relay(input, endpoint());
  ASSERT_EQ(lines.size(), qsizetype(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(parsed(lines[i]), expected[i]) << i;

  const auto requests = server_.requests();
  // Empty lines send nothing; the refused redirect is not followed.
  ASSERT_EQ(requests.size(), qsizetype(std::size(rows) - 2));
  EXPECT_EQ(requests[0].body, "   ");
  EXPECT_EQ(requests[1].body, R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/mcp");
    EXPECT_EQ(request.header("Authorization"), "Bearer k3y");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "application/json, text/event-stream");
    EXPECT_FALSE(request.hasHeader("Origin"));
    EXPECT_FALSE(request.hasHeader("MCP-Protocol-Version"));
  }
}

TEST_F(RelayTest, LearnsTheProtocolVersionFromInitializeReplies) {
  const QByteArray input =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})"
      "\n"
      R"({"jsonrpc":"2.0","id":2,"method":"ping"})"
      "\n"
      "not json\n"
      R"({"jsonrpc":"2.0","id":3,"method":"initialize","params":{"refuse":true}})"
      "\n"
      R"({"jsonrpc":"2.0","id":4,"method":"ping"})"
      "\n"
      R"({"jsonrpc":"2.0","id":5,"method":"initialize","params":{"protocolVersion":7}})"
      "\n"
      R"({"jsonrpc":"2.0","id":6,"method":"ping"})"
      "\n"
      R"({"jsonrpc":"2.0","id":7,"method":"initialize","params":{"protocolVersion":"x"}})"
      "\n"
      R"({"jsonrpc":"2.0","id":8,"method":"ping"})"
      "\n"
      R"({"jsonrpc":"2.0","id":9,"method":"initialize","params":{}})"
      "\n"
      R"({"jsonrpc":"2.0","id":10,"method":"ping"})"
      "\n";
  // Every line gets its reply; "not json" too (the endpoint's parse error).
  EXPECT_EQ(relay(input, endpoint()).size(), 11);
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 11);
  const char* expected[] = {nullptr, "2025-06-18", "2025-06-18", nullptr, "2025-06-18", nullptr,
                            nullptr, nullptr,      "x",          nullptr, nullptr};
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(requests[i].body.toStdString());
    if (expected[i]) {
      EXPECT_EQ(requests[i].header("MCP-Protocol-Version"), expected[i]);
    } else {
      EXPECT_FALSE(requests[i].hasHeader("MCP-Protocol-Version"));
    }
  }
}

TEST_F(RelayTest, OversizeLinesAreAnsweredLocally) {
  // A request line padded to exactly `size` bytes.
  const auto padded = [](qsizetype size, const QByteArray& idMember) {
    const QByteArray head = R"({"jsonrpc":"2.0",)" + idMember + R"("method":"ping","pad":")";
    return head + QByteArray(size - head.size() - 2, 'x') + "\"}";
  };
  const QByteArray input = padded(kContactsMCPRelayMaximumLineBytes, R"("id":1,)") + '\n' +
                           padded(kContactsMCPRelayMaximumLineBytes + 1, R"("id":"big",)") + '\n' +
                           padded(kContactsMCPRelayMaximumLineBytes + 1, "") + '\n' +
                           QByteArray(kContactsMCPRelayMaximumLineBytes + 1, '{') + '\n';
  const auto lines = relay(input, endpoint());
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(parsed(lines[0]), (Json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", Json::object()}}));
  const std::string message = "The contact request exceeds 8 MiB.";
  EXPECT_EQ(
      parsed(lines[1]),
      (Json{
          {"jsonrpc", "2.0"},
          {"id", "big"},
          {"result",
           {{"isError", true},
            {"structuredContent", {{"error", {{"code", "payloadTooLarge"}, {"message", message}}}}},
            {"content", Json::array({{{"type", "text"}, {"text", message}}})}}}}));
  ASSERT_EQ(server_.requests().size(), 1);
  EXPECT_EQ(server_.requests()[0].body.size(), kContactsMCPRelayMaximumLineBytes);
}

TEST_F(RelayTest, InvalidUTF8IsReplacedBeforeSending) {
  relay("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"x\":\"a\xff\"}\n", endpoint());
  ASSERT_EQ(server_.requests().size(), 1);
  EXPECT_EQ(server_.requests()[0].body,
            "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"x\":\"a\xef\xbf\xbd\"}");
}

TEST_F(RelayTest, EndpointThatIsNotRunningGetsErrorRepliesAndTheLoopGoesOn) {
  // A port that was just free: its listener is gone again.
  const int port = net::LoopbackServer().port();
  const auto closed = basis::Url::fromString(QStringLiteral("http://127.0.0.1:") +
                                             QString::number(port) + QStringLiteral("/mcp"));
  const auto lines = relay(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
                           "\n"
                           R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                           "\n"
                           R"({"jsonrpc":"2.0","id":2,"method":"ping"})"
                           "\n",
                           *closed);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(parsed(lines[0]), failure(1));
  EXPECT_EQ(parsed(lines[1]), failure(2));
}

TEST_F(RelayTest, WriteFailureEndsTheRun) {
  QFile in(dir_.filePath(QStringLiteral("in")));
  ASSERT_TRUE(in.open(QIODevice::WriteOnly));
  in.write(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
           "\n");
  in.close();
  const int inFd = ::open(in.fileName().toLocal8Bit().constData(), O_RDONLY);
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  try {
    ContactsMCPRelay::run(endpoint(), kKey, inFd, full);
    ADD_FAILURE() << "completed";
  } catch (const basis::ErrorException& error) {
    EXPECT_EQ(error.error().domain(), QStringLiteral("NSPOSIXErrorDomain"));
    EXPECT_EQ(error.error().code(), ENOSPC);
  }
  ::close(inFd);
  ::close(full);
}

} // namespace
} // namespace zentact
