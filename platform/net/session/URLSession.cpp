#include "net/session/URLSession.h"

#include "net/http/URLError.h"

#include "basis/dispatch/DispatchWorkItem.h"
#include "basis/time/Clock.h"
#include "basis/values/Value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <atomic>
#include <map>
#include <mutex>

namespace net {

void URLSessionDelegate::didReceiveChallenge(URLSessionTask&, const AuthenticationChallenge&,
                                             ChallengeCompletion completion) {
  completion(ChallengeDisposition::PerformDefaultHandling, std::nullopt);
}
void URLSessionDelegate::willPerformHTTPRedirection(URLSessionTask&, const HTTPURLResponse&,
                                                    const URLRequest&,
                                                    RedirectCompletion completion) {
  completion(std::nullopt);
}
void URLSessionDelegate::didReceiveResponse(URLSessionTask&, const HTTPURLResponse&) {}
void URLSessionDelegate::didReceiveData(URLSessionTask&, const QByteArray&) {}
void URLSessionDelegate::didComplete(URLSessionTask&, const std::optional<basis::Error>&) {}

namespace {
std::atomic<std::uint64_t> nextTaskId{1};

double monotonicNow() {
  return basis::Clock::current().monotonicNow();
}

QString hostPortKey(const basis::Url& url) {
  const QString scheme = url.scheme().value_or(QString()).toLower();
  const int port = url.port().value_or(scheme == QLatin1String("https") ? 443 : 80);
  return url.host().value_or(QString()).toLower() + QLatin1Char(':') + QString::number(port);
}
} // namespace

// Everything of a task the session changes, kept on the delegate queue.
struct TaskRecord {
  enum class Kind { Data, Stream, Download };
  std::shared_ptr<URLSessionTask> task;
  Kind kind = Kind::Data;
  URLSession::DataCompletion dataCompletion;
  URLSession::DownloadCompletion downloadCompletion;

  URLSessionTask::State state = URLSessionTask::State::Suspended;
  std::uint64_t attempt = 0;
  std::optional<Transport::ExchangeId> exchange;
  std::optional<HTTPURLResponse> response;
  QByteArray body;
  std::unique_ptr<QFile> file;

  // The request a followed redirect sends instead of the original one.
  std::optional<URLRequest> redirected;
  int redirects = 0;
  // A 401/407 held back while its challenge is answered, or a 3xx while the delegate
  // decides the redirect.
  bool holding = false;
  bool holdingRedirect = false;
  std::optional<HTTPURLResponse> heldResponse;
  QByteArray heldBody;
  qsizetype offerIndex = 0;
  int failures = 0;
  bool challengesDone = false;
  std::optional<Credential> credential;
  AuthScheme credentialScheme = AuthScheme::Basic;
  bool proxyCredential = false;
  std::optional<QByteArray> pin;

  double lastActivity = 0;
  basis::WorkItemPtr idleTimer;
  basis::WorkItemPtr totalTimer;
};

struct SessionCore : std::enable_shared_from_this<SessionCore> {
  SessionCore(URLSessionConfiguration c, std::shared_ptr<URLSessionDelegate> d,
              basis::DispatchQueue q)
      : config(std::move(c)), delegate(std::move(d)), queue(std::move(q)) {
    transport = config.transport ? config.transport : sharedCurlTransport();
  }

  URLSessionConfiguration config;
  std::shared_ptr<Transport> transport;
  std::shared_ptr<URLSessionDelegate> delegate;
  basis::DispatchQueue queue;

  // Written on the queue; the mutex lets task accessors read from other threads.
  mutable std::mutex mutex;
  std::map<std::uint64_t, std::unique_ptr<TaskRecord>> tasks;
  bool invalidated = false;
  // Credentials the delegate allowed to be kept for the session.
  QList<std::pair<ProtectionSpace, Credential>> keptCredentials;
  // host:port -> pinned digest (empty: the system's verdict was accepted).
  std::map<QString, QByteArray> trustAnswers;

  // On the queue; the pointer stays valid there until finish() erases the record.
  TaskRecord* record(std::uint64_t id) {
    std::lock_guard lock(mutex); // tasks may be added from any thread
    auto it = tasks.find(id);
    return it == tasks.end() ? nullptr : it->second.get();
  }

  // The request of the task's attempts: the original until a redirect was followed.
  static const URLRequest& currentRequest(const TaskRecord& rec) {
    return rec.redirected ? *rec.redirected : rec.task->originalRequest();
  }

  std::shared_ptr<URLSessionTask> add(const URLRequest& request, TaskRecord::Kind kind,
                                      URLSession::DataCompletion data,
                                      URLSession::DownloadCompletion download) {
    auto task = std::shared_ptr<URLSessionTask>(
        new URLSessionTask(nextTaskId++, request, weak_from_this()));
    auto rec = std::make_unique<TaskRecord>();
    rec->task = task;
    rec->kind = kind;
    rec->dataCompletion = std::move(data);
    rec->downloadCompletion = std::move(download);
    std::lock_guard lock(mutex);
    tasks.emplace(task->taskIdentifier(), std::move(rec));
    return task;
  }

  // ---- starting

  void resume(std::uint64_t id) {
    TaskRecord* rec = record(id);
    if (!rec || rec->state != URLSessionTask::State::Suspended) return;
    setState(*rec, URLSessionTask::State::Running);
    if (invalidated) return finish(id, makeURLError(URLError::Cancelled, urlText(*rec)));
    const URLRequest& req = rec->task->originalRequest();
    if (auto malformed = malformedRequest(req)) {
      basis::Error error = makeURLError(URLError::Unknown, urlText(*rec));
      error.userInfo().insert(QString::fromUtf8(basis::kLocalizedDescriptionKey), *malformed);
      return finish(id, error);
    }
    if (const auto& file = req.httpBodyFile(); file && !QFileInfo(*file).isReadable())
      return finish(id, makeURLError(URLError::FileDoesNotExist, urlText(*rec)));
    if (rec->kind == TaskRecord::Kind::Download && !openDownloadFile(*rec))
      return finish(id, makeURLError(URLError::CannotWriteToFile, urlText(*rec)));
    if (auto total = req.totalTimeout() ? req.totalTimeout() : config.timeoutIntervalForResource) {
      auto self = shared_from_this();
      rec->totalTimer = std::make_shared<basis::DispatchWorkItem>([self, id] {
        if (TaskRecord* r = self->record(id))
          self->finish(id, makeURLError(URLError::TimedOut, self->urlText(*r)));
      });
      queue.asyncAfter(*total, rec->totalTimer);
    }
    startAttempt(id);
  }

  void startAttempt(std::uint64_t id) {
    TaskRecord* rec = record(id);
    const URLRequest& req = currentRequest(*rec);
    const bool https = req.url().scheme().value_or(QString()).compare(QLatin1String("https"),
                                                                      Qt::CaseInsensitive) == 0;
    if (https && delegate && delegate->wantsServerTrustChallenges()) {
      auto answer = trustAnswers.find(hostPortKey(req.url()));
      if (answer == trustAnswers.end()) return evaluateTrust(id);
      if (!answer->second.isEmpty()) rec->pin = answer->second;
    }
    TransportRequest treq{req, rec->credential, rec->credentialScheme, rec->proxyCredential,
                          rec->pin};
    for (const auto& [name, value] : config.additionalHeaders.fields())
      if (!treq.request.headers().contains(name)) treq.request.headers().set(name, value);
    if (treq.request.minimumTLSVersion() == TLSVersion::Default)
      treq.request.setMinimumTLSVersion(config.minimumTLSVersion);

    const std::uint64_t attempt = ++rec->attempt;
    rec->holding = false;
    rec->holdingRedirect = false;
    rec->heldBody.clear();
    rec->heldResponse.reset();
    touch(*rec);
    armIdleTimer(id);
    rec->exchange = transport->start(std::move(treq),
                                     std::make_shared<Sink>(weak_from_this(), queue, id, attempt));
  }

  // ---- transport events (posted to the queue by Sink)

  struct Sink final : TransportSink {
    Sink(std::weak_ptr<SessionCore> c, basis::DispatchQueue q, std::uint64_t t, std::uint64_t a)
        : core(std::move(c)), queue(std::move(q)), task(t), attempt(a) {}
    std::weak_ptr<SessionCore> core;
    basis::DispatchQueue queue;
    std::uint64_t task, attempt;

    template <class F>
    void post(F f) {
      queue.async([core = core, task = task, attempt = attempt, f = std::move(f)]() mutable {
        auto self = core.lock();
        if (!self) return;
        TaskRecord* rec = self->record(task);
        // Events of an earlier attempt, or of a task that already ended, are late.
        if (!rec || rec->attempt != attempt || rec->state != URLSessionTask::State::Running ||
            !rec->exchange)
          return;
        f(*self, *rec);
      });
    }
    void didReceiveResponse(int status, HTTPHeaders headers) override {
      post([status, headers = std::move(headers)](SessionCore& s, TaskRecord& r) {
        s.onResponse(r, status, headers);
      });
    }
    void didReceiveData(QByteArray data) override {
      post([data = std::move(data)](SessionCore& s, TaskRecord& r) { s.onData(r, data); });
    }
    void didMakeProgress() override {
      post([](SessionCore& s, TaskRecord& r) { s.touch(r); });
    }
    void didComplete(std::optional<basis::Error> error) override {
      post([error = std::move(error)](SessionCore& s, TaskRecord& r) { s.onComplete(r, error); });
    }
  };

  void onResponse(TaskRecord& rec, int status, const HTTPHeaders& headers) {
    touch(rec);
    HTTPURLResponse response(currentRequest(rec).url(), status, headers);
    if ((status == 401 || status == 407) && !rec.challengesDone && !offers(response).isEmpty()) {
      rec.holding = true;
      rec.heldResponse = std::move(response);
      return;
    }
    if (isRedirect(status) && headers.value(QStringLiteral("Location")) && delegate &&
        delegate->wantsRedirectDecisions() && rec.redirects < kMaxRedirects) {
      rec.holding = true;
      rec.holdingRedirect = true;
      rec.heldResponse = std::move(response);
      return;
    }
    deliverResponse(rec, std::move(response));
  }

  void deliverResponse(TaskRecord& rec, HTTPURLResponse response) {
    {
      std::lock_guard lock(mutex);
      rec.response = response;
    }
    if (rec.kind == TaskRecord::Kind::Stream && delegate)
      delegate->didReceiveResponse(*rec.task, response);
  }

  void onData(TaskRecord& rec, const QByteArray& data) {
    touch(rec);
    if (rec.holding) {
      rec.heldBody += data;
      return;
    }
    deliverData(rec, data);
  }

  void deliverData(TaskRecord& rec, const QByteArray& data) {
    switch (rec.kind) {
      case TaskRecord::Kind::Data:
        rec.body += data;
        break;
      case TaskRecord::Kind::Stream:
        if (delegate) delegate->didReceiveData(*rec.task, data);
        break;
      case TaskRecord::Kind::Download:
        if (rec.file->write(data) != data.size())
          finish(rec.task->taskIdentifier(),
                 makeURLError(URLError::CannotWriteToFile, urlText(rec)));
        break;
    }
  }

  void onComplete(TaskRecord& rec, const std::optional<basis::Error>& error) {
    rec.exchange.reset();
    const std::uint64_t id = rec.task->taskIdentifier();
    if (error) return finish(id, *error);
    if (rec.holding) return rec.holdingRedirect ? redirect(id) : challenge(id);
    finish(id, std::nullopt);
  }

  // ---- redirects

  static constexpr int kMaxRedirects = 16;

  static bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  }

  static bool sameOrigin(const basis::Url& a, const basis::Url& b) {
    return a.scheme().value_or(QString()).toLower() == b.scheme().value_or(QString()).toLower() &&
           a.host().value_or(QString()).toLower() == b.host().value_or(QString()).toLower() &&
           a.port() == b.port();
  }

  // The request the redirect answer leads to, as browsers send it; none for a Location
  // that is no URL.
  static std::optional<URLRequest> proposedRedirect(const URLRequest& current,
                                                    const HTTPURLResponse& response) {
    const auto location = response.valueForHTTPHeaderField(QStringLiteral("Location"));
    const auto target = basis::Url::fromString(location.value_or(QString()), current.url());
    if (!target || !target->host()) return std::nullopt;
    URLRequest next = current;
    next.setUrl(target->absoluteUrl());
    const int status = response.statusCode();
    const bool post = current.httpMethod().compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0;
    const bool head = current.httpMethod().compare(QLatin1String("HEAD"), Qt::CaseInsensitive) == 0;
    if ((status == 303 && !head) || ((status == 301 || status == 302) && post)) {
      next.setHttpMethod(QStringLiteral("GET"));
      next.setHttpBody(std::nullopt);
      next.setHttpBodyFile(std::nullopt);
      next.headers().remove(QStringLiteral("Content-Type"));
    }
    if (!sameOrigin(current.url(), next.url()))
      next.headers().remove(QStringLiteral("Authorization"));
    return next;
  }

  void redirect(std::uint64_t id) {
    TaskRecord* rec = record(id);
    cancelIdleTimer(*rec);
    auto proposed = proposedRedirect(currentRequest(*rec), *rec->heldResponse);
    if (!proposed) return deliverHeld(id);
    const std::uint64_t attempt = rec->attempt;
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto self = shared_from_this();
    RedirectCompletion completion = [self, id, attempt, answered](std::optional<URLRequest> next) {
      if (answered->exchange(true)) return;
      self->queue.async([self, id, attempt, next = std::move(next)] {
        TaskRecord* r = self->record(id);
        if (!r || r->attempt != attempt || r->state != URLSessionTask::State::Running) return;
        if (!next) return self->deliverHeld(id);
        // A new exchange with another server: nothing of the old one's challenges holds.
        r->redirected = *next;
        ++r->redirects;
        r->credential.reset();
        r->challengesDone = false;
        r->offerIndex = 0;
        r->failures = 0;
        self->startAttempt(id);
      });
    };
    delegate->willPerformHTTPRedirection(*rec->task, *rec->heldResponse, *proposed, completion);
  }

  // ---- challenges

  static QList<AuthenticationOffer> offers(const HTTPURLResponse& response) {
    const bool proxy = response.statusCode() == 407;
    return parseAuthenticateHeaders(response.headers().values(
        proxy ? QStringLiteral("Proxy-Authenticate") : QStringLiteral("WWW-Authenticate")));
  }

  void challenge(std::uint64_t id) {
    TaskRecord* rec = record(id);
    cancelIdleTimer(*rec); // a person may be answering: no idle time-out meanwhile
    if (rec->credential) {
      // The credential just sent did not do: count it, and ask again from the first offer.
      ++rec->failures;
      rec->credential.reset();
      rec->offerIndex = 0;
    }
    const HTTPURLResponse& failure = *rec->heldResponse;
    const auto all = offers(failure);
    if (rec->offerIndex >= all.size()) return deliverHeld(id);
    const AuthenticationOffer& offer = all[rec->offerIndex];

    AuthenticationChallenge ch;
    const basis::Url& url = currentRequest(*rec).url();
    ch.protectionSpace.host = url.host().value_or(QString());
    ch.protectionSpace.protocol = url.scheme().value_or(QString()).toLower();
    ch.protectionSpace.port =
        url.port().value_or(ch.protectionSpace.protocol == QLatin1String("https") ? 443 : 80);
    ch.protectionSpace.realm = offer.realm();
    ch.protectionSpace.authenticationMethod = offer.scheme;
    ch.protectionSpace.authenticationMethodName = offer.schemeName;
    ch.protectionSpace.parameters = offer.parameters;
    ch.protectionSpace.isProxy = failure.statusCode() == 407;
    ch.previousFailureCount = rec->failures;
    ch.failureResponse = failure;
    for (const auto& [space, credential] : keptCredentials)
      if (space.sameSpace(ch.protectionSpace)) ch.proposedCredential = credential;

    askDelegate(
        id, ch,
        [this, id, ch, scheme = offer.scheme](ChallengeDisposition d, std::optional<Credential> c) {
          TaskRecord* r = record(id);
          switch (d) {
            case ChallengeDisposition::UseCredential:
              if (!c || c->kind() == Credential::Kind::TrustedCertificate)
                return finish(id, makeURLError(URLError::UserCancelledAuthentication, urlText(*r)));
              return useCredential(id, ch.protectionSpace, scheme, *c);
            case ChallengeDisposition::PerformDefaultHandling:
              if (ch.proposedCredential && ch.previousFailureCount == 0)
                return useCredential(id, ch.protectionSpace, scheme, *ch.proposedCredential);
              return deliverHeld(id);
            case ChallengeDisposition::RejectProtectionSpace:
              ++r->offerIndex;
              return challenge(id);
            case ChallengeDisposition::CancelAuthenticationChallenge:
              // Told apart from a cancelled task (-999): the sync engines read -1012 as
              // "no usable credentials".
              return finish(id, makeURLError(URLError::UserCancelledAuthentication, urlText(*r)));
          }
        });
  }

  void useCredential(std::uint64_t id, const ProtectionSpace& space, AuthScheme scheme,
                     const Credential& credential) {
    TaskRecord* rec = record(id);
    if (credential.persistence() == CredentialPersistence::ForSession) {
      keptCredentials.removeIf([&](const auto& kept) { return kept.first.sameSpace(space); });
      keptCredentials.append({space, credential});
    }
    rec->credential = credential;
    rec->credentialScheme = scheme;
    rec->proxyCredential = space.isProxy;
    startAttempt(id);
  }

  void deliverHeld(std::uint64_t id) {
    TaskRecord* rec = record(id);
    rec->challengesDone = true;
    rec->holding = false;
    deliverResponse(*rec, *rec->heldResponse);
    if (!record(id)) return;
    const QByteArray body = std::exchange(rec->heldBody, {});
    if (!body.isEmpty()) deliverData(*rec, body);
    if (record(id) && rec->state == URLSessionTask::State::Running) finish(id, std::nullopt);
  }

  // Asks the delegate on the queue; its answer may come from any thread, once.
  void askDelegate(std::uint64_t id, const AuthenticationChallenge& ch,
                   std::function<void(ChallengeDisposition, std::optional<Credential>)> onAnswer) {
    TaskRecord* rec = record(id);
    const std::uint64_t attempt = rec->attempt;
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto self = shared_from_this();
    ChallengeCompletion completion = [self, id, attempt, answered, onAnswer](
                                         ChallengeDisposition d, std::optional<Credential> c) {
      if (answered->exchange(true)) return;
      self->queue.async([self, id, attempt, onAnswer, d, c = std::move(c)] {
        TaskRecord* r = self->record(id);
        if (!r || r->attempt != attempt || r->state != URLSessionTask::State::Running) return;
        onAnswer(d, c);
      });
    };
    if (delegate)
      delegate->didReceiveChallenge(*rec->task, ch, completion);
    else
      completion(ChallengeDisposition::PerformDefaultHandling, std::nullopt);
  }

  void evaluateTrust(std::uint64_t id) {
    TaskRecord* rec = record(id);
    const basis::Url url = currentRequest(*rec).url();
    const std::uint64_t attempt = ++rec->attempt; // events of this evaluation belong to it
    touch(*rec);
    armIdleTimer(id);
    TLSVersion tls = currentRequest(*rec).minimumTLSVersion();
    if (tls == TLSVersion::Default) tls = config.minimumTLSVersion;
    auto weak = weak_from_this();
    transport->evaluateServerTrust(
        url, tls,
        [weak, q = queue, id, attempt](std::optional<ServerTrust> trust,
                                       std::optional<basis::Error> error) {
          q.async([weak, id, attempt, trust = std::move(trust), error = std::move(error)] {
            auto self = weak.lock();
            if (!self) return;
            TaskRecord* r = self->record(id);
            if (!r || r->attempt != attempt || r->state != URLSessionTask::State::Running) return;
            if (error) return self->finish(id, *error);
            self->askTrust(id, *trust);
          });
        });
  }

  void askTrust(std::uint64_t id, const ServerTrust& trust) {
    TaskRecord* rec = record(id);
    cancelIdleTimer(*rec);
    const basis::Url& url = currentRequest(*rec).url();
    AuthenticationChallenge ch;
    ch.protectionSpace.host = url.host().value_or(QString());
    ch.protectionSpace.protocol = QStringLiteral("https");
    ch.protectionSpace.port = url.port().value_or(443);
    ch.protectionSpace.authenticationMethod = AuthScheme::ServerTrust;
    ch.protectionSpace.serverTrust = trust;
    const QString key = hostPortKey(url);
    askDelegate(
        id, ch, [this, id, trust, key](ChallengeDisposition d, std::optional<Credential> c) {
          TaskRecord* r = record(id);
          auto untrusted = [&] {
            basis::Error e = makeURLError(URLError::ServerCertificateUntrusted, urlText(*r));
            if (!trust.evaluationError.isEmpty())
              e.userInfo().insert(QStringLiteral("TrustEvaluation"), trust.evaluationError);
            finish(id, e);
          };
          switch (d) {
            case ChallengeDisposition::UseCredential:
              // Only the certificate the user approved, by digest: never "anything".
              if (c && c->kind() == Credential::Kind::TrustedCertificate &&
                  c->certificateSha256() == trust.leafCertificateSha256() &&
                  !c->certificateSha256().isEmpty()) {
                trustAnswers[key] = c->certificateSha256();
                return startAttempt(id);
              }
              if (trust.trustedBySystem &&
                  (!c || c->kind() != Credential::Kind::TrustedCertificate)) {
                trustAnswers[key] = QByteArray();
                return startAttempt(id);
              }
              return untrusted();
            case ChallengeDisposition::PerformDefaultHandling:
              if (!trust.trustedBySystem) return untrusted();
              trustAnswers[key] = QByteArray();
              return startAttempt(id);
            case ChallengeDisposition::RejectProtectionSpace:
              return untrusted();
            case ChallengeDisposition::CancelAuthenticationChallenge:
              return finish(id, makeURLError(URLError::Cancelled, urlText(*r)));
          }
        });
  }

  // A method or header field that would end the line it is written on lets whoever
  // supplied it write further fields or requests: such a request is refused.
  static std::optional<QString> malformedRequest(const URLRequest& req) {
    if (!isHTTPToken(req.httpMethod()))
      return QStringLiteral("The request method is not a valid token.");
    for (const auto& [name, value] : req.headers().fields()) {
      if (!isHTTPToken(name))
        return QStringLiteral("A request header field name is not a valid token.");
      if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) ||
          value.contains(QChar(0)))
        return QStringLiteral("A request header field value holds a line break.");
    }
    return std::nullopt;
  }

  // ---- time-outs

  void touch(TaskRecord& rec) { rec.lastActivity = monotonicNow(); }

  void cancelIdleTimer(TaskRecord& rec) {
    if (rec.idleTimer) rec.idleTimer->cancel();
    rec.idleTimer.reset();
  }

  void armIdleTimer(std::uint64_t id, std::optional<double> after = std::nullopt) {
    TaskRecord* rec = record(id);
    cancelIdleTimer(*rec);
    const double timeout = currentRequest(*rec).timeoutInterval();
    if (!(timeout > 0)) return;
    auto weak = weak_from_this();
    rec->idleTimer = std::make_shared<basis::DispatchWorkItem>([weak, id, timeout] {
      auto self = weak.lock();
      if (!self) return;
      TaskRecord* r = self->record(id);
      if (!r || r->state != URLSessionTask::State::Running) return;
      const double idle = monotonicNow() - r->lastActivity;
      if (idle >= timeout)
        return self->finish(id, makeURLError(URLError::TimedOut, self->urlText(*r)));
      self->armIdleTimer(id, timeout - idle);
    });
    queue.asyncAfter(after.value_or(timeout), rec->idleTimer);
  }

  // ---- the end of a task

  QString urlText(const TaskRecord& rec) const {
    return currentRequest(rec).url().absoluteString();
  }

  bool openDownloadFile(TaskRecord& rec) {
    const QString path = QDir(QDir::tempPath())
                             .filePath(QStringLiteral("net-download-") +
                                       QUuid::createUuid().toString(QUuid::WithoutBraces));
    rec.file = std::make_unique<QFile>(path);
    // The body may be private (cards, tokens): only the owner may read it.
    return rec.file->open(QIODevice::WriteOnly | QIODevice::NewOnly,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }

  void setState(TaskRecord& rec, URLSessionTask::State state) {
    std::lock_guard lock(mutex);
    rec.state = state;
  }

  void finish(std::uint64_t id, std::optional<basis::Error> error) {
    TaskRecord* rec = record(id);
    if (!rec || rec->state == URLSessionTask::State::Completed) return;
    setState(*rec, URLSessionTask::State::Completed);
    cancelIdleTimer(*rec);
    if (rec->totalTimer) rec->totalTimer->cancel();
    if (rec->exchange) transport->cancel(*rec->exchange);
    rec->exchange.reset();

    std::unique_ptr<TaskRecord> owned;
    {
      std::lock_guard lock(mutex);
      auto it = tasks.find(id);
      owned = std::move(it->second);
      tasks.erase(it);
    }
    const std::optional<HTTPURLResponse> response = error ? std::nullopt : owned->response;
    switch (owned->kind) {
      case TaskRecord::Kind::Data:
        if (owned->dataCompletion)
          owned->dataCompletion(error ? QByteArray() : owned->body, response, error);
        break;
      case TaskRecord::Kind::Stream:
        if (delegate) delegate->didComplete(*owned->task, error);
        break;
      case TaskRecord::Kind::Download: {
        QString path;
        if (owned->file) {
          owned->file->close();
          path = owned->file->fileName();
        }
        if (owned->downloadCompletion)
          owned->downloadCompletion(error ? QString() : path, response, error);
        if (!path.isEmpty()) QFile::remove(path);
        break;
      }
    }
    releaseDelegateIfDone();
  }

  void releaseDelegateIfDone() {
    bool done;
    {
      std::lock_guard lock(mutex);
      done = tasks.empty();
    }
    if (invalidated && done) delegate.reset();
  }
};

// ---- URLSessionTask

URLSessionTask::URLSessionTask(std::uint64_t id, URLRequest request,
                               std::weak_ptr<SessionCore> core)
    : id_(id), original_(std::move(request)), core_(std::move(core)) {}

URLSessionTask::~URLSessionTask() = default;

URLSessionTask::State URLSessionTask::state() const {
  auto core = core_.lock();
  if (!core) return State::Completed;
  std::lock_guard lock(core->mutex);
  auto it = core->tasks.find(id_);
  return it == core->tasks.end() ? State::Completed : it->second->state;
}

std::optional<HTTPURLResponse> URLSessionTask::response() const {
  auto core = core_.lock();
  if (!core) return std::nullopt;
  std::lock_guard lock(core->mutex);
  auto it = core->tasks.find(id_);
  return it == core->tasks.end() ? std::nullopt : it->second->response;
}

void URLSessionTask::resume() {
  if (auto core = core_.lock()) core->queue.async([core, id = id_] { core->resume(id); });
}

void URLSessionTask::cancel() {
  if (auto core = core_.lock())
    core->queue.async([core, id = id_] {
      if (TaskRecord* rec = core->record(id))
        core->finish(id, makeURLError(URLError::Cancelled, core->urlText(*rec)));
    });
}

// ---- URLSession

URLSession::URLSession(URLSessionConfiguration configuration,
                       std::shared_ptr<URLSessionDelegate> delegate,
                       basis::DispatchQueue delegateQueue)
    : core_(std::make_shared<SessionCore>(std::move(configuration), std::move(delegate),
                                          std::move(delegateQueue))) {}

URLSession::~URLSession() {
  invalidateAndCancel();
}

const basis::DispatchQueue& URLSession::delegateQueue() const {
  return core_->queue;
}

std::shared_ptr<URLSessionTask> URLSession::dataTask(const URLRequest& request,
                                                     DataCompletion completion) {
  return core_->add(request, TaskRecord::Kind::Data, std::move(completion), {});
}

std::shared_ptr<URLSessionTask> URLSession::dataTask(const URLRequest& request) {
  return core_->add(request, TaskRecord::Kind::Stream, {}, {});
}

std::shared_ptr<URLSessionTask> URLSession::downloadTask(const URLRequest& request,
                                                         DownloadCompletion completion) {
  return core_->add(request, TaskRecord::Kind::Download, {}, std::move(completion));
}

void URLSession::finishTasksAndInvalidate() {
  core_->queue.async([core = core_] {
    core->invalidated = true;
    core->releaseDelegateIfDone();
  });
}

void URLSession::invalidateAndCancel() {
  core_->queue.async([core = core_] {
    core->invalidated = true;
    std::vector<std::uint64_t> ids;
    {
      std::lock_guard lock(core->mutex);
      for (const auto& [id, rec] : core->tasks)
        ids.push_back(id); // suspended tasks end too: every task ends once
    }
    for (auto id : ids)
      if (TaskRecord* rec = core->record(id))
        core->finish(id, makeURLError(URLError::Cancelled, core->urlText(*rec)));
    core->releaseDelegateIfDone();
  });
}

} // namespace net
