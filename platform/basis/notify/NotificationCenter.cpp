#include "basis/notify/NotificationCenter.h"

#include "basis/notify/ObserverList.h"

#include <optional>

namespace basis {

namespace {
struct Observer {
  QString name;
  const void* sender;
  std::optional<DispatchQueue> queue; // none: on the posting thread
  NotificationCenter::Handler handler;

  bool matches(const Notification& n) const {
    return (name.isEmpty() || name == n.name) && (sender == nullptr || sender == n.object);
  }
};
using Observers = detail::ObserverList<Observer>;
} // namespace

struct NotificationCenter::Impl {
  Observers observers;
};

NotificationCenter::NotificationCenter() : impl_(std::make_unique<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

ObservationToken NotificationCenter::addObserver(const QString& name, const void* sender,
                                                 Handler handler) {
  return impl_->observers.add(Observer{name, sender, std::nullopt, std::move(handler)});
}

ObservationToken NotificationCenter::addObserver(const QString& name, const void* sender,
                                                 const DispatchQueue& queue, Handler handler) {
  return impl_->observers.add(Observer{name, sender, queue, std::move(handler)});
}

void NotificationCenter::post(const Notification& notification) {
  const auto snapshot = impl_->observers.snapshot();
  for (const auto& node : *snapshot) {
    if (!node->observer.matches(notification)) continue;
    if (node->observer.queue)
      node->observer.queue->async([node, notification] {
        Observers::callIfActive(*node, [&](Observer& o) { o.handler(notification); });
      });
    else
      Observers::callIfActive(*node, [&](Observer& o) { o.handler(notification); });
  }
}

void NotificationCenter::post(const QString& name, const void* sender, const Value& userInfo) {
  post(Notification{name, sender, userInfo});
}

} // namespace basis
