#include "CorvaneAppKit/Tooltips/KeyWindowObservation.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/NotificationCenter.h"
#include "ui/view/View.h"

namespace zentact {

KeyWindowObservation observeKeyWindowOfView(ui::View& view, ui::Window& window,
                                            std::function<void(ui::View&)> onResign,
                                            std::function<void(ui::View&)> onBecome) {
  std::weak_ptr<ui::View> weak = view.weak_from_this();
  ui::Window* watched = &window;
  const auto deliver = [weak, watched](const std::function<void(ui::View&)>& handler) {
    return [weak, watched, handler](const basis::Notification&) {
      auto self = weak.lock();
      if (self && self->window() == watched) handler(*self);
    };
  };
  auto& center = basis::NotificationCenter::defaultCenter();
  KeyWindowObservation observation;
  observation.resign = center.addObserver(QStringLiteral("NSWindowDidResignKeyNotification"),
                                          watched, basis::DispatchQueue::main(), deliver(onResign));
  observation.become = center.addObserver(QStringLiteral("NSWindowDidBecomeKeyNotification"),
                                          watched, basis::DispatchQueue::main(), deliver(onBecome));
  return observation;
}

} // namespace zentact
