#pragma once
// The local MCP endpoint's listener: HTTP/1.1 on 127.0.0.1 only, one request and one
// reply per connection ("Connection: close"), request bodies of at most 8 MiB.
//
// Threads: one event-loop thread of its own runs the listening socket and every
// connection and never waits for the main thread. Complete requests hop to the main
// queue, where the service judges them; replies hop back and are written on the event
// loop. A connection that decodes no request part for 30 seconds before its request is
// complete is closed; that timer runs on basis's timer service (so a TestClock drives
// it). Construction, update() and stop() belong to the main thread; construction blocks
// until the socket is bound, stop() until the listener is closed and its thread ended.
// Destroying a running server stops it.

#include "ContactsMCPHTTP/ContactsMCPService.h"
#include "ZentactModel/automation/transport/AutomationMCPToolService.h"

#include <memory>

namespace zentact {

class ContactsMCPHTTPServer {
public:
  // Binds 127.0.0.1:port (0: any free port). Throws ContactsMCPError::unavailable for
  // an empty key, or the bind error (basis::ErrorException in the POSIX domain).
  ContactsMCPHTTPServer(quint16 port, const QString& accessKey, std::optional<QUrl> publicEndpoint,
                        std::function<void()> observed, ContactsMCPService::Respond respond);
  // A listener in front of a tool service built from the bundled catalog and `execute`.
  static std::unique_ptr<ContactsMCPHTTPServer> withExecutor(
      quint16 port, const QString& accessKey, std::optional<QUrl> publicEndpoint,
      std::function<void()> observed, automation::AutomationMCPToolService::Executor execute);
  ~ContactsMCPHTTPServer();
  ContactsMCPHTTPServer(const ContactsMCPHTTPServer&) = delete;
  ContactsMCPHTTPServer& operator=(const ContactsMCPHTTPServer&) = delete;

  quint16 port() const { return port_; }
  void update(const QString& accessKey, std::optional<QUrl> publicEndpoint);
  // Answers later requests 503, cancels calls in flight, closes the listener and every
  // connection. A second call does nothing.
  void stop();
  // Open connections, counted on the event loop (tests wait for an accept with it).
  std::size_t connectionCount() const;

  struct Loop;

private:
  std::shared_ptr<ContactsMCPService> service_;
  std::shared_ptr<Loop> loop_;
  quint16 port_ = 0;
  bool stopped_ = false;
};

} // namespace zentact
