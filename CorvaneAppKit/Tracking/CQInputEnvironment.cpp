#include "CorvaneAppKit/Tracking/CQInputEnvironment.h"

#include "ui/application/Application.h"
#include "ui/window/Window.h"

#include "basis/notify/NotificationCenter.h"

#include <mutex>

namespace zentact {

std::optional<ui::Event> applicationCurrentEvent() {
  if (ui::Window* key = ui::Window::keyWindow())
    if (const ui::Event* event = key->currentEvent()) return *event;
  for (ui::Window* window : ui::Window::allWindows())
    if (const ui::Event* event = window->currentEvent()) return *event;
  return std::nullopt;
}

std::optional<ui::Event> NativeAppKitInputEnvironment::currentEvent() const {
  return applicationCurrentEvent();
}

bool NativeAppKitInputEnvironment::isApplicationActive() const {
  return ui::isApplicationActive();
}

bool NativeAppKitInputEnvironment::isKeyWindow(const ui::Window& window) const {
  return window.isKeyWindow();
}

bool NativeAppKitInputEnvironment::isWindowVisible(const ui::Window& window) const {
  return window.isVisible();
}

QPointF NativeAppKitInputEnvironment::mouseLocation(const ui::Window& window) const {
  return window.mouseLocationOutsideOfEventStream();
}

std::optional<ui::Event> NativeAppKitInputEnvironment::eventForFirstMouse(
    const std::optional<ui::Event>& event, const ui::View& view) const {
  (void)view;
  return event;
}

std::optional<std::uint64_t> NativeAppKitInputEnvironment::addLocalMonitor(
    unsigned long long mask, ui::EventMonitor::Handler handler) {
  return ui::EventMonitor::addLocalMonitor(mask, std::move(handler));
}

void NativeAppKitInputEnvironment::removeLocalMonitor(std::uint64_t token) {
  ui::EventMonitor::removeMonitor(token);
}

void NativeAppKitInputEnvironment::activateApplication(bool ignoringOtherApps) {
  (void)ignoringOtherApps; // the window manager decides; there is nothing to force
  ui::activateApplication();
}

void NativeAppKitInputEnvironment::makeKeyAndOrderFront(ui::Window& window, const void* sender) {
  (void)sender;
  window.makeKeyAndOrderFront();
}

void NativeAppKitInputEnvironment::orderFrontRegardless(ui::Window& window) {
  window.orderFrontRegardless();
}

CQModifierKeyListener& CQModifierKeyListener::shared() {
  // Held for the process; monitor handlers keep only a weak reference.
  static std::shared_ptr<CQModifierKeyListener> listener;
  static std::once_flag once;
  std::call_once(once, [] {
    listener.reset(new CQModifierKeyListener());
    listener->observeApplication();
  });
  return *listener;
}

CQModifierKeyListener::~CQModifierKeyListener() {
  stopMonitoring();
}

void CQModifierKeyListener::observeApplication() {
  auto& center = basis::NotificationCenter::defaultCenter();
  becameActive_ = center.addObserver(QLatin1String(ui::kApplicationDidBecomeActiveNotification),
                                     nullptr, [this](const auto&) { appDidBecomeActive(); });
  finishedLaunching_ =
      center.addObserver(QLatin1String(ui::kApplicationDidFinishLaunchingNotification), nullptr,
                         [this](const auto&) { appDidBecomeActive(); });
  resignedActive_ = center.addObserver(QLatin1String(ui::kApplicationDidResignActiveNotification),
                                       nullptr, [this](const auto&) { appDidResignActive(); });
}

void CQModifierKeyListener::restart() {
  stopMonitoring();
  startMonitoring(false);
}

void CQModifierKeyListener::startMonitoring(bool onlyIfNeeded) {
  if (onlyIfNeeded && monitor_) return;
  stopMonitoring();
  std::weak_ptr<CQModifierKeyListener> weak = weak_from_this();
  monitor_ = ui::EventMonitor::addLocalMonitor(
      kMonitorMask, [weak](const ui::Event& event) -> std::optional<ui::Event> {
        auto self = weak.lock();
        if (!self || !self->admission_.allowsHardwareEvents) return event;
        const bool pressed = (event.modifierFlags & ui::Event::kOption) != 0;
        const bool changed = pressed != self->optionKeyIsPressed_;
        self->optionKeyIsPressed_ = pressed;
        if (changed) self->publish(pressed);
        return event;
      });
  if (admission_.allowsHardwareEvents)
    if (auto current = applicationCurrentEvent())
      handleInputEvent(*current, CQInputEventOrigin::hardware, true);
}

void CQModifierKeyListener::stopMonitoring() {
  if (!monitor_) return;
  ui::EventMonitor::removeMonitor(*monitor_);
  monitor_.reset();
}

void CQModifierKeyListener::handleInputEvent(const ui::Event& event, CQInputEventOrigin origin,
                                             bool initialEvent) {
  if (!admission_.admits(origin)) return;
  const bool pressed = (event.modifierFlags & ui::Event::kOption) != 0;
  const bool changed = pressed != optionKeyIsPressed_;
  optionKeyIsPressed_ = pressed;
  if (changed || initialEvent) publish(pressed);
}

void CQModifierKeyListener::publish(bool pressed) {
  publisher_.send(pressed);
  basis::NotificationCenter::defaultCenter().post(QLatin1String(kOptionKeyIsPressedNotification));
}

} // namespace zentact
