#include "net/testing/ScriptedTransport.h"

#include "net/http/URLError.h"

#include <cmath>

namespace net {

ScriptedResponse ScriptedResponse::challenge(const QList<QString>& offers, int status) {
  ScriptedResponse r;
  r.statusCode = status;
  for (const QString& offer : offers)
    r.headers.add(
        status == 407 ? QStringLiteral("Proxy-Authenticate") : QStringLiteral("WWW-Authenticate"),
        offer);
  r.body = "unauthorized";
  return r;
}

ScriptedResponse ScriptedResponse::failure(long long urlErrorCode, double delay) {
  ScriptedResponse r;
  r.errorCode = urlErrorCode;
  r.delay = delay;
  return r;
}

ScriptedTransport::ScriptedTransport() : queue_(QStringLiteral("net.scripted-transport")) {}

void ScriptedTransport::enqueue(ScriptedResponse response) {
  std::lock_guard lock(mutex_);
  pending_.append(std::move(response));
}

void ScriptedTransport::setHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void ScriptedTransport::setServerTrust(ServerTrust trust) {
  std::lock_guard lock(mutex_);
  trust_ = std::move(trust);
}

QList<TransportRequest> ScriptedTransport::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool ScriptedTransport::live(ExchangeId id) const {
  std::lock_guard lock(mutex_);
  return !cancelled_.count(id);
}

Transport::ExchangeId ScriptedTransport::start(TransportRequest request,
                                               std::shared_ptr<TransportSink> sink) {
  ScriptedResponse response;
  ExchangeId id;
  const QString url = request.request.url().absoluteString();
  {
    std::lock_guard lock(mutex_);
    id = nextId_++;
    requests_.append(request);
    if (!pending_.isEmpty())
      response = pending_.takeFirst();
    else if (handler_)
      response = handler_(request);
    else
      response = ScriptedResponse::failure(URLError::CannotConnectToHost);
  }
  auto head = [this, id, sink, response, url] {
    if (!live(id)) return;
    if (response.errorCode) return sink->didComplete(makeURLError(*response.errorCode, url));
    sink->didReceiveResponse(response.statusCode, response.headers);
    auto body = [this, id, sink, response] {
      if (!live(id)) return;
      if (!response.body.isEmpty()) sink->didReceiveData(response.body);
      sink->didComplete(std::nullopt);
    };
    if (std::isinf(response.bodyDelay)) return;
    if (response.bodyDelay > 0)
      queue_.asyncAfter(response.bodyDelay, body);
    else
      body();
  };
  if (response.delay > 0)
    queue_.asyncAfter(response.delay, head);
  else
    queue_.async(head);
  return id;
}

void ScriptedTransport::cancel(ExchangeId exchange) {
  std::lock_guard lock(mutex_);
  cancelled_.insert(exchange);
}

void ScriptedTransport::evaluateServerTrust(const basis::Url&, TLSVersion, TrustCallback callback) {
  ServerTrust trust;
  {
    std::lock_guard lock(mutex_);
    trust = trust_;
  }
  queue_.async([callback = std::move(callback), trust] { callback(trust, std::nullopt); });
}

} // namespace net
