#include "ZentactModel/Sync/ServiceTasks/NetworkClients/WebDAVRequest/WebDAVRequestClient.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"

namespace zentact {

std::shared_ptr<WebDAVOauthRequestWrapper> WebDAVRequestClient::oAuthWrapper() const {
  std::lock_guard lock(mutex_);
  return oAuthWrapper_;
}

// Asks the owning task once per client whether the account signs in with OAuth.
void WebDAVRequestClient::lookUpOAuth(std::shared_ptr<net::URLRequest> request,
                                      const std::optional<QStringList>& scopes,
                                      TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                                      ErrorCallback onError) {
  logDetailed([&] { return QStringLiteral("%1: looking up OAuth token...").arg(logPrefix()); });
  auto d = delegate();
  if (!d) {
    deliverTerminalError(
        clientError(QStringLiteral("Request client does not have a delegate set!")), *request,
        useDownloadTask_, onError);
    useDownloadTask_ = false;
    return;
  }
  std::weak_ptr<WebDAVRequestClient> weak = weak_from_this();
  const bool downloading = useDownloadTask_;
  d->webdavClientAuthenticateForOAuthIfNeeded(
      *this, std::nullopt,
      [weak, request, scopes, onTaskDidAdd, completion, onError, downloading](
          std::shared_ptr<WebDAVOauthRequestWrapper> wrapper, std::optional<basis::Error> error) {
        auto client = weak.lock();
        if (!client) return;
        if (error) {
          client->deliverTerminalError(*error, *request, downloading, onError);
          client->useDownloadTask_ = false;
          return;
        }
        if (client->didTerminate()) {
          logDetailed([&] {
            return QStringLiteral(
                       "%1: skipping authorized send because client terminated while waiting for "
                       "OAuth")
                .arg(client->logPrefix());
          });
          client->signalActiveSerializedRequestIfNeeded();
          return;
        }
        logDetailed([&] {
          return QStringLiteral("%1: %2 OAuth...")
              .arg(client->logPrefix(),
                   wrapper ? QStringLiteral("using") : QStringLiteral("not using"));
        });
        {
          std::lock_guard lock(client->mutex_);
          client->oAuthWrapper_ = wrapper;
          client->oAuthTested_ = true;
        }
        client->authorizeRequest(request, scopes, onTaskDidAdd, completion, onError);
      });
}

void WebDAVRequestClient::authorizeRequest(std::shared_ptr<net::URLRequest> request,
                                           const std::optional<QStringList>& /*scopes*/,
                                           TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                                           ErrorCallback onError) {
  std::weak_ptr<WebDAVRequestClient> weak = weak_from_this();
  auto wrapper = oAuthWrapper();
  if (!skipAuthorizingRequests && wrapper) {
    const bool downloading = useDownloadTask_;
    wrapper->authorizeRequest(*request, [weak, request, onTaskDidAdd, completion, onError,
                                         downloading](std::optional<basis::Error> error) {
      auto client = weak.lock();
      if (!client) return;
      if (error) {
        TaskManager::performBlockAsync([client, error, request, downloading, onError] {
          client->deliverTerminalError(*error, *request, downloading, onError);
          client->useDownloadTask_ = false;
        });
        return;
      }
      std::unique_lock lock(client->mutex_);
      const bool active = !client->delegate_.expired() && !client->cleaningUpAndDisposing_;
      if (active) {
        // Sent under the lock, so that a cleanup cannot slip in between the check and
        // the send.
        client->sendAuthorizedRequest(*request, onTaskDidAdd, completion, onError);
        return;
      }
      const bool cleaning = client->cleaningUpAndDisposing_;
      lock.unlock();
      client->deliverTerminalError(
          cleaning ? basis::Error(QStringLiteral("NSURLErrorDomain"), -999)
                   : clientError(QStringLiteral("Request client does not have a delegate set!")),
          *request, downloading, onError);
      client->useDownloadTask_ = false;
    });
    return;
  }
  addAuthToRequest(request, [weak, request, onTaskDidAdd, completion, onError] {
    if (auto client = weak.lock())
      client->sendAuthorizedRequest(*request, onTaskDidAdd, completion, onError);
  });
}

bool WebDAVRequestClient::isInsideAuthorizationDomain(const basis::Url& url) const {
  if (!authorizationDomain) return true;
  const QString host = url.host().value_or(QString()).toLower();
  QString domain = authorizationDomain->toLower();
  while (domain.startsWith(u'.')) domain.remove(0, 1);
  while (domain.endsWith(u'.')) domain.chop(1);
  if (host.isEmpty() || domain.isEmpty()) return false;
  return host == domain || host.endsWith(u'.' + domain);
}

void WebDAVRequestClient::addAuthToRequest(std::shared_ptr<net::URLRequest> request,
                                           std::function<void()> continuation) {
  // Credentials go only to the account's own servers once a domain is set, whatever
  // skipIfAuthorizingDomainMismatch says: a redirect or a link to another host must not
  // receive the account's password.
  if (authorizationDomain && !isInsideAuthorizationDomain(request->url())) {
    logInfo([&] {
      return QStringLiteral("%1: IGNORING authornization for offserver request: %2 vs. %3")
          .arg(logPrefix(), request->url().host().value_or(QString()), *authorizationDomain);
    });
    continuation();
    return;
  }
  if (skipAuthorizingRequests) {
    continuation();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    lastUsedBasicAuthCredentials_.reset();
    lastProtectionSpaceUsed_.reset();
  }
  auto d = delegate();
  if (!d) {
    continuation();
    return;
  }
  std::weak_ptr<WebDAVRequestClient> weak = weak_from_this();
  d->webdavClientCredentials(
      *this, request->url(), 0,
      [weak, request, continuation](long long result, const QString& user,
                                    const QString& password) {
        auto client = weak.lock();
        if (!client) return;
        if (result == 0) client->userAborted_ = true;
        if (!user.isEmpty() && !password.isEmpty()) {
          const QByteArray pair = QStringLiteral("%1:%2").arg(user, password).toUtf8();
          request->setValue(QStringLiteral("Basic ") + QString::fromLatin1(pair.toBase64()),
                            QStringLiteral("Authorization"));
        } else {
          logInfo([&] {
            return QStringLiteral("%1: No authorization set for: %2 (pass length: %3)")
                .arg(client->logPrefix(), user)
                .arg(password.size());
          });
        }
        continuation();
      });
}

} // namespace zentact
