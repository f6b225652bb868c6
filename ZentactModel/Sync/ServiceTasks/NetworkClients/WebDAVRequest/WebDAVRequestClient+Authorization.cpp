#include "ZentactModel/Sync/ServiceTasks/NetworkClients/WebDAVRequest/WebDAVRequestClient.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"

namespace zentact {

namespace {

// The user refused the sign-in, or the client may not ask.
bool isRefusal(const basis::Error& error) {
  return error.domain() == kOAuthAuthorizationErrorDomain &&
         (error.code() == kOAuthAccessDenied || error.code() == kOAuthUnauthorizedClient);
}

bool isRevocation(const basis::Error& error) {
  return error.domain() == kOAuthTokenErrorDomain &&
         (error.code() == kOAuthInvalidGrant ||
          (error.code() == kOAuthInvalidRequest &&
           error.localizedDescription().contains(QStringLiteral("Invalid Token"))));
}

basis::Error signInError(const QString& description) {
  return basis::Error::withDescription(kMicrosoftSignInErrorDomain, kMicrosoftInteractionRequired,
                                       description);
}

} // namespace

WebDAVOauthRequestWrapper::WebDAVOauthRequestWrapper(
    std::shared_ptr<WebDAVGoogleAuthorization> google,
    std::shared_ptr<WebDAVMicrosoftClientApplication> microsoft, std::optional<QString> identifier,
    QStringList scopes)
    : google_(std::move(google)),
      microsoft_(std::move(microsoft)),
      identifier_(std::move(identifier)),
      scopes_(std::move(scopes)) {
  if (google_ && !google_->grantedScopes().isEmpty())
    scopes_ = google_->grantedScopes().split(u' ', Qt::SkipEmptyParts);
}

std::optional<QString> WebDAVOauthRequestWrapper::microsoftAccountIdentifier() const {
  std::lock_guard lock(mutex_);
  return identifier_;
}

void WebDAVOauthRequestWrapper::setMicrosoftAccountIdentifier(std::optional<QString> identifier) {
  std::lock_guard lock(mutex_);
  identifier_ = std::move(identifier);
}

bool WebDAVMicrosoftErrorIndicatesMissingAccount(const basis::Error& error) {
  if (error.domain() == kMicrosoftSignInErrorDomain && error.code() == kMicrosoftInternalError &&
      error.userInfo()[kMicrosoftErrorDescriptionKey].toString() ==
          QStringLiteral("No account matching request found"))
    return true;
  const auto& underlying = error.userInfo()[kUnderlyingErrorKey];
  if (const auto* info = underlying.dictionaryIf()) {
    const basis::Error inner((*info)[QStringLiteral("domain")].toString().value_or(QString()),
                             (*info)[QStringLiteral("code")].toInt64().value_or(0),
                             (*info)[QStringLiteral("userInfo")]);
    return WebDAVMicrosoftErrorIndicatesMissingAccount(inner);
  }
  return false;
}

std::shared_ptr<WebDAVOauthRequestWrapper> WebDAVRequestClient::oAuthWrapper() const {
  std::lock_guard lock(mutex_);
  return oAuthWrapper_;
}

bool WebDAVRequestClient::oauthWrapperIsMissingAnyOAuthScopes(
    const std::shared_ptr<WebDAVOauthRequestWrapper>& wrapper,
    const std::optional<QStringList>& scopes) {
  if (!wrapper || !scopes || scopes->isEmpty()) return false;
  for (const auto& scope : *scopes)
    if (!wrapper->scopes().contains(scope)) return true;
  return false;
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
          if (isRefusal(*error)) client->userAborted_ = true;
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
                                           const std::optional<QStringList>& scopes,
                                           TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                                           ErrorCallback onError) {
  auto wrapper = oAuthWrapper();
  if (!skipAuthorizingRequests && wrapper && wrapper->oauthAuthorization()) {
    authorizeGoogle(request, wrapper, scopes, onTaskDidAdd, completion, onError);
    return;
  }
  if (!skipAuthorizingRequests && wrapper &&
      (wrapper->microsoftClientApp() ||
       !wrapper->microsoftAccountIdentifier().value_or(QString()).isEmpty())) {
    authorizeMicrosoft(request, wrapper, scopes, onTaskDidAdd, completion, onError);
    return;
  }
  std::weak_ptr<WebDAVRequestClient> weak = weak_from_this();
  addAuthToRequest(request, [weak, request, onTaskDidAdd, completion, onError] {
    if (auto client = weak.lock())
      client->sendAuthorizedRequest(*request, onTaskDidAdd, completion, onError);
  });
}

// Sends while holding the lock, so that a cleanup either comes first (the request
// fails as cancelled) or after the task exists.
void WebDAVRequestClient::sendAuthorizedOAuthRequestIfActive(const net::URLRequest& request,
                                                             TaskDidAdd onTaskDidAdd,
                                                             FetchCompletion completion,
                                                             ErrorCallback onError,
                                                             bool downloading) {
  std::unique_lock lock(mutex_);
  if (!delegate_.expired() && !cleaningUpAndDisposing_) {
    sendAuthorizedRequest(request, onTaskDidAdd, completion, onError);
    return;
  }
  const bool cleaning = cleaningUpAndDisposing_;
  lock.unlock();
  deliverTerminalError(
      cleaning ? basis::Error(QStringLiteral("NSURLErrorDomain"), -999)
               : clientError(QStringLiteral("Request client does not have a delegate set!")),
      request, downloading, onError);
  useDownloadTask_ = false;
}

void WebDAVRequestClient::authorizeGoogle(std::shared_ptr<net::URLRequest> request,
                                          std::shared_ptr<WebDAVOauthRequestWrapper> wrapper,
                                          const std::optional<QStringList>& scopes,
                                          TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                                          ErrorCallback onError) {
  auto d = delegate();
  if (scopes && d && d->webdavClientSupportsIncrementalOAuthScopes(*this) &&
      oauthWrapperIsMissingAnyOAuthScopes(wrapper, scopes)) {
    logDetailed([&] {
      return QStringLiteral("%1: OAuth will request interactive auth for additional scopes")
          .arg(logPrefix());
    });
    reauthenticateOAuth(scopes, request, onTaskDidAdd, completion, onError);
    return;
  }
  auto authorization = wrapper->oauthAuthorization();
  const auto refreshBefore = authorization->refreshToken();
  const auto accessBefore = authorization->accessToken();
  std::weak_ptr<WebDAVRequestClient> weak = weak_from_this();
  const bool downloading = useDownloadTask_;
  authorization->authorizeRequest(*request, [=](std::optional<basis::Error> error) {
    auto client = weak.lock();
    if (!client) return;
    if (error) {
      TaskManager::performBlockAsync([client, error, request, downloading, onError] {
        if (isRefusal(*error)) {
          logWarn([&] {
            return QStringLiteral("%1: OAuth authorization error, used aborted: %2")
                .arg(client->logPrefix(), error->localizedDescription());
          });
          client->userAborted_ = true;
        } else if (isRevocation(*error)) {
          logWarn([&] {
            return QStringLiteral("%1: OAuth authorization error, token revocation: %2")
                .arg(client->logPrefix(), error->localizedDescription());
          });
          if (auto d = client->delegate()) d->webdavClientOAuthTokenRevoked(*client, *error);
          client->userAborted_ = true;
          std::lock_guard lock(client->mutex_);
          client->oAuthTested_ = false;
        }
        client->deliverTerminalError(*error, *request, downloading, onError);
        client->useDownloadTask_ = false;
      });
      return;
    }
    auto d = client->delegate();
    if (!d) {
      client->sendAuthorizedOAuthRequestIfActive(*request, onTaskDidAdd, completion, onError,
                                                 downloading);
      return;
    }
    const auto refreshAfter = authorization->refreshToken();
    const bool unchanged =
        !refreshAfter || (refreshBefore && accessBefore && *refreshAfter == *refreshBefore);
    if (unchanged) {
      client->sendAuthorizedOAuthRequestIfActive(*request, onTaskDidAdd, completion, onError,
                                                 downloading);
      return;
    }
    logDetailed([&] {
      return QStringLiteral("%1: OAuth refresh / access token changed, informing")
          .arg(client->logPrefix());
    });
    d->webdavClientOAuthTokensUpdated(wrapper, [=] {
      if (auto c = weak.lock())
        c->sendAuthorizedOAuthRequestIfActive(*request, onTaskDidAdd, completion, onError,
                                              downloading);
    });
  });
}

void WebDAVRequestClient::authorizeMicrosoft(std::shared_ptr<net::URLRequest> request,
                                             std::shared_ptr<WebDAVOauthRequestWrapper> wrapper,
                                             const std::optional<QStringList>& scopes,
                                             TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                                             ErrorCallback onError) {
  QStringList requestScopes = wrapper->scopes();
  for (const auto& scope : scopes.value_or(QStringList()))
    if (!requestScopes.contains(scope)) requestScopes.append(scope);
  const bool downloading = useDownloadTask_;
  auto fail = [=, this](const basis::Error& error) {
    const bool missing = WebDAVMicrosoftErrorIndicatesMissingAccount(error);
    basis::Error failure = error;
    if (missing) {
      failure = signInError(QStringLiteral("No account is available for a silent token request"));
      basis::Value::Dictionary underlying{{QStringLiteral("domain"), error.domain()},
                                          {QStringLiteral("code"), error.code()},
                                          {QStringLiteral("userInfo"), error.userInfo()}};
      failure.userInfo().insert(QString::fromUtf8(kUnderlyingErrorKey), underlying);
    }
    handleMicrosoftError(failure, missing, request, wrapper, requestScopes, scopes, onTaskDidAdd,
                         completion, onError, downloading);
  };
  auto app = wrapper->microsoftClientApp();
  const auto identifier = wrapper->microsoftAccountIdentifier().value_or(QString());
  if (!app) {
    fail(signInError(QStringLiteral("The client application is not available")));
    return;
  }
  if (identifier.isEmpty()) {
    fail(signInError(QStringLiteral("No account is available for a silent token request")));
    return;
  }
  std::weak_ptr<WebDAVRequestClient> weak = weak_from_this();
  app->acquireTokenSilent(
      requestScopes, identifier,
      [=](std::optional<QString> token, std::optional<basis::Error> error) {
        auto client = weak.lock();
        if (!client) return;
        if (error) {
          fail(*error);
          return;
        }
        if (token && !token->isEmpty()) {
          request->setValue(QStringLiteral("%1 %2").arg(QStringLiteral("Bearer"), *token),
                            QStringLiteral("Authorization"));
          client->sendAuthorizedRequest(*request, onTaskDidAdd, completion, onError);
          return;
        }
        TaskManager::performBlockAsync([client, request, downloading, onError] {
          client->deliverTerminalError(
              basis::Error::withDescription(QStringLiteral("NSCocoaErrorDomain"), 0,
                                            QStringLiteral("Auth token not retrieved")),
              *request, downloading, onError);
          client->useDownloadTask_ = false;
        });
      });
}

void WebDAVRequestClient::handleMicrosoftError(const basis::Error& failure, bool accountMissing,
                                               std::shared_ptr<net::URLRequest> request,
                                               std::shared_ptr<WebDAVOauthRequestWrapper> wrapper,
                                               QStringList requestScopes,
                                               const std::optional<QStringList>& scopes,
                                               TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                                               ErrorCallback onError, bool downloading) {
  std::weak_ptr<WebDAVRequestClient> weak = weak_from_this();
  TaskManager::performBlockAsync([=] {
    auto client = weak.lock();
    if (!client) return;
    if (failure.domain() == kMicrosoftSignInErrorDomain &&
        failure.code() == kMicrosoftInteractionRequired) {
      auto manager = TaskManager::existingSharedManager();
      if (!manager || manager->internetReachable()) {
        logWarn([&] {
          return QStringLiteral("%1: Microsoft authorization needs interaction for %2 (%3): %4")
              .arg(client->logPrefix(),
                   wrapper->microsoftAccountIdentifier().value_or(QStringLiteral("-")),
                   requestScopes.join(u' '), failure.localizedDescription());
        });
        if (auto d = client->delegate()) d->webdavClientOAuthTokenRevoked(*client, failure);
        client->userAborted_ = true;
        std::lock_guard lock(client->mutex_);
        client->oAuthTested_ = false;
      } else {
        logWarn([&] {
          return QStringLiteral(
                     "%1: Microsoft sign-in required while offline; the account stays "
                     "cached for the next sync: %2")
              .arg(client->logPrefix(), failure.localizedDescription());
        });
      }
    } else {
      logWarn([&] {
        return QStringLiteral("%1: Microsoft silent authorization failed: %2")
            .arg(client->logPrefix(), failure.localizedDescription());
      });
    }
    bool tested = false;
    {
      std::lock_guard lock(client->mutex_);
      tested = client->oAuthTested_;
    }
    auto d = client->delegate();
    if (!accountMissing && !tested && scopes && !scopes->isEmpty() && d &&
        d->webdavClientSupportsIncrementalOAuthScopes(*client)) {
      logDetailed([&] {
        return QStringLiteral("%1: requesting interactive sign-in for additional scopes")
            .arg(client->logPrefix());
      });
      client->reauthenticateOAuth(scopes, request, onTaskDidAdd, completion, onError);
      return;
    }
    client->deliverTerminalError(failure, *request, downloading, onError);
    client->useDownloadTask_ = false;
  });
}

void WebDAVRequestClient::reauthenticateOAuth(const std::optional<QStringList>& scopes,
                                              std::shared_ptr<net::URLRequest> request,
                                              TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                                              ErrorCallback onError) {
  auto d = delegate();
  const bool downloading = useDownloadTask_;
  if (!d) {
    deliverTerminalError(
        clientError(QStringLiteral("Request client does not have a delegate set!")), *request,
        downloading, onError);
    useDownloadTask_ = false;
    return;
  }
  std::weak_ptr<WebDAVRequestClient> weak = weak_from_this();
  d->webdavClientAuthenticateForOAuthIfNeeded(
      *this, scopes,
      [=](std::shared_ptr<WebDAVOauthRequestWrapper> wrapper, std::optional<basis::Error> error) {
        auto client = weak.lock();
        if (!client) return;
        if (client->didTerminate()) {
          logDetailed([&] {
            return QStringLiteral(
                       "%1: Ignoring delayed incremental OAuth callback because the client already "
                       "terminated")
                .arg(client->logPrefix());
          });
          client->signalActiveSerializedRequestIfNeeded();
          client->useDownloadTask_ = false;
          return;
        }
        if (error) {
          if (isRefusal(*error)) client->userAborted_ = true;
          client->deliverTerminalError(*error, *request, downloading, onError);
          client->useDownloadTask_ = false;
          return;
        }
        logDetailed([&] {
          return QStringLiteral("%1: %2").arg(
              client->logPrefix(), wrapper
                                       ? QStringLiteral("got OAuth token, will re-authenticate...")
                                       : QStringLiteral("did not receive OAuth token..."));
        });
        {
          std::lock_guard lock(client->mutex_);
          client->oAuthWrapper_ = wrapper;
          client->oAuthTested_ = true;
        }
        client->authorizeRequest(request, std::nullopt, onTaskDidAdd, completion, onError);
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
