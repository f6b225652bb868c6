// Scroll views: scrolling by the clip view's bounds origin, clamping without overscroll,
// wheel phases and the live-scroll notifications, magnification with its limits and
// centre, scroller room and flashing.
#include "LayoutTestViews.h"
#include "basis/notify/NotificationCenter.h"
#include "ui/events/Event.h"
#include "ui/scroll/ScrollView.h"
#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

Event wheel(double deltaY, unsigned phase = Event::kPhaseNone,
            unsigned momentum = Event::kPhaseNone) {
  Event event;
  event.type = Event::Type::scrollWheel;
  event.scrollingDeltaY = deltaY;
  event.hasPreciseScrollingDeltas = true;
  event.phase = phase;
  event.momentumPhase = momentum;
  return event;
}

// A scroll view whose wheel scrolls only vertically and never beyond the content, as a
// kit's no-bounce scroll view does it.
class NoBounceScrollView : public ScrollView {
public:
  using ScrollView::ScrollView;
  bool disableBounce = false;
  int passedOn = 0;
  void scrollWheel(const Event& event) override {
    if (!disableBounce) {
      ++passedOn;
      ScrollView::scrollWheel(event);
      return;
    }
    const double delta = event.scrollingDeltaY;
    const double current = contentView()->bounds().y();
    const double largest = std::max(
        0.0,
        documentView() ? documentView()->frame().height() - contentView()->bounds().height() : 0.0);
    const double next = std::clamp(current - delta, 0.0, largest);
    if (next == current) return;
    contentView()->setBoundsOrigin(QPointF(0, next));
    reflectScrolledClipView(contentView());
  }
};

TEST(ScrollView, WheelStopsAtTheEndsOfTheDocument) {
  for (bool disableBounce : {true, false}) {
    NoBounceScrollView scroll(QRectF(0, 0, 200, 300));
    scroll.disableBounce = disableBounce;
    scroll.setDocumentView(std::make_shared<FlippedTestView>(QRectF(0, 0, 200, 1000)));
    EXPECT_EQ(scroll.contentView()->bounds().height(), 300);
    scroll.contentView()->scrollToPoint(QPointF(0, 650));
    struct Row {
      double delta, origin;
    } rows[] = {{-100, 700}, {-100, 700}, {500, 200}, {300, 0}, {10, 0}};
    for (const Row& row : rows) {
      scroll.scrollWheel(wheel(row.delta));
      EXPECT_EQ(scroll.contentView()->bounds().y(), row.origin) << disableBounce << row.delta;
    }
    EXPECT_EQ(scroll.passedOn, disableBounce ? 0 : 5);
    EXPECT_EQ(scroll.verticalScroller(), nullptr);
  }
  // No document: nothing to scroll.
  NoBounceScrollView empty(QRectF(0, 0, 200, 300));
  empty.disableBounce = true;
  empty.scrollWheel(wheel(-50));
  EXPECT_EQ(empty.contentView()->bounds().topLeft(), QPointF(0, 0));
}

TEST(ScrollView, UnflippedDocumentsScrollUpwardsAndInsetsWidenTheRange) {
  ScrollView scroll(QRectF(0, 0, 100, 100));
  scroll.setDocumentView(std::make_shared<View>(QRectF(0, 0, 100, 400)));
  scroll.setHasVerticalScroller(true);
  // Origin y 0 shows the bottom of an unflipped document; a positive delta moves up.
  scroll.scrollWheel(wheel(50));
  EXPECT_EQ(scroll.documentVisibleRect(), QRectF(0, 50, 100, 100));
  EXPECT_DOUBLE_EQ(scroll.verticalScroller()->doubleValue(), 250.0 / 300);
  EXPECT_DOUBLE_EQ(scroll.verticalScroller()->knobProportion(), 0.25);
  scroll.setContentInsets({20, 0, 10, 0});
  scroll.contentView()->scrollToPoint(QPointF(0, -1000));
  EXPECT_EQ(scroll.contentView()->bounds().y(), -10);
  scroll.contentView()->scrollToPoint(QPointF(0, 1000));
  EXPECT_EQ(scroll.contentView()->bounds().y(), 320);
}

TEST(ScrollView, PhasesDriveTheLiveScrollNotifications) {
  ScrollView scroll(QRectF(0, 0, 100, 100));
  scroll.setDocumentView(std::make_shared<FlippedTestView>(QRectF(0, 0, 100, 1000)));
  std::vector<QString> seen;
  std::vector<basis::ObservationToken> tokens;
  for (const char* name :
       {kScrollViewWillStartLiveScrollNotification, kScrollViewDidLiveScrollNotification,
        kScrollViewDidEndLiveScrollNotification, kViewBoundsDidChangeNotification})
    tokens.push_back(basis::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(name), nullptr,
        [&seen, name](const basis::Notification&) { seen.push_back(QLatin1String(name)); }));
  scroll.scrollWheel(wheel(-10, Event::kPhaseBegan));
  scroll.scrollWheel(wheel(-10, Event::kPhaseChanged));
  scroll.scrollWheel(wheel(0, Event::kPhaseEnded));
  // Synthesised inertia after the gesture: the scroll lives on until the momentum ends.
  scroll.scrollWheel(wheel(-5, Event::kPhaseNone, Event::kPhaseBegan));
  scroll.scrollWheel(wheel(-2, Event::kPhaseNone, Event::kPhaseEnded));
  const std::vector<QString> expected{
      kScrollViewWillStartLiveScrollNotification, kViewBoundsDidChangeNotification,
      kScrollViewDidLiveScrollNotification,       kViewBoundsDidChangeNotification,
      kScrollViewDidLiveScrollNotification,       kScrollViewDidEndLiveScrollNotification,
      kViewBoundsDidChangeNotification,           kScrollViewDidLiveScrollNotification,
      kViewBoundsDidChangeNotification,           kScrollViewDidLiveScrollNotification,
      kScrollViewDidEndLiveScrollNotification};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(scroll.contentView()->bounds().y(), 27);
}

TEST(ScrollView, MagnificationKeepsItsLimitsAndCentre) {
  ScrollView scroll(QRectF(0, 0, 200, 200));
  auto document = std::make_shared<FlippedTestView>(QRectF(0, 0, 1000, 1000));
  scroll.setDocumentView(document);
  scroll.setMagnification(2, QPointF(100, 100));
  EXPECT_EQ(scroll.magnification(), 2);
  EXPECT_EQ(scroll.documentVisibleRect(), QRectF(50, 50, 100, 100));
  scroll.setMaxMagnification(3);
  scroll.setMagnification(8, QPointF(100, 100));
  EXPECT_EQ(scroll.magnification(), 3);
  scroll.setMinMagnification(0.5);
  scroll.setMagnification(0.1);
  EXPECT_EQ(scroll.magnification(), 0.5);
  EXPECT_EQ(scroll.documentVisibleRect().size(), QSizeF(400, 400));

  // A zoom scale written on the document view is clamped by the governing scroll view's
  // limits; reading converts the unit size to the window.
  auto zoom = [](View& view, double value) {
    ScrollView* governing = dynamic_cast<ScrollView*>(&view);
    if (!governing) governing = view.enclosingScrollView();
    if (governing) {
      if (value < governing->minMagnification()) value = governing->minMagnification();
      if (value > governing->maxMagnification()) value = governing->maxMagnification();
    }
    const double current = view.convertSizeTo(QSizeF(1, 1), nullptr).width();
    if (current == value) return;
    view.scaleUnitSquareToSize(QSizeF(1 / current, 1 / current));
    view.scaleUnitSquareToSize(QSizeF(value, value));
  };
  auto read = [](const View& view) { return view.convertSizeTo(QSizeF(1, 1), nullptr).width(); };
  ScrollView plain(QRectF(0, 0, 200, 200));
  auto page = std::make_shared<View>(QRectF(0, 0, 400, 400));
  plain.setDocumentView(page);
  plain.setMaxMagnification(3);
  plain.setMinMagnification(0.25);
  zoom(*page, 4);
  EXPECT_DOUBLE_EQ(read(*page), 3);
  zoom(*page, 0.1);
  EXPECT_DOUBLE_EQ(read(*page), 0.25);
  zoom(*page, 1);
  EXPECT_DOUBLE_EQ(read(*page), 1);
  // The content size of a scroll view without a document view is its own size.
  ScrollView bare(QRectF(0, 0, 120, 80));
  const QSizeF contentSize =
      bare.documentView() ? bare.documentView()->bounds().size() : bare.bounds().size();
  EXPECT_EQ(contentSize, QSizeF(120, 80));
}

TEST(ScrollView, ScrollerStylesTakeRoomHideAndFlash) {
  ui::testing::Scene scene;
  ScrollView scroll(QRectF(0, 0, 200, 100));
  scroll.setDocumentView(std::make_shared<FlippedTestView>(QRectF(0, 0, 200, 1000)));
  scroll.setHasVerticalScroller(true);
  // Overlay scrollers lie over the content; legacy ones take their width.
  EXPECT_EQ(scroll.contentView()->frame().width(), 200);
  scroll.setScrollerStyle(ScrollerStyle::legacy);
  EXPECT_EQ(scroll.contentView()->frame().width(), 185);
  EXPECT_EQ(scroll.verticalScroller()->frame(), QRectF(185, 0, 15, 100));
  scroll.setAutohidesScrollers(true);
  scroll.setDocumentView(std::make_shared<FlippedTestView>(QRectF(0, 0, 200, 50)));
  EXPECT_TRUE(scroll.verticalScroller()->isHidden());
  EXPECT_EQ(scroll.contentView()->frame().width(), 200);
  // Auto-hidden overlay scrollers show for a moment when flashed.
  scroll.setScrollerStyle(ScrollerStyle::overlay);
  EXPECT_EQ(scroll.verticalScroller()->alphaValue(), 0);
  scroll.flashScrollers();
  EXPECT_EQ(scroll.verticalScroller()->alphaValue(), 1);
  scene.advance(1.1);
  EXPECT_EQ(scroll.verticalScroller()->alphaValue(), 0);
  EXPECT_EQ(scroll.flashCount(), 1);
}

} // namespace

namespace {

TEST(ScrollView, DraggingTheKnobScrolls) {
  ui::testing::Scene scene;
  ScrollView scroll(QRectF(0, 0, 200, 100));
  scroll.setDocumentView(std::make_shared<FlippedTestView>(QRectF(0, 0, 200, 400)));
  scroll.setHasVerticalScroller(true);
  Scroller* scroller = scroll.verticalScroller();
  // The knob is a quarter of the 100-point scroller, at its top.
  EXPECT_EQ(scroller->rectForPart(Scroller::Part::knob), QRectF(0, 75, 15, 25));
  auto at = [&](double yInScroller, Event::Type type) {
    Event event;
    event.type = type;
    event.locationInWindow = scroller->convertPointTo(QPointF(5, yInScroller), nullptr);
    return event;
  };
  scroller->mouseDown(at(90, Event::Type::leftMouseDown));
  scroller->mouseDragged(at(53.5, Event::Type::leftMouseDragged)); // 36.5 down of 75
  scroller->mouseUp(at(53.5, Event::Type::leftMouseUp));
  EXPECT_DOUBLE_EQ(scroller->doubleValue(), 36.5 / 75);
  EXPECT_DOUBLE_EQ(scroll.contentView()->bounds().y(), 300 * 36.5 / 75);
  // A click in the slot below the knob brings the knob's middle there.
  scroller->mouseDown(at(12.5, Event::Type::leftMouseDown));
  EXPECT_DOUBLE_EQ(scroller->doubleValue(), 1);
  EXPECT_EQ(scroll.contentView()->bounds().y(), 300);
}

} // namespace

TEST(ScrollView, ClipViewPaintsItsBackgroundOnlyWhenAsked) {
  ui::testing::Scene scene;
  auto scroll = std::make_shared<ScrollView>(QRectF(0, 0, 40, 40));
  scroll->setDocumentView(std::make_shared<View>(QRectF(0, 0, 10, 10)));
  ClipView* clip = scroll->contentView();
  clip->setBackgroundColor(QColor(Qt::blue));
  EXPECT_FALSE(clip->isOpaque());
  EXPECT_EQ(scroll->snapshot().pixelColor(30, 30).alpha(), 0);
  clip->setDrawsBackground(true);
  EXPECT_TRUE(clip->isOpaque());
  EXPECT_EQ(scroll->snapshot().pixelColor(30, 30), QColor(Qt::blue));
  clip->setBackgroundColor(QColor(0, 0, 255, 128));
  EXPECT_FALSE(clip->isOpaque());
}
