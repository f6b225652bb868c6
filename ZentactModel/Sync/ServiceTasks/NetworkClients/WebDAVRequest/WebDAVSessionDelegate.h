#pragma once
// The URL session's delegate of one WebDAVRequestClient. The session holds its delegate
// until it is invalidated, so this holds the client weakly; a challenge that arrives
// after the client is gone gets default handling.
//
// Threads: called on the client's session queue.

#include "net/session/URLSession.h"

#include <memory>

namespace zentact {

class WebDAVRequestClient;

class WebDAVSessionDelegate final : public net::URLSessionDelegate {
public:
  explicit WebDAVSessionDelegate(std::weak_ptr<WebDAVRequestClient> client)
      : client_(std::move(client)) {}
  void setSession(const std::shared_ptr<net::URLSession>& session) { session_ = session; }

  void didReceiveChallenge(net::URLSessionTask& task, const net::AuthenticationChallenge& challenge,
                           net::ChallengeCompletion completion) override;
  // Every https server's chain goes to the client, which hands it to the trust handler.
  bool wantsServerTrustChallenges() const override { return true; }
  // Redirects go to the client, which follows none.
  bool wantsRedirectDecisions() const override { return true; }
  void willPerformHTTPRedirection(net::URLSessionTask& task, const net::HTTPURLResponse& response,
                                  const net::URLRequest& proposed,
                                  net::RedirectCompletion completion) override;
  void didReceiveResponse(net::URLSessionTask& task, const net::HTTPURLResponse& response) override;
  void didReceiveData(net::URLSessionTask& task, const QByteArray& data) override;
  void didComplete(net::URLSessionTask& task, const std::optional<basis::Error>& error) override;

private:
  std::weak_ptr<WebDAVRequestClient> client_;
  std::weak_ptr<net::URLSession> session_;
};

} // namespace zentact
