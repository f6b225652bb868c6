#pragma once
// Application-wide services of the windowing layer: the application object, bringing
// the application to the front, and the mark that its restorable state changed.

namespace ui {

// Posted on the default notification centre without a sender as Qt reports the
// application's state (ui::Application starts reporting): activation, and the loss of it
// (will, then did).
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "NSApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification =
    "NSApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidResignActiveNotification =
    "NSApplicationDidResignActiveNotification";
inline constexpr const char* kApplicationDidFinishLaunchingNotification =
    "NSApplicationDidFinishLaunchingNotification";

// Whether one of the application's windows has the window system's focus (false without
// a Qt application). Main thread.
bool isApplicationActive();

// The program's application object (a subclass of its own, typically), made once before
// its windows. It owns nothing; Qt's application and the event loop stay the program's.
// Main thread.
class Application {
public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  // The one made last and still alive; none before.
  static Application* shared();
};

// Raises the application's windows and activates its active window (else its first
// visible top-level window), so that a panel opened next is not hidden behind other
// applications. Main thread; does nothing without a QApplication or a visible window.
// The window manager may still refuse to give the focus away.
void activateApplication();

// Marks the application's restorable state as changed, so that it is written again
// the next time the state is saved. Any thread.
void invalidateRestorableState();
// Whether the restorable state was marked changed (saving it, which clears the mark,
// belongs to window restoration). Any thread.
bool isRestorableStateInvalidated();

} // namespace ui
