#pragma once
// DAVLiveSyncNetworkBoundary: the test-mode gate on the network origin of every request a
// sync client is about to send in a live run. It judges only the origin (scheme, host,
// port, user information) of the request URL and, for MOVE, of its destination; which
// resources may change is the mutation authorities' business. A refusal is answered as
// an error (code 1) and kept in two lists, one with the full URL and one redacted to its
// origin; only the redacted form is ever logged. The boundary never changes or sends a
// request.
//
// Thread-safety: any thread; the violation lists are guarded by one lock.

#include "basis/core/Error.h"
#include "basis/url/Url.h"
#include "net/http/URLRequest.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace zentact {

class DAVLiveSyncNetworkBoundary {
public:
  inline static const QString kErrorDomain =
      QStringLiteral("com.ostrel.VantoModel.DAVLiveSyncNetworkBoundary");
  static constexpr long long kRefusedCode = 1;
  static constexpr long long kUnusableOriginCode = 2;

  // The registered domain under which iCloud serves its DAV hosts.
  inline static const QString kICloudServiceDomain = QStringLiteral("icloud.com");
  // Sign-in, Calendar web, CalDAV/CardDAV data, Google APIs, OAuth tokens, Admin SDK,
  // People API: matched whole, never as suffixes.
  static const QSet<QString>& googleServiceHosts();

  struct LocalExactOrigin {
    QString scheme;
    QString host;
    int port = 0;
  };
  struct ICloudHTTPSHostSuffix {};
  struct GoogleHTTPSHosts {};
  using Policy = std::variant<LocalExactOrigin, ICloudHTTPSHostSuffix, GoogleHTTPSHosts>;

  // Only an http(s) origin on 127.0.0.1 or localhost with an explicit port and no user
  // information; anything else fails with code 2. The path plays no part.
  static std::shared_ptr<DAVLiveSyncNetworkBoundary> makeLocal(const basis::Url& localOriginURL,
                                                               basis::Error* error);
  static std::shared_ptr<DAVLiveSyncNetworkBoundary> iCloudHTTPSHostSuffix();
  static std::shared_ptr<DAVLiveSyncNetworkBoundary> googleHTTPSHosts();

  explicit DAVLiveSyncNetworkBoundary(Policy policy) : policy_(std::move(policy)) {}

  const Policy& policy() const { return policy_; }

  // None when the request may be sent; else the recorded refusal.
  std::optional<basis::Error> testOnlyValidationError(const net::URLRequest& request);
  std::optional<basis::Error> testOnlyValidationError(const basis::Url& url);
  // Records and logs nothing.
  bool testOnlyAllowsURLWithoutRecording(const basis::Url& url) const;

  QStringList testOnlyScopeViolations() const;
  QStringList testOnlyDiagnosticViolations() const;

  // The URL without user information, or "<invalid URL>".
  static QString scopeDescription(const basis::Url& url);
  // Scheme, host and port only, then "/<redacted-path>"; or "<redacted-url>".
  static QString diagnosticDescription(const basis::Url& url);

private:
  std::optional<QString> scopeViolationReason(const basis::Url& url) const;
  basis::Error recordViolation(const QString& text, const std::optional<QString>& diagnostic);

  const Policy policy_;
  mutable std::mutex mutex_;
  QStringList violations_;
  QStringList diagnosticViolations_;
};

} // namespace zentact
