#include "ZentactModel/Sync/ServiceTasks/NetworkClients/WebDAVRequest/WebDAVRequestClient.h"

#include "VantoCore/Utilities/SSLUtilities.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/ServiceTasks/NetworkClients/WebDAVRequest/WebDAVSessionDelegate.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"

namespace zentact {

namespace {

// The token scheme of the old hosted-mail service; nothing here can answer it.
const QString kMobileMeAuthScheme = QStringLiteral("X-MobileMe-AuthToken");

std::mutex gIconLibraryMutex;
std::optional<QString> gIconLibraryDomain;

bool isInDomain(const QString& host, const std::optional<QString>& domain) {
  if (!domain || domain->isEmpty() || host.isEmpty()) return false;
  const QString d = domain->toLower();
  return host == d || host.endsWith(u'.' + d);
}

// The host without its first label when it has more than two.
QString shortHost(const QString& host) {
  const auto labels = host.split(u'.');
  return labels.size() > 2 ? labels.mid(1).join(u'.') : host;
}

} // namespace

void WebDAVRequestClient::setIconLibraryDomain(std::optional<QString> domain) {
  std::lock_guard lock(gIconLibraryMutex);
  gIconLibraryDomain = std::move(domain);
}

void WebDAVSessionDelegate::didReceiveChallenge(net::URLSessionTask& task,
                                                const net::AuthenticationChallenge& challenge,
                                                net::ChallengeCompletion completion) {
  auto client = client_.lock();
  if (!client) {
    completion(net::ChallengeDisposition::PerformDefaultHandling, std::nullopt);
    return;
  }
  client->didReceiveChallenge(std::shared_ptr<void>(session_.lock()), task, challenge,
                              std::move(completion));
}

void WebDAVSessionDelegate::willPerformHTTPRedirection(net::URLSessionTask&,
                                                       const net::HTTPURLResponse& response,
                                                       const net::URLRequest& proposed,
                                                       net::RedirectCompletion completion) {
  if (auto client = client_.lock())
    client->willPerformHTTPRedirection(response, proposed, completion);
  else
    completion(std::nullopt);
}

void WebDAVSessionDelegate::didReceiveResponse(net::URLSessionTask& task,
                                               const net::HTTPURLResponse& response) {
  if (auto client = client_.lock()) client->sessionDidReceiveResponse(task, response);
}

void WebDAVSessionDelegate::didReceiveData(net::URLSessionTask& task, const QByteArray& data) {
  if (auto client = client_.lock()) client->sessionDidReceiveData(task, data);
}

void WebDAVSessionDelegate::didComplete(net::URLSessionTask& task,
                                        const std::optional<basis::Error>& error) {
  if (auto client = client_.lock()) client->sessionDidComplete(task, error);
}

void WebDAVRequestClient::willPerformHTTPRedirection(
    const net::HTTPURLResponse& response, const net::URLRequest& proposed,
    const std::function<void(std::optional<net::URLRequest>)>& completion) {
  // The response's cookies stay out of the log: its status, address and target only.
  logDetailed([&] {
    return QStringLiteral(
               "%1: willPerformHTTPRedirection ignoring redirect request: %2 %3\n\nresponse: %4 "
               "%5 Location: %6")
        .arg(logPrefix(), proposed.httpMethod(), proposed.url().absoluteString())
        .arg(response.statusCode())
        .arg(response.url().absoluteString(),
             response.valueForHTTPHeaderField(QStringLiteral("Location")).value_or(QString()));
  });
  completion(std::nullopt);
}

void WebDAVRequestClient::didReceiveChallenge(
    const std::shared_ptr<void>& sessionToken, net::URLSessionTask& task,
    const net::AuthenticationChallenge& challenge,
    std::function<void(net::ChallengeDisposition, std::optional<net::Credential>)> completion) {
  const long long failures = challenge.previousFailureCount;
  if (!sessionToken || sessionToken.get() != session_.get()) {
    logDetailed([&] {
      return QStringLiteral("%1: authentication challenge ignored for unknown session")
          .arg(logPrefix());
    });
    completion(net::ChallengeDisposition::RejectProtectionSpace, std::nullopt);
    return;
  }
  const basis::Url url = task.originalRequest().url();
  // Outside the account's domain only the session's default handling applies: no
  // prompt, no credentials. This holds whenever a domain is set.
  if (authorizationDomain) {
    const QString host = url.host().value_or(QString()).toLower();
    std::optional<QString> iconLibrary;
    {
      std::lock_guard lock(gIconLibraryMutex);
      iconLibrary = gIconLibraryDomain;
    }
    if (!isInsideAuthorizationDomain(url) && !isInDomain(host, iconLibrary)) {
      logInfo([&] {
        return QStringLiteral("%1: IGNORING auth challenge for offserver request: %2 vs. %3")
            .arg(logPrefix(), shortHost(host), *authorizationDomain);
      });
      completion(net::ChallengeDisposition::PerformDefaultHandling, std::nullopt);
      return;
    }
  }
  if (oAuthWrapper()) {
    logDetailed([&] {
      return QStringLiteral("%1: OAuth handling (failure count: %2)")
          .arg(logPrefix())
          .arg(failures);
    });
    completion(net::ChallengeDisposition::PerformDefaultHandling, std::nullopt);
    return;
  }
  const auto method = challenge.protectionSpace.authenticationMethod;
  if (method == net::AuthScheme::ServerTrust) {
    std::optional<net::Credential> last;
    {
      std::lock_guard lock(mutex_);
      last = lastUsedBasicAuthCredentials_;
    }
    logDetailed([&] {
      return QStringLiteral(
                 "%1: authentication challenge TRUST for %2, using last credentials? %3, always "
                 "use creds? %4")
          .arg(logPrefix(), url.absoluteString())
          .arg(last ? 1 : 0)
          .arg(alwaysUseCredentialsForTrustChallenges ? 1 : 0);
    });
    if (!alwaysUseCredentialsForTrustChallenges || last) {
      SSLUtilities::handleTrustedProtectionSpace(challenge.protectionSpace, false, last,
                                                 completion);
      return;
    }
    answerCredentialChallenge(challenge, url, true, std::move(completion));
    return;
  }
  const bool negotiate = method == net::AuthScheme::Negotiate;
  const bool mobileMe = method == net::AuthScheme::Other &&
                        challenge.protectionSpace.authenticationMethodName.compare(
                            kMobileMeAuthScheme, Qt::CaseInsensitive) == 0;
  if (negotiate || mobileMe) {
    logInfo([&] {
      return QStringLiteral("%1: rejecting unsupported %2 auth method (%3)")
          .arg(logPrefix(), negotiate ? QStringLiteral("negotiate") : QStringLiteral("mobileme"))
          .arg(failures);
    });
    completion(net::ChallengeDisposition::RejectProtectionSpace, std::nullopt);
    return;
  }
  answerCredentialChallenge(challenge, url, false, std::move(completion));
}

// Asks the owning task for a user name and password on the task-manager thread.
void WebDAVRequestClient::answerCredentialChallenge(
    const net::AuthenticationChallenge& challenge, const basis::Url& url, bool forTrust,
    std::function<void(net::ChallengeDisposition, std::optional<net::Credential>)> completion) {
  std::weak_ptr<WebDAVRequestClient> weak = weak_from_this();
  TaskManager::performBlockAsync([weak, challenge, url, forTrust, completion] {
    auto client = weak.lock();
    auto d = client ? client->delegate() : nullptr;
    if (!d) {
      completion(net::ChallengeDisposition::CancelAuthenticationChallenge, std::nullopt);
      return;
    }
    const long long failures = challenge.previousFailureCount;
    d->webdavClientCredentials(
        *client, url, failures,
        [weak, challenge, url, forTrust, completion, failures](
            long long result, const QString& user, const QString& password) {
          auto client = weak.lock();
          if (!client) {
            completion(net::ChallengeDisposition::CancelAuthenticationChallenge, std::nullopt);
            return;
          }
          const auto method = challenge.protectionSpace.authenticationMethod;
          if (result == 1) {
            logDetailed([&] {
              return QStringLiteral(
                         "%1: gathering user & pass: %2 / %3 (%4 prev failure count) for: %5 (%6)")
                  .arg(client->logPrefix(), user)
                  .arg(password.size())
                  .arg(failures)
                  .arg(net::authSchemeName(method), url.absoluteString());
            });
            const bool persist =
                client->alwaysPersistCredentialsForSession || method == net::AuthScheme::NTLM;
            auto credential = net::Credential::user(user, password,
                                                    persist ? net::CredentialPersistence::ForSession
                                                            : net::CredentialPersistence::None);
            if (forTrust) {
              SSLUtilities::handleTrustedProtectionSpace(challenge.protectionSpace, false,
                                                         credential, completion);
              return;
            }
            if (method == net::AuthScheme::NTLM) {
              std::lock_guard lock(client->mutex_);
              client->lastUsedBasicAuthCredentials_ = credential;
              client->lastProtectionSpaceUsed_ = method;
            }
            completion(net::ChallengeDisposition::UseCredential, credential);
            return;
          }
          client->userAborted_ = result == 0;
          {
            std::lock_guard lock(client->mutex_);
            client->lastProtectionSpaceUsed_.reset();
          }
          logInfo([&] {
            return QString::fromLatin1(
                       forTrust ? "%1: cancelling TRUST authentication (previous failures: %2)"
                                : "%1: cancelling authentication (previous failures: %2)")
                .arg(client->logPrefix())
                .arg(failures);
          });
          completion(net::ChallengeDisposition::CancelAuthenticationChallenge, std::nullopt);
        });
  });
}

} // namespace zentact
