// Pointer moves over a window of 500 views, each with a tracking area, while 5 local
// monitors watch: what one move costs from Window::sendEvent (monitors, crossing
// detection over every area, the moved hit test). Baseline: a plain loop that tests
// the same 500 rectangles against the same points, the least any crossing detection
// pays; the ratio is what monitors, coordinate conversion and the callbacks add.

#include "ui/events/Event.h"
#include "ui/events/EventMonitor.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/window/Window.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr int kMonitors = 5;
constexpr double kCellWidth = 1000.0 / kColumns;
constexpr double kCellHeight = 800.0 / kRows;

QRectF cell(int i) {
  return QRectF((i % kColumns) * kCellWidth + 2, (i / kColumns) * kCellHeight + 2, kCellWidth - 4,
                kCellHeight - 4);
}

// A diagonal sweep across the window, crossing many cells.
std::vector<QPointF> path() {
  std::vector<QPointF> points;
  for (int i = 0; i < 400; ++i) points.emplace_back(i * 2.5, i * 2.0);
  return points;
}

struct TrackingScene {
  ui::testing::Scene scene;
  ui::Window window{QRectF(0, 0, 1000, 800), ui::Window::kTitled};
  std::vector<std::uint64_t> monitors;
  long crossings = 0;
  long monitored = 0;

  TrackingScene() {
    for (int i = 0; i < kColumns * kRows; ++i) {
      auto view = std::make_shared<ui::View>(cell(i));
      auto area = std::make_shared<ui::TrackingArea>(
          QRectF(), ui::TrackingArea::kMouseEnteredAndExited | ui::TrackingArea::kMouseMoved |
                        ui::TrackingArea::kInVisibleRect);
      area->mouseEntered = area->mouseExited =
          area->mouseMoved = [this](const ui::Event&) { ++crossings; };
      view->addTrackingArea(area);
      window.contentView()->addSubview(view);
    }
    for (int i = 0; i < kMonitors; ++i)
      monitors.push_back(
          ui::EventMonitor::addLocalMonitor(ui::Event::maskOf(ui::Event::Type::mouseMoved),
                                            [this](const ui::Event& e) -> std::optional<ui::Event> {
                                              ++monitored;
                                              return e;
                                            }));
  }
  ~TrackingScene() {
    for (auto token : monitors) ui::EventMonitor::removeMonitor(token);
  }
};

void BM_MovesOverTrackingAreas(benchmark::State& state) {
  TrackingScene s;
  const std::vector<QPointF> points = path();
  ui::Event move;
  move.type = ui::Event::Type::mouseMoved;
  for (auto _ : state) {
    for (const QPointF& p : points) {
      move.locationInWindow = p;
      s.window.sendEvent(move);
    }
  }
  benchmark::DoNotOptimize(s.crossings);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(points.size()));
}
BENCHMARK(BM_MovesOverTrackingAreas)->Unit(benchmark::kMicrosecond);

void BM_BaselineRectangleLoop(benchmark::State& state) {
  std::vector<QRectF> rects;
  for (int i = 0; i < kColumns * kRows; ++i) rects.push_back(cell(i));
  const std::vector<QPointF> points = path();
  std::vector<char> inside(rects.size(), 0);
  long crossings = 0;
  for (auto _ : state) {
    for (const QPointF& p : points) {
      for (std::size_t i = 0; i < rects.size(); ++i) {
        const char now = rects[i].contains(p);
        crossings += now != inside[i] || now;
        inside[i] = now;
      }
    }
  }
  benchmark::DoNotOptimize(crossings);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(points.size()));
}
BENCHMARK(BM_BaselineRectangleLoop)->Unit(benchmark::kMicrosecond);

} // namespace
