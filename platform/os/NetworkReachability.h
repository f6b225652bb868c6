#pragma once
// os::NetworkReachability: whether this machine can reach the internet, and a watch that
// reports when that changes. Reachable means a default route exists (IPv4 or IPv6); the
// watch listens to the kernel's route and link changes on a netlink socket and calls the
// handler each time the answer changes.
//
// Threads: status() and the parsers may be called from any thread. start() and stop() are
// for the owner's thread; the handler runs on the watch's own thread (a basis thread, not
// the main one), so it should only hand the news on. stop() returns once the watch thread
// has ended; the destructor stops.

#include <QString>

#include <functional>
#include <memory>

namespace os {

class NetworkReachability {
public:
  enum class Status { notReachable, reachable };
  using Handler = std::function<void(Status)>;

  NetworkReachability();
  ~NetworkReachability();
  NetworkReachability(const NetworkReachability&) = delete;
  NetworkReachability& operator=(const NetworkReachability&) = delete;

  // The answer now, from the kernel's route tables.
  static Status status();
  // Whether /proc/net/route text names a default route that is up.
  static bool hasIPv4DefaultRoute(const QString& procNetRoute);
  // Whether /proc/net/ipv6_route text names a default route other than the loopback's.
  static bool hasIPv6DefaultRoute(const QString& procNetIPv6Route);

  // Starts the watch (false when the netlink socket cannot be opened). A second start is
  // refused.
  [[nodiscard]] bool start(Handler handler);
  void stop();
  bool isWatching() const;

private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

} // namespace os
