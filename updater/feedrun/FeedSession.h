#pragma once
// The private session of one feed check and the servers it trusts.
//
// Each check makes its own session (and delegate, and serial delegate queue
// "com.vantolicensing.updates.feed-session"), sends its one feed request on it and
// invalidates it when the check ends. The session admits an https server only when
// the trust policy names its host (exactly, or as a parent domain) and the system
// verifies its certificate chain for that host; the feed URL's own host is always
// added. Nothing is cached and nothing is kept between checks.
//
// Thread-safety: the policy is an immutable value; the delegate holds only its copy
// and answers on the session's queue.

#include "net/session/URLSession.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace zentact {

class VantoLicensingUpdatesFeedServerTrustPolicy {
public:
  // Hosts are trimmed and lower-cased; a parent domain also loses one leading "*." or
  // "."; members that end up empty are dropped.
  explicit VantoLicensingUpdatesFeedServerTrustPolicy(const QSet<QString>& exactHosts = {},
                                                      const QSet<QString>& parentDomains = {});

  const QSet<QString>& exactHosts() const { return exactHosts_; }
  // Each admits its own name and every name ending in "." followed by it.
  const QSet<QString>& parentDomains() const { return parentDomains_; }

  // A copy that also admits host exactly (unchanged when host normalises to nothing).
  VantoLicensingUpdatesFeedServerTrustPolicy including(const QString& host) const;
  bool allows(const QString& host) const;

  // Trimmed of white space and line breaks, lower-cased; none when empty.
  static std::optional<QString> normalizedHost(const QString& text);

  bool operator==(const VantoLicensingUpdatesFeedServerTrustPolicy&) const = default;

private:
  QSet<QString> exactHosts_;
  QSet<QString> parentDomains_;
};

// Answers the server-trust challenges of one feed session by its policy; every other
// challenge gets default handling.
class VantoLicensingUpdatesFeedSessionDelegate final : public net::URLSessionDelegate {
public:
  explicit VantoLicensingUpdatesFeedSessionDelegate(VantoLicensingUpdatesFeedServerTrustPolicy policy)
      : serverTrustPolicy_(std::move(policy)) {}

  const VantoLicensingUpdatesFeedServerTrustPolicy& serverTrustPolicy() const {
    return serverTrustPolicy_;
  }

  bool wantsServerTrustChallenges() const override { return true; }
  void didReceiveChallenge(net::URLSessionTask& task, const net::AuthenticationChallenge& challenge,
                           net::ChallengeCompletion completion) override;

private:
  const VantoLicensingUpdatesFeedServerTrustPolicy serverTrustPolicy_;
};

// The delegate of the session for this resolved feed address: the policy plus the
// address's host, lower-cased (the policy unchanged when the text is no URL or has no host).
std::shared_ptr<VantoLicensingUpdatesFeedSessionDelegate> makeFeedSessionDelegate(
    const QString& feedURLString, const VantoLicensingUpdatesFeedServerTrustPolicy& serverTrustPolicy);

// A new session with that delegate and its own serial queue. The configuration is the
// default one; tests hand in a transport.
std::shared_ptr<net::URLSession> makeFeedURLSession(
    const QString& feedURLString, const VantoLicensingUpdatesFeedServerTrustPolicy& serverTrustPolicy,
    net::URLSessionConfiguration configuration = {});

} // namespace zentact
