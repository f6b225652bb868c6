#pragma once
// Attaching event behaviour to a view without subclassing it: local event monitors the
// view keeps (removed together), a monitor that reports clicks landing on the view
// itself, and one mouse tracking area whose entering, leaving and cursor updates go to
// one callback. And alerts shown for a window that answer like a modal dialog.
//
// What a view keeps lives here, keyed by the view, until removed (removing the view
// does not remove its monitors; a view that installs them removes them when it goes).
// Main thread only.

#include "ui/events/Event.h"
#include "ui/events/EventMonitor.h"

#include <functional>

namespace ui {
class Alert;
class View;
class Window;
} // namespace ui

namespace zentact {

// The owner of a view's tracking area: it passes each kind of report to its block.
class GXMouseTrackingObserver {
public:
  std::function<void(const ui::Event&)> mouseEnteredBlock;
  std::function<void(const ui::Event&)> mouseExitedBlock;
  std::function<void(const ui::Event&)> cursorUpdated;
  void mouseEntered(const ui::Event& event) {
    if (mouseEnteredBlock) mouseEnteredBlock(event);
  }
  void mouseExited(const ui::Event& event) {
    if (mouseExitedBlock) mouseExitedBlock(event);
  }
  void cursorUpdate(const ui::Event& event) {
    if (cursorUpdated) cursorUpdated(event);
  }
};

void addMonitorForEvents(ui::View& view, unsigned long long mask,
                         ui::EventMonitor::Handler handler);
void removeAllMonitorsForEvents(ui::View& view);

// The event, the view and the click in the content view's coordinates; true when the
// callback handled the click, which then goes no further.
using MouseDownCallback = std::function<bool(const ui::Event&, ui::View&, const QPointF&)>;
// Left and right mouse-downs and right mouse-ups in the view's window that hit the view
// itself (not a subview). The monitor holds the view weakly.
void addMouseDownEventMonitor(ui::View& view, MouseDownCallback callback);

// Replaces the view's tracking area: entering, leaving and cursor updates call back
// with the event type number (8, 9, 17).
void addMouseTracking(ui::View& view, unsigned options, std::function<void(int)> callback);
void removeMouseTracking(ui::View& view);
// The view's tracking observer; none without tracking.
GXMouseTrackingObserver* mouseTrackingObserver(const ui::View& view);

// Shows the alert for the window and answers the pressed button's response (1000 + its
// index); without a window, for the application's main window.
long runModalSheet(ui::Alert& alert, ui::Window* window);
long runModalSheet(ui::Alert& alert);

} // namespace zentact
