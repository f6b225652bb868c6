#include "CorvaneAppKit/Base/CQFadedScrollViewWatchingContainer.h"

#include "basis/defaults/UserDefaults.h"
#include "ui/application/GlobalDefaults.h"
#include "ui/scroll/ScrollView.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class FlippedView : public ui::View {
public:
  using ui::View::View;
  bool isFlipped() const override { return true; }
};

class PocketView : public ui::View {
public:
  using ui::View::View;
  QString className() const override {
    return QLatin1String(CQFadedScrollViewWatchingContainer::kScrollPocketClassName);
  }
};

class FadedScrollContainer : public ::testing::Test {
protected:
  // A container of 200 × 200 around a scroll view of the same size.
  void build(bool horizontal, std::shared_ptr<ui::View> document) {
    container = std::make_shared<CQFadedScrollViewWatchingContainer>(
        QRectF(0, 0, 200, 200), 20,
        horizontal ? FadedEdge::leadingAndTrailing : FadedEdge::topAndBottom, ui::EdgeInsets{});
    scroll = std::make_shared<ui::ScrollView>(QRectF(0, 0, 200, 200));
    if (horizontal)
      scroll->setHasHorizontalScroller(true);
    else
      scroll->setHasVerticalScroller(true);
    scroll->setDocumentView(document);
    window.contentView()->addSubview(container);
    container->internalFadedContainer().addSubview(scroll);
    container->setShowTopShadowWhenNeeded(true);
    container->setShowBottomShadowWhenNeeded(true);
    window.orderFront();
    scene.drain();
  }
  std::pair<double, double> sides() const {
    return {container->internalFadedContainer().fadeLengthFirstSide(),
            container->internalFadedContainer().fadeLengthSecondSide()};
  }
  void at(double x, double y) { container->updateFadesAndShadows(*scroll, QPointF(x, y)); }

  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 400, 400), ui::Window::kTitled};
  std::shared_ptr<CQFadedScrollViewWatchingContainer> container;
  std::shared_ptr<ui::ScrollView> scroll;
};

TEST_F(FadedScrollContainer, HorizontalRowFadesWhereContentIsHidden) {
  build(true, std::make_shared<ui::View>(QRectF(0, 0, 500, 200)));
  struct Case {
    bool rtl;
    double offset;
    std::pair<double, double> sides;
    bool leadingArrow, trailingArrow;
  } cases[] = {
      {false, 0, {0, 20}, false, true},   {false, 150, {20, 20}, true, true},
      {false, 298, {20, 0}, true, false}, {true, 0, {20, 0}, false, true},
      {true, 299, {0, 20}, true, false},
  };
  for (const Case& c : cases) {
    container->setSemanticsRTL(c.rtl);
    at(c.offset, 0);
    EXPECT_EQ(sides(), c.sides) << c.rtl << " " << c.offset;
    EXPECT_EQ(container->isArrowVisible(FadedEdge::leading), c.leadingArrow) << c.offset;
    EXPECT_EQ(container->isArrowVisible(FadedEdge::trailing), c.trailingArrow) << c.offset;
  }
  container->setShowArrows(false);
  at(150, 0);
  EXPECT_FALSE(container->isArrowVisible(FadedEdge::leading));
}

TEST_F(FadedScrollContainer, FlippedListShadesItsEdges) {
  build(false, std::make_shared<FlippedView>(QRectF(0, 0, 200, 600)));
  at(0, 3);
  EXPECT_EQ(sides(), (std::pair<double, double>{20, 20}));
  EXPECT_DOUBLE_EQ(container->topShadowSeparator().alphaValue(), 0.6);
  EXPECT_DOUBLE_EQ(container->bottomShadowSeparator().alphaValue(), 1);
  at(0, 398); // 2 points before the end
  EXPECT_DOUBLE_EQ(container->bottomShadowSeparator().alphaValue(), 0.4);
  at(0, -10); // pulled past the top
  EXPECT_EQ(sides(), (std::pair<double, double>{0, 20}));
  EXPECT_FALSE(container->isArrowVisible(FadedEdge::top));
  EXPECT_TRUE(container->isArrowVisible(FadedEdge::bottom));
  EXPECT_EQ(container->topShadowSeparator().alphaValue(), 0);
}

TEST_F(FadedScrollContainer, ContentThatFitsAndScrollViewsWithoutScrollers) {
  build(false, std::make_shared<FlippedView>(QRectF(0, 0, 200, 150)));
  at(0, 0);
  EXPECT_EQ(sides(), (std::pair<double, double>{0, 0}));
  EXPECT_FALSE(container->isArrowVisible(FadedEdge::bottom));
  EXPECT_EQ(container->bottomShadowSeparator().alphaValue(), 0);
  scroll->setHasVerticalScroller(false);
  container->setFadeLengthForSides(20, 20, false);
  at(0, 0);
  EXPECT_EQ(sides(), (std::pair<double, double>{0, 0}));
}

TEST_F(FadedScrollContainer, WatchingFollowsScrollingButNotLiveScrollStarts) {
  build(false, std::make_shared<FlippedView>(QRectF(0, 0, 200, 600)));
  container->startWatchingScrollView(*scroll);
  container->setFadeLengthForSides(0, 0, false);
  basis::NotificationCenter::defaultCenter().post(
      QLatin1String(ui::kScrollViewWillStartLiveScrollNotification), scroll.get());
  EXPECT_EQ(sides(), (std::pair<double, double>{0, 0}));
  scroll->contentView()->scrollToPoint(QPointF(0, 100));
  EXPECT_EQ(sides(), (std::pair<double, double>{20, 20}));
  container->stopWatchingScrollView(*scroll);
  container->setFadeLengthForSides(0, 0, false);
  scroll->contentView()->scrollToPoint(QPointF(0, 50));
  EXPECT_EQ(sides(), (std::pair<double, double>{0, 0}));
}

TEST_F(FadedScrollContainer, PublishedOffsetsDriveTheFades) {
  build(true, std::make_shared<ui::View>(QRectF(0, 0, 500, 200)));
  basis::Signal<ContentOffsetEvent> offsets;
  container->subscribeToScrollViewOffsetPublisher(offsets);
  offsets.send({scroll.get(), {}, {}, QPointF(150, 0), false});
  EXPECT_EQ(sides(), (std::pair<double, double>{20, 20}));
  offsets.send({nullptr, {}, {}, QPointF(0, 0), false}); // no scroll view: ignored
  EXPECT_EQ(sides(), (std::pair<double, double>{20, 20}));
  container->unsubscribeFromScrollViewOffsetPublisher();
  offsets.send({scroll.get(), {}, {}, QPointF(0, 0), false});
  EXPECT_EQ(sides(), (std::pair<double, double>{20, 20}));
}

TEST_F(FadedScrollContainer, ReducedTransparencyFadesOverTheTopInset) {
  build(false, std::make_shared<FlippedView>(QRectF(0, 0, 200, 600)));
  scroll->setContentInsets(ui::EdgeInsets{20, 0, 0, 0});
  container->setFadeInsets(ui::EdgeInsets{4, 0, 0, 0});
  bool reduced = false;
  container->reducedTransparencyEnabledProvider = [&] { return reduced; };
  struct Case {
    bool reduced, automatic;
    double topInset;
    bool topFades; // 10 points down, still inside the top inset
  } cases[] = {{false, true, 4, false}, {true, true, 24, true}, {true, false, 4, false}};
  for (const Case& c : cases) {
    reduced = c.reduced;
    scroll->setAutomaticallyAdjustsContentInsets(c.automatic);
    EXPECT_EQ(container->effectiveFadeInsets(*scroll).top, c.topInset) << c.reduced;
    at(0, 10);
    EXPECT_EQ(sides().first > 0, c.topFades) << c.reduced << c.automatic;
  }
  // Without a top fade the inset is left alone.
  reduced = true;
  scroll->setAutomaticallyAdjustsContentInsets(true);
  container->setFadedEdge(FadedEdge::bottom);
  EXPECT_EQ(container->effectiveFadeInsets(*scroll).top, 4);
}

TEST_F(FadedScrollContainer, ScrollPocketsHideInFullScreenFromVersion26) {
  build(false, std::make_shared<FlippedView>(QRectF(0, 0, 200, 600)));
  auto pocket = std::make_shared<PocketView>(QRectF(0, 0, 200, 20));
  scroll->addSubview(pocket);
  ui::Window fullScreen(QRectF(0, 0, 400, 400), ui::Window::kTitled | ui::Window::kFullScreen);
  fullScreen.contentView()->addSubview(container);

  container->suppressScrollPocketsIfNeeded(*scroll); // below 26: nothing
  EXPECT_FALSE(pocket->isHidden());
  auto& provider = CQFadedScrollViewWatchingContainer::systemMajorVersionProvider();
  const auto saved = provider;
  provider = [] { return 26; };
  container->suppressScrollPocketsIfNeeded(*scroll);
  EXPECT_TRUE(pocket->isHidden());
  EXPECT_TRUE(container->hasSuppressedScrollPockets());
  window.contentView()->addSubview(container); // out of full screen
  container->suppressScrollPocketsIfNeeded(*scroll);
  EXPECT_FALSE(pocket->isHidden());
  EXPECT_EQ(pocket->alphaValue(), 1);

  // Watching follows the window into and out of full screen.
  container->startWatchingScrollView(*scroll);
  window.toggleFullScreen();
  EXPECT_TRUE(pocket->isHidden());
  window.toggleFullScreen();
  EXPECT_FALSE(pocket->isHidden());
  container->stopWatchingScrollView(*scroll);
  provider = saved;
}

TEST_F(FadedScrollContainer, WatchedPocketsFollowSubviewAndDisplayOptionChanges) {
  build(false, std::make_shared<FlippedView>(QRectF(0, 0, 200, 600)));
  scroll->setAutomaticallyAdjustsContentInsets(true);
  auto& provider = CQFadedScrollViewWatchingContainer::systemMajorVersionProvider();
  const auto saved = provider;
  provider = [] { return 26; };
  const QString key = QStringLiteral("reduceTransparency");
  const auto setReduced = [&](bool reduced) {
    basis::UserDefaults::standard()->set(key, basis::Value(reduced));
    ui::checkAccessibilityDisplayOptions(); // posts the change
  };
  setReduced(false);
  container->startWatchingScrollView(*scroll);
  auto first = std::make_shared<PocketView>(QRectF(0, 0, 200, 20));
  scroll->addSubview(first);
  EXPECT_FALSE(first->isHidden());
  setReduced(true);
  EXPECT_TRUE(first->isHidden());
  // A pocket that comes later, in the clip view, is hidden as it arrives.
  auto second = std::make_shared<PocketView>(QRectF(0, 180, 200, 20));
  scroll->contentView()->addSubview(second);
  EXPECT_TRUE(second->isHidden());
  setReduced(false);
  EXPECT_FALSE(first->isHidden());
  EXPECT_FALSE(second->isHidden());
  container->stopWatchingScrollView(*scroll);
  basis::UserDefaults::standard()->removeObject(key);
  ui::checkAccessibilityDisplayOptions();
  provider = saved;
}

} // namespace
