// The libcurl transport: one network thread drives a multi handle for every exchange.
//
// Commands (start, cancel, trust evaluation) are queued under a mutex and the thread
// is woken with curl_multi_wakeup; only the network thread touches easy handles. The
// thread never logs: request headers may carry credentials and cookies.

#include "net/session/Transport.h"

#include "net/http/URLError.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QFile>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace net {

namespace {

// Maps a libcurl result to the URL error domain.
long long urlErrorCode(CURLcode code, long osErrno) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return URLError::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return URLError::CannotFindHost;
    case CURLE_COULDNT_CONNECT:
      return (osErrno == ENETUNREACH || osErrno == ENETDOWN) ? URLError::NotConnectedToInternet
                                                             : URLError::CannotConnectToHost;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return URLError::NetworkConnectionLost;
    case CURLE_URL_MALFORMAT:
      return URLError::BadURL;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return URLError::UnsupportedURL;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return URLError::ServerCertificateUntrusted;
    case CURLE_SSL_CERTPROBLEM:
      return URLError::ClientCertificateRejected;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_USE_SSL_FAILED:
      return URLError::SecureConnectionFailed;
    case CURLE_READ_ERROR:
      return URLError::FileDoesNotExist;
    default:
      return URLError::Unknown;
  }
}

long curlTLS(TLSVersion v) {
  switch (v) {
    case TLSVersion::TLS10:
      return CURL_SSLVERSION_TLSv1_0;
    case TLSVersion::TLS11:
      return CURL_SSLVERSION_TLSv1_1;
    case TLSVersion::TLS12:
      return CURL_SSLVERSION_TLSv1_2;
    case TLSVersion::TLS13:
      return CURL_SSLVERSION_TLSv1_3;
    case TLSVersion::Default:
      break;
  }
  return CURL_SSLVERSION_DEFAULT;
}

unsigned long curlAuth(AuthScheme s) {
  switch (s) {
    case AuthScheme::Basic:
      return CURLAUTH_BASIC;
    case AuthScheme::Digest:
      return CURLAUTH_DIGEST;
    case AuthScheme::NTLM:
      return CURLAUTH_NTLM;
    case AuthScheme::Negotiate:
      return CURLAUTH_NEGOTIATE;
    case AuthScheme::Bearer:
      return CURLAUTH_BEARER;
    default:
      return CURLAUTH_ANY;
  }
}

QByteArray derOf(X509* cert) {
  unsigned char* der = nullptr;
  const int len = i2d_X509(cert, &der);
  if (len <= 0) return {};
  QByteArray out(reinterpret_cast<const char*>(der), len);
  OPENSSL_free(der);
  return out;
}

int exIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// What the TLS verification of one handle decides and records.
struct TlsCheck {
  // Accept exactly this leaf certificate (SHA-256 of its DER), whatever the store says.
  QByteArray pin;
  // Evaluation only: record the verdict, let the handshake finish.
  bool recordOnly = false;
  QString firstError;
  // Evaluation only: the chain as verified, the server's own certificate first.
  QList<QByteArray> chain;
  X509* leaf = nullptr;

  ~TlsCheck() {
    if (leaf) X509_free(leaf);
  }
};

int verifyCallback(int preverifyOk, X509_STORE_CTX* store) {
  SSL* ssl =
      static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* check = static_cast<TlsCheck*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), exIndex()));
  if (!check) return preverifyOk;
  const int depth = X509_STORE_CTX_get_error_depth(store);
  if (check->recordOnly) {
    if (depth == 0 && !check->leaf) {
      if (STACK_OF(X509)* chain = X509_STORE_CTX_get1_chain(store)) {
        for (int i = 0; i < sk_X509_num(chain); ++i)
          check->chain.append(derOf(sk_X509_value(chain, i)));
        sk_X509_pop_free(chain, X509_free);
      }
      if (X509* leaf = X509_STORE_CTX_get_current_cert(store)) {
        X509_up_ref(leaf);
        check->leaf = leaf;
        if (check->chain.isEmpty()) check->chain.append(derOf(leaf));
      }
    }
    if (!preverifyOk && check->firstError.isEmpty())
      check->firstError =
          QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(store)));
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  // Pinned: the chain above the leaf does not matter; the leaf must be the approved one.
  if (depth > 0) {
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  X509* leaf = X509_STORE_CTX_get_current_cert(store);
  unsigned char md[32];
  unsigned int mdLen = 0;
  if (leaf && X509_digest(leaf, EVP_sha256(), md, &mdLen) == 1 &&
      QByteArray(reinterpret_cast<const char*>(md), int(mdLen)) == check->pin) {
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  return 0;
}

CURLcode sslContextCallback(CURL*, void* sslCtx, void* userData) {
  auto* ctx = static_cast<SSL_CTX*>(sslCtx);
  SSL_CTX_set_ex_data(ctx, exIndex(), userData);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, verifyCallback);
  return CURLE_OK;
}

struct Exchange {
  Transport::ExchangeId id = 0;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::shared_ptr<TransportSink> sink;
  QString url;
  // Request body.
  QByteArray body;
  std::unique_ptr<QFile> bodyFile;
  qint64 bodyOffset = 0;
  // The header block of the answer being read; a new status line starts a new one
  // (interim answers and authentication rounds are dropped that way).
  HTTPHeaders headers;
  bool headCommitted = false;
  int blockStatus = 0;
  bool sendsCredentials = false;
  curl_off_t lastUp = 0, lastDown = 0;
  std::unique_ptr<TlsCheck> tls;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Trust evaluation only.
  Transport::TrustCallback trustCallback;
  QString host;

  ~Exchange() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }

  void commitHead() {
    if (headCommitted) return;
    headCommitted = true;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    sink->didReceiveResponse(int(status), headers);
  }
};

size_t onWrite(char* data, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const size_t n = size * count;
  ex->commitHead();
  ex->sink->didReceiveData(QByteArray(data, qsizetype(n)));
  return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const size_t n = size * count;
  const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
  if (line.startsWith("HTTP/")) {
    ex->headers = HTTPHeaders();
    ex->blockStatus = line.split(' ').value(1).toInt();
  } else if (line.isEmpty()) {
    // The end of a header block. A final answer is reported now, before its body
    // (which may be slow); a 401/407 while curl holds credentials may be a round of
    // its Digest/NTLM handshake and waits for its body or its end instead.
    const bool authRound =
        (ex->blockStatus == 401 || ex->blockStatus == 407) && ex->sendsCredentials;
    if (ex->blockStatus >= 200 && !authRound) ex->commitHead();
  } else {
    const qsizetype colon = line.indexOf(':');
    if ((data[0] == ' ' || data[0] == '\t') && !ex->headers.isEmpty()) {
      // An obsolete folded line continues the previous field.
      auto fields = ex->headers.fields();
      const auto last = fields.last();
      ex->headers.remove(last.first);
      for (qsizetype i = 0; i + 1 < fields.size(); ++i)
        if (fields[i].first.compare(last.first, Qt::CaseInsensitive) == 0)
          ex->headers.add(fields[i].first, fields[i].second);
      ex->headers.add(last.first, last.second + QLatin1Char(' ') + QString::fromLatin1(line));
    } else if (colon > 0) {
      ex->headers.add(QString::fromLatin1(line.left(colon).trimmed()),
                      QString::fromLatin1(line.mid(colon + 1).trimmed()));
    }
  }
  return n;
}

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const qint64 max = qint64(size * count);
  if (ex->bodyFile) {
    const qint64 got = ex->bodyFile->read(buffer, max);
    if (got < 0) return CURL_READFUNC_ABORT;
    return size_t(got);
  }
  const qint64 left = ex->body.size() - ex->bodyOffset;
  const qint64 n = std::min(left, max);
  memcpy(buffer, ex->body.constData() + ex->bodyOffset, size_t(n));
  ex->bodyOffset += n;
  return size_t(n);
}

// A body is read again when an authentication round (Digest, NTLM) sends it anew.
int onSeek(void* user, curl_off_t offset, int origin) {
  auto* ex = static_cast<Exchange*>(user);
  if (origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
  if (ex->bodyFile) return ex->bodyFile->seek(offset) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
  if (offset < 0 || offset > ex->body.size()) return CURL_SEEKFUNC_FAIL;
  ex->bodyOffset = offset;
  return CURL_SEEKFUNC_OK;
}

int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* ex = static_cast<Exchange*>(user);
  if (dlnow != ex->lastDown || ulnow != ex->lastUp) {
    ex->lastDown = dlnow;
    ex->lastUp = ulnow;
    if (ex->sink) ex->sink->didMakeProgress();
  }
  return 0;
}

class CurlTransport final : public Transport, public std::enable_shared_from_this<CurlTransport> {
public:
  CurlTransport() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 16L);
    thread_ = std::thread([this] { run(); });
  }

  ~CurlTransport() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    for (auto& [id, ex] : exchanges_) curl_multi_remove_handle(multi_, ex->easy);
    exchanges_.clear();
    curl_multi_cleanup(multi_);
  }

  ExchangeId start(TransportRequest request, std::shared_ptr<TransportSink> sink) override {
    const ExchangeId id = nextId_++;
    post([this, id, request = std::move(request), sink = std::move(sink)]() mutable {
      add(id, std::move(request), std::move(sink));
    });
    return id;
  }

  void cancel(ExchangeId id) override {
    post([this, id] { remove(id); });
  }

  void evaluateServerTrust(const basis::Url& url, TLSVersion minimum,
                           TrustCallback callback) override {
    const ExchangeId id = nextId_++;
    post([this, id, url, minimum, callback = std::move(callback)]() mutable {
      addTrustCheck(id, url, minimum, std::move(callback));
    });
  }

private:
  void post(std::function<void()> command) {
    {
      std::lock_guard lock(mutex_);
      commands_.push_back(std::move(command));
    }
    curl_multi_wakeup(multi_);
  }

  void run() {
    while (true) {
      std::vector<std::function<void()>> commands;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        commands.swap(commands_);
      }
      for (auto& c : commands) c();
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        ExchangeId id = 0;
        char* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        id = ExchangeId(reinterpret_cast<quintptr>(priv));
        done(id, msg->data.result);
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  void common(Exchange& ex, const basis::Url& url, TLSVersion tls) {
    CURL* e = ex.easy;
    const QByteArray urlBytes = url.absoluteString().toUtf8();
    curl_easy_setopt(e, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(quintptr(ex.id)));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, ex.errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Loopback never goes through a proxy from the environment.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_SSLVERSION, curlTLS(tls));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  }

  void add(ExchangeId id, TransportRequest treq, std::shared_ptr<TransportSink> sink) {
    auto ex = std::make_unique<Exchange>();
    ex->id = id;
    ex->easy = curl_easy_init();
    ex->sink = std::move(sink);
    const URLRequest& req = treq.request;
    ex->url = req.url().absoluteString();
    CURL* e = ex->easy;
    common(*ex, req.url(), req.minimumTLSVersion());
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // The idle time-out is the session's (on basis::Clock); curl only bounds connecting.
    const double timeout = req.timeoutInterval();
    if (timeout > 0) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(timeout * 1000));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, ex.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, ex.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, ex.get());

    const QByteArray method = req.httpMethod().toLatin1();
    const bool hasBody = req.httpBody() || req.httpBodyFile();
    if (hasBody) {
      qint64 size = 0;
      if (req.httpBody()) {
        ex->body = *req.httpBody();
        size = ex->body.size();
      } else {
        ex->bodyFile = std::make_unique<QFile>(*req.httpBodyFile());
        if (!ex->bodyFile->open(QIODevice::ReadOnly)) {
          ex->sink->didComplete(makeURLError(URLError::FileDoesNotExist, ex->url));
          return;
        }
        size = ex->bodyFile->size();
      }
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(size));
      curl_easy_setopt(e, CURLOPT_READFUNCTION, onRead);
      curl_easy_setopt(e, CURLOPT_READDATA, ex.get());
      curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, onSeek);
      curl_easy_setopt(e, CURLOPT_SEEKDATA, ex.get());
      if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.constData());
    } else if (method == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    for (const auto& [name, value] : req.headers().fields()) {
      const QByteArray line =
          name.toLatin1() + (value.isEmpty() ? QByteArray(";") : ": " + value.toUtf8());
      ex->headerList = curl_slist_append(ex->headerList, line.constData());
    }
    // curl's own additions the caller did not ask for.
    if (!req.headers().contains(QStringLiteral("Expect")))
      ex->headerList = curl_slist_append(ex->headerList, "Expect:");
    if (hasBody && !req.headers().contains(QStringLiteral("Content-Type")))
      ex->headerList = curl_slist_append(ex->headerList, "Content-Type:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, ex->headerList);

    if (treq.credential) {
      ex->sendsCredentials = true;
      const Credential& c = *treq.credential;
      if (c.kind() == Credential::Kind::Bearer) {
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, CURLAUTH_BEARER);
        curl_easy_setopt(e, CURLOPT_XOAUTH2_BEARER, c.secret().toUtf8().constData());
      } else if (treq.proxyCredential) {
        curl_easy_setopt(e, CURLOPT_PROXYAUTH, curlAuth(treq.credentialScheme));
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, c.user().toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, c.secret().toUtf8().constData());
      } else {
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, curlAuth(treq.credentialScheme));
        curl_easy_setopt(e, CURLOPT_USERNAME, c.user().toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_PASSWORD, c.secret().toUtf8().constData());
      }
    }
    if (treq.pinnedCertificateSha256) {
      ex->tls = std::make_unique<TlsCheck>();
      ex->tls->pin = *treq.pinnedCertificateSha256;
      // The approved certificate stands for this host; a pinned connection is never
      // shared with or resumed by unpinned requests.
      curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 0L);
      curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, sslContextCallback);
      curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, ex->tls.get());
      curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
      curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
      curl_easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    }
    curl_multi_add_handle(multi_, e);
    exchanges_.emplace(id, std::move(ex));
  }

  void addTrustCheck(ExchangeId id, const basis::Url& url, TLSVersion minimum,
                     TrustCallback callback) {
    auto ex = std::make_unique<Exchange>();
    ex->id = id;
    ex->easy = curl_easy_init();
    ex->trustCallback = std::move(callback);
    ex->host = url.host().value_or(QString());
    ex->url = url.absoluteString();
    common(*ex, url, minimum);
    ex->tls = std::make_unique<TlsCheck>();
    ex->tls->recordOnly = true;
    CURL* e = ex->easy;
    curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, 60000L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 0L); // checked below, against the chain
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, sslContextCallback);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, ex->tls.get());
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_multi_add_handle(multi_, e);
    exchanges_.emplace(id, std::move(ex));
  }

  void remove(ExchangeId id) {
    auto it = exchanges_.find(id);
    if (it == exchanges_.end()) return;
    curl_multi_remove_handle(multi_, it->second->easy);
    exchanges_.erase(it);
  }

  void done(ExchangeId id, CURLcode result) {
    auto it = exchanges_.find(id);
    if (it == exchanges_.end()) return;
    std::unique_ptr<Exchange> ex = std::move(it->second);
    exchanges_.erase(it);
    if (ex->trustCallback) finishTrustCheck(*ex, result);
    curl_multi_remove_handle(multi_, ex->easy);
    if (ex->trustCallback) return;
    if (result == CURLE_OK) {
      ex->commitHead();
      ex->sink->didComplete(std::nullopt);
      return;
    }
    ex->sink->didComplete(failure(*ex, result));
  }

  static basis::Error failure(Exchange& ex, CURLcode result) {
    long osErrno = 0;
    curl_easy_getinfo(ex.easy, CURLINFO_OS_ERRNO, &osErrno);
    return makeURLError(
        urlErrorCode(result, osErrno), ex.url, int(result),
        QString::fromUtf8(ex.errorBuffer[0] ? ex.errorBuffer : curl_easy_strerror(result)));
  }

  void finishTrustCheck(Exchange& ex, CURLcode result) {
    if (result != CURLE_OK) return ex.trustCallback(std::nullopt, failure(ex, result));
    ServerTrust trust;
    trust.certificateChain = ex.tls->chain;
    if (X509* leaf = ex.tls->leaf) {
      const QByteArray host = ex.host.toUtf8();
      const bool nameOk =
          X509_check_host(leaf, host.constData(), size_t(host.size()), 0, nullptr) == 1 ||
          X509_check_ip_asc(leaf, host.constData(), 0) == 1;
      if (!nameOk && ex.tls->firstError.isEmpty())
        ex.tls->firstError = QStringLiteral("certificate does not match host name");
    }
    if (trust.certificateChain.isEmpty() && ex.tls->firstError.isEmpty())
      ex.tls->firstError = QStringLiteral("no certificate presented");
    trust.evaluationError = ex.tls->firstError;
    trust.trustedBySystem = trust.evaluationError.isEmpty();
    ex.trustCallback(trust, std::nullopt);
  }

  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::function<void()>> commands_;
  bool stopping_ = false;
  std::atomic<ExchangeId> nextId_{1};
  // Network thread only.
  std::map<ExchangeId, std::unique_ptr<Exchange>> exchanges_;
};

} // namespace

std::shared_ptr<Transport> sharedCurlTransport() {
  // Never destroyed: the network thread must outlive every session, static ones too.
  static auto* shared = new std::shared_ptr<Transport>(std::make_shared<CurlTransport>());
  return *shared;
}

} // namespace net
