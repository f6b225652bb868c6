#include "ui/events/Event.h"
#include "ui/events/EventMonitor.h"
#include "ui/testing/Scene.h"
#include "ui/view/ClassNames.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include "Fundex/CALayer/Layer.h"
#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/notify/Signal.h"
#include "ui/menus/Menu.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QToolTip>

#include <random>

#include <gtest/gtest.h>

namespace {

using ui::View;

std::shared_ptr<View> makeView(const QRectF& frame) {
  return std::make_shared<View>(frame);
}

class FlippedView : public View {
public:
  using View::View;
  bool isFlipped() const override { return true; }
};

TEST(ViewGeometry, ConversionsFollowFlippednessAndBounds) {
  ui::testing::Scene scene;
  auto root = makeView(QRectF(0, 0, 200, 100));
  auto plain = makeView(QRectF(10.5, 20.25, 50, 40));
  auto flipped = std::make_shared<FlippedView>(QRectF(5, 5, 20, 10));
  root->addSubview(plain);
  plain->addSubview(flipped);

  struct Row {
    const char* what;
    const View* from;
    QPointF point;
    const View* to;
    QPointF expected;
  };
  const Row rows[] = {
      {"y up: origin of a subview sits at its frame origin",
       plain.get(),
       {0, 0},
       root.get(),
       {10.5, 20.25}},
      {"fractions are kept", plain.get(), {0.125, 0.5}, nullptr, {10.625, 20.75}},
      // The flipped view's origin is its top-left corner: y 5 + 10 in its superview.
      {"flipped origin is the top left", flipped.get(), {0, 0}, plain.get(), {5, 15}},
      {"flipped y grows downwards", flipped.get(), {2, 10}, plain.get(), {7, 5}},
      {"and back", plain.get(), {7, 5}, flipped.get(), {2, 10}},
  };
  for (const Row& row : rows) {
    const QPointF got = row.from->convertPointTo(row.point, row.to);
    EXPECT_NEAR(got.x(), row.expected.x(), 1e-9) << row.what;
    EXPECT_NEAR(got.y(), row.expected.y(), 1e-9) << row.what;
  }

  // The bounds origin scrolls the content; a bounds size scales it.
  plain->setBoundsOrigin(QPointF(0, 10));
  EXPECT_EQ(plain->convertPointTo(QPointF(0, 10), root.get()), QPointF(10.5, 20.25));
  plain->setBounds(QRectF(0, 0, 100, 80));
  EXPECT_EQ(plain->convertPointTo(QPointF(100, 80), root.get()), QPointF(60.5, 60.25));
  EXPECT_EQ(plain->convertRectTo(QRectF(0, 0, 100, 80), root.get()), plain->frame());
}

class ScaleWatcher : public View {
public:
  using View::View;
  std::vector<double> scales;
  void viewDidChangeBackingProperties() override { scales.push_back(backingScaleFactor()); }
};

TEST(ViewGeometry, VisibleRectScalingAndBackingChanges) {
  ui::testing::Scene scene({ui::Screen(QRectF(0, 0, 1000, 800), QRectF(0, 0, 1000, 800), 1),
                            ui::Screen(QRectF(1000, 0, 1000, 800), QRectF(1000, 0, 1000, 800), 2)});
  ui::Window window(QRectF(100, 100, 200, 100), ui::Window::kTitled);
  auto clip = makeView(QRectF(0, 0, 50, 50));
  auto inner = std::make_shared<ScaleWatcher>(QRectF(30, 30, 40, 40));
  window.contentView()->addSubview(clip);
  clip->addSubview(inner);
  EXPECT_EQ(inner->visibleRect(), QRectF(0, 0, 20, 20)); // the part inside its superview
  inner->setHidden(true);
  EXPECT_TRUE(inner->visibleRect().isEmpty());
  inner->setHidden(false);

  inner->scaleUnitSquareToSize(QSizeF(2, 2));
  EXPECT_EQ(inner->bounds(), QRectF(0, 0, 20, 20));
  EXPECT_EQ(inner->convertPointTo(QPointF(10, 10), clip.get()), QPointF(50, 50));

  window.setFrameOrigin(QPointF(1100, 100)); // onto the scale-2 screen
  EXPECT_EQ(inner->scales, std::vector<double>{2});
  window.setFrameOrigin(QPointF(1200, 100)); // same screen: nothing to tell
  EXPECT_EQ(inner->scales.size(), 1u);
}

TEST(ViewGeometry, FrameChangesResizeBoundsNotifyAndAskForLayout) {
  ui::testing::Scene scene;
  auto view = makeView(QRectF(0, 0, 10, 10));
  int frameChanges = 0;
  auto token = basis::NotificationCenter::defaultCenter().addObserver(
      QLatin1String(ui::kViewFrameDidChangeNotification), view.get(),
      [&](const basis::Notification&) { ++frameChanges; });
  view->setFrame(QRectF(1, 2, 30.5, 40));
  EXPECT_EQ(view->bounds(), QRectF(0, 0, 30.5, 40));
  EXPECT_TRUE(view->needsLayout());
  view->setFrame(QRectF(1, 2, 30.5, 40)); // unchanged: no notification
  view->setFrameOrigin(QPointF(3, 4));
  EXPECT_EQ(frameChanges, 2);
  view->setPostsFrameChangedNotifications(false);
  view->setFrameSize(QSizeF(5, 5));
  EXPECT_EQ(frameChanges, 2);
}

// Records the hooks the way a base view of the kits uses them: a one-time set-up on
// the first move into a hierarchy, and the first layout pass told apart.
class SetUpView : public View {
public:
  using View::View;
  int setUps = 0;
  bool hasFinishedCreatingView = false;
  bool initialLayoutCall = true;
  std::vector<bool> layoutCalls;
  void initialSetup() {
    if (hasFinishedCreatingView || !superview()) return;
    ++setUps;
    hasFinishedCreatingView = true;
  }
  void viewDidMoveToSuperview() override {
    View::viewDidMoveToSuperview();
    if (superview()) initialSetup();
  }
  void viewDidMoveToWindow() override {
    View::viewDidMoveToWindow();
    if (window()) initialSetup();
  }
  void layout() override {
    View::layout();
    layoutCalls.push_back(initialLayoutCall);
    initialLayoutCall = false;
  }
};

TEST(ViewTree, SetUpOnceOutsideAWindowFirstLayoutAndHiddenHits) {
  ui::testing::Scene scene;
  auto view = std::make_shared<SetUpView>(QRectF(0, 0, 50, 50));
  EXPECT_EQ(view->setUps, 0); // never placed: never set up

  auto container = makeView(QRectF(0, 0, 100, 100));
  container->addSubview(view);
  EXPECT_EQ(view->window(), nullptr);
  EXPECT_EQ(view->setUps, 1); // at once, outside any window

  ui::Window window(QRectF(100, 100, 300, 200), ui::Window::kTitled);
  window.contentView()->addSubview(container);
  EXPECT_EQ(view->window(), &window);
  EXPECT_EQ(view->setUps, 1); // not again in the window

  window.layoutIfNeeded();
  view->setNeedsLayout();
  view->layoutSubtreeIfNeeded();
  view->layoutSubtreeIfNeeded(); // nothing pending: no pass
  EXPECT_EQ(view->layoutCalls, (std::vector<bool>{true, false}));

  EXPECT_EQ(container->hitTest(QPointF(10, 10)), view.get());
  view->setHidden(true);
  EXPECT_EQ(container->hitTest(QPointF(10, 10)), container.get());
  container->setHidden(true);
  EXPECT_EQ(window.contentView()->hitTest(QPointF(10, 10)), window.contentView());
}

class RoundView : public View {
public:
  using View::View;
  // Only the inscribed circle answers.
  bool isMousePoint(const QPointF& p) const override {
    const QPointF c = bounds().center();
    const double r = bounds().width() / 2;
    return (p.x() - c.x()) * (p.x() - c.x()) + (p.y() - c.y()) * (p.y() - c.y()) <= r * r;
  }
};

TEST(ViewTree, HitTestingGoesFrontToBackByZPositionAndPerPoint) {
  ui::testing::Scene scene;
  auto root = makeView(QRectF(0, 0, 100, 100));
  auto back = makeView(QRectF(0, 0, 60, 60));
  auto front = makeView(QRectF(20, 20, 60, 60));
  root->addSubview(back);
  root->addSubview(front);
  EXPECT_EQ(root->hitTest(QPointF(30, 30)), front.get()); // later subviews are in front
  back->setWantsLayer(true);
  back->layer()->setZPosition(1);
  EXPECT_EQ(root->hitTest(QPointF(30, 30)), back.get()); // a higher zPosition wins
  EXPECT_EQ(root->hitTest(QPointF(70, 70)), front.get());
  EXPECT_EQ(root->hitTest(QPointF(100.5, 50)), nullptr); // outside the root

  back->layer()->setZPosition(0);
  auto round = std::make_shared<RoundView>(QRectF(0.5, 0.5, 20, 20));
  front->addSubview(round);
  EXPECT_EQ(root->hitTest(QPointF(31, 31)), round.get());       // centre
  EXPECT_EQ(root->hitTest(QPointF(20.75, 20.75)), front.get()); // corner of its frame
}

TEST(ViewTree, TheWindowsFrameViewIsFoundByClassName) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(0, 0, 100, 100), ui::Window::kTitled);
  auto child = makeView(QRectF(0, 0, 10, 10));
  window.contentView()->addSubview(child);
  ASSERT_TRUE(ui::classExists(QStringLiteral("NSThemeFrame")));
  // The top-most view below the frame view, walking up.
  View* top = child.get();
  while (top->superview() && !top->superview()->isKindOfClassNamed(QStringLiteral("NSThemeFrame")))
    top = top->superview();
  EXPECT_EQ(top, window.contentView());
  EXPECT_EQ(window.frameView()->className(), QStringLiteral("NSThemeFrame"));
  EXPECT_TRUE(window.frameView()->isKindOfClassNamed(QStringLiteral("NSView")));
  EXPECT_FALSE(ui::classExists(QStringLiteral("CQNoSuchView")));
  ui::registerClassName(QStringLiteral("CQNoSuchView"));
  EXPECT_TRUE(ui::classExists(QStringLiteral("CQNoSuchView")));
}

TEST(ViewCoding, ArchivedViewsComeBackWithFrameFlagsAndIdentity) {
  View original(QRectF(1.5, 2, 300.25, 40));
  original.setHidden(true);
  original.setTag(7);
  original.setIdentifier(QStringLiteral("field"));
  basis::KeyedArchiver archiver;
  original.encode(archiver);
  basis::KeyedUnarchiver unarchiver(archiver.encodedData(), {});
  View decoded(unarchiver);
  EXPECT_EQ(decoded.frame(), original.frame());
  EXPECT_TRUE(decoded.isHidden());
  EXPECT_EQ(decoded.tag(), 7);
  EXPECT_EQ(decoded.identifier(), QStringLiteral("field"));
}

TEST(ViewTree, OrderingAndRemovalKeepTheTreeConsistent) {
  ui::testing::Scene scene;
  auto root = makeView(QRectF(0, 0, 10, 10));
  auto a = makeView(QRectF()), b = makeView(QRectF()), c = makeView(QRectF());
  root->addSubview(a);
  root->addSubview(b);
  root->addSubview(c, View::Ordering::below, a.get());
  root->addSubview(b, View::Ordering::below, nullptr); // reordering, not re-adding
  ASSERT_EQ(root->subviews().size(), 3u);
  EXPECT_EQ(root->subviews()[0], b);
  EXPECT_EQ(root->subviews()[1], c);
  EXPECT_EQ(root->subviews()[2], a);
  a->addSubview(root); // a cycle is refused
  EXPECT_EQ(root->superview(), nullptr);
  c->removeFromSuperview();
  EXPECT_EQ(c->superview(), nullptr);
  EXPECT_EQ(root->subviews().size(), 2u);
  c->setIdentifier(QStringLiteral("c"));
  b->addSubview(c);
  EXPECT_EQ(root->viewWithIdentifier(QStringLiteral("c")), c.get());
  EXPECT_TRUE(c->isDescendantOf(root.get()));
}

class MouseView : public View {
public:
  using View::View;
  std::vector<std::pair<ui::Event::Type, QPointF>> seen;
  void mouseDown(const ui::Event& e) override {
    seen.emplace_back(e.type, convertPointFrom(e.locationInWindow, nullptr));
  }
  void mouseUp(const ui::Event& e) override {
    seen.emplace_back(e.type, convertPointFrom(e.locationInWindow, nullptr));
  }
  void mouseDragged(const ui::Event& e) override {
    seen.emplace_back(e.type, convertPointFrom(e.locationInWindow, nullptr));
  }
};

TEST(ViewEvents, PressGoesToTheHitViewAndDragsFollowIt) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(0, 0, 200, 100), ui::Window::kTitled);
  auto target = std::make_shared<MouseView>(QRectF(10, 10, 20, 20));
  window.contentView()->addSubview(target);
  ui::Event e;
  e.type = ui::Event::Type::leftMouseDown;
  e.locationInWindow = QPointF(15, 15);
  window.sendEvent(e);
  e.type = ui::Event::Type::leftMouseDragged;
  e.locationInWindow = QPointF(150, 90); // outside, still the pressed view's
  window.sendEvent(e);
  e.type = ui::Event::Type::leftMouseUp;
  window.sendEvent(e);
  ASSERT_EQ(target->seen.size(), 3u);
  EXPECT_EQ(target->seen[0].second, QPointF(5, 5));
  EXPECT_EQ(target->seen[1].first, ui::Event::Type::leftMouseDragged);
  EXPECT_EQ(target->seen[2].first, ui::Event::Type::leftMouseUp);
}

TEST(ViewEvents, MonitorsSeeEventsFirstAndTrackingAreasReportCrossings) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(0, 0, 200, 100), ui::Window::kTitled);
  auto target = std::make_shared<MouseView>(QRectF(10, 10, 20, 20));
  window.contentView()->addSubview(target);
  std::vector<ui::Event::Type> crossings;
  auto area = std::make_shared<ui::TrackingArea>(
      QRectF(), ui::TrackingArea::kMouseEnteredAndExited | ui::TrackingArea::kCursorUpdate |
                    ui::TrackingArea::kInVisibleRect);
  area->mouseEntered = area->mouseExited =
      area->cursorUpdate = [&](const ui::Event& e) { crossings.push_back(e.type); };
  target->addTrackingArea(area);

  // Mask 27: left down, right down, right up (and bit 0), as the kits ask for clicks.
  int seen = 0;
  const auto token =
      ui::EventMonitor::addLocalMonitor(27, [&](const ui::Event& e) -> std::optional<ui::Event> {
        ++seen;
        if (e.clickCount == 2) return std::nullopt; // swallowed
        return e;
      });
  EXPECT_EQ(ui::Event::maskOf(ui::Event::Type::leftMouseDown) |
                ui::Event::maskOf(ui::Event::Type::rightMouseDown) |
                ui::Event::maskOf(ui::Event::Type::rightMouseUp) | 1,
            27u);
  ui::Event e;
  e.locationInWindow = QPointF(15, 15);
  e.clickCount = 2;
  window.sendEvent(e);
  EXPECT_TRUE(target->seen.empty());
  e.clickCount = 1;
  window.sendEvent(e);
  EXPECT_EQ(target->seen.size(), 1u);
  EXPECT_EQ(seen, 2);
  ui::EventMonitor::removeMonitor(token);

  e.type = ui::Event::Type::mouseMoved;
  for (const QPointF p : {QPointF(5, 5), QPointF(15, 15), QPointF(20, 20), QPointF(50, 50)}) {
    e.locationInWindow = p;
    window.sendEvent(e);
  }
  EXPECT_EQ(crossings, (std::vector<ui::Event::Type>{ui::Event::Type::mouseEntered,
                                                     ui::Event::Type::cursorUpdate,
                                                     ui::Event::Type::mouseExited}));
}

class FillView : public View {
public:
  FillView(const QRectF& frame, QColor color) : View(frame), color_(color) {}
  void draw(const QRectF&) override;
  int draws = 0;

private:
  QColor color_;
};

void FillView::draw(const QRectF&) {
  ++draws;
  ui::currentPainter()->fillRect(QRectF(0, 0, bounds().width(), bounds().height() / 2), color_);
}

TEST(ViewEvents, ToolTipsComeFromTheViewUnderThePointerOrItsAncestors) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(0, 0, 200, 100), ui::Window::kTitled);
  auto button = std::make_shared<ui::View>(QRectF(10, 10, 80, 30));
  auto icon = std::make_shared<ui::View>(QRectF(5, 5, 20, 20));
  button->addSubview(icon);
  window.contentView()->addSubview(button);
  window.makeKeyAndOrderFront();
  button->setToolTip(QStringLiteral("Adds a contact"));
  // Widget coordinates run top-down: y 100 - 20 is inside the icon.
  const auto tipAt = [&](QPoint widgetPoint) {
    QHelpEvent help(QEvent::ToolTip, widgetPoint, window.widget()->mapToGlobal(widgetPoint));
    QCoreApplication::sendEvent(window.widget(), &help);
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tipAt(QPoint(20, 80)), QStringLiteral("Adds a contact")) << "from the ancestor";
  icon->setToolTip(QStringLiteral("Plus"));
  EXPECT_EQ(tipAt(QPoint(20, 80)), QStringLiteral("Plus"));
  EXPECT_EQ(tipAt(QPoint(150, 20)), QString()) << "outside: none";
}

TEST(ViewPainting, HostPaintsYUpAndOnlyDirtyViews) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(0, 0, 100, 100), ui::Window::kTitled);
  auto bottom = std::make_shared<FillView>(QRectF(0, 0, 100, 50), Qt::red);
  auto top = std::make_shared<FillView>(QRectF(0, 50, 100, 50), Qt::blue);
  window.contentView()->addSubview(bottom);
  window.contentView()->addSubview(top);
  const QImage image = ui::testing::Scene::render(window);
  // y up: the lower half of each view is filled, and the "top" view is on top.
  EXPECT_EQ(image.pixelColor(50, 90), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(50, 40), QColor(Qt::blue));
  EXPECT_NE(image.pixelColor(50, 10), QColor(Qt::blue));
  ui::testing::Scene::saveScreenshot(window, QStringLiteral("view-halves"));

  // A change in one view marks only its rectangle (in widget coordinates, y down).
  ui::testing::Scene::render(window); // paints, which clears the pending area
  top->setNeedsDisplay();
  EXPECT_EQ(window.host()->dirtyRect(), QRectF(0, 0, 100, 50));
  const int bottomDraws = bottom->draws;
  QImage partial(100, 100, QImage::Format_ARGB32_Premultiplied);
  partial.fill(Qt::transparent);
  {
    QPainter painter(&partial);
    ui::ViewHost::paintView(painter, *window.frameView(), window.host()->dirtyRect(), 0, false);
  }
  EXPECT_EQ(bottom->draws, bottomDraws); // outside the dirty rectangle: not drawn

  // A snapshot of part of a view: the upper half of the bottom view (y up) is empty,
  // its lower half red.
  const QImage part = bottom->snapshot(QRectF(0, 0, 100, 25), 1);
  EXPECT_EQ(part.size(), QSize(100, 25));
  EXPECT_EQ(part.pixelColor(50, 12), QColor(Qt::red));
}

} // namespace

namespace {

// Random trees of flipped and unflipped views with scrolled and scaled bounds: every
// conversion must round-trip, compose through any third view, and agree with hit
// testing.
TEST(ViewGeometry, RandomTreesConvertConsistently) {
  ui::testing::Scene scene;
  std::mt19937 random(20261217);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 20; ++round) {
    ui::Window window(QRectF(0, 0, 400, 300), ui::Window::kTitled);
    std::vector<View*> views{window.contentView()};
    for (int i = 0; i < 12; ++i) {
      View* parent = views[static_cast<std::size_t>(unit(random) * double(views.size()))];
      const QRectF pb = parent->bounds();
      const QRectF frame(
          pb.x() + unit(random) * pb.width() * 0.5, pb.y() + unit(random) * pb.height() * 0.5,
          10 + unit(random) * pb.width() * 0.5, 10 + unit(random) * pb.height() * 0.5);
      std::shared_ptr<View> v =
          unit(random) < 0.5 ? std::make_shared<View>(frame) : std::make_shared<FlippedView>(frame);
      if (unit(random) < 0.3)
        v->setBoundsOrigin(QPointF(unit(random) * 20 - 10, unit(random) * 20 - 10));
      if (unit(random) < 0.3)
        v->scaleUnitSquareToSize(QSizeF(0.5 + unit(random), 0.5 + unit(random)));
      parent->addSubview(v);
      views.push_back(v.get());
    }
    for (int k = 0; k < 50; ++k) {
      View* a = views[static_cast<std::size_t>(unit(random) * double(views.size()))];
      View* b = views[static_cast<std::size_t>(unit(random) * double(views.size()))];
      View* c = views[static_cast<std::size_t>(unit(random) * double(views.size()))];
      const QPointF p(unit(random) * 100 - 20, unit(random) * 100 - 20);
      const QPointF inB = a->convertPointTo(p, b);
      const QPointF back = b->convertPointTo(inB, a);
      EXPECT_NEAR(back.x(), p.x(), 1e-6);
      EXPECT_NEAR(back.y(), p.y(), 1e-6);
      EXPECT_NEAR(a->convertPointFrom(inB, b).x(), p.x(), 1e-6);
      const QPointF direct = a->convertPointTo(p, c);
      const QPointF viaB = b->convertPointTo(inB, c);
      EXPECT_NEAR(direct.x(), viaB.x(), 1e-6);
      EXPECT_NEAR(direct.y(), viaB.y(), 1e-6);
    }
    for (int k = 0; k < 50; ++k) {
      const QPointF inWindow(unit(random) * 400, unit(random) * 300);
      View* hit = window.frameView()->hitTest(inWindow);
      ASSERT_NE(hit, nullptr);
      const QPointF local = hit->convertPointFrom(inWindow, nullptr);
      EXPECT_TRUE(hit->bounds().contains(local)) << round << " " << k;
      // Every ancestor of the hit view contains the point too.
      for (View* v = hit->superview(); v; v = v->superview())
        EXPECT_TRUE(v->bounds().contains(v->convertPointFrom(inWindow, nullptr)));
    }
  }
}

TEST(View, SubviewChangesReachSubscribersWhileTheSubviewIsInTheList) {
  auto parent = std::make_shared<View>(QRectF(0, 0, 50, 50));
  auto child = std::make_shared<View>(QRectF(0, 0, 10, 10));
  std::vector<std::pair<View::SubviewChange::Kind, bool>> seen; // kind, child in the list
  auto token = parent->subviewChanges().subscribe([&](const View::SubviewChange& change) {
    EXPECT_EQ(change.subview, child.get());
    seen.emplace_back(change.kind, child->superview() == parent.get());
  });
  parent->addSubview(child);
  child->removeFromSuperview();
  using Kind = View::SubviewChange::Kind;
  EXPECT_EQ(seen,
            (std::vector<std::pair<Kind, bool>>{{Kind::didAdd, true}, {Kind::willRemove, true}}));
  token.cancel();
  parent->addSubview(child);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(View, RightClickShowsTheContextMenuOfTheNearestViewWithOne) {
  ui::testing::Scene scene;
  auto parent = std::make_shared<View>(QRectF(0, 0, 100, 100));
  auto child = std::make_shared<View>(QRectF(10, 10, 20, 20));
  parent->addSubview(child);
  auto menu = std::make_shared<ui::Menu>();
  menu->addItem(QStringLiteral("Copy"), QString(), QString());
  parent->setMenu(menu);
  int shown = 0;
  ui::Menu::setTestPicker([&](ui::Menu& m, const std::vector<ui::MenuItem*>&) -> ui::MenuItem* {
    EXPECT_EQ(&m, menu.get());
    ++shown;
    return nullptr;
  });
  ui::Event click;
  click.type = ui::Event::Type::rightMouseDown;
  click.locationInWindow = child->convertPointTo(QPointF(5, 5), nullptr);
  child->rightMouseDown(click); // no menu of its own: the superview's shows
  EXPECT_EQ(shown, 1);
  parent->setMenu(nullptr);
  child->rightMouseDown(click);
  ui::Menu::setTestPicker(nullptr);
  EXPECT_EQ(shown, 1);
}

class RingedView : public View {
public:
  using View::View;
  bool acceptsFirstResponder() const override { return true; }
  QRectF focusRingMaskBounds() const override { return bounds(); }
  void drawFocusRingMask() override { ui::currentPainter()->fillRect(bounds(), Qt::black); }
};

TEST(View, TheFirstResponderOfTheKeyWindowGetsARingAroundItsMask) {
  ui::testing::Scene scene;
  ui::Window window(QRectF(100, 100, 200, 200), ui::Window::kTitled);
  auto ringed = std::make_shared<RingedView>(QRectF(50, 50, 40, 20));
  window.contentView()->addSubview(ringed);
  window.makeKeyAndOrderFront();
  // Pixels of the content view's snapshot (top-left origin) beside the view's left edge.
  const auto alphaAt = [&](double x) {
    const QPointF p = window.contentView()->convertPointFrom(
        ringed->convertPointTo(QPointF(x, 10), nullptr), nullptr);
    const QImage shot = window.contentView()->snapshot();
    return shot.pixelColor(int(p.x()), int(shot.height() - p.y())).alpha();
  };
  EXPECT_EQ(alphaAt(-2), 0);
  ASSERT_TRUE(window.makeFirstResponder(ringed.get()));
  EXPECT_GT(alphaAt(-2), 0); // inside the ring
  EXPECT_EQ(alphaAt(-6), 0); // beyond it
  EXPECT_EQ(alphaAt(5), 0);  // the mask itself stays clear
  window.makeFirstResponder(nullptr);
  EXPECT_EQ(alphaAt(-2), 0);
}

} // namespace
