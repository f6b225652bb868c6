#include "NetworkReachability.h"

#include <QFile>
#include <QStringList>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace os {

namespace {

QString readProc(const char* path) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(file.readAll());
}

} // namespace

struct NetworkReachability::Watch {
  int socket = -1;
  int wake = -1;
  std::thread thread;
  std::atomic<bool> running{false};
};

NetworkReachability::NetworkReachability() = default;

NetworkReachability::~NetworkReachability() {
  stop();
}

bool NetworkReachability::hasIPv4DefaultRoute(const QString& procNetRoute) {
  // Columns: Iface Destination Gateway Flags ...; a default route has destination 0 and the
  // up flag (0x1).
  const QStringList lines = procNetRoute.split(u'\n', Qt::SkipEmptyParts);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList columns = lines.at(i).simplified().split(u' ', Qt::SkipEmptyParts);
    if (columns.size() < 4) continue;
    bool ok = false;
    const uint flags = columns.at(3).toUInt(&ok, 16);
    if (ok && columns.at(1) == QStringLiteral("00000000") && (flags & 0x1)) return true;
  }
  return false;
}

bool NetworkReachability::hasIPv6DefaultRoute(const QString& procNetIPv6Route) {
  // Columns: destination, prefix length, source, source prefix, next hop, metric, refcount,
  // use, flags, device. A default route is ::/0 on a device other than the loopback.
  const QString zero(32, u'0');
  for (const QString& line : procNetIPv6Route.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList columns = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (columns.size() < 10) continue;
    bool ok = false;
    const uint flags = columns.at(8).toUInt(&ok, 16);
    // RTF_UP, and not a rejecting route (RTF_REJECT 0x0200), which the kernel keeps for
    // unreachable destinations.
    if (ok && columns.at(0) == zero && columns.at(1) == QStringLiteral("00") && (flags & 0x1) &&
        !(flags & 0x0200) && columns.at(9) != QStringLiteral("lo"))
      return true;
  }
  return false;
}

NetworkReachability::Status NetworkReachability::status() {
  return hasIPv4DefaultRoute(readProc("/proc/net/route")) ||
                 hasIPv6DefaultRoute(readProc("/proc/net/ipv6_route"))
             ? Status::reachable
             : Status::notReachable;
}

bool NetworkReachability::start(Handler handler) {
  if (watch_) return false;
  auto watch = std::make_unique<Watch>();
  watch->socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (watch->socket < 0) return false;
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
  if (::bind(watch->socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(watch->socket);
    return false;
  }
  watch->wake = ::eventfd(0, EFD_CLOEXEC);
  if (watch->wake < 0) {
    ::close(watch->socket);
    return false;
  }
  watch->running = true;
  Watch* raw = watch.get();
  watch->thread = std::thread([raw, handler = std::move(handler)] {
    Status last = status();
    char buffer[8192];
    while (raw->running) {
      pollfd fds[2] = {{raw->socket, POLLIN, 0}, {raw->wake, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) break;
      // The messages only say that something changed; the route tables say what.
      if (::recv(raw->socket, buffer, sizeof buffer, 0) <= 0) continue;
      const Status now = status();
      if (now != last) {
        last = now;
        handler(now);
      }
    }
  });
  watch_ = std::move(watch);
  return true;
}

void NetworkReachability::stop() {
  if (!watch_) return;
  watch_->running = false;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(watch_->wake, &one, sizeof one);
  watch_->thread.join();
  ::close(watch_->socket);
  ::close(watch_->wake);
  watch_.reset();
}

bool NetworkReachability::isWatching() const {
  return static_cast<bool>(watch_);
}

} // namespace os
