#include "ZentactModel/GoogleLabels/GooglePeopleRedirectPolicy.h"

namespace zentact {

void GooglePeopleRedirectPolicy::didReceiveChallenge(net::URLSessionTask&,
                                                     const net::AuthenticationChallenge& challenge,
                                                     net::ChallengeCompletion completion) {
  const auto& trust = challenge.protectionSpace.serverTrust;
  if (trust && !trust->certificateChain.isEmpty() &&
      trusted_.contains(trust->leafCertificateSha256())) {
    completion(net::ChallengeDisposition::UseCredential,
               net::Credential::trustCertificate(trust->leafCertificateSha256()));
    return;
  }
  completion(net::ChallengeDisposition::PerformDefaultHandling, std::nullopt);
}

} // namespace zentact
