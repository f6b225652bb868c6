#include "CorvaneAppKit/Popup/CQStickyPopupWindow.h"

#include "ui/events/EventMonitor.h"
#include "ui/layout/ConstraintBuilder.h"
#include "ui/menus/Menu.h"
#include "ui/testing/Scene.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class Recorder : public CQStickyPopupWindowDelegate {
public:
  std::optional<bool> popupWindowShouldHandleOutsideClick(CQStickyPopupWindow&, const ui::Event& e,
                                                          bool clickedPinned,
                                                          ui::View* hit) override {
    clicks.push_back({e.type, clickedPinned, hit});
    return consume;
  }
  void popupWindowShouldCloseForKeyEvent(CQStickyPopupWindow&) override { ++closeKeys; }
  void popupWindowGotCMDW(CQStickyPopupWindow&) override { ++commandReports; }
  void popupWindowWillClose(CQStickyPopupWindow&) override { ++willClose; }
  void popupWindowShouldSelectPreviousKeyViewHiding(CQStickyPopupWindow&) override {
    ++previousHiding;
  }
  void popupWindowShouldSelectNextKeyViewHiding(CQStickyPopupWindow&) override { ++nextHiding; }
  struct Click {
    ui::Event::Type type;
    bool clickedPinned;
    ui::View* hit;
  };
  std::vector<Click> clicks;
  bool consume = false;
  int closeKeys = 0, commandReports = 0, willClose = 0, previousHiding = 0, nextHiding = 0;
};

// A host whose menu answers the test chooses.
struct MenuHost : ui::Window {
  using ui::Window::Window;
  bool validateMenuItem(const ui::MenuItem&) const override { return allowsMenus; }
  bool allowsMenus = true;
};

// A view that takes the keyboard focus.
struct Focusable : ui::View {
  using ui::View::View;
  bool acceptsFirstResponder() const override { return true; }
};

class ActivityInput : public NativeAppKitInputEnvironment {
public:
  bool isApplicationActive() const override { return active; }
  void activateApplication(bool) override { activated = active = true; }
  bool active = true;
  bool activated = false;
};

class StickyPopup : public ::testing::Test {
protected:
  StickyPopup() {
    host.contentView()->addSubview(pinned);
    host.contentView()->addSubview(other);
    host.makeKeyAndOrderFront();
    popup->inputEnvironment = input;
    auto content = std::make_shared<ui::View>();
    ui::ConstraintBuilder::size(content.get(), QSizeF(120, 60));
    CQStickyPopupWindow::show(*popup, *pinned, content, delegate);
    scene.drain();
  }
  ~StickyPopup() override { popup->dismiss(); }
  ui::Event at(ui::View& view, ui::Event::Type type = ui::Event::Type::leftMouseDown) {
    ui::Event e;
    e.type = type;
    e.window = &host;
    e.locationInWindow = view.convertPointTo(view.bounds().center(), nullptr);
    return e;
  }
  ui::testing::Scene scene;
  MenuHost host{QRectF(100, 100, 500, 400), ui::Window::kTitled};
  std::shared_ptr<ui::View> pinned = std::make_shared<ui::View>(QRectF(50, 200, 100, 24));
  std::shared_ptr<ui::View> other = std::make_shared<ui::View>(QRectF(300, 50, 80, 30));
  std::shared_ptr<CQStickyPopupWindow> popup = CQStickyPopupWindow::createStickWindow();
  std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
  std::shared_ptr<ActivityInput> input = std::make_shared<ActivityInput>();
};

TEST_F(StickyPopup, HangsBelowItsAnchorAndFollowsThePinnedView) {
  EXPECT_EQ(popup->parentWindow(), &host);
  EXPECT_FALSE(popup->isKeyWindow()); // it cannot become key by default
  EXPECT_EQ(popup->frame().size(), QSizeF(120, 60));
  const QRectF anchor = host.convertRectToScreen(QRectF(popup->topLeftAnchorPoint(), QSizeF(1, 1)));
  EXPECT_DOUBLE_EQ(popup->frame().bottom(), anchor.top()); // its top edge at the anchor (y up)
  EXPECT_DOUBLE_EQ(popup->frame().left(), anchor.left());
  const QPointF before = popup->frame().topLeft();
  pinned->setFrame(QRectF(80, 200, 130, 24)); // moved 30 right and widened by 30
  popup->synchronizedViewBoundsChanged();
  EXPECT_DOUBLE_EQ(popup->frame().left(), before.x() + 60);
}

TEST_F(StickyPopup, ReportsOutsideClicksAndEscapeAndItsKeys) {
  ASSERT_TRUE(ui::EventMonitor::filter(at(*pinned)));
  ASSERT_TRUE(ui::EventMonitor::filter(at(*other)));
  ASSERT_EQ(delegate->clicks.size(), 2u);
  EXPECT_TRUE(delegate->clicks[0].clickedPinned);
  EXPECT_EQ(delegate->clicks[0].hit, pinned.get());
  EXPECT_FALSE(delegate->clicks[1].clickedPinned);
  EXPECT_EQ(delegate->clicks[1].hit, other.get());
  delegate->consume = true;
  ui::Event escape;
  escape.type = ui::Event::Type::keyDown;
  escape.keyCode = 53;
  EXPECT_FALSE(ui::EventMonitor::filter(escape)); // consumed by the delegate
  ui::Window elsewhere(QRectF(700, 100, 100, 100), ui::Window::kTitled);
  ui::Event foreign = at(*other);
  foreign.window = &elsewhere;
  EXPECT_TRUE(ui::EventMonitor::filter(foreign));
  EXPECT_EQ(delegate->clicks.size(), 3u);

  popup->closeOnSpacebar = true;
  popup->closeOnCMDEnter = true;
  ui::Event key;
  key.type = ui::Event::Type::keyDown;
  key.window = popup.get();
  key.keyCode = CQStickyPopupWindow::kCloseKeyCode;
  EXPECT_FALSE(ui::EventMonitor::filter(key));
  key.keyCode = 13;
  key.modifierFlags = ui::Event::kCommand;
  EXPECT_FALSE(ui::EventMonitor::filter(key));
  EXPECT_EQ(delegate->closeKeys, 0); // reported after the current event
  scene.drain();
  EXPECT_EQ(delegate->closeKeys, 1);
  EXPECT_EQ(delegate->commandReports, 1);
}

TEST_F(StickyPopup, AFirstClickInAnInactiveApplicationActivatesAndIsSwallowed) {
  input->active = false;
  EXPECT_FALSE(ui::EventMonitor::filter(at(*other)));
  EXPECT_TRUE(input->activated);
  EXPECT_TRUE(delegate->clicks.empty());
}

TEST_F(StickyPopup, ClosingTellsTheDelegateAndLeavesTheHost) {
  popup->close();
  EXPECT_EQ(delegate->willClose, 1);
  EXPECT_EQ(popup->parentWindow(), nullptr);
  EXPECT_TRUE(ui::EventMonitor::filter(at(*pinned)));
  EXPECT_TRUE(delegate->clicks.empty());
}

} // namespace

namespace {

TEST_F(StickyPopup, KeyNavigationWithNowhereToGoAsksTheDelegate) {
  auto loop = std::make_shared<Focusable>(QRectF(0, 0, 50, 20));
  auto plain = std::make_shared<Focusable>(QRectF(0, 30, 50, 20));
  popup->backingContentView().addSubview(loop);
  popup->backingContentView().addSubview(plain);
  loop->setNextKeyView(loop.get()); // its own neighbour both ways
  popup->selectKeyViewFollowingView(loop.get());
  popup->selectKeyViewPrecedingView(loop.get());
  popup->selectKeyViewFollowingView(nullptr);
  EXPECT_EQ(delegate->nextHiding, 2);
  EXPECT_EQ(delegate->previousHiding, 1);
  EXPECT_EQ(popup->firstResponder(), popup.get()) << "the focus stays";

  popup->selectKeyViewFollowingView(plain.get()); // no neighbour: the window's own loop
  EXPECT_EQ(popup->firstResponder(), loop.get());
  EXPECT_EQ(delegate->nextHiding, 2);
}

TEST_F(StickyPopup, AsksTheHostAboutMenusAndNeverHidesOrIsListed) {
  const ui::MenuItem item(QStringLiteral("Copy"), QStringLiteral("copy:"));
  EXPECT_TRUE(popup->validateMenuItem(item));
  host.allowsMenus = false;
  EXPECT_FALSE(popup->validateMenuItem(item));
  popup->setCanHide(true);
  popup->setExcludedFromWindowsMenu(false);
  EXPECT_FALSE(popup->canHide());
  EXPECT_TRUE(popup->isExcludedFromWindowsMenu());
}

} // namespace
