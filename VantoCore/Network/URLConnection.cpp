#include "VantoCore/Network/URLConnection.h"

#include "net/session/URLSession.h"

#include "basis/values/Value.h"

#include <QList>

#include <mutex>

namespace zentact {

struct URLConnection::State {
  std::mutex mutex;
  std::unique_ptr<net::URLSession> session;
};

namespace {

std::mutex g_liveMutex;
QList<std::shared_ptr<URLConnection>>& liveConnections() {
  static QList<std::shared_ptr<URLConnection>> list;
  return list;
}

// Answers server-trust challenges with the pinned certificate, when one was given; every
// other challenge gets default handling, so the system verifies certificates itself.
class TrustDelegate final : public net::URLSessionDelegate {
public:
  explicit TrustDelegate(std::optional<QByteArray> pinned) : pinned_(std::move(pinned)) {}
  bool wantsServerTrustChallenges() const override { return pinned_.has_value(); }
  void didReceiveChallenge(net::URLSessionTask&, const net::AuthenticationChallenge& challenge,
                           net::ChallengeCompletion completion) override {
    const auto& space = challenge.protectionSpace;
    if (pinned_ && space.authenticationMethod == net::AuthScheme::ServerTrust &&
        space.serverTrust && space.serverTrust->leafCertificateSha256() == *pinned_) {
      completion(net::ChallengeDisposition::UseCredential,
                 net::Credential::trustCertificate(*pinned_));
      return;
    }
    completion(net::ChallengeDisposition::PerformDefaultHandling, std::nullopt);
  }

private:
  std::optional<QByteArray> pinned_;
};

} // namespace

std::shared_ptr<URLConnection> URLConnection::start(net::URLRequest request,
                                                    std::optional<QByteArray> trusted,
                                                    std::shared_ptr<basis::OperationQueue> queue,
                                                    CompletionHandler handler,
                                                    std::shared_ptr<net::Transport> transport) {
  std::shared_ptr<URLConnection> connection(new URLConnection());
  connection->state_ = std::make_shared<State>();
  if (!queue || queue->operationCount() != 0 || queue->isSuspended()) {
    connection->omitted_ = true;
    return connection;
  }
  net::URLSessionConfiguration configuration;
  configuration.transport = std::move(transport);
  auto session = std::make_unique<net::URLSession>(
      std::move(configuration), std::make_shared<TrustDelegate>(std::move(trusted)),
      basis::DispatchQueue(QStringLiteral("com.ostrel.urlconnection")));
  // Registered before the task starts, so that a request that fails at once cannot
  // complete before it.
  {
    std::lock_guard lock(g_liveMutex);
    liveConnections().append(connection);
  }
  std::weak_ptr<URLConnection> weak = connection;
  auto task = session->dataTask(
      request, [weak, queue, handler](const QByteArray& data,
                                      const std::optional<net::HTTPURLResponse>& response,
                                      const std::optional<basis::Error>& error) {
        queue->addOperation([weak, handler, data, response, error] {
          handler(response, data, error);
          const auto self = weak.lock();
          if (!self) return;
          std::unique_ptr<net::URLSession> finished;
          {
            std::lock_guard lock(self->state_->mutex);
            finished = std::move(self->state_->session);
          }
          if (finished) finished->invalidateAndCancel();
          std::lock_guard lock(g_liveMutex);
          liveConnections().removeAll(self);
        });
      });
  {
    std::lock_guard lock(connection->state_->mutex);
    connection->state_->session = std::move(session);
  }
  task->resume();
  return connection;
}

basis::Error URLConnection::connectionOmittedError() {
  return basis::Error::withDescription(QStringLiteral("NSURLErrorDomain"), -786,
                                       QStringLiteral("connection error"));
}

bool URLConnection::isLive() const {
  std::lock_guard lock(g_liveMutex);
  for (const auto& live : liveConnections())
    if (live.get() == this) return true;
  return false;
}

bool URLConnection::hasSession() const {
  std::lock_guard lock(state_->mutex);
  return state_->session != nullptr;
}

} // namespace zentact
