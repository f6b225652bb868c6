#pragma once
// os::SessionBus: named notices between the applications of the user's session, carried
// as D-Bus signals (interface "com.ostrel.DistributedNotification", member
// "Notification", arguments: the notice's name and a text dictionary), on the session
// bus or on a direct connection over a connected stream socket (one end of a socket
// pair: tests, or a peer that brings its own socket).
//
// Threads: every member may be called from any thread. Observers are called on the bus's
// own thread, one at a time, in the order the notices arrived; they should only hand the
// news on. Ending an observation (its token) is synchronous: once it returns, its handler
// runs no more, also when it is ended from inside the handler.
// Ownership: the bus owns its connection and its thread; destroying it ends both, and
// tokens may outlive it.

#include "basis/notify/ObservationToken.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace os {

class SessionBus {
public:
  using Info = QMap<QString, QString>;
  using Handler = std::function<void(const QString& name, const Info& info)>;

  // The user's session bus; none (with the reason) when there is none.
  static std::unique_ptr<SessionBus> connectToSessionBus(QString* error = nullptr);
  // A direct connection over the connected stream socket, which it takes over. The two
  // ends authenticate each other, so each end must be made on its own thread; `server` is
  // true for exactly one of them.
  static std::unique_ptr<SessionBus> connectOverSocket(int fd, bool server,
                                                       QString* error = nullptr);
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Sends the notice to every observer of the bus (on a direct connection: of the peer).
  [[nodiscard]] bool post(const QString& name, const Info& info = {});
  // Notices of that name; an empty name takes every name.
  [[nodiscard]] basis::ObservationToken observe(const QString& name, Handler handler);
  // Whether an application owns the bus name now; false on a direct connection.
  bool nameHasOwner(const QString& busName);

private:
  struct Impl;
  explicit SessionBus(std::unique_ptr<Impl> impl);
  // The bus of a made connection; none (with the reason) without one.
  static std::unique_ptr<SessionBus> made(std::unique_ptr<Impl> impl, const QString& reason,
                                          QString* error);
  std::unique_ptr<Impl> impl_;
};

} // namespace os
