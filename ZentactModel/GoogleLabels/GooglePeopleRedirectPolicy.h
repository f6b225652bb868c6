#pragma once
// The delegate of the labels client's session. The network layer never follows a
// redirect, so a 3xx answer reaches the client as its status; what remains here is the
// server-trust answer: certificates the settings name (a test server's) are accepted,
// every other chain keeps the system's verdict. Other challenges get default handling,
// so a 401 arrives as an ordinary answer.
//
// Thread-safety: immutable after construction.

#include "net/session/URLSession.h"

#include <QByteArray>
#include <QList>

namespace zentact {

class GooglePeopleRedirectPolicy : public net::URLSessionDelegate {
public:
  explicit GooglePeopleRedirectPolicy(QList<QByteArray> trustedServerCertificates = {})
      : trusted_(std::move(trustedServerCertificates)) {}

  bool wantsServerTrustChallenges() const override { return !trusted_.isEmpty(); }
  void didReceiveChallenge(net::URLSessionTask& task, const net::AuthenticationChallenge& challenge,
                           net::ChallengeCompletion completion) override;

private:
  const QList<QByteArray> trusted_;
};

} // namespace zentact
