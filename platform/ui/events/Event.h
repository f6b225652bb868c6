#pragma once
// ui::Event: a mouse, wheel or key event as views receive it. The host makes one from
// each Qt event; tests make them by hand. Locations are in the window's base
// coordinates (y up from the bottom left of the content area).
//
// Click counts are the host's own: Qt reports a double click as a separate event, not
// as a second press, so the host counts presses of one button that follow each other
// within doubleClickInterval() and a few points. Key codes are the original
// platform's virtual key numbers (keyCodeForQtKey), which interface code compares
// against (Return 36, Tab 48, Space 49, Escape 53). Modifier flags put Command on the
// Ctrl key and Option on Alt.

#include <QPointF>
#include <QString>

#include <optional>

namespace ui {

class Window;
class TrackingArea;

struct Event {
  // The original platform's numbers, so event masks (1 << type) keep their values.
  enum class Type {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    mouseEntered = 8,
    mouseExited = 9,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    appKitDefined = 13,
    applicationDefined = 15,
    periodic = 16,
    cursorUpdate = 17,
    beginGesture = 19,
    endGesture = 20,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
    swipe = 31,
    pressure = 34,
  };
  static constexpr unsigned long long maskOf(Type type) { return 1ull << static_cast<int>(type); }
  static constexpr unsigned long long kAnyMask = ~0ull;
  // Modifier flags, as a bit set with the original platform's values (interface code
  // tests masks such as 0x100000 for Command).
  enum Modifier : unsigned {
    kCapsLock = 1u << 16,
    kShift = 1u << 17,
    kControl = 1u << 18,
    kOption = 1u << 19,
    kCommand = 1u << 20,
    kNumericPad = 1u << 21,
    kHelp = 1u << 22,
    kFunction = 1u << 23,
  };
  // The bits that say which modifier keys are down, leaving device-dependent ones out.
  static constexpr unsigned kDeviceIndependentFlagsMask = 0xffff0000u;
  // Virtual key numbers that interface code names.
  enum KeyCode : int {
    kKeyReturn = 36,
    kKeyTab = 48,
    kKeySpace = 49,
    kKeyDelete = 51,
    kKeyEscape = 53,
    kKeyEnter = 76,
    kKeyForwardDelete = 117,
    kKeyLeftArrow = 123,
    kKeyRightArrow = 124,
    kKeyDownArrow = 125,
    kKeyUpArrow = 126,
  };
  // The virtual key number of a Qt key (Qt::Key); -1 for a key without one.
  static int keyCodeForQtKey(int qtKey);
  // Seconds within which a second press counts as part of the same click sequence:
  // the desktop's setting unless a test set one (a negative value goes back to it).
  static double doubleClickInterval();
  static void setDoubleClickInterval(double seconds);
  // Where the pointer is now, in global screen coordinates (y up), read outside the
  // event stream; a test puts its own location in place (none goes back to the pointer).
  static QPointF mouseLocation();
  static void setTestMouseLocation(std::optional<QPointF> location);

  Type type = Type::leftMouseDown;
  QPointF locationInWindow;
  int clickCount = 1;
  unsigned modifierFlags = 0;
  // Wheel deltas (points; positive y scrolls up) and whether they are precise.
  double scrollingDeltaX = 0;
  double scrollingDeltaY = 0;
  bool hasPreciseScrollingDeltas = false;
  // Wheel gesture phases, as bit sets (none 0, began 1, stationary 2, changed 4, ended 8,
  // cancelled 16, mayBegin 32): the phase of the fingers' gesture and the momentum phase
  // of the inertia after it. Linux devices send no momentum phase; tests set it.
  enum Phase : unsigned {
    kPhaseNone = 0,
    kPhaseBegan = 1,
    kPhaseStationary = 2,
    kPhaseChanged = 4,
    kPhaseEnded = 8,
    kPhaseCancelled = 16,
    kPhaseMayBegin = 32,
  };
  unsigned phase = kPhaseNone;
  unsigned momentumPhase = kPhaseNone;
  // Key events: the characters typed, the same without modifiers, the virtual key number.
  QString characters;
  QString charactersIgnoringModifiers;
  int keyCode = 0;
  bool isARepeat = false;
  // Mouse events: 0 left, 1 right, 2 and up the other buttons.
  int buttonNumber = 0;
  // Pressure events: the click stage (0 none, 1 click, 2 force click) and the pressure
  // (0 … 1). No Linux device reports them; tests make them.
  int stage = 0;
  double pressure = 0;
  // Seconds of basis::Clock's monotonic time.
  double timestamp = 0;
  Window* window = nullptr;
  // Entered, exited, moved and cursor-update events: the tracking area reporting them.
  const TrackingArea* trackingArea = nullptr;
};

} // namespace ui
