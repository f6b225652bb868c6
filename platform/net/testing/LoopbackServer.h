#pragma once
// net::LoopbackServer: a small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks
// that want real sockets. It listens on a free port from construction to
// destruction; each connection is served on its own thread, with keep-alive.
//
// Answers come from the handler (200 "ok" without one). Helpers guard paths with
// Basic or Digest (RFC 7616, MD5, qop "auth") authentication before the handler
// runs. A response can trickle its body slowly or stall after its head until the
// server stops, for time-out tests. Every request is recorded.
//
// Thread-safety: every member may be called from any thread; the handler runs on
// connection threads.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

namespace net {

struct LoopbackRequest {
  QByteArray method;
  // The request target as sent ("/a/b?c").
  QByteArray target;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;

  // The first header of this name (ASCII case ignored), empty when absent.
  QByteArray header(const QByteArray& name) const;
  bool hasHeader(const QByteArray& name) const;
};

struct LoopbackResponse {
  int status = 200;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // Sends the body in pieces of this size with this many milliseconds between them.
  int chunkSize = 0;
  int chunkDelayMs = 0;
  // Sends the head, then nothing until the server stops.
  bool stallAfterHead = false;
  // Closes the connection without any answer.
  bool dropConnection = false;

  void addHeader(const QByteArray& name, const QByteArray& value) {
    headers.append(std::make_pair(name, value));
  }

  static LoopbackResponse text(int status, const QByteArray& body);
  static LoopbackResponse redirect(int status, const QByteArray& location);
};

struct LoopbackTLS {
  // Serve https with a fresh self-signed certificate for 127.0.0.1 (no system store
  // trusts it).
  bool enabled = false;
  // The newest TLS version offered, as OpenSSL's number (TLS1_2_VERSION, ...); 0: any.
  int maximumVersion = 0;
};

class LoopbackServer {
public:
  using Handler = std::function<LoopbackResponse(const LoopbackRequest&)>;

  explicit LoopbackServer(Handler handler = {}, LoopbackTLS tls = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>" (https with TLS) followed by the path.
  QString url(const QString& path = QStringLiteral("/")) const;

  // With TLS: the DER of the server's certificate.
  QByteArray certificateDer() const;

  void setHandler(Handler handler);
  // Requests whose path starts with the prefix need these credentials first.
  void requireBasic(const QByteArray& pathPrefix, const QByteArray& realm, const QByteArray& user,
                    const QByteArray& password);
  void requireDigest(const QByteArray& pathPrefix, const QByteArray& realm, const QByteArray& user,
                     const QByteArray& password);

  QList<LoopbackRequest> requests() const;
  // Connections accepted so far (keep-alive shows as fewer connections than requests).
  int connectionCount() const;

  struct State;

private:
  std::shared_ptr<State> state_;
};

} // namespace net
