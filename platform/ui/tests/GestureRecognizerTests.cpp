// Gesture recognizers over the window's own event delivery: which recognizers hear a
// press, the states of a pan and its translation, and cancelling.

#include "ui/events/Event.h"
#include "ui/events/GestureRecognizer.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ui::Event;
using State = ui::GestureRecognizer::State;
using Type = ui::Event::Type;

Event eventOf(Type type, QPointF at) {
  Event e;
  e.type = type;
  e.locationInWindow = at;
  return e;
}

const char* nameOf(State state) {
  switch (state) {
    case State::possible:
      return "possible";
    case State::began:
      return "began";
    case State::changed:
      return "changed";
    case State::ended:
      return "ended";
    case State::cancelled:
      return "cancelled";
    case State::failed:
      return "failed";
  }
  return "?";
}

// A view that logs its own events after the recognizers' actions.
struct LoggingView : ui::View {
  using View::View;
  std::vector<std::string>* log = nullptr;
  void mouseDown(const Event&) override { log->push_back("view down"); }
  void mouseDragged(const Event&) override { log->push_back("view dragged"); }
  void mouseUp(const Event&) override { log->push_back("view up"); }
};

struct PanScene {
  ui::testing::Scene scene;
  ui::Window window{QRectF(0, 0, 300, 200), ui::Window::kTitled};
  std::shared_ptr<LoggingView> outer = std::make_shared<LoggingView>(QRectF(50, 50, 200, 100));
  std::shared_ptr<LoggingView> inner = std::make_shared<LoggingView>(QRectF(10, 10, 50, 50));
  std::vector<std::string> log;

  PanScene() {
    outer->log = inner->log = &log;
    window.contentView()->addSubview(outer);
    outer->addSubview(inner);
    window.makeKeyAndOrderFront();
  }
  std::shared_ptr<ui::PanGestureRecognizer> pan(ui::View& view, const std::string& name) {
    auto recognizer = std::make_shared<ui::PanGestureRecognizer>(
        [this, name](ui::GestureRecognizer& r) { log.push_back(name + " " + nameOf(r.state())); });
    view.addGestureRecognizer(recognizer);
    return recognizer;
  }
  void send(Type type, QPointF at) { window.sendEvent(eventOf(type, at)); }
};

TEST(GestureRecognizer, APanBeginsChangesAndEndsBeforeTheViewHearsEachEvent) {
  PanScene s;
  auto onOuter = s.pan(*s.outer, "outer");
  auto onInner = s.pan(*s.inner, "inner");
  // A press inside the inner view (window point (70, 70)), two drags, a release.
  s.send(Type::leftMouseDown, {70, 70});
  s.send(Type::leftMouseDragged, {75, 72});
  s.send(Type::leftMouseDragged, {80, 90});
  s.send(Type::leftMouseUp, {80, 90});
  const std::vector<std::string> expected = {
      "view down",                                      // no action before it moved
      "inner began",   "outer began",   "view dragged", // own view's recognizer first
      "inner changed", "outer changed", "view dragged", //
      "inner ended",   "outer ended",   "view up"};
  EXPECT_EQ(s.log, expected);
  EXPECT_EQ(onInner->state(), State::ended);
  EXPECT_EQ(onInner->translationInView(nullptr), QPointF(10, 20));
  EXPECT_EQ(onInner->translationInView(s.inner.get()), QPointF(10, 20));
  EXPECT_EQ(onInner->locationInView(s.inner.get()), QPointF(20, 30));
}

TEST(GestureRecognizer, APressOutsideTheViewOrWithoutMovementIsNoPan) {
  PanScene s;
  auto onInner = s.pan(*s.inner, "inner");
  s.send(Type::leftMouseDown, {200, 120}); // the outer view only
  s.send(Type::leftMouseDragged, {210, 120});
  s.send(Type::leftMouseUp, {210, 120});
  EXPECT_EQ(onInner->state(), State::possible);
  s.send(Type::leftMouseDown, {70, 70});
  s.send(Type::leftMouseDragged, {70, 70});
  s.send(Type::leftMouseUp, {70, 70});
  EXPECT_EQ(onInner->state(), State::failed);
  s.send(Type::leftMouseDown, {70, 70});
  EXPECT_EQ(onInner->state(), State::possible) << "the next press resets it";
  EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "inner began"), 0);
}

TEST(GestureRecognizer, DisablingOrRemovingDuringAPanCancelsIt) {
  for (const bool remove : {false, true}) {
    PanScene s;
    auto onInner = s.pan(*s.inner, "inner");
    s.send(Type::leftMouseDown, {70, 70});
    s.send(Type::leftMouseDragged, {75, 75});
    if (remove)
      s.inner->removeGestureRecognizer(onInner.get());
    else
      onInner->setEnabled(false);
    EXPECT_EQ(onInner->state(), State::cancelled);
    EXPECT_EQ(onInner->view(), remove ? nullptr : s.inner.get());
    s.send(Type::leftMouseDragged, {80, 80});
    s.send(Type::leftMouseUp, {80, 80});
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "inner cancelled"), 1);
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "inner changed"), 0)
        << "no events after the cancel";
    EXPECT_EQ(s.log.back(), "view up") << "the view still gets its events";
  }
}

TEST(GestureRecognizer, SettingTheTranslationRebasesIt) {
  PanScene s;
  auto pan = s.pan(*s.outer, "outer");
  s.send(Type::leftMouseDown, {100, 100});
  s.send(Type::leftMouseDragged, {110, 100});
  pan->setTranslation({0, 0}, s.outer.get());
  EXPECT_EQ(pan->translationInView(s.outer.get()), QPointF(0, 0));
  s.send(Type::leftMouseDragged, {115, 103});
  EXPECT_EQ(pan->translationInView(nullptr), QPointF(5, 3));
}

} // namespace
