#include "ContactsMCPHTTP/ContactsMCPService.h"

#include "basis/bundle/Bundle.h"
#include "basis/core/Error.h"

#include <QFile>

#include <openssl/crypto.h>

namespace zentact {

namespace {

const QString kErrorDomain = QStringLiteral("ContactsMCPError");

ContactsHTTPReply bare(int status, ContactsHTTPHeaders headers = {}) {
  return ContactsHTTPReply{status, std::move(headers), {}};
}

// The values of every header line named `name` (any case), in order.
QList<QByteArray> values(const ContactsHTTPRequestHead& head, const char* name) {
  QList<QByteArray> found;
  for (const auto& [key, value] : head.headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) found.append(value);
  }
  return found;
}

void catalogLocator() {}

} // namespace

QString contactsMCPErrorDescription(ContactsMCPError error) {
  switch (error) {
    case ContactsMCPError::unavailable:
      return QStringLiteral("The Zentact automation endpoint is unavailable.");
    case ContactsMCPError::invalidProxy:
      return QStringLiteral("Enter an HTTPS address ending in /mcp.");
  }
  return {};
}

void throwContactsMCPError(ContactsMCPError error) {
  throw basis::ErrorException(basis::Error::withDescription(
      kErrorDomain, static_cast<long long>(error), contactsMCPErrorDescription(error)));
}

QByteArray contactsHTTPReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 413:
      return "Payload Too Large";
    case 415:
      return "Unsupported Media Type";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    default:
      return {};
  }
}

std::shared_ptr<ContactsMCPService> ContactsMCPService::create(const QString& accessKey,
                                                               std::optional<QUrl> publicEndpoint,
                                                               std::function<void()> observed,
                                                               Respond respond) {
  if (accessKey.isEmpty()) throwContactsMCPError(ContactsMCPError::unavailable);
  return std::shared_ptr<ContactsMCPService>(new ContactsMCPService(
      accessKey.toUtf8(), std::move(publicEndpoint), std::move(observed), std::move(respond)));
}

ContactsMCPService::ContactsMCPService(QByteArray accessKey, std::optional<QUrl> publicEndpoint,
                                       std::function<void()> observed, Respond respond)
    : accessKey_(std::move(accessKey)),
      publicEndpoint_(std::move(publicEndpoint)),
      observed_(std::move(observed)),
      respond_(std::move(respond)) {}

QByteArray ContactsMCPService::publicOrigin() const {
  if (!publicEndpoint_) return {};
  QUrl origin = *publicEndpoint_;
  origin.setPath(QString());
  return origin.toString(QUrl::FullyEncoded).toUtf8().toLower();
}

std::optional<ContactsHTTPReply> ContactsMCPService::refusal(const ContactsHTTPRequestHead& head,
                                                             quint16 port) const {
  if (head.target != "/mcp") return bare(404);

  const QByteArray p = QByteArray::number(port);
  const QByteArray loopbackHosts[] = {"127.0.0.1:" + p, "localhost:" + p};
  const QByteArray origin = publicOrigin();
  const auto hosts = values(head, "host");
  if (hosts.size() != 1) return bare(403);
  const QByteArray host = hosts.front().toLower();
  const bool loopbackHost = host == loopbackHosts[0] || host == loopbackHosts[1];
  if (!loopbackHost && (origin.isEmpty() || "https://" + host != origin)) return bare(403);

  const auto origins = values(head, "origin");
  if (origins.size() > 1) return bare(403);
  if (origins.size() == 1) {
    const QByteArray value = origins.front().toLower();
    const bool allowed = value == "http://" + loopbackHosts[0] ||
                         value == "http://" + loopbackHosts[1] ||
                         (!origin.isEmpty() && value == origin);
    if (!allowed) return bare(403);
  }

  const auto authorizations = values(head, "authorization");
  if (authorizations.size() != 1 || !isAuthorized(authorizations.front())) {
    return bare(401, {{"WWW-Authenticate", "Bearer realm=\"Zentact\""}});
  }

  if (head.method != "POST") return bare(405, {{"Allow", "POST"}});

  const auto types = values(head, "content-type");
  if (types.size() != 1) return bare(415);
  QByteArray first;
  for (const QByteArray& piece : types.front().split(';')) {
    if (!piece.isEmpty()) {
      first = piece;
      break;
    }
  }
  qsizetype begin = 0, end = first.size();
  while (begin < end && (first[begin] == ' ' || first[begin] == '\t')) ++begin;
  while (end > begin && (first[end - 1] == ' ' || first[end - 1] == '\t')) --end;
  if (first.mid(begin, end - begin).toLower() != "application/json") return bare(415);
  return std::nullopt;
}

void ContactsMCPService::handle(const ContactsHTTPRequestHead& head, quint16 port,
                                const QByteArray& body,
                                std::function<void(ContactsHTTPReply)> done) {
  if (!active_) return done(bare(503));
  if (auto refused = refusal(head, port)) return done(std::move(*refused));

  if (observed_) observed_();
  const std::uint64_t id = nextCall_++;
  QStringList versions;
  for (const QByteArray& value : values(head, "mcp-protocol-version")) {
    versions.append(QString::fromUtf8(value));
  }
  std::stop_source& source = calls_[id];
  auto self = shared_from_this();
  respond_(
      body, versions, source.get_token(),
      [self, id, done = std::move(done)](int status, std::optional<QByteArray> answer) {
        self->calls_.erase(id);
        if (!answer) return done(bare(status));
        if (answer->size() > kContactsMCPMaximumBodyBytes) return done(bare(413));
        done(ContactsHTTPReply{status, {{"Content-Type", "application/json"}}, std::move(*answer)});
      });
}

bool ContactsMCPService::isAuthorized(const QByteArray& value) const {
  qsizetype start = 0;
  while (start < value.size() && value[start] == ' ') ++start;
  const qsizetype space = value.indexOf(' ', start);
  if (space < 0) return false;
  const QByteArray scheme = value.mid(start, space - start);
  const QByteArray token = value.mid(space + 1);
  if (token.isEmpty() || scheme.toLower() != "bearer") return false;
  if (token.size() != accessKey_.size()) return false;
  return CRYPTO_memcmp(token.constData(), accessKey_.constData(),
                       static_cast<std::size_t>(token.size())) == 0;
}

void ContactsMCPService::update(const QString& accessKey, std::optional<QUrl> publicEndpoint) {
  cancelAll();
  accessKey_ = accessKey.toUtf8();
  publicEndpoint_ = std::move(publicEndpoint);
}

void ContactsMCPService::cancelAll() {
  for (auto& [id, source] : calls_) source.request_stop();
}

void ContactsMCPService::deactivate() {
  active_ = false;
  cancelAll();
}

std::optional<QUrl> ContactsMCPService::validatedPublicEndpoint(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QUrl url(trimmed, QUrl::StrictMode);
  const auto invalid = [] { throwContactsMCPError(ContactsMCPError::invalidProxy); };
  if (!url.isValid() || url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0)
    invalid();
  if (url.host().isEmpty()) invalid();
  // QUrl keeps an empty user info, query or fragment apart from an absent one only in
  // the text, so look at the authority too.
  if (!url.userInfo().isEmpty() || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')) ||
      url.hasQuery() || url.hasFragment())
    invalid();
  if (!url.path(QUrl::FullyEncoded).endsWith(QStringLiteral("/mcp"))) invalid();
  if (url.port() == 0 || url.port() > 65535) invalid();
  QUrl normal = url;
  normal.setScheme(QStringLiteral("https"));
  normal.setHost(url.host().toLower());
  if (url.port() == 443) normal.setPort(-1);
  if (!normal.isValid()) invalid();
  return normal;
}

QByteArray loadContactsMCPToolMetadata() {
  const auto bundle =
      basis::Bundle::moduleBundle(QStringLiteral("ContactsMCP_ContactsMCPHTTP.bundle"),
                                  reinterpret_cast<const void*>(&catalogLocator));
  if (!bundle) throwContactsMCPError(ContactsMCPError::unavailable);
  QFile file(bundle->bundlePath() + QStringLiteral("/tool-metadata.json"));
  if (!file.exists()) throwContactsMCPError(ContactsMCPError::unavailable);
  if (!file.open(QIODevice::ReadOnly)) {
    throw basis::ErrorException(basis::Error::withDescription(QStringLiteral("NSCocoaErrorDomain"),
                                                              256, file.errorString()));
  }
  return file.readAll();
}

} // namespace zentact
