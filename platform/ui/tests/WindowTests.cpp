#include "ui/animation/AnimationContext.h"
#include "ui/restoration/RestorationCoder.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/window/Screen.h"
#include "ui/window/Window.h"

#include "basis/defaults/UserDefaults.h"
#include "basis/notify/NotificationCenter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ui::Screen;
using ui::Window;

// A frame that touches no screen's visible area slides into the union of the visible
// areas and the origin, each axis on its own.
QRectF visibleOnScreenFrame(const QRectF& f) {
  const auto screens = Screen::screens();
  for (const Screen& s : screens) {
    if (s.visibleFrame().intersects(f)) return f;
  }
  QRectF total(0, 0, 0, 0);
  for (const Screen& s : screens) {
    const QRectF v = s.visibleFrame();
    total =
        QRectF(QPointF(std::min(total.left(), v.left()), std::min(total.top(), v.top())),
               QPointF(std::max(total.right(), v.right()), std::max(total.bottom(), v.bottom())));
  }
  double x = f.x(), y = f.y();
  if (f.left() < total.left())
    x = total.left();
  else if (total.right() < f.right())
    x = total.right() - f.width();
  if (f.top() < total.top())
    y = total.top();
  else if (total.bottom() < f.bottom())
    y = total.bottom() - f.height();
  return QRectF(x, y, f.width(), f.height());
}

TEST(Screens, OffScreenFramesComeBackInsideTheVisibleArea) {
  ui::testing::Scene scene({Screen(QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875), 1)});
  struct Row {
    QRectF in, out;
  };
  const Row rows[] = {
      {{2000, 100, 400, 300}, {1040, 100, 400, 300}},
      {{-900, 100, 400, 300}, {0, 100, 400, 300}},
      {{100, 1200, 400, 300}, {100, 600, 400, 300}},
      {{100, -800, 400, 300}, {100, 0, 400, 300}},    // the union starts at the origin
      {{1300, 800, 400, 300}, {1300, 800, 400, 300}}, // touching: unchanged
  };
  for (const Row& row : rows) EXPECT_EQ(visibleOnScreenFrame(row.in), row.out) << row.in.x();
}

TEST(Screens, ScreensFileAndGlobalCoordinates) {
  const QString path =
      QString::fromLocal8Bit(std::getenv("ZENTACT_HOME")) + QStringLiteral("/screens.json");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"({"screens": [{"frame": [0, 0, 1440, 900], "visibleFrame": [0, 25, 1440, 875], "scale": 2},
                               {"frame": [1440, 100, 800, 600], "scale": 1, "name": "side"}]})");
  }
  ui::testing::Scene scene(ui::testing::loadScreensFile(path));
  const auto screens = Screen::screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[1].visibleFrame(), QRectF(1440, 100, 800, 600));
  EXPECT_EQ(screens[1].localizedName(), QStringLiteral("side"));
  // y up: a window at the bottom of the primary screen is at Qt's y = 900 − height.
  EXPECT_EQ(Screen::toQt(QRectF(10, 0, 100, 50)), QRectF(10, 850, 100, 50));
  Window side(QRectF(1500, 200, 300, 200), Window::kTitled);
  EXPECT_EQ(side.backingScaleFactor(), 1);
  Window main(QRectF(100, 100, 300, 200), Window::kTitled);
  EXPECT_EQ(main.backingScaleFactor(), 2);

  EXPECT_THROW(ui::testing::loadScreensFile(path + QStringLiteral(".missing")), std::runtime_error);
}

TEST(Screens, SizesAlignToTheWindowsBackingPixels) {
  ui::testing::Scene scene({Screen(QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 2)});
  Window window(QRectF(100, 100, 300, 200), Window::kTitled);
  auto view = std::make_shared<ui::View>(QRectF(0, 0, 50, 50));
  window.contentView()->addSubview(view);
  const double scale = view->window() ? view->window()->backingScaleFactor() : 1;
  const double step = scale >= 1 ? 1 / scale : 1;
  const auto up = [&](double v) { return std::isfinite(v) ? step * std::ceil(v / step) : 0; };
  EXPECT_EQ(QSizeF(up(10.2), up(3.1)), QSizeF(10.5, 3.5));
  EXPECT_EQ(view->backingAlignedRect(QRectF(0.2, 0.2, 10, 3)), QRectF(0, 0, 10.5, 3.5));
}

TEST(Windows, KeyMainOrderAndRefusableClose) {
  ui::testing::Scene scene;
  Window a(QRectF(0, 0, 200, 100), Window::kTitled | Window::kClosable);
  Window b(QRectF(50, 50, 200, 100), Window::kTitled | Window::kClosable);
  Window floating(QRectF(0, 0, 100, 100), Window::kBorderless); // never key
  int becameKey = 0;
  auto token = basis::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("NSWindowDidBecomeKeyNotification"), &b,
      [&](const basis::Notification&) { ++becameKey; });

  floating.orderFront();
  floating.setLevel(Window::kFloatingLevel); // while shown
  a.makeKeyAndOrderFront();
  b.makeKeyAndOrderFront();
  EXPECT_EQ(Window::keyWindow(), &b);
  EXPECT_EQ(Window::mainWindow(), &b);
  EXPECT_FALSE(a.isKeyWindow());
  EXPECT_EQ(becameKey, 1);
  // The floating window stays in front of normal windows ordered later.
  EXPECT_EQ(Window::orderedWindows(), (std::vector<Window*>{&floating, &b, &a}));
  EXPECT_TRUE(floating.widget()->isVisible()); // the new level did not hide it

  struct Refuser : ui::WindowDelegate {
    bool allow = false;
    int willClose = 0;
    bool windowShouldClose(Window&) override { return allow; }
    void windowWillClose(Window&) override { ++willClose; }
  } refuser;
  b.setDelegate(&refuser);
  b.performClose();
  EXPECT_TRUE(b.isVisible());
  floating.performClose(); // no close button: stays, and its delegate is not asked
  EXPECT_TRUE(floating.isVisible());
  refuser.allow = true;
  b.performClose();
  EXPECT_FALSE(b.isVisible());
  EXPECT_EQ(refuser.willClose, 1);
  EXPECT_EQ(Window::keyWindow(), &a); // the next window takes over
  EXPECT_EQ(Window::mainWindow(), &a);
}

TEST(Windows, SizesTheWindowSystemImposesFormOneLiveResize) {
  ui::testing::Scene scene;
  Window window(QRectF(100, 100, 300, 200), Window::kTitled | Window::kResizable);
  window.makeKeyAndOrderFront();
  std::vector<QString> seen;
  std::vector<basis::ObservationToken> tokens;
  for (const char* name :
       {"NSWindowWillStartLiveResizeNotification", "NSWindowDidEndLiveResizeNotification"})
    tokens.push_back(basis::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(name), &window,
        [&seen](const basis::Notification& n) { seen.push_back(n.name); }));
  const auto userDragsTo = [&](int width, int height) {
    window.widget()->resize(width, height);
    QCoreApplication::processEvents();
  };

  window.setFrame(QRectF(100, 100, 320, 200)); // the application's own size
  EXPECT_FALSE(window.inLiveResize());
  userDragsTo(340, 220);
  EXPECT_TRUE(window.inLiveResize());
  EXPECT_EQ(window.frame().size(), QSizeF(340, 220));
  scene.advance(Window::kLiveResizeQuietPeriod * 0.7);
  userDragsTo(360, 230); // still dragging: the end waits for the size to rest
  scene.advance(Window::kLiveResizeQuietPeriod * 0.7);
  EXPECT_TRUE(window.inLiveResize());
  scene.advance(Window::kLiveResizeQuietPeriod * 0.7);

  EXPECT_FALSE(window.inLiveResize());
  EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("NSWindowWillStartLiveResizeNotification"),
                                        QStringLiteral("NSWindowDidEndLiveResizeNotification")}));
}

TEST(Windows, ChildWindowsSheetsZoomAndFullScreen) {
  ui::testing::Scene scene({Screen(QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875), 1)});
  Window parent(QRectF(100, 100, 400, 300), Window::kTitled | Window::kResizable);
  Window child(QRectF(150, 150, 100, 100), Window::kBorderless);
  parent.makeKeyAndOrderFront();
  parent.addChildWindow(&child);
  ASSERT_NE(child.widget()->windowHandle(), nullptr);
  EXPECT_EQ(child.widget()->windowHandle()->transientParent(), parent.widget()->windowHandle());
  parent.setFrameOrigin(QPointF(110, 120));
  EXPECT_EQ(child.frame().topLeft(), QPointF(160, 170));

  Window sheet(QRectF(0, 0, 200, 100), Window::kTitled);
  long response = 0;
  parent.beginSheet(&sheet, [&](long r) { response = r; });
  EXPECT_EQ(parent.attachedSheet(), &sheet);
  EXPECT_EQ(sheet.frame(), QRectF(210, 320, 200, 100)); // hangs from the top edge
  EXPECT_TRUE(sheet.isKeyWindow());
  EXPECT_EQ(Window::mainWindow(), &parent); // a sheet is never main
  parent.endSheet(&sheet, ui::kModalResponseOK);
  EXPECT_EQ(response, ui::kModalResponseOK);
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_TRUE(parent.isKeyWindow());

  parent.zoom();
  EXPECT_EQ(parent.frame(), QRectF(0, 25, 1440, 875));
  parent.zoom();
  EXPECT_EQ(parent.frame(), QRectF(110, 120, 400, 300));
  parent.toggleFullScreen();
  EXPECT_TRUE(parent.isFullScreen());
  EXPECT_EQ(parent.frame(), QRectF(0, 0, 1440, 900));
  parent.toggleFullScreen();
  EXPECT_EQ(parent.frame(), QRectF(110, 120, 400, 300));
}

TEST(Windows, ModalRunsEndWithTheirResponse) {
  ui::testing::Scene scene;
  Window dialog(QRectF(0, 0, 200, 100), Window::kTitled);
  Window* seen = nullptr;
  QTimer::singleShot(0, [&] {
    seen = Window::modalWindow();
    Window::stopModal(ui::kModalResponseOK);
  });
  EXPECT_EQ(Window::runModal(dialog), ui::kModalResponseOK);
  EXPECT_EQ(seen, &dialog);
  EXPECT_TRUE(dialog.isKeyWindow());
  EXPECT_EQ(Window::modalWindow(), nullptr);
}

TEST(Windows, FrameAutosaveAndRestoration) {
  ui::testing::Scene scene;
  const QString name = QStringLiteral("Inspector");
  {
    Window first(QRectF(10, 20, 300, 200), Window::kTitled);
    EXPECT_TRUE(first.setFrameAutosaveName(name));
    Window second(QRectF(0, 0, 10, 10), Window::kTitled);
    EXPECT_FALSE(second.setFrameAutosaveName(name)); // one window per name
    first.setFrame(QRectF(30, 40, 320, 240));        // saved as it changes
  }
  EXPECT_TRUE(basis::UserDefaults::standard()
                  ->stringForKey(QStringLiteral("NSWindow Frame Inspector"))
                  ->startsWith(QStringLiteral("30 40 320 240 ")));
  Window again(QRectF(0, 0, 100, 100), Window::kTitled);
  again.setFrameAutosaveName(name);
  EXPECT_EQ(again.frame(), QRectF(30, 40, 320, 240));

  ui::RestorationEncoder encoder;
  again.setIdentifier(QStringLiteral("main"));
  again.encodeRestorableState(encoder);
  Window restored(QRectF(0, 0, 100, 100), Window::kTitled);
  ui::RestorationDecoder decoder(encoder.encodedData());
  restored.restoreState(decoder);
  EXPECT_EQ(restored.frame(), again.frame());
  EXPECT_EQ(restored.identifier(), QStringLiteral("main"));
}

TEST(WindowAnimations, FadeInMakesKeyAtZeroAndEndsOpaqueOnTheTestClock) {
  ui::testing::Scene scene;
  Window window(QRectF(100, 100, 300, 200), Window::kTitled);
  // What a fade-in does: alpha 0, key and front, then the animator to 1 over 0.25 s.
  bool completed = false;
  window.setAlphaValue(0.0);
  window.makeKeyAndOrderFront();
  ui::AnimationContext::runAnimationGroup(
      [&](ui::AnimationContext& context) {
        context.setDuration(0.25);
        context.setTimingFunction(zentact::TimingFunction::defaultCurve());
        window.animator().setAlphaValue(1.0);
      },
      [&] { completed = true; });
  EXPECT_TRUE(window.isKeyWindow());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.alphaValue(), 0.0);
  scene.advance(0.1);
  EXPECT_GT(window.alphaValue(), 0.0);
  EXPECT_LT(window.alphaValue(), 1.0);
  EXPECT_FALSE(completed);
  scene.advance(0.15);
  EXPECT_EQ(window.alphaValue(), 1.0);
  EXPECT_TRUE(completed);

  // A new animation of the same property replaces the running one.
  window.animator().setAlphaValue(0.0);
  scene.advance(0.1);
  window.animator().setAlphaValue(0.5);
  scene.advance(1);
  EXPECT_EQ(window.alphaValue(), 0.5);

  // A zero duration applies at once.
  ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
    context.setDuration(0);
    window.animator().setFrame(QRectF(0, 0, 200, 100));
  });
  EXPECT_EQ(window.frame(), QRectF(0, 0, 200, 100));
}

} // namespace
