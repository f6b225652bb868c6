#pragma once
// net::Transport: what carries a session's exchanges. The session keeps the task
// logic (challenges, time-outs, delivery on the delegate queue); a transport only
// moves one request and its answer. libcurl's transport is the default; tests put a
// scripted one in its place (net/testing/ScriptedTransport.h).
//
// Order of events for one exchange: didReceiveResponse once (for the final answer;
// interim 1xx answers and the handshake rounds of Digest/NTLM are not reported), then
// didReceiveData any number of times, then didComplete exactly once, unless the
// exchange was cancelled. didMakeProgress may come at any time before didComplete.
// Events come from the transport's own thread; a sink must not block it.
//
// Thread-safety: start, cancel and evaluateServerTrust may be called from any thread.

#include "net/http/Authentication.h"
#include "net/http/URLRequest.h"

#include "basis/core/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace net {

struct TransportRequest {
  URLRequest request;
  // Answers the scheme below; none sends no credentials.
  std::optional<Credential> credential;
  AuthScheme credentialScheme = AuthScheme::Basic;
  // The credential is for a proxy (407).
  bool proxyCredential = false;
  // Accept exactly the server certificate with this SHA-256 digest instead of the
  // system's verdict.
  std::optional<QByteArray> pinnedCertificateSha256;
};

class TransportSink {
public:
  virtual ~TransportSink() = default;
  virtual void didReceiveResponse(int statusCode, HTTPHeaders headers) = 0;
  virtual void didReceiveData(QByteArray data) = 0;
  // Bytes moved in either direction (request bodies included).
  virtual void didMakeProgress() = 0;
  // None on success; otherwise an error of the URL domain.
  virtual void didComplete(std::optional<basis::Error> error) = 0;
};

class Transport {
public:
  using ExchangeId = std::uint64_t;
  using TrustCallback =
      std::function<void(std::optional<ServerTrust>, std::optional<basis::Error>)>;

  virtual ~Transport() = default;
  virtual ExchangeId start(TransportRequest request, std::shared_ptr<TransportSink> sink) = 0;
  // No event of the exchange starts after cancel returns (one already running may end).
  virtual void cancel(ExchangeId exchange) = 0;
  // Connects to the URL's host and port with TLS and reports the certificate chain
  // and the system's verdict on it, without sending a request.
  virtual void evaluateServerTrust(const basis::Url& url, TLSVersion minimum,
                                   TrustCallback callback) = 0;
};

// The libcurl transport: one network thread for all its exchanges, made on first use
// and shared by every session that does not bring its own transport.
std::shared_ptr<Transport> sharedCurlTransport();

} // namespace net
