#include "ContactsMCPClient/ContactsMCPRelay.h"

#include "basis/core/Error.h"
#include "basis/dispatch/DispatchQueue.h"
#include "net/http/URLError.h"
#include "net/session/URLSession.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <future>

namespace zentact {

namespace {

using Json = nlohmann::ordered_json;

constexpr double kRequestTimeoutSeconds = 150.0;
constexpr int kInternalError = -32603;
const char* const kFailureMessage =
    "Zentact could not complete the HTTP request. Check Settings > Automation.";
const char* const kOversizeMessage = "The contact request exceeds 8 MiB.";

[[noreturn]] void throwPOSIX(int code) {
  throw basis::ErrorException(basis::Error::withDescription(
      QStringLiteral("NSPOSIXErrorDomain"), code, QString::fromLocal8Bit(std::strerror(code))));
}

// Lines of an input descriptor: LF ends a line, a CR right before it goes with it, and
// the last line may end at the end of input.
class LineReader {
public:
  explicit LineReader(int fd) : fd_(fd) {}

  std::optional<QByteArray> next() {
    for (;;) {
      const qsizetype end = buffer_.indexOf('\n', scanned_);
      if (end >= 0) {
        QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        scanned_ = 0;
        if (line.endsWith('\r')) line.chop(1);
        return line;
      }
      scanned_ = buffer_.size();
      if (ended_) {
        if (buffer_.isEmpty()) return std::nullopt;
        QByteArray line = std::move(buffer_);
        buffer_.clear();
        scanned_ = 0;
        return line;
      }
      fill();
    }
  }

private:
  void fill() {
    char chunk[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      // A read error ends the input like its end does: nothing more can come.
      if (n <= 0) {
        ended_ = true;
        return;
      }
      buffer_.append(chunk, static_cast<qsizetype>(n));
      return;
    }
  }

  int fd_;
  QByteArray buffer_;
  qsizetype scanned_ = 0;
  bool ended_ = false;
};

// The line's bytes with every invalid UTF-8 sequence replaced by U+FFFD.
QByteArray validUTF8(QByteArray line) {
  for (const char c : line) {
    if (static_cast<unsigned char>(c) >= 0x80) return QString::fromUtf8(line).toUtf8();
  }
  return line;
}

void writeAll(int fd, const QByteArray& bytes) {
  if (!contactsMCPWriteAll(fd, bytes)) throwPOSIX(errno ? errno : EIO);
}

// A reply the relay writes itself; it cannot fail to encode, but if it did the run
// could not go on.
QByteArray encodeLocal(const Json& reply) {
  try {
    return QByteArray::fromStdString(reply.dump()) + '\n';
  } catch (const Json::exception& error) {
    throw basis::ErrorException(basis::Error::withDescription(
        QStringLiteral("NSCocoaErrorDomain"), 4866, QString::fromUtf8(error.what())));
  }
}

Json oversizeReply(const Json& id) {
  Json error;
  error["code"] = "payloadTooLarge";
  error["message"] = kOversizeMessage;
  Json text;
  text["type"] = "text";
  text["text"] = kOversizeMessage;
  Json result;
  result["isError"] = true;
  result["structuredContent"] = Json{{"error", error}};
  result["content"] = Json::array({text});
  Json reply;
  reply["jsonrpc"] = "2.0";
  reply["id"] = id;
  reply["result"] = result;
  return reply;
}

Json failureReply(const Json& id) {
  Json error;
  error["code"] = kInternalError;
  error["message"] = kFailureMessage;
  Json reply;
  reply["jsonrpc"] = "2.0";
  reply["id"] = id;
  reply["error"] = error;
  return reply;
}

struct Exchange {
  QByteArray body;
  std::optional<net::HTTPURLResponse> response;
};

} // namespace

bool contactsMCPWriteAll(int fd, const QByteArray& bytes) {
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n =
        ::write(fd, bytes.constData() + written, static_cast<std::size_t>(bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    written += n;
  }
  return true;
}

std::optional<basis::Url> ContactsMCPRelay::localEndpoint(const QString& text) {
  const auto components = basis::UrlComponents::fromString(text);
  if (!components) return std::nullopt;
  if (components->scheme() != QStringLiteral("http")) return std::nullopt;
  if (components->percentEncodedHost() != QStringLiteral("127.0.0.1")) return std::nullopt;
  const auto port = components->port();
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  if (components->percentEncodedPath() != QStringLiteral("/mcp")) return std::nullopt;
  if (components->percentEncodedUser() || components->percentEncodedPassword() ||
      components->percentEncodedQuery() || components->percentEncodedFragment())
    return std::nullopt;
  return components->url();
}

void ContactsMCPRelay::run(const basis::Url& endpoint, const QString& accessKey, int input,
                           int output) {
  if (!localEndpoint(endpoint.absoluteString()) || accessKey.isEmpty()) {
    throw basis::ErrorException(basis::Error(net::kURLErrorDomain, net::URLError::BadURL));
  }
  // No cache, no cookies and no proxy for loopback are the session's own rules, and it
  // never follows a redirect: a 3xx stays the answer and counts as a failed request.
  net::URLSession session({}, std::make_shared<net::URLSessionDelegate>(),
                          basis::DispatchQueue(QStringLiteral("com.ostrel.zentact.mcp.relay")));
  const QString authorization = QStringLiteral("Bearer ") + accessKey;
  std::optional<QString> protocolVersion;

  const auto send = [&](const QByteArray& body, bool initialize) -> std::optional<Exchange> {
    net::URLRequest request(endpoint, kRequestTimeoutSeconds);
    request.setHttpMethod(QStringLiteral("POST"));
    request.setHttpBody(body);
    request.setValue(QStringLiteral("application/json"), QStringLiteral("Content-Type"));
    request.setValue(QStringLiteral("application/json, text/event-stream"),
                     QStringLiteral("Accept"));
    request.setValue(authorization, QStringLiteral("Authorization"));
    if (protocolVersion && !initialize) {
      request.setValue(*protocolVersion, QStringLiteral("MCP-Protocol-Version"));
    }
    std::promise<std::optional<Exchange>> answered;
    auto task = session.dataTask(
        request, [&answered](const QByteArray& data, const std::optional<net::HTTPURLResponse>& r,
                             const std::optional<basis::Error>& error) {
          if (error || !r) return answered.set_value(std::nullopt);
          answered.set_value(Exchange{data, r});
        });
    task->resume();
    return answered.get_future().get();
  };

  LineReader reader(input);
  while (auto read = reader.next()) {
    if (read->isEmpty()) continue;
    const QByteArray body = validUTF8(std::move(*read));

    std::optional<Json> id;
    bool initialize = false;
    const Json message = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (message.is_object()) {
      if (const auto found = message.find("id"); found != message.end()) id = *found;
      if (const auto method = message.find("method");
          method != message.end() && method->is_string()) {
        initialize = method->get_ref<const std::string&>() == "initialize";
      }
    }

    if (body.size() > kContactsMCPRelayMaximumLineBytes) {
      if (id) writeAll(output, encodeLocal(oversizeReply(*id)));
      continue;
    }

    std::optional<QByteArray> reply;
    if (const auto exchange = send(body, initialize)) {
      const int status = exchange->response->statusCode();
      if (status == 202) continue;
      if (status == 200 || status == 400) {
        Json answer =
            Json::parse(exchange->body.constBegin(), exchange->body.constEnd(), nullptr, false);
        const auto jsonrpc = answer.is_object() ? answer.find("jsonrpc") : answer.end();
        if (answer.is_object() && jsonrpc != answer.end() && *jsonrpc == "2.0") {
          try {
            reply = QByteArray::fromStdString(answer.dump()) + '\n';
          } catch (const Json::exception&) {}
          if (reply && initialize) {
            const auto result = answer.find("result");
            if (result != answer.end() && result->is_object()) {
              const auto version = result->find("protocolVersion");
              if (version != result->end() && version->is_string()) {
                protocolVersion = QString::fromStdString(version->get<std::string>());
              } else {
                protocolVersion.reset();
              }
            }
          }
        }
      }
    }
    if (reply) {
      writeAll(output, *reply);
    } else if (id) {
      writeAll(output, encodeLocal(failureReply(*id)));
    }
  }
}

} // namespace zentact
