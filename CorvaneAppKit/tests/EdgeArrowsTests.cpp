#include "CorvaneAppKit/Base/CQFadedScrollViewWatchingContainer.h"
#include "CorvaneAppKit/Buttons/CQImageButton.h"

#include "ui/menus/Menu.h"
#include "ui/scroll/ClipView.h"
#include "ui/scroll/ScrollView.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class EdgeArrows : public ::testing::Test {
protected:
  EdgeArrows() {
    scroll->setHasHorizontalScroller(true);
    scroll->setDocumentView(std::make_shared<ui::View>(QRectF(0, 0, 1000, 100)));
    window.contentView()->addSubview(container);
    container->internalFadedContainer().addSubview(scroll);
    window.makeKeyAndOrderFront();
    scene.drain();
  }
  QPointF clickArrow(FadedEdge edge, double fromX) {
    scroll->contentView()->scrollToPoint(QPointF(fromX, 0));
    container->arrowButton(edge).accessibilityPerformPress();
    scene.advance(0.5);
    return scroll->contentView()->bounds().topLeft();
  }
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 400, 200), ui::Window::kTitled};
  std::shared_ptr<CQFadedScrollViewWatchingContainer> container =
      std::make_shared<CQFadedScrollViewWatchingContainer>(
          QRectF(0, 0, 300, 100), 32, FadedEdge::leadingAndTrailing, ui::EdgeInsets{});
  std::shared_ptr<ui::ScrollView> scroll = std::make_shared<ui::ScrollView>(QRectF(0, 0, 300, 100));
};

TEST_F(EdgeArrows, ClicksScrollByAThirdWithinTheContent) {
  EXPECT_DOUBLE_EQ(clickArrow(FadedEdge::trailing, 100).x(), 200);
  EXPECT_DOUBLE_EQ(clickArrow(FadedEdge::trailing, 650).x(), 700); // not past the end
  EXPECT_DOUBLE_EQ(clickArrow(FadedEdge::leading, 50).x(), 0);     // not before the start
  CQImageButton& arrow = container->arrowButton(FadedEdge::trailing);
  EXPECT_EQ(arrow.style(), CQTrackingView::Style::highlightButton);
  EXPECT_TRUE(arrow.optionKeyCanRefreshView());
  EXPECT_DOUBLE_EQ(arrow.imageSize(), 12);
}

TEST_F(EdgeArrows, FadeInAndOutAndTakeClicksNearTheirEdge) {
  container->setArrow(FadedEdge::trailing, true, false);
  CQImageButton& arrow = container->arrowButton(FadedEdge::trailing);
  EXPECT_EQ(arrow.superview(), container.get());
  EXPECT_DOUBLE_EQ(arrow.alphaValue(), 1);
  window.layoutIfNeeded();
  EXPECT_EQ(arrow.frame().size(), QSizeF(18, 16));
  // Within 20 points of the right edge, outside the arrow's own frame.
  ui::Event::setTestMouseLocation(
      window
          .convertRectToScreen(
              QRectF(container->convertPointTo(QPointF(290, 90), nullptr), QSizeF()))
          .topLeft());
  EXPECT_EQ(container->hitTest(container->convertPointTo(QPointF(290, 90), container->superview())),
            &arrow);
  container->setArrow(FadedEdge::trailing, false, true);
  scene.advance(0.3);
  EXPECT_DOUBLE_EQ(arrow.alphaValue(), 0);
  EXPECT_NE(container->hitTest(container->convertPointTo(QPointF(290, 90), container->superview())),
            &arrow);
  ui::Event::setTestMouseLocation(std::nullopt);

  // Without shown arrows a new arrow takes no interaction.
  container->setShowArrows(false);
  EXPECT_FALSE(container->arrowButton(FadedEdge::top).isUserInteractionEnabled());
}

TEST_F(EdgeArrows, OptionShowsTheOverflowMenuInsteadOfScrolling) {
  auto menu = std::make_shared<ui::Menu>();
  container->overflowMenuRequestedCallback = [&](FadedEdge) { return menu; };
  CQImageButton& arrow = container->arrowButton(FadedEdge::trailing);
  const auto chevron = arrow.shownImage();
  arrow.adoptClickOptionKeyState(true);
  EXPECT_EQ(arrow.shownImage(), chevron); // an empty menu: still the chevron
  menu->addItem(QStringLiteral("Hidden item"), QString(), QString());
  arrow.adoptClickOptionKeyState(false);
  arrow.adoptClickOptionKeyState(true);
  EXPECT_NE(arrow.shownImage(), chevron);
  int shown = 0;
  ui::Menu::setTestPicker([&](ui::Menu&, const std::vector<ui::MenuItem*>&) -> ui::MenuItem* {
    ++shown;
    return nullptr;
  });
  // A real Option-click on the shown arrow.
  container->setArrow(FadedEdge::trailing, true, false);
  window.layoutIfNeeded();
  scroll->contentView()->scrollToPoint(QPointF(100, 0));
  ui::Event click;
  click.window = &window;
  click.modifierFlags = ui::Event::kOption;
  click.locationInWindow = arrow.convertPointTo(QPointF(9, 8), nullptr);
  arrow.pointerWindowPositionProvider = [&] { return click.locationInWindow; };
  click.type = ui::Event::Type::leftMouseDown;
  window.postEvent(click);
  click.type = ui::Event::Type::leftMouseUp;
  window.postEvent(click);
  window.sendQueuedEvents();
  scene.advance(0.5);
  EXPECT_DOUBLE_EQ(scroll->contentView()->bounds().x(), 100);
  ui::Menu::setTestPicker({});
  EXPECT_EQ(shown, 1);
  // The top arrow never offers the menu.
  EXPECT_FALSE(
      container->arrowButton(FadedEdge::top)
          .contextMenuRequestedCallback(container->arrowButton(FadedEdge::top), false, false));
}

} // namespace
