#include "CorvaneAppKit/Scrolling/CQScrollers.h"

#include "ui/events/EventMonitor.h"
#include "ui/scroll/ClipView.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class EdgeRevealing : public ::testing::Test {
protected:
  EdgeRevealing() {
    scroll->setDocumentView(std::make_shared<ui::View>(QRectF(0, 0, 300, 1000)));
    scroll->setHasVerticalScroller(true);
    scroll->setAutohidesScrollers(true);
    window.contentView()->addSubview(scroll);
    window.makeKeyAndOrderFront();
    scene.drain();
  }
  ~EdgeRevealing() override { CQEdgeRevealingScrollView::setPressedMouseButtonsForTesting({}); }
  ui::Event event(const QPointF& inView, double time, bool entered) {
    ui::Event e;
    e.type = entered ? ui::Event::Type::mouseEntered : ui::Event::Type::mouseMoved;
    e.window = &window;
    e.locationInWindow = scroll->convertPointTo(inView, nullptr);
    e.timestamp = time;
    e.trackingArea = scroll->edgeScrollerTrackingArea();
    return e;
  }
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 400, 300), ui::Window::kTitled};
  std::shared_ptr<CQEdgeRevealingScrollView> scroll =
      std::make_shared<CQEdgeRevealingScrollView>(QRectF(0, 0, 300, 200));
};

TEST_F(EdgeRevealing, TheBandFollowsTheScrollerEdgeOnlyForAutoHidingOverlays) {
  scroll->updateTrackingAreas();
  ASSERT_TRUE(scroll->edgeScrollerTrackingArea());
  const QRectF band = scroll->edgeScrollerTrackingArea()->rect();
  const double width = scroll->verticalScroller()->frame().width();
  EXPECT_DOUBLE_EQ(band.right(), 300);
  EXPECT_DOUBLE_EQ(band.width(), width);
  EXPECT_DOUBLE_EQ(band.height(), 200);

  scroll->setScrollerStyle(ui::ScrollerStyle::legacy);
  EXPECT_FALSE(scroll->edgeScrollerTrackingArea());
  scroll->setScrollerStyle(ui::ScrollerStyle::overlay);
  EXPECT_TRUE(scroll->edgeScrollerTrackingArea());
  scroll->setAutohidesScrollers(false);
  scroll->updateTrackingAreas();
  EXPECT_FALSE(scroll->edgeScrollerTrackingArea());

  // A view narrower than the scroller gets a band as wide as itself; none without width.
  scroll->setAutohidesScrollers(true);
  scroll->setFrameSize(QSizeF(width / 2, 200));
  EXPECT_DOUBLE_EQ(scroll->verticalScrollerEdgeBand().width(), width / 2);
}

TEST_F(EdgeRevealing, EnteringAlwaysFlashesAndMovingAtMostOnceASecond) {
  scroll->updateTrackingAreas();
  const QPointF inBand(295, 100);
  const int start = scroll->flashCount();
  scroll->mouseEntered(event(inBand, 10.0, true));
  scroll->mouseEntered(event(inBand, 10.2, true));
  EXPECT_EQ(scroll->flashCount(), start + 2);
  scroll->mouseMoved(event(inBand, 10.9, false));
  EXPECT_EQ(scroll->flashCount(), start + 2);
  scroll->mouseMoved(event(inBand, 11.2, false));
  EXPECT_EQ(scroll->flashCount(), start + 3);
  scroll->mouseMoved(event(QPointF(100, 100), 13.0, false)); // outside the band
  EXPECT_EQ(scroll->flashCount(), start + 3);
  CQEdgeRevealingScrollView::setPressedMouseButtonsForTesting(1u);
  scroll->mouseEntered(event(inBand, 20.0, true));
  scroll->mouseMoved(event(inBand, 22.0, false));
  EXPECT_EQ(scroll->flashCount(), start + 3);
  EXPECT_DOUBLE_EQ(*scroll->lastEdgeScrollerFlashTimestamp(), 11.2);
}

TEST(Scrollers, HiddenKnobOnlyAndTransparentTrack) {
  ui::testing::Scene scene;
  CQHiddenScroller hidden;
  EXPECT_DOUBLE_EQ(hidden.alphaValue(), 0);
  for (auto style : {ui::ScrollerStyle::legacy, ui::ScrollerStyle::overlay})
    for (auto size : {ui::ControlSize::regular, ui::ControlSize::small, ui::ControlSize::mini})
      EXPECT_DOUBLE_EQ(hidden.scrollerWidth(size, style), 0);
  EXPECT_TRUE(hidden.rectForPart(ui::Scroller::Part::knob).isNull());

  CQTransparentTrackScroller transparent;
  EXPECT_EQ(transparent.scrollerStyle(), ui::ScrollerStyle::overlay);
  EXPECT_TRUE(transparent.isCompatibleWithOverlayScrollers());
}

TEST(NoBounceScrollView, ScrollsOnlyWithinTheContent) {
  ui::testing::Scene scene;
  auto scroll = std::make_shared<CQNoBounceScrollView>(QRectF(0, 0, 200, 300));
  scroll->setDocumentView(std::make_shared<ui::View>(QRectF(0, 0, 200, 1000)));
  scroll->disableBounce = true;
  ui::ClipView& clip = *scroll->contentView();
  const auto wheel = [&](double delta) {
    ui::Event e;
    e.type = ui::Event::Type::scrollWheel;
    e.scrollingDeltaY = delta;
    e.hasPreciseScrollingDeltas = true;
    scroll->scrollWheel(e);
    return clip.bounds().top();
  };
  clip.setBoundsOrigin(QPointF(30, 650));
  EXPECT_DOUBLE_EQ(wheel(-100), 700);
  EXPECT_DOUBLE_EQ(clip.bounds().left(), 0);
  EXPECT_DOUBLE_EQ(wheel(-100), 700);
  clip.setBoundsOrigin(QPointF(0, 0));
  EXPECT_DOUBLE_EQ(wheel(40), 0);

  auto empty = std::make_shared<CQNoBounceScrollView>(QRectF(0, 0, 200, 300));
  empty->disableBounce = true;
  empty->contentView()->setBoundsOrigin(QPointF(0, 20));
  ui::Event e;
  e.scrollingDeltaY = -50;
  empty->scrollWheel(e);
  EXPECT_DOUBLE_EQ(empty->contentView()->bounds().top(), 0);
}

} // namespace
