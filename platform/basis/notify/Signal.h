#pragma once
// basis::Signal<T>: a multicast subject for places that publish values (T copyable).
//
// send() delivers the value synchronously, on the sending thread, to every current
// subscriber, in subscription order; nothing is replayed to later subscribers and a
// subscriber added during a send does not get that value. A subscriber with a queue
// (typically DispatchQueue::main()) gets a copy of the value in a block given to that
// queue instead, after send() returned. A subscription lasts as long as its
// ObservationToken (see there for the guarantee on ending it); a queued delivery
// whose subscription has ended by the time it runs does nothing.
//
// Thread-safety: send() and subscribe() may be called from any thread, also from
// inside a subscriber. The Signal owns its subscriber list; tokens may outlive it.

#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/ObserverList.h"

#include <functional>
#include <optional>

namespace basis {

template <typename T>
class Signal {
public:
  using Handler = std::function<void(const T&)>;

  [[nodiscard]] ObservationToken subscribe(Handler handler) {
    return subscribers_.add(Subscriber{std::nullopt, std::move(handler)});
  }
  // Delivered on `queue`.
  [[nodiscard]] ObservationToken subscribe(const DispatchQueue& queue, Handler handler) {
    return subscribers_.add(Subscriber{queue, std::move(handler)});
  }

  void send(const T& value) {
    const auto snapshot = subscribers_.snapshot();
    for (const auto& node : *snapshot) {
      if (node->observer.queue)
        node->observer.queue->async([node, value] {
          Subscribers::callIfActive(*node, [&](Subscriber& s) { s.handler(value); });
        });
      else
        Subscribers::callIfActive(*node, [&](Subscriber& s) { s.handler(value); });
    }
  }

  bool hasSubscribers() const { return !subscribers_.empty(); }

private:
  struct Subscriber {
    std::optional<DispatchQueue> queue; // none: on the sending thread
    Handler handler;
  };
  using Subscribers = detail::ObserverList<Subscriber>;
  Subscribers subscribers_;
};

} // namespace basis
