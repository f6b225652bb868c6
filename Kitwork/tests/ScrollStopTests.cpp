#include "Kitwork/NSScrollView+Stop.h"

#include "ui/events/Event.h"
#include "ui/events/EventMonitor.h"
#include "ui/scroll/ScrollView.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <thread>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class ScrollStop : public ::testing::Test {
protected:
  ScrollStop() {
    scroll->setHasVerticalScroller(true);
    scroll->setDocumentView(std::make_shared<ui::View>(QRectF(0, 0, 200, 1000)));
    window.contentView()->addSubview(scroll);
    window.makeKeyAndOrderFront();
    scroll->contentView()->scrollToPoint(QPointF(0, 100));
    scroll->reflectScrolledClipView(scroll->contentView());
  }
  // A wheel event over the point of the scroll view (its own coordinates).
  ui::Event wheel(unsigned momentum, QPointF at = QPointF(50, 50)) {
    ui::Event event;
    event.type = ui::Event::Type::scrollWheel;
    event.window = &window;
    event.scrollingDeltaY = -20;
    event.hasPreciseScrollingDeltas = true;
    event.momentumPhase = momentum;
    event.phase =
        momentum == ui::Event::kPhaseNone ? ui::Event::kPhaseChanged : ui::Event::kPhaseNone;
    event.locationInWindow = scroll->convertPointTo(at, nullptr);
    return event;
  }
  double offset() const { return cqContentOffset(*scroll).y(); }

  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 300, 300), ui::Window::kTitled};
  std::shared_ptr<ui::ScrollView> scroll = std::make_shared<ui::ScrollView>(QRectF(0, 0, 200, 200));
};

TEST_F(ScrollStop, MomentumOverTheScrollViewIsSwallowedUntilItEnds) {
  // Installed first, this monitor sees what the suppression lets through.
  int passed = 0;
  const auto token = ui::EventMonitor::addLocalMonitor(
      ui::Event::maskOf(ui::Event::Type::scrollWheel), [&](const ui::Event& event) {
        ++passed;
        return std::optional<ui::Event>(event);
      });
  forceStopScrolling(*scroll);
  EXPECT_TRUE(isSuppressingMomentum(*scroll));
  window.sendEvent(wheel(ui::Event::kPhaseChanged));
  EXPECT_EQ(offset(), 100);
  EXPECT_EQ(passed, 0);
  window.sendEvent(wheel(ui::Event::kPhaseChanged, QPointF(250, 50))); // outside
  EXPECT_EQ(passed, 1);
  window.sendEvent(wheel(ui::Event::kPhaseNone)); // a new gesture passes
  EXPECT_EQ(passed, 2);
  EXPECT_NE(offset(), 100);
  const double now = offset();
  window.sendEvent(wheel(ui::Event::kPhaseEnded));
  EXPECT_EQ(offset(), now);
  EXPECT_FALSE(isSuppressingMomentum(*scroll));
  window.sendEvent(wheel(ui::Event::kPhaseChanged));
  EXPECT_NE(offset(), now);
  ui::EventMonitor::removeMonitor(token);
}

TEST_F(ScrollStop, SuppressionEndsHalfASecondAfterTheLastCall) {
  forceStopScrolling(*scroll);
  scene.advance(0.3);
  forceStopScrolling(*scroll);
  scene.advance(0.3);
  EXPECT_TRUE(isSuppressingMomentum(*scroll));
  window.sendEvent(wheel(ui::Event::kPhaseChanged));
  EXPECT_EQ(offset(), 100);
  scene.advance(0.3);
  EXPECT_FALSE(isSuppressingMomentum(*scroll));
  window.sendEvent(wheel(ui::Event::kPhaseChanged));
  EXPECT_NE(offset(), 100);
}

TEST_F(ScrollStop, FromAnotherThreadTheWorkWaitsForTheMainQueue) {
  std::thread([this] { forceStopScrolling(*scroll); }).join();
  EXPECT_FALSE(isSuppressingMomentum(*scroll));
  scene.drain();
  EXPECT_TRUE(isSuppressingMomentum(*scroll));
}

TEST_F(ScrollStop, ContentSizeAndOffset) {
  EXPECT_EQ(cqContentSize(*scroll), QSizeF(200, 1000));
  ui::ScrollView empty(QRectF(0, 0, 120, 80));
  EXPECT_EQ(cqContentSize(empty), QSizeF(120, 80));
  EXPECT_EQ(cqContentOffset(*scroll), QPointF(0, 100));
}

} // namespace
