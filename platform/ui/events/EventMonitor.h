#pragma once
// Watching events on their way to the views:
//
// - Local event monitors see every event of the application's windows whose type is in
//   their mask (Event::maskOf), before any view does, the newest monitor first;
//   a handler answers the event to pass on (possibly changed) or none to swallow it.
// - A tracking area of a view reports the pointer entering and leaving a rectangle of
//   the view (and moving in it, and cursor updates on entering) to its callbacks, as
//   the host sees the pointer move.
//
// Main thread only.

#include "ui/events/Event.h"

#include <QRectF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ui {

class EventMonitor {
public:
  using Handler = std::function<std::optional<Event>(const Event&)>;
  // Answers the monitor's token for removeMonitor.
  static std::uint64_t addLocalMonitor(unsigned long long mask, Handler handler);
  static void removeMonitor(std::uint64_t token);
  // Runs the monitors over an event: the event to deliver, or none when swallowed.
  static std::optional<Event> filter(const Event& event);
};

class TrackingArea {
public:
  enum Option : unsigned {
    kMouseEnteredAndExited = 0x01,
    kMouseMoved = 0x02,
    kCursorUpdate = 0x04,
    kActiveWhenFirstResponder = 0x10,
    kActiveInKeyWindow = 0x20,
    kActiveInActiveApp = 0x40,
    kActiveAlways = 0x80,
    kInVisibleRect = 0x200,
  };
  using Callback = std::function<void(const Event&)>;

  TrackingArea(const QRectF& rect, unsigned options) : rect_(rect), options_(options) {}
  // In the view's coordinates; with kInVisibleRect the view's bounds whatever it says.
  QRectF rect() const { return rect_; }
  unsigned options() const { return options_; }

  Callback mouseEntered;
  Callback mouseExited;
  Callback mouseMoved;
  Callback cursorUpdate;

private:
  QRectF rect_;
  unsigned options_;
};

} // namespace ui
