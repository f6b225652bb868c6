#include "ZentactModel/Sync/ServiceTasks/NetworkClients/WebDAVRequest/WebDAVRequestClient.h"

#include "VantoCore/Utilities/ApplicationInformation.h"
#include "VantoCore/Utilities/MiscCategories+Strings.h"
#include "VantoCore/Utilities/RequestLog.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/ServiceTasks/NetworkClients/WebDAVRequest/WebDAVSessionDelegate.h"
#include "net/http/URLError.h"
#include "net/session/URLSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace zentact {

namespace {

// Levels of the request log: with any of the four lowest bits the body is written.
constexpr std::uint32_t kDetailedLogLevel = 8;
constexpr std::uint32_t kVerboseLogLevel = 16;

// Methods whose bodies carry whole cards or property values.
bool hasPrivateBody(const QString& method) {
  return method == u"PUT" || method == u"PROPPATCH" || method == u"MKCOL" || method == u"REPORT";
}

net::TLSVersion tlsFloor(long long value) {
  switch (value) {
    case 0:
    case 3:
      return net::TLSVersion::TLS12;
    case 1:
      return net::TLSVersion::TLS10;
    case 2:
      return net::TLSVersion::TLS11;
    case 4:
      return net::TLSVersion::TLS13;
    default:
      return net::TLSVersion::Default;
  }
}

bool isNoTag(const QString& tag) {
  return tag == u"ignore" || tag == u"0" || tag == u"conflict";
}

} // namespace

// The completion signal of one serialized request: its first call starts the next one.
struct WebDAVRequestClient::Signal {
  std::mutex mutex;
  bool fired = false;
  std::weak_ptr<WebDAVRequestClient> client;
  void operator()() {
    {
      std::lock_guard lock(mutex);
      if (fired) return;
      fired = true;
    }
    if (auto strong = client.lock()) {
      std::weak_ptr<WebDAVRequestClient> weak = strong;
      strong->sessionQueue_.async([weak] {
        if (auto c = weak.lock()) c->finishAndStartNext();
      });
    }
  }
};

WebDAVRequestClient::WebDAVRequestClient()
    : sessionQueue_(QStringLiteral("WebDAVRequestClient Session Queue")) {}

WebDAVRequestClient::~WebDAVRequestClient() {
  if (fetchTask_) fetchTask_->cancel();
  if (downloadTask_) downloadTask_->cancel();
  if (session_) session_->invalidateAndCancel();
}

QString WebDAVRequestClient::name() const {
  return name_ ? QStringLiteral(" (%1)").arg(*name_) : QString();
}

void WebDAVRequestClient::setName(const QString& name) {
  name_ = name.isEmpty() ? className() : name;
  sessionQueue_ = basis::DispatchQueue(QStringLiteral("%1 Session Queue").arg(*name_));
}

std::shared_ptr<WebDAVClientDelegate> WebDAVRequestClient::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void WebDAVRequestClient::setDelegate(const std::shared_ptr<WebDAVClientDelegate>& delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = delegate;
}

bool WebDAVRequestClient::didTerminate() const {
  std::lock_guard lock(mutex_);
  return didTerminate_;
}

std::optional<QString> WebDAVRequestClient::authorizationForPushCancellation() const {
  std::lock_guard lock(pushMutex_);
  return authorizationForPushCancellation_;
}

QString WebDAVRequestClient::logPrefix() const {
  return className() + name();
}

basis::Error WebDAVRequestClient::clientError(const QString& description) {
  return basis::Error::withDescription(kWebDAVErrorDomain, kWebDAVErrorCode, description);
}

// ---- Building requests

net::URLRequest WebDAVRequestClient::directRequestForURL(const basis::Url& url,
                                                         const std::optional<QString>& method,
                                                         const std::optional<QString>& etag) {
  net::URLRequest request(url, static_cast<double>(requestTimeout));
  request.setValue(QStringLiteral("no-cache"), QStringLiteral("Cache-Control"));
  if (auto d = delegate()) d->webdavClientAddCookiesToRequest(*this, request);
  request.setValue(userAgent.value_or(QStringLiteral("%1-%2").arg(appName(), appVersion())),
                   QStringLiteral("User-Agent"));
  const QString m = method.value_or(QStringLiteral("GET"));
  request.setHttpMethod(m);
  const QString tag = etag.value_or(QString());
  if (!tag.isEmpty() && !isNoTag(tag)) {
    if (m == u"GET")
      request.setValue(tag, QStringLiteral("If-None-Match"));
    else if (m == u"PUT" || m == u"DELETE")
      request.setValue(tag, QStringLiteral("If-Match"));
  } else if (tag.isEmpty() && m == u"PUT") {
    request.setValue(QStringLiteral("*"), QStringLiteral("If-None-Match"));
  }
  return request;
}

std::optional<net::URLRequest> WebDAVRequestClient::requestForURL(
    const QString& url, const std::optional<QString>& method, const std::optional<QString>& etag) {
  userAborted_ = false;
  if (!url.endsWith(u'/')) {
    const QString component = url.mid(url.lastIndexOf(u'/') + 1);
    QString escaped = stringByAddingPercentEscapes(component).value_or(component);
    const QString before = escaped;
    // The escaping decodes first, so an escaped slash or colon came back raw.
    if (!component.contains(u'/') && escaped.contains(u'/'))
      escaped.replace(u'/', QStringLiteral("%2F"));
    if (!component.contains(u':') && escaped.contains(u':'))
      escaped.replace(u':', QStringLiteral("%3A"));
    if (escaped != before) {
      QString rest = url.left(url.lastIndexOf(component));
      rest = stringByAddingPercentEscapes(rest).value_or(rest);
      if (rest.endsWith(u'/')) rest.chop(1);
      if (auto joined = basis::Url::fromString(rest + u'/' + escaped); joined && joined->scheme())
        return directRequestForURL(*joined, method, etag);
    }
  }
  if (auto escaped = stringByAddingPercentEscapes(url)) {
    if (auto full = basis::Url::fromString(*escaped); full && full->scheme() && full->host())
      return directRequestForURL(*full, method, etag);
  }
  logError([&] { return QStringLiteral("Request URL invalid for: %1").arg(url); });
  return std::nullopt;
}

// ---- Queueing

struct WebDAVRequestClient::Pending {
  std::optional<net::URLRequest> request;
  std::optional<QStringList> scopes;
  TaskDidAdd onTaskDidAdd;
  FetchCompletion completion;
  ErrorCallback onError;
  // A download carries its own mode and destination, so that requests queued before
  // it cannot take them.
  bool download = false;
  std::optional<basis::Url> destination;
};

void WebDAVRequestClient::sendRequest(const std::optional<net::URLRequest>& request,
                                      TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                                      ErrorCallback onError) {
  sendRequest(request, std::nullopt, std::move(onTaskDidAdd), std::move(completion),
              std::move(onError));
}

void WebDAVRequestClient::sendRequest(const std::optional<net::URLRequest>& request,
                                      const std::optional<QStringList>& scopes,
                                      TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                                      ErrorCallback onError) {
  if (sessionUsesDelegate) {
    sendUnserialized(request, scopes, std::move(onTaskDidAdd), std::move(completion),
                     std::move(onError));
    return;
  }
  Pending pending{request,
                  scopes,
                  std::move(onTaskDidAdd),
                  std::move(completion),
                  std::move(onError),
                  useDownloadTask_,
                  fileDownloadURL_};
  useDownloadTask_ = false;
  std::weak_ptr<WebDAVRequestClient> weak = weak_from_this();
  auto starter = [weak, pending = std::move(pending)] {
    if (auto client = weak.lock()) client->startSerialized(pending);
  };
  {
    std::unique_lock lock(mutex_);
    if (requestInFlight_) {
      pendingRequests_.append(std::move(starter));
      return;
    }
    requestInFlight_ = true;
  }
  starter();
}

void WebDAVRequestClient::startSerialized(Pending pending) {
  auto signal = std::make_shared<Signal>();
  signal->client = weak_from_this();
  FetchCompletion completion;
  if (pending.completion)
    completion = [c = pending.completion, signal] {
      c();
      (*signal)();
    };
  ErrorCallback onError;
  if (pending.onError)
    onError = [e = pending.onError, signal](WebDAVRequestClient* client,
                                            const std::optional<net::URLRequest>& request,
                                            const std::optional<basis::Error>& error) {
      e(client, request, error);
      (*signal)();
    };
  bool cleaningUp = false;
  bool hasDelegate = false;
  {
    std::lock_guard lock(mutex_);
    activeSignal_ = signal;
    cleaningUp = cleaningUpAndDisposing_;
    hasDelegate = !delegate_.expired();
  }
  if (cleaningUp) {
    if (onError)
      onError(nullptr, std::nullopt, std::nullopt);
    else
      (*signal)();
    return;
  }
  if (hasDelegate || skipAuthorizingRequests) {
    useDownloadTask_ = pending.download;
    if (pending.download) fileDownloadURL_ = pending.destination;
    sendUnserialized(pending.request, pending.scopes, pending.onTaskDidAdd, completion, onError);
    return;
  }
  const auto error = clientError(QStringLiteral("Request client does not have a delegate set!"));
  if (onError)
    onError(this, pending.request, error);
  else
    (*signal)();
}

void WebDAVRequestClient::finishAndStartNext() {
  std::function<void()> next;
  bool cleanupAfter = false;
  {
    std::lock_guard lock(mutex_);
    cleanupAfter = cleanupResponseAfterCompletion_;
    cleanupResponseAfterCompletion_ = false;
    if (!pendingRequests_.isEmpty())
      next = pendingRequests_.takeFirst();
    else
      requestInFlight_ = false;
  }
  if (cleanupAfter) {
    method_.clear();
    properties_.clear();
    requestTime_.reset();
    responseTime_.reset();
    cleanupResponse();
  }
  if (!next) return;
  if (responseQueue_)
    responseQueue_->async(std::move(next));
  else
    next();
}

void WebDAVRequestClient::signalActiveSerializedRequestIfNeeded() {
  std::shared_ptr<Signal> signal;
  {
    std::lock_guard lock(mutex_);
    signal = activeSignal_;
  }
  if (signal) (*signal)();
}

void WebDAVRequestClient::onResponseQueue(std::function<void()> block) {
  if (responseQueue_)
    responseQueue_->async(std::move(block));
  else
    block();
}

void WebDAVRequestClient::deliverRefusal(const basis::Error& error, std::function<void()> deliver) {
  {
    std::lock_guard lock(mutex_);
    error_ = error;
    response_.reset();
    resultsDict_.reset();
  }
  onResponseQueue(std::move(deliver));
}

// Tells the error callback, or the delegate and then the signal.
void WebDAVRequestClient::deliverFailure(const std::optional<basis::Error>& error,
                                         const std::optional<net::URLRequest>& request,
                                         bool downloading, const ErrorCallback& onError,
                                         bool queued) {
  if (onError) {
    auto self = shared_from_this();
    auto call = [self, onError, request, error] { onError(self.get(), request, error); };
    if (queued)
      onResponseQueue(std::move(call));
    else
      call();
    return;
  }
  if (auto d = delegate()) d->webdavClientRequestDidFail(*this, request, downloading, error);
  signalActiveSerializedRequestIfNeeded();
}

void WebDAVRequestClient::deliverTerminalError(const basis::Error& error,
                                               const std::optional<net::URLRequest>& request,
                                               bool downloading, const ErrorCallback& onError) {
  deliverFailure(error, request, downloading, onError, true);
}

void WebDAVRequestClient::sendUnserialized(const std::optional<net::URLRequest>& request,
                                           const std::optional<QStringList>& scopes,
                                           TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                                           ErrorCallback onError) {
  cleanupResponse();
  if (!request || didTerminate()) {
    deliverFailure(clientError(QStringLiteral("Connection failed temporarily")), request,
                   useDownloadTask_, onError, false);
    useDownloadTask_ = false;
    return;
  }
  auto shared = std::make_shared<net::URLRequest>(*request);
  bool tested = false;
  {
    std::lock_guard lock(mutex_);
    tested = oAuthTested_;
  }
  if (tested || skipAuthorizingRequests)
    authorizeRequest(shared, scopes, std::move(onTaskDidAdd), std::move(completion),
                     std::move(onError));
  else
    lookUpOAuth(shared, scopes, std::move(onTaskDidAdd), std::move(completion), std::move(onError));
}

// ---- Sending

void WebDAVRequestClient::logRequest(const net::URLRequest& request) {
  if (!logging) return;
  const bool privateBody = hasPrivateBody(request.httpMethod());
  if (detailedLogging && !privateBody) {
    logWithBodyAtLevel(request, kDetailedLogLevel);
    return;
  }
  logWithBodyAtLevel(request, kVerboseLogLevel);
  if (detailedLogging && privateBody)
    modelLog().verboseLog([&] { return requestLogText(request, kDetailedLogLevel); });
}

void WebDAVRequestClient::sendAuthorizedRequest(const net::URLRequest& request,
                                                TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                                                ErrorCallback onError) {
  if (didTerminate()) {
    logDetailed([&] {
      return QStringLiteral("%1: skipping sendAuthorizedRequest because client terminated")
          .arg(logPrefix());
    });
    signalActiveSerializedRequestIfNeeded();
    return;
  }
  method_ = request.httpMethod();
  url_ = request.url().absoluteString();
  if (ownsPushSubscriptionURL(request.url())) {
    const auto authorization = request.valueForHTTPHeaderField(QStringLiteral("Authorization"));
    if (authorization && authorization->startsWith(u"Bearer ") && authorization->size() > 7) {
      std::lock_guard lock(pushMutex_);
      authorizationForPushCancellation_ = authorization;
    }
  }
  requestTime_ = basis::Date::now();
  responseTime_.reset();
  logRequest(request);

  if (!session_) {
    net::URLSessionConfiguration configuration;
    configuration.minimumTLSVersion = tlsFloor(minimumTLSVersion);
    configuration.transport = transport;
    sessionDelegate_ = std::make_shared<WebDAVSessionDelegate>(weak_from_this());
    session_ = std::make_shared<net::URLSession>(configuration, sessionDelegate_, sessionQueue_);
    sessionDelegate_->setSession(session_);
    sessionDebugUID_ = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  }
  {
    std::lock_guard lock(mutex_);
    cleaningUpAndDisposing_ = false;
  }

  if (userAborted_) {
    deliverFailure(std::nullopt, request, useDownloadTask_, onError, false);
    useDownloadTask_ = false;
    return;
  }
  // Hands the session's answer to the client while it exists.
  auto relay = [weak = weak_from_this(), request, completion, onError](auto member) {
    return [weak, request, completion, onError, member](
               const auto& payload, const std::optional<net::HTTPURLResponse>& response,
               const std::optional<basis::Error>& error) {
      auto client = weak.lock();
      if (!client) {
        if (onError) onError(nullptr, std::nullopt, std::nullopt);
        return;
      }
      (client.get()->*member)(request, payload, response, error, completion, onError);
    };
  };
  if (useDownloadTask_) {
    auto task = session_->downloadTask(request, relay(&WebDAVRequestClient::downloadCompleted));
    {
      std::lock_guard lock(mutex_);
      downloadTask_ = task;
    }
    task->resume();
    useDownloadTask_ = false;
    return;
  }
  std::shared_ptr<net::URLSessionTask> task;
  if (!sessionUsesDelegate) {
    task = session_->dataTask(request, relay(&WebDAVRequestClient::dataCompleted));
  } else {
    task = session_->dataTask(request);
  }
  {
    std::lock_guard lock(mutex_);
    fetchTask_ = task;
  }
  if (onTaskDidAdd) onTaskDidAdd(task);
  task->resume();
}

void WebDAVRequestClient::dataCompleted(const net::URLRequest& request, const QByteArray& body,
                                        const std::optional<net::HTTPURLResponse>& response,
                                        const std::optional<basis::Error>& error,
                                        FetchCompletion completion, ErrorCallback onError) {
  bool cleaningUp = false;
  {
    std::lock_guard lock(mutex_);
    fetchTask_.reset();
    cleaningUp = cleaningUpAndDisposing_;
  }
  if (cleaningUp) {
    if (onError)
      onResponseQueue([onError] { onError(nullptr, std::nullopt, std::nullopt); });
    else
      signalActiveSerializedRequestIfNeeded();
    return;
  }
  responseTime_ = basis::Date::now();
  if (error || !response) {
    const basis::Error failure = error.value_or(net::makeURLError(net::URLError::Unknown));
    {
      std::lock_guard lock(mutex_);
      fetchedData_.reset();
      resultsDict_.reset();
      response_.reset();
      error_ = failure;
    }
    detailedLogging = false;
    logDetailed([&] {
      return QStringLiteral("%1: inform %2 of fetch failure: %3")
          .arg(logPrefix(), onError ? QStringLiteral("callback") : QStringLiteral("delegate"),
               failure.localizedDescription());
    });
    deliverFailure(failure, request, false, onError, true);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    fetchedData_ = body;
    response_ = response;
    resultsDict_.reset();
  }
  if (logging) {
    // Answers to card-carrying requests (multiget reports) hold whole cards: their
    // bodies go to the verbose level only, like the requests' own.
    const bool privateBody = hasPrivateBody(request.httpMethod());
    const std::uint32_t level =
        detailedLogging && !privateBody ? kDetailedLogLevel : kVerboseLogLevel;
    if (!logResponse(*response, body, level) && !privateBody)
      logBodyIfNotAlreadyLoggedAtLevel(request, level, false);
    if (detailedLogging && privateBody)
      modelLog().verboseLog([&] { return responseLogText(*response, body, kDetailedLogLevel); });
  }
  detailedLogging = false;
  auto d = delegate();
  if (d) d->webdavClientSaveCookiesFromResponse(*this, *response);
  if (completion) {
    onResponseQueue(completion);
    return;
  }
  if (d) d->webdavClientDidFinish(*this);
  signalActiveSerializedRequestIfNeeded();
}

void WebDAVRequestClient::downloadCompleted(const net::URLRequest& request,
                                            const QString& temporaryFile,
                                            const std::optional<net::HTTPURLResponse>& response,
                                            const std::optional<basis::Error>& error,
                                            FetchCompletion completion, ErrorCallback onError) {
  bool cleaningUp = false;
  {
    std::lock_guard lock(mutex_);
    cleaningUp = cleaningUpAndDisposing_;
  }
  if (cleaningUp) {
    if (onError)
      onResponseQueue([onError] { onError(nullptr, std::nullopt, std::nullopt); });
    else
      signalActiveSerializedRequestIfNeeded();
    return;
  }
  auto finish = [this] {
    std::lock_guard lock(mutex_);
    downloadTask_.reset();
  };
  if (error) {
    logDetailed([&] {
      return QStringLiteral("%1: failed to download file with error: %2")
          .arg(logPrefix(), error->localizedDescription());
    });
    deliverFailure(error, request, true, onError, true);
    finish();
    return;
  }
  if (response && (response->statusCode() < 200 || response->statusCode() > 299)) {
    const int status = response->statusCode();
    logDetailed([&] {
      return QStringLiteral("%1: failed to download file due to HTTP status: %2 (%3 %4)")
          .arg(logPrefix())
          .arg(status)
          .arg(request.url().absoluteString(), request.httpMethod());
    });
    fileDownloadURL_.reset();
    QFile::remove(temporaryFile);
    basis::Error failure = basis::Error::withDescription(
        kWebDAVErrorDomain, status,
        QStringLiteral("HTTP request failed with status %1").arg(status));
    failure.userInfo().insert(QStringLiteral("httpStatus"), status);
    failure.userInfo().insert(QString::fromUtf8(net::kFailingURLStringKey),
                              request.url().absoluteString());
    deliverFailure(failure, request, true, onError, true);
    finish();
    return;
  }
  if (fileDownloadURL_ && fileDownloadURL_->isFileUrl()) {
    const QString path = fileDownloadURL_->filePath();
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
      logInfo([&] {
        return QStringLiteral("%1: removing existing file at path: %2").arg(logPrefix(), path);
      });
      QFile::remove(path);
    }
    if (!info.dir().exists()) {
      logInfo([&] {
        return QStringLiteral("%1: Creating folder(s) for path %2").arg(logPrefix(), path);
      });
      if (!QDir().mkpath(info.absolutePath()))
        logError([&] {
          return QStringLiteral("%1: Unable to create folders for %2: %3")
              .arg(logPrefix(), path, QStringLiteral("mkpath failed"));
        });
    }
    if (!QFile::rename(temporaryFile, path)) {
      logWarn([&] {
        return QStringLiteral("%1: error moving file: %2 to %3 (%4)")
            .arg(logPrefix(), temporaryFile, path, QStringLiteral("rename failed"));
      });
      fileDownloadURL_.reset();
    }
  }
  if (completion) {
    onResponseQueue(completion);
  } else {
    responseTime_ = basis::Date::now();
    detailedLogging = false;
    if (auto d = delegate()) d->webdavClientDidFinish(*this);
    signalActiveSerializedRequestIfNeeded();
  }
  finish();
}

void WebDAVRequestClient::cleanupResponse() {
  std::shared_ptr<net::URLSessionTask> download;
  {
    std::lock_guard lock(mutex_);
    download = std::move(downloadTask_);
    downloadTask_.reset();
    fetchTask_.reset();
    response_.reset();
    error_.reset();
    fetchedData_.reset();
    resultsDict_.reset();
  }
  if (download) download->cancel();
  userAborted_ = false;
}

// ---- Push subscriptions

bool WebDAVRequestClient::ownsPushSubscriptionURL(const basis::Url& url) const {
  const auto host = pushSubscriptionHost();
  if (!host) return false;
  const auto port = url.port();
  return url.scheme() == u"https" && url.host().value_or(QString()).toLower() == *host &&
         (!port || *port == 443);
}

void WebDAVRequestClient::sendPushCancellations(
    const std::function<std::optional<QList<net::URLRequest>>()>& requests) {
  const auto authorization = authorizationForPushCancellation();
  if (!authorization) return;
  const auto list = requests();
  if (!list) return;
  net::URLSessionConfiguration configuration;
  configuration.timeoutIntervalForResource = 5;
  configuration.transport = transport;
  auto session = std::make_shared<net::URLSession>(
      configuration, nullptr, basis::DispatchQueue(QStringLiteral("Push Cancellation Queue")));
  for (const auto& original : *list) {
    if (!ownsPushSubscriptionURL(original.url())) continue;
    net::URLRequest request = original;
    request.setValue(*authorization, QStringLiteral("Authorization"));
    const QString url = request.url().absoluteString();
    session
        ->dataTask(
            request,
            [url, session](const QByteArray&, const std::optional<net::HTTPURLResponse>& response,
                           const std::optional<basis::Error>& error) {
              const int status = response ? response->statusCode() : 0;
              if (!error && ((status >= 200 && status <= 299) || status == 404 || status == 410))
                return;
              logDetailed([&] {
                return QStringLiteral(
                           "Could not cancel push subscription at %1, status=%2 error=%3")
                    .arg(url)
                    .arg(status)
                    .arg(error ? error->localizedDescription() : QStringLiteral("(null)"));
              });
            })
        ->resume();
  }
  session->finishTasksAndInvalidate();
}

void WebDAVRequestClient::testCompletion(const QString& url) {
  const auto parsed = basis::Url::fromString(url);
  if (!parsed) {
    logError([&] { return QStringLiteral("%1: cannot test %2").arg(logPrefix(), url); });
    return;
  }
  net::URLSessionConfiguration configuration;
  configuration.transport = transport;
  auto delegate = std::make_shared<WebDAVSessionDelegate>(weak_from_this());
  auto session = std::make_shared<net::URLSession>(configuration, delegate, sessionQueue_);
  delegate->setSession(session);
  net::URLRequest request(*parsed);
  session
      ->dataTask(request, [session](const QByteArray&, const std::optional<net::HTTPURLResponse>&,
                                    const std::optional<basis::Error>&) {})
      ->resume();
  session->finishTasksAndInvalidate();
}

// ---- End of life

void WebDAVRequestClient::cleanup() {
  bool inFlight = false;
  std::shared_ptr<net::URLSessionTask> download;
  {
    std::lock_guard lock(mutex_);
    cleaningUpAndDisposing_ = true;
    inFlight = requestInFlight_;
    if (inFlight) cleanupResponseAfterCompletion_ = true;
    url_.clear();
    delegate_.reset();
    oAuthWrapper_.reset();
    oAuthTested_ = false;
    if (inFlight) {
      download = std::move(downloadTask_);
      downloadTask_.reset();
      fetchTask_.reset();
    }
  }
  if (!inFlight) {
    method_.clear();
    properties_.clear();
    requestTime_.reset();
    responseTime_.reset();
    cleanupResponse();
  } else {
    if (download) download->cancel();
    userAborted_ = false;
  }
}

void WebDAVRequestClient::terminate() {
  bool wasCleaningUp = false;
  std::shared_ptr<net::URLSessionTask> fetch, download;
  {
    std::lock_guard lock(mutex_);
    wasCleaningUp = cleaningUpAndDisposing_;
    cleaningUpAndDisposing_ = true;
    didTerminate_ = true;
    fetch = std::move(fetchTask_);
    download = std::move(downloadTask_);
    fetchTask_.reset();
    downloadTask_.reset();
  }
  if (fetch) fetch->cancel();
  if (download) download->cancel();
  if (!wasCleaningUp) cleanup();
  if (session_) {
    session_->invalidateAndCancel();
    session_.reset();
  }
}

} // namespace zentact
