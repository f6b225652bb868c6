#include "net/testing/LoopbackServer.h"

#include "basis/core/Error.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <QCryptographicHash>
#include <QDateTime>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace net {

QByteArray LoopbackRequest::header(const QByteArray& name) const {
  for (const auto& [n, v] : headers)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

bool LoopbackRequest::hasHeader(const QByteArray& name) const {
  for (const auto& h : headers)
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

LoopbackResponse LoopbackResponse::text(int status, const QByteArray& body) {
  LoopbackResponse r;
  r.status = status;
  r.addHeader("Content-Type", "text/plain; charset=utf-8");
  r.body = body;
  return r;
}

LoopbackResponse LoopbackResponse::redirect(int status, const QByteArray& location) {
  LoopbackResponse r = text(status, "moved");
  r.addHeader("Location", location);
  return r;
}

namespace {

struct Guard {
  bool digest = false;
  QByteArray prefix, realm, user, password;
};

QByteArray md5Hex(const QByteArray& s) {
  return QCryptographicHash::hash(s, QCryptographicHash::Md5).toHex();
}

// The parameters of a Digest or Basic Authorization value.
QList<std::pair<QByteArray, QByteArray>> authParams(const QByteArray& v) {
  QList<std::pair<QByteArray, QByteArray>> out;
  qsizetype i = v.indexOf(' ');
  while (i >= 0 && i < v.size()) {
    while (i < v.size() && (v[i] == ' ' || v[i] == ',')) ++i;
    const qsizetype eq = v.indexOf('=', i);
    if (eq < 0) break;
    const QByteArray name = v.mid(i, eq - i).trimmed().toLower();
    i = eq + 1;
    QByteArray value;
    if (i < v.size() && v[i] == '"') {
      const qsizetype end = v.indexOf('"', i + 1);
      value = v.mid(i + 1, (end < 0 ? v.size() : end) - i - 1);
      i = end < 0 ? v.size() : end + 1;
    } else {
      const qsizetype end = v.indexOf(',', i);
      value = v.mid(i, (end < 0 ? v.size() : end) - i).trimmed();
      i = end < 0 ? v.size() : end;
    }
    out.append({name, value});
  }
  return out;
}

QByteArray param(const QList<std::pair<QByteArray, QByteArray>>& ps, const QByteArray& name) {
  for (const auto& [n, v] : ps)
    if (n == name) return v;
  return {};
}

bool authorized(const Guard& g, const LoopbackRequest& req) {
  const QByteArray auth = req.header("Authorization");
  if (!g.digest) {
    if (!auth.startsWith("Basic ")) return false;
    return QByteArray::fromBase64(auth.mid(6).trimmed()) == g.user + ':' + g.password;
  }
  if (!auth.startsWith("Digest ")) return false;
  const auto ps = authParams(auth);
  if (param(ps, "username") != g.user || param(ps, "realm") != g.realm ||
      param(ps, "nonce").isEmpty())
    return false;
  const QByteArray ha1 = md5Hex(g.user + ':' + g.realm + ':' + g.password);
  const QByteArray ha2 = md5Hex(req.method + ':' + param(ps, "uri"));
  const QByteArray expected = param(ps, "qop") == "auth"
                                  ? md5Hex(ha1 + ':' + param(ps, "nonce") + ':' + param(ps, "nc") +
                                           ':' + param(ps, "cnonce") + ":auth:" + ha2)
                                  : md5Hex(ha1 + ':' + param(ps, "nonce") + ':' + ha2);
  return param(ps, "response") == expected && req.target == param(ps, "uri");
}

// One accepted connection, plain or TLS.
struct Connection {
  int fd = -1;
  SSL* ssl = nullptr;

  ~Connection() {
    if (ssl) SSL_free(ssl);
  }
  // Bytes already decrypted wait inside OpenSSL, where poll() cannot see them.
  bool pending() const { return ssl && SSL_pending(ssl) > 0; }
  ssize_t receive(char* buffer, size_t size) {
    if (!ssl) return ::recv(fd, buffer, size, 0);
    const int n = SSL_read(ssl, buffer, int(size));
    return n > 0 ? n : -1;
  }
  bool sendAll(const char* data, qsizetype size) {
    while (size > 0) {
      const ssize_t n =
          ssl ? SSL_write(ssl, data, int(size)) : ::send(fd, data, size_t(size), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= n;
    }
    return true;
  }
};

// A self-signed certificate for 127.0.0.1, made fresh for each server.
std::pair<EVP_PKEY*, X509*> makeCertificate() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert),
                   long(QDateTime::currentMSecsSinceEpoch() % 1000000007));
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  if (X509_EXTENSION* san =
          X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1")) {
    X509_add_ext(cert, san, -1);
    X509_EXTENSION_free(san);
  }
  X509_sign(cert, key, EVP_sha256());
  return {key, cert};
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 207:
      return "Multi-Status";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 407:
      return "Proxy Authentication Required";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

} // namespace

struct LoopbackServer::State {
  SSL_CTX* tls = nullptr;
  QByteArray certificateDer;
  int listenFd = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::thread acceptThread;
  mutable std::mutex mutex;
  std::condition_variable stopped;
  Handler handler;
  QList<Guard> guards;
  QList<LoopbackRequest> requests;
  std::vector<std::thread> connections;
  std::vector<int> fds;
  int connectionCount = 0;
  std::atomic<int> nonceCounter{0};

  void acceptLoop() {
    while (!stopping) {
      pollfd p{listenFd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const int fd = ::accept(listenFd, nullptr, nullptr);
      if (fd < 0) continue;
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard lock(mutex);
      ++connectionCount;
      fds.push_back(fd);
      connections.emplace_back([this, fd] {
        Connection c{fd, nullptr};
        if (tls) {
          c.ssl = SSL_new(tls);
          SSL_set_fd(c.ssl, fd);
          if (SSL_accept(c.ssl) != 1) {
            ::shutdown(fd, SHUT_RDWR);
            return;
          }
        }
        serve(c);
      });
    }
  }

  // Reads until the buffer holds a whole request; false when the peer left.
  bool readRequest(Connection& c, QByteArray& buffer, LoopbackRequest& req) {
    char chunk[16384];
    while (true) {
      const qsizetype end = buffer.indexOf("\r\n\r\n");
      if (end >= 0) {
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        if (first.size() < 2) return false;
        req.method = first[0];
        req.target = first[1];
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
          const QByteArray line = lines[i].trimmed();
          const qsizetype colon = line.indexOf(':');
          if (colon <= 0) continue;
          req.headers.append(
              std::make_pair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
        }
        length = req.header("Content-Length").toLongLong();
        while (buffer.size() < end + 4 + length) {
          const ssize_t n = c.receive(chunk, sizeof chunk);
          if (n <= 0) return false;
          buffer.append(chunk, n);
        }
        req.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        return true;
      }
      pollfd p{c.fd, POLLIN, 0};
      const int ready = c.pending() ? 1 : ::poll(&p, 1, 100);
      if (stopping) return false;
      if (ready <= 0) continue;
      const ssize_t n = c.receive(chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer.append(chunk, n);
    }
  }

  LoopbackResponse answer(const LoopbackRequest& req) {
    Handler h;
    QList<Guard> gs;
    {
      std::lock_guard lock(mutex);
      requests.append(req);
      h = handler;
      gs = guards;
    }
    for (const Guard& g : gs) {
      if (!req.target.startsWith(g.prefix) || authorized(g, req)) continue;
      LoopbackResponse r = LoopbackResponse::text(401, "authentication required");
      if (g.digest) {
        const QByteArray nonce = md5Hex(QByteArray::number(++nonceCounter) + "loopback");
        r.addHeader("WWW-Authenticate", "Digest realm=\"" + g.realm + "\", qop=\"auth\", nonce=\"" +
                                            nonce + "\", algorithm=MD5");
      } else {
        r.addHeader("WWW-Authenticate", "Basic realm=\"" + g.realm + "\"");
      }
      return r;
    }
    return h ? h(req) : LoopbackResponse::text(200, "ok");
  }

  // Waits up to ms, returning early when the server stops; false once it has.
  bool pause(int ms) {
    std::unique_lock lock(mutex);
    return !stopped.wait_for(lock, std::chrono::milliseconds(ms),
                             [this] { return stopping.load(); });
  }

  void serve(Connection& c) {
    QByteArray buffer;
    while (!stopping) {
      LoopbackRequest req;
      if (!readRequest(c, buffer, req)) break;
      const LoopbackResponse r = answer(req);
      if (r.dropConnection) break;
      QByteArray head =
          "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reason(r.status) + "\r\n";
      for (const auto& [n, v] : r.headers) head += n + ": " + v + "\r\n";
      const bool noBody = req.method == "HEAD" || r.status == 204 || r.status == 304;
      head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n\r\n";
      if (!c.sendAll(head.constData(), head.size())) break;
      if (r.stallAfterHead) {
        while (pause(1000)) {}
        break;
      }
      if (noBody) continue;
      if (r.chunkSize > 0) {
        bool ok = true;
        for (qsizetype i = 0; ok && i < r.body.size(); i += r.chunkSize) {
          if (i > 0 && !pause(r.chunkDelayMs))
            ok = false;
          else
            ok = c.sendAll(r.body.constData() + i,
                           std::min<qsizetype>(r.chunkSize, r.body.size() - i));
        }
        if (!ok) break;
      } else if (!c.sendAll(r.body.constData(), r.body.size())) {
        break;
      }
    }
    ::shutdown(c.fd, SHUT_RDWR);
  }
};

LoopbackServer::LoopbackServer(Handler handler, LoopbackTLS tls)
    : state_(std::make_shared<State>()) {
  state_->handler = std::move(handler);
  if (tls.enabled) {
    // A client that leaves mid-answer must not end the test process.
    ::signal(SIGPIPE, SIG_IGN);
    auto [key, cert] = makeCertificate();
    state_->tls = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(state_->tls, cert);
    SSL_CTX_use_PrivateKey(state_->tls, key);
    if (tls.maximumVersion) SSL_CTX_set_max_proto_version(state_->tls, tls.maximumVersion);
    unsigned char* der = nullptr;
    const int len = i2d_X509(cert, &der);
    state_->certificateDer = QByteArray(reinterpret_cast<const char*>(der), len);
    OPENSSL_free(der);
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  state_->listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  ::setsockopt(state_->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(state_->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(state_->listenFd, 128) != 0)
    throw basis::Exception(QStringLiteral("LoopbackServer: cannot listen on 127.0.0.1"));
  socklen_t len = sizeof addr;
  ::getsockname(state_->listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
  state_->port = ntohs(addr.sin_port);
  state_->acceptThread = std::thread([s = state_.get()] { s->acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->stopped.notify_all();
  state_->acceptThread.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(state_->mutex);
    threads.swap(state_->connections);
  }
  for (auto& t : threads) t.join();
  for (int fd : state_->fds) ::close(fd);
  ::close(state_->listenFd);
  if (state_->tls) SSL_CTX_free(state_->tls);
}

QByteArray LoopbackServer::certificateDer() const {
  return state_->certificateDer;
}

int LoopbackServer::port() const {
  return state_->port;
}

QString LoopbackServer::url(const QString& path) const {
  return (state_->tls ? QStringLiteral("https://127.0.0.1:")
                      : QStringLiteral("http://127.0.0.1:")) +
         QString::number(state_->port) + path;
}

void LoopbackServer::setHandler(Handler handler) {
  std::lock_guard lock(state_->mutex);
  state_->handler = std::move(handler);
}

void LoopbackServer::requireBasic(const QByteArray& prefix, const QByteArray& realm,
                                  const QByteArray& user, const QByteArray& password) {
  std::lock_guard lock(state_->mutex);
  state_->guards.append(Guard{false, prefix, realm, user, password});
}

void LoopbackServer::requireDigest(const QByteArray& prefix, const QByteArray& realm,
                                   const QByteArray& user, const QByteArray& password) {
  std::lock_guard lock(state_->mutex);
  state_->guards.append(Guard{true, prefix, realm, user, password});
}

QList<LoopbackRequest> LoopbackServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

int LoopbackServer::connectionCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->connectionCount;
}

} // namespace net
