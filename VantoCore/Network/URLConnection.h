#pragma once
// URLConnection runs one request on a private session and hands the outcome to a handler
// on an operation queue the caller chooses. A connection lives until its request has
// finished, even when the caller keeps no reference (a process-wide list holds it).
//
// Server trust: a connection can be given the SHA-256 fingerprint of one certificate it
// accepts (a server the user approved). Any other certificate is verified against the
// system's store as usual; no connection accepts every certificate.
//
// Threads: start() may be called from any thread; the handler runs on the given queue.

#include "net/http/HTTPURLResponse.h"
#include "net/http/URLRequest.h"
#include "net/session/Transport.h"

#include "basis/core/Error.h"
#include "basis/dispatch/OperationQueue.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class URLConnection : public std::enable_shared_from_this<URLConnection> {
public:
  using CompletionHandler =
      std::function<void(const std::optional<net::HTTPURLResponse>& response,
                         const QByteArray& data, const std::optional<basis::Error>& error)>;

  // Starts the request before returning. When the queue is absent, holds operations or
  // is suspended, the connection is omitted: no request, and the handler is never called.
  static std::shared_ptr<URLConnection> start(net::URLRequest request,
                                              std::optional<QByteArray> trustedCertificateSha256,
                                              std::shared_ptr<basis::OperationQueue> queue,
                                              CompletionHandler handler,
                                              std::shared_ptr<net::Transport> transport = {});

  // Domain "NSURLErrorDomain", code -786, description "connection error".
  static basis::Error connectionOmittedError();

  bool isOmitted() const { return omitted_; }
  // Whether the process-wide list holds this connection (while its request runs).
  bool isLive() const;
  // Whether the session is still held (until the request has finished).
  bool hasSession() const;

  struct State;

private:
  URLConnection() = default;
  bool omitted_ = false;
  std::shared_ptr<State> state_;
};

} // namespace zentact
