#pragma once
// basis::NotificationCenter: named notifications broadcast within the process.
//
// An observer names the notification it wants (an empty name takes every name) and
// optionally a sender (nullptr takes every sender). post() delivers synchronously, on
// the posting thread, to the matching observers present when the post began, in the
// order they were added; an observer added during a post does not get that post. An
// observer added with a queue gets a copy of the notification in a block given to
// that queue instead (in posting order for a serial queue), after post() returned.
// The observation lasts as long as its ObservationToken (see there for what ending it
// guarantees, also while a post runs on another thread); a queued delivery whose
// observation has ended by the time it runs does nothing.
//
// There is one default centre for the process and any number of separately made
// ones; centres never share observers.
//
// Thread-safety: every member may be called from any thread, also from inside an
// observer (posting, adding, ending observations). A centre owns its observer list;
// tokens may outlive it.

#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/ObservationToken.h"
#include "basis/values/Value.h"

#include <QString>
#include <functional>
#include <memory>

namespace basis {

struct Notification {
  QString name;
  // The sender, an identity only (never dereferenced); nullptr for none.
  const void* object = nullptr;
  // A dictionary, or null for none.
  Value userInfo;
};

class NotificationCenter {
public:
  using Handler = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The process's default centre; lives until the process ends.
  static NotificationCenter& defaultCenter();

  // Observes `name` (empty: every name) from `sender` (nullptr: every sender).
  [[nodiscard]] ObservationToken addObserver(const QString& name, const void* sender,
                                             Handler handler);
  // The same, delivered on `queue` (DispatchQueue::main() for the main thread).
  [[nodiscard]] ObservationToken addObserver(const QString& name, const void* sender,
                                             const DispatchQueue& queue, Handler handler);

  void post(const Notification& notification);
  void post(const QString& name, const void* sender = nullptr, const Value& userInfo = Value());

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace basis
