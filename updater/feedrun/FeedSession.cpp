#include "updater/feedrun/FeedSession.h"

#include "basis/url/Url.h"

namespace zentact {

namespace {

QSet<QString> normalizedHosts(const QSet<QString>& hosts) {
  QSet<QString> result;
  for (const QString& host : hosts)
    if (auto normalized = VantoLicensingUpdatesFeedServerTrustPolicy::normalizedHost(host))
      result.insert(*normalized);
  return result;
}

QSet<QString> normalizedParentDomains(const QSet<QString>& domains) {
  QSet<QString> result;
  for (const QString& domain : domains) {
    QString d = domain.trimmed().toLower();
    if (d.startsWith(QLatin1String("*.")))
      d.remove(0, 2);
    else if (d.startsWith(u'.'))
      d.remove(0, 1);
    if (!d.isEmpty()) result.insert(d);
  }
  return result;
}

} // namespace

VantoLicensingUpdatesFeedServerTrustPolicy::VantoLicensingUpdatesFeedServerTrustPolicy(
    const QSet<QString>& exactHosts, const QSet<QString>& parentDomains)
    : exactHosts_(normalizedHosts(exactHosts)), parentDomains_(normalizedParentDomains(parentDomains)) {}

std::optional<QString> VantoLicensingUpdatesFeedServerTrustPolicy::normalizedHost(const QString& text) {
  QString host = text.trimmed().toLower();
  if (host.isEmpty()) return std::nullopt;
  return host;
}

VantoLicensingUpdatesFeedServerTrustPolicy VantoLicensingUpdatesFeedServerTrustPolicy::including(
    const QString& host) const {
  QSet<QString> exact = exactHosts_;
  if (auto normalized = normalizedHost(host)) exact.insert(*normalized);
  return VantoLicensingUpdatesFeedServerTrustPolicy(exact, parentDomains_);
}

bool VantoLicensingUpdatesFeedServerTrustPolicy::allows(const QString& host) const {
  const auto normalized = normalizedHost(host);
  if (!normalized) return false;
  if (exactHosts_.contains(*normalized)) return true;
  for (const QString& domain : parentDomains_)
    if (*normalized == domain || normalized->endsWith(u'.' + domain)) return true;
  return false;
}

void VantoLicensingUpdatesFeedSessionDelegate::didReceiveChallenge(
    net::URLSessionTask&, const net::AuthenticationChallenge& challenge,
    net::ChallengeCompletion completion) {
  const net::ProtectionSpace& space = challenge.protectionSpace;
  if (space.authenticationMethod != net::AuthScheme::ServerTrust) {
    completion(net::ChallengeDisposition::PerformDefaultHandling, std::nullopt);
    return;
  }
  if (!serverTrustPolicy_.allows(space.host)) {
    completion(net::ChallengeDisposition::CancelAuthenticationChallenge, std::nullopt);
    return;
  }
  if (!space.serverTrust) {
    completion(net::ChallengeDisposition::PerformDefaultHandling, std::nullopt);
    return;
  }
  // The system's evaluation of the chain for this host decides; an admitted host is
  // never a reason to accept a chain the system refuses.
  if (space.serverTrust->trustedBySystem)
    completion(net::ChallengeDisposition::UseCredential,
               net::Credential::trustCertificate(space.serverTrust->leafCertificateSha256()));
  else
    completion(net::ChallengeDisposition::CancelAuthenticationChallenge, std::nullopt);
}

std::shared_ptr<VantoLicensingUpdatesFeedSessionDelegate> makeFeedSessionDelegate(
    const QString& feedURLString, const VantoLicensingUpdatesFeedServerTrustPolicy& serverTrustPolicy) {
  auto policy = serverTrustPolicy;
  if (const auto url = basis::Url::fromString(feedURLString))
    if (const auto host = url->host()) policy = policy.including(host->toLower());
  return std::make_shared<VantoLicensingUpdatesFeedSessionDelegate>(std::move(policy));
}

std::shared_ptr<net::URLSession> makeFeedURLSession(
    const QString& feedURLString, const VantoLicensingUpdatesFeedServerTrustPolicy& serverTrustPolicy,
    net::URLSessionConfiguration configuration) {
  return std::make_shared<net::URLSession>(
      std::move(configuration), makeFeedSessionDelegate(feedURLString, serverTrustPolicy),
      basis::DispatchQueue(QStringLiteral("com.vantolicensing.updates.feed-session")));
}

} // namespace zentact
