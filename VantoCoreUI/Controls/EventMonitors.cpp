#include "VantoCoreUI/Controls/EventMonitors.h"

#include "ui/view/View.h"
#include "ui/window/Alert.h"
#include "ui/window/Window.h"

#include <map>
#include <memory>
#include <vector>

namespace zentact {
namespace {

// What a view keeps. A view owned by a shared pointer is recognised by it, so an entry
// left by a view that is gone (its address reused) starts afresh.
struct Attached {
  std::weak_ptr<ui::View> owner;
  std::vector<std::uint64_t> monitors;
  std::shared_ptr<ui::TrackingArea> trackingArea;
  std::shared_ptr<GXMouseTrackingObserver> trackingObserver;
};

std::map<const ui::View*, Attached>& attachedState() {
  static std::map<const ui::View*, Attached> state;
  return state;
}

bool belongsTo(const Attached& entry, const ui::View& view) {
  if (view.weak_from_this().expired()) return entry.owner.expired();
  return entry.owner.lock().get() == &view;
}

Attached& attached(ui::View& view) {
  Attached& entry = attachedState()[&view];
  if (!belongsTo(entry, view)) {
    entry = Attached{};
    entry.owner = view.weak_from_this();
  }
  return entry;
}

Attached* existing(const ui::View& view) {
  auto it = attachedState().find(&view);
  if (it == attachedState().end() || !belongsTo(it->second, view)) return nullptr;
  return &it->second;
}

// Forgets a view that keeps nothing any more.
void forgetIfEmpty(const ui::View& view) {
  auto it = attachedState().find(&view);
  if (it != attachedState().end() && it->second.monitors.empty() && !it->second.trackingArea)
    attachedState().erase(it);
}

constexpr unsigned long long kMouseDownMask = 1ull |
                                              ui::Event::maskOf(ui::Event::Type::leftMouseDown) |
                                              ui::Event::maskOf(ui::Event::Type::rightMouseDown) |
                                              ui::Event::maskOf(ui::Event::Type::rightMouseUp);

constexpr int kMouseEnteredType = 8;
constexpr int kMouseExitedType = 9;
constexpr int kCursorUpdateType = 17;

} // namespace

void addMonitorForEvents(ui::View& view, unsigned long long mask,
                         ui::EventMonitor::Handler handler) {
  attached(view).monitors.push_back(ui::EventMonitor::addLocalMonitor(mask, std::move(handler)));
}

void removeAllMonitorsForEvents(ui::View& view) {
  Attached* entry = existing(view);
  if (!entry) return;
  for (std::uint64_t token : entry->monitors) ui::EventMonitor::removeMonitor(token);
  entry->monitors.clear();
  forgetIfEmpty(view);
}

void addMouseDownEventMonitor(ui::View& view, MouseDownCallback callback) {
  std::weak_ptr<ui::View> weak = view.weak_from_this();
  addMonitorForEvents(
      view, kMouseDownMask, [weak, callback](const ui::Event& event) -> std::optional<ui::Event> {
        auto self = weak.lock();
        if (!self || !self->window() || event.window != self->window()) return event;
        ui::View* content = self->window()->contentView();
        if (!content) return event;
        const QPointF point = content->convertPointFrom(event.locationInWindow, nullptr);
        ui::View* frame = content->superview();
        const QPointF inFrame =
            frame ? frame->convertPointFrom(event.locationInWindow, nullptr) : point;
        ui::View* hit = content->hitTest(inFrame);
        if (!hit && frame) hit = frame->hitTest(event.locationInWindow);
        if (hit == self.get() && callback(event, *self, point)) return std::nullopt;
        return event;
      });
}

void addMouseTracking(ui::View& view, unsigned options, std::function<void(int)> callback) {
  removeMouseTracking(view);
  auto observer = std::make_shared<GXMouseTrackingObserver>();
  observer->mouseEnteredBlock = [callback](const ui::Event&) { callback(kMouseEnteredType); };
  observer->mouseExitedBlock = [callback](const ui::Event&) { callback(kMouseExitedType); };
  observer->cursorUpdated = [callback](const ui::Event&) { callback(kCursorUpdateType); };
  auto area = std::make_shared<ui::TrackingArea>(QRectF(), options);
  GXMouseTrackingObserver* owner = observer.get();
  area->mouseEntered = [owner](const ui::Event& event) { owner->mouseEntered(event); };
  area->mouseExited = [owner](const ui::Event& event) { owner->mouseExited(event); };
  area->cursorUpdate = [owner](const ui::Event& event) { owner->cursorUpdate(event); };
  Attached& entry = attached(view);
  entry.trackingObserver = std::move(observer);
  entry.trackingArea = area;
  view.addTrackingArea(std::move(area));
}

void removeMouseTracking(ui::View& view) {
  Attached* entry = existing(view);
  if (!entry || !entry->trackingArea) return;
  view.removeTrackingArea(entry->trackingArea.get());
  entry->trackingArea.reset();
  entry->trackingObserver.reset();
  forgetIfEmpty(view);
}

GXMouseTrackingObserver* mouseTrackingObserver(const ui::View& view) {
  const Attached* entry = existing(view);
  return entry ? entry->trackingObserver.get() : nullptr;
}

long runModalSheet(ui::Alert& alert, ui::Window* window) {
  if (!window) return alert.runModal();
  long response = 0;
  alert.beginSheetModal(*window, [&response](long answer) { response = answer; });
  return response;
}

long runModalSheet(ui::Alert& alert) {
  return runModalSheet(alert, ui::Window::mainWindow());
}

} // namespace zentact
