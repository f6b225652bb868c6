#include "ui/animation/AnimationContext.h"
#include "ui/animation/ViewAnimator.h"
#include "ui/events/Cursor.h"
#include "ui/image/Image.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Alert.h"
#include "ui/window/Panel.h"
#include "ui/window/ViewController.h"
#include "ui/window/Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using ui::Image;

TEST(Images, SymbolsTemplatesAndDrawingHandlers) {
  ui::testing::Scene scene;
  const auto plus = Image::named(QStringLiteral("plus"));
  ASSERT_NE(plus, nullptr);
  EXPECT_TRUE(plus->isTemplate());
  EXPECT_EQ(plus->size(), QSizeF(16, 16));
  EXPECT_EQ(Image::named(QStringLiteral("no.such.symbol")), nullptr);
  EXPECT_EQ(Image::named(QStringLiteral("../plus")), nullptr);
  // Sharp at scale 2: the SVG renders at 32 pixels, the centre of the cross is drawn.
  const QImage two = plus->bitmap(2);
  EXPECT_EQ(two.size(), QSize(32, 32));
  EXPECT_GT(qAlpha(two.pixel(16, 16)), 200);
  EXPECT_EQ(qAlpha(two.pixel(2, 2)), 0);

  // A drawing handler draws y up: its lower half is the bottom of the picture.
  const auto half = Image::withSize(QSizeF(10, 10), false, [](const QRectF& r) {
    ui::currentPainter()->fillRect(QRectF(0, 0, r.width(), r.height() / 2), Qt::red);
    return true;
  });
  const QImage drawn = half->bitmap(1);
  EXPECT_EQ(drawn.pixelColor(5, 8), QColor(Qt::red));
  EXPECT_EQ(drawn.pixelColor(5, 1).alpha(), 0);
  // Drawn into a y-up view it stays upright.
  QImage target(10, 10, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::transparent);
  {
    QPainter p(&target);
    p.translate(0, 10);
    p.scale(1, -1);
    half->draw(p, QRectF(0, 0, 10, 10));
  }
  EXPECT_EQ(target.pixelColor(5, 8), QColor(Qt::red));

  // A symbol drawn by a view that is not flipped points the way it should.
  struct SymbolView : ui::View {
    using ui::View::View;
    void draw(const QRectF&) override {
      Image::named(QStringLiteral("chevron.up"))->draw(*ui::currentPainter(), bounds());
    }
  };
  ui::Window window(QRectF(0, 0, 48, 48), ui::Window::kTitled);
  window.setBackgroundColor(QColor(Qt::white));
  window.contentView()->addSubview(std::make_shared<SymbolView>(QRectF(0, 0, 48, 48)));
  const QImage shown = ui::testing::Scene::render(window);
  ui::testing::Scene::saveScreenshot(window, QStringLiteral("image-chevron-up"));
  EXPECT_LT(shown.pixelColor(24, 14).lightness(), 128);   // the apex, near the top
  EXPECT_EQ(shown.pixelColor(24, 30), QColor(Qt::white)); // open below

  Image::setNamed(QStringLiteral("Half"), half);
  EXPECT_EQ(Image::named(QStringLiteral("Half")), half);
  Image::setNamed(QStringLiteral("Half"), nullptr);
  EXPECT_EQ(Image::named(QStringLiteral("Half")), nullptr);
  EXPECT_FALSE(plus->pngData(1).isEmpty());
}

TEST(ViewAnimations, AnimatorMovesTheViewOnTheTestClock) {
  ui::testing::Scene scene;
  auto view = std::make_shared<ui::View>(QRectF(0, 0, 10, 10));
  bool done = false;
  ui::AnimationContext::runAnimationGroup(
      [&](ui::AnimationContext& context) {
        context.setDuration(0.5);
        context.setTimingFunction(zentact::TimingFunction::linear());
        view->animator().setFrameOrigin(QPointF(100, 0));
        view->animator().setAlphaValue(0);
      },
      [&] { done = true; });
  scene.advance(0.25);
  EXPECT_NEAR(view->frame().x(), 50, 2);
  EXPECT_NEAR(view->alphaValue(), 0.5, 0.05);
  scene.advance(0.25);
  EXPECT_EQ(view->frame().x(), 100);
  EXPECT_EQ(view->alphaValue(), 0);
  EXPECT_TRUE(done);
  // Inside a group that allows implicit animation a direct change animates too; a
  // direct change outside ends a running animation where it is set.
  auto parent = std::make_shared<ui::View>(QRectF(0, 0, 300, 300));
  parent->addSubview(view);
  ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
    context.setDuration(1);
    context.setAllowsImplicitAnimation(true);
    view->setFrameOrigin(QPointF(0, 0));
  });
  EXPECT_EQ(view->frame().x(), 100);
  scene.advance(0.5);
  EXPECT_GT(view->frame().x(), 0);
  EXPECT_LT(view->frame().x(), 100);
  view->setFrameOrigin(QPointF(7, 0));
  scene.advance(1);
  EXPECT_EQ(view->frame().x(), 7);

  // A view that goes away mid-animation ends it.
  view->animator().setFrameOrigin(QPointF(0, 0));
  view->removeFromSuperview();
  view.reset();
  scene.advance(1);
}

class CountingController : public ui::ViewController {
public:
  int loads = 0, appears = 0, disappears = 0;
  void loadView() override {
    ++loads;
    setView(std::make_shared<ui::View>(QRectF(0, 0, 50, 50)));
  }
  void viewDidAppear() override { ++appears; }
  void viewDidDisappear() override { ++disappears; }
};

TEST(Controllers, ViewsLoadOnceAndAppearInTheWindow) {
  ui::testing::Scene scene;
  auto window = std::make_shared<ui::Window>(QRectF(0, 0, 200, 100), ui::Window::kTitled);
  ui::WindowController controller(window);
  controller.showWindow();
  auto first = std::make_shared<CountingController>();
  auto second = std::make_shared<CountingController>();
  controller.setContentViewController(first);
  EXPECT_EQ(window->contentView(), first->view().get());
  EXPECT_EQ(first->loads, 1);
  EXPECT_EQ(first->appears, 1);
  controller.setContentViewController(second);
  EXPECT_EQ(first->disappears, 1);
  EXPECT_EQ(second->appears, 1);
  EXPECT_EQ(window->contentView()->frame(), QRectF(0, 0, 200, 100)); // fills the window
  first->addChild(second);
  EXPECT_EQ(second->parent(), first.get());
  second->removeFromParent();
  EXPECT_TRUE(first->children().empty());

  ui::Panel panel(QRectF(0, 0, 100, 100), ui::Window::kTitled | ui::Window::kUtilityWindow);
  panel.setFloatingPanel(true);
  panel.makeKeyAndOrderFront();
  EXPECT_TRUE(panel.isKeyWindow());
  EXPECT_EQ(ui::Window::mainWindow(), window.get()); // a panel never becomes main
  EXPECT_EQ(ui::Window::orderedWindows().front(), &panel);
}

TEST(Alerts, ButtonsSuppressionAndAccessory) {
  ui::testing::Scene scene;
  ui::Alert alert;
  alert.setMessageText(QStringLiteral("Delete the card?"));
  alert.addButton(QStringLiteral("Delete"));
  alert.addButton(QStringLiteral("Cancel"));
  alert.setShowsSuppressionButton(true);
  alert.setAccessoryView(std::make_shared<ui::View>(QRectF(0, 0, 120, 30)));
  bool sawAccessory = false;
  // Answers the box once it runs: checks the suppression box, presses "Cancel".
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    sawAccessory = box->findChild<ui::ViewHost*>() != nullptr;
    box->checkBox()->setChecked(true);
    for (QAbstractButton* b : box->buttons())
      if (b->text() == QLatin1String("Cancel")) b->click();
  });
  EXPECT_EQ(alert.runModal(), ui::kAlertSecondButtonReturn);
  EXPECT_TRUE(alert.isSuppressed());
  EXPECT_TRUE(sawAccessory);
}

} // namespace

namespace {

TEST(Cursors, SetPushAndPop) {
  ui::testing::Scene scene;
  EXPECT_EQ(ui::Cursor::current(), ui::Cursor::arrow());
  ui::Cursor::iBeam().push();
  ui::Cursor::closedHand().push();
  EXPECT_EQ(ui::Cursor::current(), ui::Cursor::closedHand());
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
  ui::Cursor::pointingHand().set();
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  ui::Cursor::pop();
  EXPECT_EQ(ui::Cursor::current(), ui::Cursor::iBeam());
  ui::Cursor::pop();
  ui::Cursor::pop(); // nothing left: nothing happens
  EXPECT_EQ(ui::Cursor::current(), ui::Cursor::arrow());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
