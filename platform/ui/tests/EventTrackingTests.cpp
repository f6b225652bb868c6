// Presses that run their own tracking loop over the window's queue, click counts,
// monitors installed by views, and the Qt input the host turns into events.

#include "ui/events/Cursor.h"
#include "ui/events/Event.h"
#include "ui/events/EventMonitor.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/time/Clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using ui::Event;
using Type = ui::Event::Type;

constexpr double kForever = std::numeric_limits<double>::infinity();

Event makeEvent(Type type, QPointF at, double timestamp, int clickCount = 1) {
  Event e;
  e.type = type;
  e.locationInWindow = at;
  e.timestamp = timestamp;
  e.clickCount = clickCount;
  return e;
}

Event key(int keyCode, double timestamp, unsigned modifiers = 0) {
  Event e;
  e.type = Type::keyDown;
  e.keyCode = keyCode;
  e.modifierFlags = modifiers;
  e.timestamp = timestamp;
  return e;
}

// The press handling a tracking view does on top of the platform: the press runs a
// nested loop over the window's queue, a move of at least the threshold starts a
// drag, Escape cancels it, and a release over the view is a click (callback, hook,
// publisher, in that order) or, with click count 2 soon after the last release, a
// double click.
class PressView : public ui::View {
public:
  enum class DragState { started, ended, cancelled };
  using View::View;

  static constexpr double kThreshold = 3.0;
  std::vector<std::string> log;
  std::optional<DragState> dragging;
  std::optional<double> previousUpTimestamp;

  void mouseDown(const Event& down) override {
    const QPointF start = superview()->convertPointFrom(down.locationInWindow, nullptr);
    const auto mask = Event::maskOf(Type::leftMouseDragged) | Event::maskOf(Type::leftMouseUp) |
                      Event::maskOf(Type::keyDown);
    while (auto e = window()->nextEvent(mask, kForever)) {
      const QPointF p = superview()->convertPointFrom(e->locationInWindow, nullptr);
      if (e->type == Type::keyDown) {
        if (e->keyCode == Event::kKeyEscape && dragging == DragState::started) {
          dragging = DragState::cancelled;
          log.push_back("cancelled");
        }
        continue;
      }
      if (e->type == Type::leftMouseDragged) {
        if (!dragging && std::hypot(p.x() - start.x(), p.y() - start.y()) >= kThreshold) {
          dragging = DragState::started;
          log.push_back("started");
        }
        continue;
      }
      mouseUpImpl(*e, frame().contains(p));
      return;
    }
  }

private:
  void mouseUpImpl(const Event& up, bool over) {
    if (dragging) log.push_back(dragging == DragState::cancelled ? "cancelled" : "ended");
    const bool isDouble = previousUpTimestamp && up.clickCount == 2 &&
                          up.timestamp - *previousUpTimestamp >= 0 &&
                          up.timestamp - *previousUpTimestamp <= Event::doubleClickInterval();
    if (over && dragging != DragState::cancelled) {
      if (isDouble) {
        log.push_back("double");
      } else {
        log.push_back("callback");
        log.push_back("hook");
        log.push_back("publisher");
      }
    }
    dragging.reset();
    previousUpTimestamp = up.timestamp;
  }
};

struct PressScene {
  ui::testing::Scene scene;
  ui::Window window{QRectF(0, 0, 200, 100), ui::Window::kTitled};
  std::shared_ptr<PressView> view = std::make_shared<PressView>(QRectF(50, 30, 40, 40));
  PressScene() { window.contentView()->addSubview(view); }
  void post(const Event& e) { window.postEvent(e); }
  void run() { window.sendQueuedEvents(); }
};

TEST(PressTracking, MovesBelowTheThresholdClickAndAtItDrag) {
  struct Row {
    double move;
    std::vector<std::string> expected;
  };
  const std::vector<Row> rows = {
      {2.9, {"callback", "hook", "publisher"}},
      // The release lands back on the view, so the drag also ends in a click.
      {3.0, {"started", "ended", "callback", "hook", "publisher"}},
  };
  for (const Row& row : rows) {
    PressScene s;
    s.post(makeEvent(Type::leftMouseDown, {60, 40}, 1));
    s.post(makeEvent(Type::leftMouseDragged, {60 + row.move, 40}, 1.1));
    s.post(makeEvent(Type::leftMouseUp, {60 + row.move, 40}, 1.2));
    s.run();
    EXPECT_EQ(s.view->log, row.expected) << "move " << row.move;
    EXPECT_EQ(s.window.queuedEventCount(), 0u);
  }
}

TEST(PressTracking, EscapeDuringADragCancelsIt) {
  PressScene s;
  s.post(makeEvent(Type::leftMouseDown, {60, 40}, 1));
  s.post(makeEvent(Type::leftMouseDragged, {70, 40}, 1.1));
  s.post(key(Event::kKeyEscape, 1.2));
  s.post(makeEvent(Type::leftMouseUp, {70, 40}, 1.3));
  s.run();
  EXPECT_EQ(s.view->log, (std::vector<std::string>{"started", "cancelled", "cancelled"}));
}

TEST(PressTracking, TimersFireInsideTheNestedLoop) {
  PressScene s;
  bool fired = false;
  // The release arrives from a timer while the press loop waits.
  s.post(makeEvent(Type::leftMouseDown, {60, 40}, 1));
  basis::DispatchQueue::main().asyncAfter(0.5, [&] {
    fired = true;
    s.post(makeEvent(Type::leftMouseUp, {60, 40}, 1.5));
  });
  s.run();
  EXPECT_TRUE(fired);
  EXPECT_EQ(s.view->log, (std::vector<std::string>{"callback", "hook", "publisher"}));
}

TEST(PressTracking, DoubleClickNeedsTheIntervalToCoverTheGap) {
  struct Row {
    double interval;
    bool isDouble;
  };
  for (const Row row : {Row{0.5, true}, Row{0.1, true}, Row{0.09, false}}) {
    PressScene s;
    Event::setDoubleClickInterval(row.interval);
    // 0.6 - 0.5 is a hair under 0.1 in binary; 1.1 - 1.0 would be a hair over.
    s.post(makeEvent(Type::leftMouseDown, {60, 40}, 0.5, 2));
    s.post(makeEvent(Type::leftMouseUp, {60, 40}, 0.5, 2));
    s.post(makeEvent(Type::leftMouseDown, {60, 40}, 0.6, 2));
    s.post(makeEvent(Type::leftMouseUp, {60, 40}, 0.6, 2));
    s.run();
    const bool sawDouble =
        std::find(s.view->log.begin(), s.view->log.end(), "double") != s.view->log.end();
    EXPECT_EQ(sawDouble, row.isDouble) << "interval " << row.interval;
  }
  Event::setDoubleClickInterval(-1);
}

TEST(PressTracking, TheHostCountsClicksItself) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(0, 0, 200, 100), ui::Window::kTitled);
  struct Counter : ui::View {
    using View::View;
    std::vector<int> counts;
    void mouseDown(const Event& e) override { counts.push_back(e.clickCount); }
  };
  auto view = std::make_shared<Counter>(QRectF(0, 0, 200, 100));
  window.contentView()->addSubview(view);
  Event::setDoubleClickInterval(0.2);
  const auto press = [&](QEvent::Type type, QPointF at) {
    QMouseEvent e(type, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.host(), &e);
    QMouseEvent up(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(window.host(), &up);
  };
  press(QEvent::MouseButtonPress, {10, 10});
  scene.advance(0.1);
  // Qt reports the second press as a double click; it is the second of a sequence.
  press(QEvent::MouseButtonDblClick, {11, 10});
  scene.advance(0.1);
  press(QEvent::MouseButtonPress, {11, 11});
  scene.advance(0.3); // too late
  press(QEvent::MouseButtonPress, {11, 11});
  scene.advance(0.1);
  press(QEvent::MouseButtonPress, {40, 40}); // too far
  EXPECT_EQ(view->counts, (std::vector<int>{1, 2, 3, 1, 1}));
  Event::setDoubleClickInterval(-1);
}

TEST(PressTracking, QtKeysBecomeEventsWithTheOriginalKeyCodes) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(0, 0, 200, 100), ui::Window::kTitled);
  struct Keys : ui::View {
    using View::View;
    std::vector<Event> seen;
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const Event& e) override { seen.push_back(e); }
  };
  auto view = std::make_shared<Keys>(QRectF(0, 0, 10, 10));
  window.contentView()->addSubview(view);
  ASSERT_TRUE(window.makeFirstResponder(view.get()));
  struct Row {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int keyCode;
    unsigned flags;
  };
  const std::vector<Row> rows = {
      {Qt::Key_Return, Qt::NoModifier, 36, 0},
      {Qt::Key_Space, Qt::NoModifier, 49, 0},
      {Qt::Key_Escape, Qt::NoModifier, 53, 0},
      {Qt::Key_Tab, Qt::NoModifier, 48, 0},
      {Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier, 0, Event::kOption | Event::kShift},
      {Qt::Key_F5, Qt::MetaModifier, 96, Event::kControl},
  };
  for (const Row& row : rows) {
    QKeyEvent e(QEvent::KeyPress, row.qtKey, row.modifiers);
    QApplication::sendEvent(window.host(), &e);
  }
  // Tab too reaches the first responder: Qt's focus chain does not take it.
  ASSERT_EQ(view->seen.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(view->seen[i].keyCode, rows[i].keyCode) << rows[i].qtKey;
    EXPECT_EQ(view->seen[i].modifierFlags, rows[i].flags) << rows[i].qtKey;
  }
}

// A view that watches clicks with a mouse-down monitor while the pointer is over it,
// as tracking views do: installed on entering, removed on leaving.
class HoverView : public ui::View {
public:
  explicit HoverView(const QRectF& frame) : View(frame) {
    auto area = std::make_shared<ui::TrackingArea>(
        QRectF(), ui::TrackingArea::kMouseEnteredAndExited | ui::TrackingArea::kInVisibleRect);
    area->mouseEntered = [this](const Event&) {
      if (token_) return;
      ++installs;
      token_ =
          ui::EventMonitor::addLocalMonitor(27, [this](const Event& e) -> std::optional<Event> {
            if (e.type != Type::leftMouseDown ||
                window()->contentView()->hitTest(e.locationInWindow) != this)
              return e;
            // True swallows the click; false lets it go on to the view and window.
            if (callback(e)) return std::nullopt;
            return e;
          });
    };
    area->mouseExited = [this](const Event&) {
      if (!token_) return;
      ui::EventMonitor::removeMonitor(*token_);
      token_.reset();
    };
    addTrackingArea(area);
  }
  ~HoverView() override {
    if (token_) ui::EventMonitor::removeMonitor(*token_);
  }
  void mouseDown(const Event& e) override {
    ++clicks;
    View::mouseDown(e); // on up the chain, to the window
  }
  int installs = 0;
  std::function<bool(const Event&)> callback = [this](const Event&) {
    ++monitored;
    return false;
  };
  int monitored = 0;
  int clicks = 0;

private:
  std::optional<std::uint64_t> token_;
};

TEST(Monitors, AViewsMonitorLivesWhileThePointerIsOverIt) {
  ui::testing::Scene scene;
  struct ClickWindow : ui::Window {
    using Window::Window;
    int clicks = 0;
    void mouseDown(const Event&) override { ++clicks; }
  } window(QRectF(0, 0, 200, 100), ui::Window::kTitled);
  auto view = std::make_shared<HoverView>(QRectF(10, 10, 50, 50));
  window.contentView()->addSubview(view);

  for (const QPointF p : {QPointF(100, 80), QPointF(20, 20), QPointF(30, 30)})
    window.sendEvent(makeEvent(Type::mouseMoved, p, 0));
  EXPECT_EQ(view->installs, 1);
  window.sendEvent(makeEvent(Type::leftMouseDown, {30, 30}, 0));
  EXPECT_EQ(view->monitored, 1);
  EXPECT_EQ(view->clicks, 1);
  EXPECT_EQ(window.clicks, 1);

  window.sendEvent(makeEvent(Type::mouseMoved, {150, 80}, 0));
  window.sendEvent(makeEvent(Type::leftMouseDown, {30, 30}, 0));
  EXPECT_EQ(view->monitored, 1) << "removed on leaving";
  EXPECT_EQ(view->clicks, 2);
}

TEST(Monitors, NestedLoopsShowEachEventToMonitorsOnceAndHonourTheirAnswers) {
  PressScene s;
  std::vector<Type> seen;
  const auto token = ui::EventMonitor::addLocalMonitor(
      Event::kAnyMask, [&](const Event& e) -> std::optional<Event> {
        seen.push_back(e.type);
        if (e.type == Type::keyDown) return std::nullopt; // swallowed: the drag survives
        if (e.type != Type::leftMouseDragged) return e;
        Event moved = e; // an answer replaces the event
        moved.locationInWindow += QPointF(10, 0);
        return moved;
      });
  s.post(makeEvent(Type::leftMouseDown, {60, 40}, 1));
  s.post(makeEvent(Type::leftMouseDragged, {61, 40}, 1.1));
  s.post(key(Event::kKeyEscape, 1.2));
  s.post(makeEvent(Type::leftMouseUp, {61, 40}, 1.3));
  s.run();
  ui::EventMonitor::removeMonitor(token);
  EXPECT_EQ(seen, (std::vector<Type>{Type::leftMouseDown, Type::leftMouseDragged, Type::keyDown,
                                     Type::leftMouseUp}));
  EXPECT_EQ(s.view->log,
            (std::vector<std::string>{"started", "ended", "callback", "hook", "publisher"}));
}

TEST(Monitors, PeekingLeavesTheEventQueuedAndDiscardDropsOldOnes) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(0, 0, 200, 100), ui::Window::kTitled);
  window.postEvent(makeEvent(Type::mouseMoved, {1, 1}, 1));
  window.postEvent(makeEvent(Type::leftMouseUp, {1, 1}, 2));
  const auto peeked = window.nextEvent(Event::maskOf(Type::leftMouseUp), 0, {}, false);
  ASSERT_TRUE(peeked);
  EXPECT_EQ(window.queuedEventCount(), 2u);
  window.discardEvents(Event::maskOf(Type::mouseMoved), 1.5);
  EXPECT_EQ(window.queuedEventCount(), 1u);
  // Nothing matches and the deadline has passed: none, at once.
  EXPECT_FALSE(window.nextEvent(Event::maskOf(Type::keyDown), 0));
}

TEST(Monitors, CursorRectsShowTheirCursorAndAreRebuiltWhenInvalidated) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(0, 0, 200, 100), ui::Window::kTitled);
  struct LinkView : ui::View {
    using View::View;
    int resets = 0;
    QRectF link{0, 0, 20, 20};
    void resetCursorRects() override {
      ++resets;
      addCursorRect(link, ui::Cursor::pointingHand());
    }
  };
  auto back = std::make_shared<LinkView>(QRectF(0, 0, 200, 100));
  back->link = QRectF(0, 0, 200, 100);
  auto front = std::make_shared<LinkView>(QRectF(50, 50, 40, 40));
  back->addSubview(front);
  window.contentView()->addSubview(back);
  // A field added last (frontmost) shows an I-beam over itself.
  struct IBeam : ui::View {
    using View::View;
    void resetCursorRects() override { addCursorRect(bounds(), ui::Cursor::iBeam()); }
  };
  auto field = std::make_shared<IBeam>(QRectF(0, 0, 40, 40));
  back->addSubview(field);
  const auto moveTo = [&](QPointF p) { window.sendEvent(makeEvent(Type::mouseMoved, p, 0)); };
  moveTo({55, 55});
  EXPECT_EQ(ui::Cursor::current(), ui::Cursor::pointingHand());
  EXPECT_EQ(front->resets, 1);
  moveTo({10, 10});
  EXPECT_EQ(ui::Cursor::current(), ui::Cursor::iBeam()) << "the front view's rectangle wins";
  moveTo({80, 80});
  EXPECT_EQ(ui::Cursor::current(), ui::Cursor::pointingHand()) << "the back view's";
  front->link = QRectF(0, 0, 40, 40);
  moveTo({80, 80});
  EXPECT_EQ(front->resets, 1) << "kept until invalidated";
  window.invalidateCursorRectsForView(front.get());
  moveTo({85, 85});
  EXPECT_EQ(front->resets, 2);
  back->link = QRectF();
  front->link = QRectF();
  window.invalidateCursorRectsForView(back.get());
  moveTo({150, 20});
  EXPECT_EQ(ui::Cursor::current(), ui::Cursor::arrow()) << "leaving every rectangle";
}

TEST(Monitors, TrackingEventsNameTheirArea) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(0, 0, 200, 100), ui::Window::kTitled);
  auto view = std::make_shared<ui::View>(QRectF(0, 0, 50, 50));
  window.contentView()->addSubview(view);
  auto area = std::make_shared<ui::TrackingArea>(QRectF(0, 0, 10, 10),
                                                 ui::TrackingArea::kMouseEnteredAndExited);
  const ui::TrackingArea* seen = nullptr;
  area->mouseEntered = [&](const Event& e) { seen = e.trackingArea; };
  view->addTrackingArea(area);
  window.sendEvent(makeEvent(Type::mouseMoved, {5, 5}, 0));
  EXPECT_EQ(seen, area.get());
}

} // namespace
