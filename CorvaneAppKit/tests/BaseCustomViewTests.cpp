#include "CorvaneAppKit/Base/CQBaseCustomView.h"

#include "Fundex/CALayer/Layer.h"
#include "basis/defaults/UserDefaults.h"
#include "ui/events/Event.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class CountingView : public CQBaseCustomView {
public:
  using CQBaseCustomView::CQBaseCustomView;
  void constructView() override { ++constructed; }
  int constructed = 0;
};

// Records mouse-downs that reach the platform's handling (the next responder).
class Recorder : public ui::View {
public:
  using ui::View::View;
  void mouseDown(const ui::Event&) override { ++downs; }
  int downs = 0;
};

ui::Event click(int count, ui::Event::Type type = ui::Event::Type::leftMouseUp) {
  ui::Event event;
  event.type = type;
  event.clickCount = count;
  return event;
}

TEST(BaseCustomView, ConstructsOnceWhenFirstInAHierarchy) {
  ui::testing::Scene scene;
  auto view = std::make_shared<CountingView>(QRectF(0, 0, 50, 50));
  int added = 0;
  view->viewAddedToWindow = [&] { ++added; };
  EXPECT_FALSE(view->hasFinishedCreatingView());
  EXPECT_EQ(view->constructed, 0);

  auto parent = std::make_shared<ui::View>(QRectF(0, 0, 100, 100));
  parent->addSubview(view); // no window: the setup runs at once
  EXPECT_TRUE(view->hasFinishedCreatingView());
  EXPECT_EQ(view->constructed, 1);
  EXPECT_EQ(added, 1);

  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  window.contentView()->addSubview(parent);
  view->removeFromSuperview();
  window.contentView()->addSubview(view);
  EXPECT_EQ(view->constructed, 1);
  EXPECT_EQ(added, 1);
}

TEST(BaseCustomView, LayoutReportsTheFirstPassOnlyOnce) {
  ui::testing::Scene scene;
  CQBaseCustomView view(QRectF(0, 0, 50, 50));
  view.layout(); // no callback: the flag still turns false
  std::vector<std::pair<bool, bool>> calls;
  view.viewDidLayout = [&](bool finished, bool initial) { calls.emplace_back(finished, initial); };
  view.layout();
  EXPECT_EQ(calls, (std::vector<std::pair<bool, bool>>{{false, false}}));
}

TEST(BaseCustomView, BoundsCallbackOnSizeChangesInAWindow) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  auto view = std::make_shared<CQBaseCustomView>(QRectF(0, 0, 50, 50));
  window.contentView()->addSubview(view);
  int calls = 0;
  view->boundsDidChangeCallback = [&](CQBaseCustomView&) { ++calls; };
  view->setFrameSize(QSizeF(50, 50)); // the same size: not from the size change
  scene.drain();
  const int afterSameSize = calls;
  view->setFrameSize(QSizeF(60, 50));
  EXPECT_EQ(calls, afterSameSize + 1); // directly; the observation adds more later
  scene.drain();
  EXPECT_GT(calls, afterSameSize + 1);
  view->backgroundViewDidChangeBounds();
  EXPECT_GT(calls, afterSameSize + 2);
}

class ToolbarMode : public ::testing::Test {
protected:
  void TearDown() override {
    for (const char* key : {"AppleMiniaturizeOnDoubleClick", "AppleActionOnDoubleClick"})
      basis::UserDefaults::standard()->removeObject(QLatin1String(key));
  }
  void set(const char* key, basis::Value value) {
    basis::UserDefaults::standard()->set(QLatin1String(key), std::move(value));
  }
  ui::testing::Scene scene;
};

TEST_F(ToolbarMode, DoubleClickFollowsTheUsersPreference) {
  struct Case {
    std::optional<bool> miniaturize;
    std::optional<QString> action;
    bool inContentView;
    bool minimized, zoomed;
  } cases[] = {
      {true, QStringLiteral("Maximize"), true, true, false},
      {std::nullopt, QStringLiteral("Minimize"), true, true, false},
      {std::nullopt, QStringLiteral("Maximize"), true, false, true},
      {std::nullopt, std::nullopt, true, false, false},
      {std::nullopt, QStringLiteral("Maximize"), false, false, false},
  };
  for (const Case& c : cases) {
    TearDown();
    if (c.miniaturize) set("AppleMiniaturizeOnDoubleClick", basis::Value(*c.miniaturize));
    if (c.action) set("AppleActionOnDoubleClick", basis::Value(*c.action));
    ui::Window window(QRectF(100, 100, 300, 200),
                      ui::Window::kTitled | ui::Window::kMiniaturizable | ui::Window::kResizable);
    window.orderFront();
    auto view = std::make_shared<CQBaseCustomView>(QRectF(0, 0, 50, 20));
    if (c.inContentView)
      window.contentView()->addSubview(view);
    else
      window.frameView()->addSubview(view); // a title-bar accessory
    view->setToolbarMode(true);
    EXPECT_EQ(view->accessibilityRole(), QStringLiteral("AXToolbar"));
    int doubleClicks = 0;
    view->mouseDoubleClickedCallback = [&](CQBaseCustomView&) { ++doubleClicks; };
    view->mouseUp(click(1));
    EXPECT_EQ(doubleClicks, 0);
    view->mouseUp(click(2));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(window.isMiniaturized(), c.minimized);
    EXPECT_EQ(window.isZoomed(), c.zoomed);
  }
}

TEST_F(ToolbarMode, MouseDownsReachThePlatformOnlyWithClickThrough) {
  auto parent = std::make_shared<Recorder>(QRectF(0, 0, 100, 100));
  auto view = std::make_shared<CQBaseCustomView>(QRectF(0, 0, 50, 20));
  parent->addSubview(view);
  const ui::Event down = click(1, ui::Event::Type::leftMouseDown);
  view->mouseDown(down);
  EXPECT_EQ(parent->downs, 1);
  EXPECT_FALSE(view->acceptsFirstMouse(&down));
  view->setAllowClickThrough(false);
  view->mouseDown(down);
  EXPECT_EQ(parent->downs, 1);
  EXPECT_TRUE(view->acceptsFirstMouse(&down));
  view->setAllowClickThrough(true);
  view->setToolbarMode(true); // a single click drags the window instead
  view->mouseDown(down);
  EXPECT_EQ(parent->downs, 1);
  view->mouseDown(click(2, ui::Event::Type::leftMouseDown));
  EXPECT_EQ(parent->downs, 2);
}

TEST(BaseCustomView, BackgroundGoesToTheLayerOrIsDrawn) {
  ui::testing::Scene scene;
  CQBaseCustomView layered(QRectF(0, 0, 20, 20));
  layered.setWantsLayer(true);
  layered.setBackgroundIsOpaque(true);
  EXPECT_FALSE(layered.isOpaque());
  EXPECT_FALSE(layered.wantsUpdateLayer());
  layered.setViewBackgroundColor(ui::Color(QColor(Qt::red)));
  EXPECT_TRUE(layered.wantsUpdateLayer());
  layered.updateLayer();
  EXPECT_EQ(layered.layer()->backgroundColor(), QColor(Qt::red));
  layered.setViewBackgroundColor(std::nullopt);
  layered.updateLayer();
  EXPECT_EQ(layered.layer()->backgroundColor(), QColor(0, 0, 0, 0));

  CQBaseCustomView drawn(QRectF(0, 0, 20, 20));
  drawn.setBackgroundIsOpaque(true);
  EXPECT_TRUE(drawn.isOpaque());
  drawn.setViewBackgroundColor(ui::Color(QColor(Qt::blue)));
  const QImage image = ui::testing::Scene::render(drawn);
  EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::blue));
}

TEST(BaseCustomView, PassThroughHiddenAndLayerAnimations) {
  ui::testing::Scene scene;
  CQBaseCustomView view(QRectF(0, 0, 20, 20));
  EXPECT_EQ(view.hitTest(QPointF(5, 5)), &view);
  view.setPassThroughView(true);
  EXPECT_EQ(view.hitTest(QPointF(5, 5)), nullptr);
  view.setPassThroughView(false);
  view.setHidden(true);
  EXPECT_EQ(view.hitTest(QPointF(5, 5)), nullptr);

  view.setWantsLayer(true);
  view.setDisableLayerAnimations(true);
  EXPECT_EQ(view.layer()->delegate(), view.backingLayerDelegate());
  EXPECT_EQ(view.actionForLayer(view.layer(), QStringLiteral("opacity")), ui::LayerAction::null);
  view.setDisableLayerAnimations(false);
  EXPECT_EQ(view.layer()->delegate(), nullptr);
}

} // namespace
