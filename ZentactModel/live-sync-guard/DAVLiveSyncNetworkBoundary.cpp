#include "ZentactModel/live-sync-guard/DAVLiveSyncNetworkBoundary.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"

namespace zentact {

namespace {

bool httpsOnDefaultPort(const QString& scheme, const std::optional<int>& port) {
  return scheme == QStringLiteral("https") && (!port || *port == 443);
}

} // namespace

const QSet<QString>& DAVLiveSyncNetworkBoundary::googleServiceHosts() {
  static const QSet<QString> hosts = {
      QStringLiteral("accounts.google.com"),           QStringLiteral("calendar.google.com"),
      QStringLiteral("apidata.googleusercontent.com"), QStringLiteral("www.googleapis.com"),
      QStringLiteral("oauth2.googleapis.com"),         QStringLiteral("admin.googleapis.com"),
      QStringLiteral("people.googleapis.com"),
  };
  return hosts;
}

std::shared_ptr<DAVLiveSyncNetworkBoundary> DAVLiveSyncNetworkBoundary::makeLocal(
    const basis::Url& localOriginURL, basis::Error* error) {
  const basis::UrlComponents c = basis::UrlComponents::fromUrl(localOriginURL, true);
  const QString scheme = c.scheme().value_or(QString()).toLower();
  const QString host = c.host().value_or(QString()).toLower();
  const bool usable =
      (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
      (host == QStringLiteral("127.0.0.1") || host == QStringLiteral("localhost")) &&
      c.port().has_value() && !c.user() && !c.password();
  if (!usable) {
    if (error) {
      *error = basis::Error::withDescription(
          kErrorDomain, kUnusableOriginCode,
          QStringLiteral("A local CalDAV live boundary requires an absolute 127.0.0.1 or "
                         "localhost origin with an explicit port and no userinfo."));
    }
    return nullptr;
  }
  return std::make_shared<DAVLiveSyncNetworkBoundary>(LocalExactOrigin{scheme, host, *c.port()});
}

std::shared_ptr<DAVLiveSyncNetworkBoundary> DAVLiveSyncNetworkBoundary::iCloudHTTPSHostSuffix() {
  return std::make_shared<DAVLiveSyncNetworkBoundary>(ICloudHTTPSHostSuffix{});
}

std::shared_ptr<DAVLiveSyncNetworkBoundary> DAVLiveSyncNetworkBoundary::googleHTTPSHosts() {
  return std::make_shared<DAVLiveSyncNetworkBoundary>(GoogleHTTPSHosts{});
}

std::optional<QString> DAVLiveSyncNetworkBoundary::scopeViolationReason(
    const basis::Url& url) const {
  const basis::UrlComponents c = basis::UrlComponents::fromUrl(url, true);
  if (!c.scheme() || !c.host() || c.host()->isEmpty()) {
    return QStringLiteral("the URL is not absolute");
  }
  if (c.user() || c.password()) return QStringLiteral("URL userinfo is forbidden");
  const QString scheme = c.scheme()->toLower();
  const QString host = c.host()->toLower();
  const std::optional<int> port = c.port();
  if (const auto* local = std::get_if<LocalExactOrigin>(&policy_)) {
    if (scheme == local->scheme && host == local->host && port == local->port) return std::nullopt;
    return QStringLiteral(
        "the scheme, hostname spelling, or port differs from the exact approved "
        "origin");
  }
  if (std::holds_alternative<ICloudHTTPSHostSuffix>(policy_)) {
    if (httpsOnDefaultPort(scheme, port) &&
        (host == kICloudServiceDomain || host.endsWith(QLatin1Char('.') + kICloudServiceDomain))) {
      return std::nullopt;
    }
    return QStringLiteral("the endpoint is not an iCloud HTTPS host on port 443");
  }
  if (httpsOnDefaultPort(scheme, port) && googleServiceHosts().contains(host)) return std::nullopt;
  return QStringLiteral("the endpoint is not an approved Google HTTPS host on port 443");
}

std::optional<basis::Error> DAVLiveSyncNetworkBoundary::testOnlyValidationError(
    const net::URLRequest& request) {
  if (auto error = testOnlyValidationError(request.url())) return error;
  if (request.httpMethod().toUpper() != QStringLiteral("MOVE")) return std::nullopt;
  const std::optional<QString> header =
      request.valueForHTTPHeaderField(QStringLiteral("Destination"));
  const std::optional<basis::Url> destination =
      header ? basis::Url::fromString(*header, request.url()) : std::nullopt;
  if (!destination) {
    return recordViolation(
        QStringLiteral("Refused DAV MOVE without a resolvable Destination header."), std::nullopt);
  }
  const basis::Url absolute = destination->absoluteUrl();
  const std::optional<QString> reason = scopeViolationReason(absolute);
  if (!reason) return std::nullopt;
  const QString prefix =
      QStringLiteral("Refused DAV MOVE destination outside the live network boundary: ");
  const QString tail = QStringLiteral("; ") + *reason + QLatin1Char('.');
  return recordViolation(prefix + scopeDescription(absolute) + tail,
                         prefix + diagnosticDescription(absolute) + tail);
}

std::optional<basis::Error> DAVLiveSyncNetworkBoundary::testOnlyValidationError(
    const basis::Url& url) {
  const std::optional<QString> reason = scopeViolationReason(url);
  if (!reason) return std::nullopt;
  const QString prefix = QStringLiteral("Refused DAV URL outside the live network boundary: ");
  const QString tail = QStringLiteral("; ") + *reason + QLatin1Char('.');
  return recordViolation(prefix + scopeDescription(url) + tail,
                         prefix + diagnosticDescription(url) + tail);
}

bool DAVLiveSyncNetworkBoundary::testOnlyAllowsURLWithoutRecording(const basis::Url& url) const {
  return !scopeViolationReason(url).has_value();
}

QStringList DAVLiveSyncNetworkBoundary::testOnlyScopeViolations() const {
  std::lock_guard lock(mutex_);
  return violations_;
}

QStringList DAVLiveSyncNetworkBoundary::testOnlyDiagnosticViolations() const {
  std::lock_guard lock(mutex_);
  return diagnosticViolations_;
}

basis::Error DAVLiveSyncNetworkBoundary::recordViolation(const QString& text,
                                                         const std::optional<QString>& diagnostic) {
  const QString redacted = diagnostic.value_or(text);
  {
    std::lock_guard lock(mutex_);
    violations_.append(text);
    diagnosticViolations_.append(redacted);
  }
  logError([&] { return QStringLiteral("DAV live network boundary: ") + redacted; });
  return basis::Error::withDescription(kErrorDomain, kRefusedCode, text);
}

QString DAVLiveSyncNetworkBoundary::scopeDescription(const basis::Url& url) {
  basis::UrlComponents c = basis::UrlComponents::fromUrl(url, true);
  c.setUser(std::nullopt);
  c.setPassword(std::nullopt);
  const std::optional<QString> text = c.string();
  if (!text || text->isEmpty()) return QStringLiteral("<invalid URL>");
  return *text;
}

QString DAVLiveSyncNetworkBoundary::diagnosticDescription(const basis::Url& url) {
  const basis::UrlComponents c = basis::UrlComponents::fromUrl(url, true);
  if (!c.scheme() || !c.host() || c.host()->isEmpty()) return QStringLiteral("<redacted-url>");
  QString host = c.host()->toLower();
  if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
  QString text = c.scheme()->toLower() + QStringLiteral("://") + host;
  if (c.port()) text += QLatin1Char(':') + QString::number(*c.port());
  return text + QStringLiteral("/<redacted-path>");
}

} // namespace zentact
