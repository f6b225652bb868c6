#pragma once
// ui::Event: a mouse, wheel or key event as views receive it. The host makes one from
// each Qt event; tests make them by hand. Locations are in the window's base
// coordinates (y up from the bottom left of the content area).

#include <QPointF>
#include <QString>

namespace ui {

class Window;

struct Event {
  // The original platform's numbers, so event masks (1 << type) keep their values.
  enum class Type {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    mouseEntered = 8,
    mouseExited = 9,
    keyDown = 10,
    keyUp = 11,
    cursorUpdate = 17,
    scrollWheel = 22,
  };
  static constexpr unsigned long long maskOf(Type type) { return 1ull << static_cast<int>(type); }
  // Modifier flags, as a bit set.
  enum Modifier : unsigned { kShift = 1, kControl = 2, kOption = 4, kCommand = 8 };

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
  // Key events: the characters and the Qt key code.
  QString characters;
  int keyCode = 0;
  bool isARepeat = false;
  // Seconds of basis::Clock's monotonic time.
  double timestamp = 0;
  Window* window = nullptr;
};

} // namespace ui
