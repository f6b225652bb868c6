#pragma once
// The window's input state (window/Window+Events.cpp): first responder, event queue,
// the event being handled. Held by a shared pointer so a queued drain can tell that the
// window went away.

#include "ui/events/Event.h"

#include <deque>
#include <memory>

namespace basis {
class UndoManager;
}

namespace ui {
class Responder;
class View;
class Window;
} // namespace ui

namespace ui::detail {

struct WindowInput {
  explicit WindowInput(Window* w);
  ~WindowInput();
  Window* window;
  // The first responder; a view's liveness is checked through firstView.
  Responder* first = nullptr;
  std::weak_ptr<View> firstView;
  // While the first responder is asked to resign by makeFirstResponder.
  bool resigning = false;
  std::weak_ptr<View> initialFirstResponder;
  std::deque<Event> queue;
  // Events being handled, innermost last (sendEvent nests inside a nested loop).
  std::deque<Event> current;
  int nestedLoops = 0;
  bool drainScheduled = false;
  std::unique_ptr<basis::UndoManager> undoManager;
  bool cursorRectsValid = false;
  // Whether a cursor rectangle's cursor is showing (the arrow comes back on leaving).
  bool showingRectCursor = false;
};

std::shared_ptr<WindowInput> makeWindowInput(Window* window);

// Makes an event the window's current one for the life of the scope.
class ScopedCurrentEvent {
public:
  ScopedCurrentEvent(WindowInput& input, const Event& event);
  ~ScopedCurrentEvent();
  ScopedCurrentEvent(const ScopedCurrentEvent&) = delete;
  ScopedCurrentEvent& operator=(const ScopedCurrentEvent&) = delete;

private:
  WindowInput& input_;
};

} // namespace ui::detail
