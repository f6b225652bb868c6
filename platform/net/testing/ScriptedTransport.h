#pragma once
// net::ScriptedTransport: a transport for tests that answers from a script instead
// of the network.
//
// Answers come from the queue of enqueued responses, in order, then from the handler;
// a request with neither fails with -1004 (and the test sees it in requests()). Delays
// run on basis::Clock, so a test moves them with its TestClock/TestLoop. Every request
// is recorded with the credential it carried, so a test can check what a retry sent.
//
// Thread-safety: every member may be called from any thread.

#include "net/session/Transport.h"

#include "basis/dispatch/DispatchQueue.h"

#include <QList>
#include <functional>
#include <mutex>
#include <set>

namespace net {

struct ScriptedResponse {
  int statusCode = 200;
  HTTPHeaders headers;
  QByteArray body;
  // Seconds before the response head arrives (or the error is reported).
  double delay = 0;
  // Seconds between the head and the body; infinity: the body never comes.
  double bodyDelay = 0;
  // Fail with this URL error code instead of answering.
  std::optional<long long> errorCode;

  // A 401 (or 407) carrying these WWW-Authenticate (Proxy-Authenticate) offers.
  static ScriptedResponse challenge(const QList<QString>& offers, int status = 401);
  static ScriptedResponse failure(long long urlErrorCode, double delay = 0);
};

class ScriptedTransport final : public Transport {
public:
  using Handler = std::function<ScriptedResponse(const TransportRequest&)>;

  ScriptedTransport();

  void enqueue(ScriptedResponse response);
  void setHandler(Handler handler);
  // What evaluateServerTrust reports.
  void setServerTrust(ServerTrust trust);
  // Every exchange started, in order.
  QList<TransportRequest> requests() const;

  ExchangeId start(TransportRequest request, std::shared_ptr<TransportSink> sink) override;
  void cancel(ExchangeId exchange) override;
  void evaluateServerTrust(const basis::Url& url, TLSVersion minimum,
                           TrustCallback callback) override;

private:
  bool live(ExchangeId id) const;
  mutable std::mutex mutex_;
  basis::DispatchQueue queue_;
  QList<ScriptedResponse> pending_;
  Handler handler_;
  ServerTrust trust_;
  QList<TransportRequest> requests_;
  std::set<ExchangeId> cancelled_;
  ExchangeId nextId_ = 1;
};

} // namespace net
