#pragma once
// basis::Signal<T>: a multicast subject for places that publish values.
//
// send() delivers the value synchronously, on the sending thread, to every current
// subscriber, in subscription order; nothing is replayed to later subscribers and a
// subscriber added during a send does not get that value. A subscription lasts as
// long as its ObservationToken (see there for the guarantee on ending it).
//
// Thread-safety: send() and subscribe() may be called from any thread, also from
// inside a subscriber. The Signal owns its subscriber list; tokens may outlive it.

#include "basis/notify/ObserverList.h"

#include <functional>

namespace basis {

template <typename T>
class Signal {
public:
  using Handler = std::function<void(const T&)>;

  [[nodiscard]] ObservationToken subscribe(Handler handler) { return subscribers_.add(Subscriber{std::move(handler)}); }

  void send(const T& value) {
    const auto snapshot = subscribers_.snapshot();
    for (const auto& node : *snapshot)
      detail::ObserverList<Subscriber>::callIfActive(*node, [&](Subscriber& s) { s.handler(value); });
  }

  bool hasSubscribers() const { return !subscribers_.empty(); }

private:
  struct Subscriber {
    Handler handler;
  };
  detail::ObserverList<Subscriber> subscribers_;
};

} // namespace basis
