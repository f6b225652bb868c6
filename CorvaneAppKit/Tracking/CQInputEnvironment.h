#pragma once
// How the kit's controls see the user's input.
//
// AppKitInputEnvironment is the door through which a control reads the global input
// state (the event being handled, whether the application is active, where the pointer
// is) and acts on windows and the application, so that a scripted environment can stand
// in for the window system. NativeAppKitInputEnvironment answers from the windowing
// layer.
//
// CQInputEventOrigin tags an event as coming from the window system's stream (hardware)
// or handed in by code (injected); CQInputEventAdmission decides which are looked at.
// Injected events are always admitted, so code can still drive a holder whose hardware
// stream is switched off.
//
// CQModifierKeyListener is one object per process that watches the Option key through a
// local event monitor and publishes each change (subscribers first, then the
// "OptionKeyIsPressed" notification). It starts monitoring when the application becomes
// active or finishes launching, and stops when it resigns active.
//
// Main thread only (the shared listener may be first reached from any thread).

#include "ui/events/EventMonitor.h"

#include "basis/notify/ObservationToken.h"
#include "basis/notify/Signal.h"

#include <QPointF>

#include <cstdint>
#include <memory>
#include <optional>

namespace ui {
class View;
class Window;
} // namespace ui

namespace zentact {

// Posted on the default notification centre, without a sender or user information,
// whenever the listener's Option state changes or is republished.
inline constexpr const char* kOptionKeyIsPressedNotification = "OptionKeyIsPressed";

// The event the application is handling now: the key window's, else the first window's
// that is handling one; none outside event handling.
std::optional<ui::Event> applicationCurrentEvent();

class AppKitInputEnvironment {
public:
  virtual ~AppKitInputEnvironment() = default;
  virtual std::optional<ui::Event> currentEvent() const = 0;
  virtual bool isApplicationActive() const = 0;
  virtual bool isKeyWindow(const ui::Window& window) const = 0;
  virtual bool isWindowVisible(const ui::Window& window) const = 0;
  // The pointer in the window's base coordinates.
  virtual QPointF mouseLocation(const ui::Window& window) const = 0;
  virtual std::optional<ui::Event> eventForFirstMouse(const std::optional<ui::Event>& event,
                                                      const ui::View& view) const = 0;
  // A local monitor's token; none when no monitor could be made.
  virtual std::optional<std::uint64_t> addLocalMonitor(unsigned long long mask,
                                                       ui::EventMonitor::Handler handler) = 0;
  virtual void removeLocalMonitor(std::uint64_t token) = 0;
  virtual void activateApplication(bool ignoringOtherApps) = 0;
  virtual void makeKeyAndOrderFront(ui::Window& window, const void* sender) = 0;
  virtual void orderFrontRegardless(ui::Window& window) = 0;
};

class NativeAppKitInputEnvironment : public AppKitInputEnvironment {
public:
  NativeAppKitInputEnvironment() = default;
  std::optional<ui::Event> currentEvent() const override;
  bool isApplicationActive() const override;
  bool isKeyWindow(const ui::Window& window) const override;
  bool isWindowVisible(const ui::Window& window) const override;
  QPointF mouseLocation(const ui::Window& window) const override;
  // The given event, unchanged.
  std::optional<ui::Event> eventForFirstMouse(const std::optional<ui::Event>& event,
                                              const ui::View& view) const override;
  std::optional<std::uint64_t> addLocalMonitor(unsigned long long mask,
                                               ui::EventMonitor::Handler handler) override;
  void removeLocalMonitor(std::uint64_t token) override;
  void activateApplication(bool ignoringOtherApps) override;
  // The sender is not used by the windowing layer.
  void makeKeyAndOrderFront(ui::Window& window, const void* sender) override;
  void orderFrontRegardless(ui::Window& window) override;
};

enum class CQInputEventOrigin { hardware, injected };

struct CQInputEventAdmission {
  bool allowsHardwareEvents = true;

  constexpr bool admits(CQInputEventOrigin origin) const {
    return origin == CQInputEventOrigin::injected || allowsHardwareEvents;
  }
  constexpr bool operator==(const CQInputEventAdmission&) const = default;

  static constexpr CQInputEventAdmission production() { return {true}; }
  static constexpr CQInputEventAdmission injectedOnly() { return {false}; }
};

class CQModifierKeyListener : public std::enable_shared_from_this<CQModifierKeyListener> {
public:
  // Made on first use; safe against concurrent first uses.
  static CQModifierKeyListener& shared();
  ~CQModifierKeyListener();
  CQModifierKeyListener(const CQModifierKeyListener&) = delete;
  CQModifierKeyListener& operator=(const CQModifierKeyListener&) = delete;

  // The Option state, sent on every change (and on initial events).
  basis::Signal<bool>& publisher() { return publisher_; }
  std::optional<std::uint64_t> localOptionKeyEventMonitor() const { return monitor_; }
  bool optionKeyIsPressed() const { return optionKeyIsPressed_; }
  void setOptionKeyIsPressed(bool pressed) { optionKeyIsPressed_ = pressed; }
  CQInputEventAdmission inputEventAdmission() const { return admission_; }
  void setInputEventAdmission(CQInputEventAdmission admission) { admission_ = admission; }

  void restart();
  // With onlyIfNeeded, an installed monitor is kept; otherwise it is replaced. The
  // present state is then published as an initial event when hardware events are
  // admitted and the application is handling one.
  void startMonitoring(bool onlyIfNeeded);
  void stopMonitoring();
  // Takes the Option state from an event of the given origin (ignored when not
  // admitted); publishes on a change, and always for an initial event.
  void handleInputEvent(const ui::Event& event, CQInputEventOrigin origin, bool initialEvent);
  void appDidBecomeActive() { startMonitoring(false); }
  void appDidResignActive() { stopMonitoring(); }

  // The mask of the local monitor: left mouse down, mouse entered and exited, key down
  // and up, flags changed, other mouse down.
  static constexpr unsigned long long kMonitorMask = (1ull << 1) | (1ull << 8) | (1ull << 9) |
                                                     (1ull << 10) | (1ull << 11) | (1ull << 12) |
                                                     (1ull << 25);

private:
  CQModifierKeyListener() = default;
  void observeApplication();
  void publish(bool pressed);

  basis::Signal<bool> publisher_;
  std::optional<std::uint64_t> monitor_;
  bool optionKeyIsPressed_ = false;
  CQInputEventAdmission admission_ = CQInputEventAdmission::production();
  basis::ObservationToken becameActive_;
  basis::ObservationToken finishedLaunching_;
  basis::ObservationToken resignedActive_;
};

} // namespace zentact
