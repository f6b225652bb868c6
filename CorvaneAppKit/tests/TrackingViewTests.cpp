#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "CorvaneAppKit/Tracking/KitSystem.h"

#include "ui/menus/Menu.h"
#include "ui/scroll/ScrollView.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include "basis/time/Clock.h"

#include <gtest/gtest.h>

using namespace zentact;
using Type = ui::Event::Type;
using States = TrackingViewStates;

namespace {

class TrackingView : public ::testing::Test {
protected:
  TrackingView() {
    window.contentView()->addSubview(view);
    window.makeKeyAndOrderFront();
    view->pointerWindowPositionProvider = [this] { return pointer; };
    view->pressedMouseButtonsProvider = [this] { return buttons; };
    view->logwell = Logwell([this](const QString& line, Logwell::LogType type) {
      (type == Logwell::LogType::warn ? warnings : lines).push_back(line);
    });
  }
  ~TrackingView() override { ui::Menu::setTestPicker({}); }

  // An event at a point of the view's own coordinates.
  ui::Event event(Type type, QPointF at = QPointF(20, 10), int clickCount = 1) {
    ui::Event e;
    e.type = type;
    e.window = &window;
    e.locationInWindow = view->convertPointTo(at, nullptr);
    e.clickCount = clickCount;
    e.timestamp = basis::Clock::current().monotonicNow();
    return e;
  }
  // Posts the events and lets the window send them: the first press runs its own loop
  // over the rest.
  void play(const std::vector<ui::Event>& events) {
    for (const auto& e : events) window.postEvent(e);
    window.sendQueuedEvents();
  }
  void click(QPointF at = QPointF(20, 10), int clickCount = 1) {
    pointer = view->convertPointTo(at, nullptr);
    play({event(Type::leftMouseDown, at, clickCount), event(Type::leftMouseUp, at, clickCount)});
  }

  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 300, 200), ui::Window::kTitled};
  std::shared_ptr<CQTrackingView> view = std::make_shared<CQTrackingView>(QRectF(50, 50, 80, 24));
  QPointF pointer;
  unsigned buttons = 0;
  std::vector<QString> lines;
  std::vector<QString> warnings;
};

TEST_F(TrackingView, SetUpBuildsFiveStateLayersInOrderWithTheSheenInsideTheBackground) {
  auto* root = view->layer();
  ASSERT_EQ(root->sublayers().size(), 5u);
  EXPECT_EQ(root->sublayers()[0].get(), view->shadowLayer());
  EXPECT_EQ(root->sublayers()[1].get(), view->backgroundLayer());
  EXPECT_EQ(root->sublayers()[2].get(), view->pressedBackgroundLayer());
  EXPECT_EQ(root->sublayers()[3].get(), view->backgroundBorderLayer());
  EXPECT_EQ(root->sublayers()[4].get(), view->increasedContrastBorderLayer());
  ASSERT_EQ(view->backgroundLayer()->sublayers().size(), 1u);
  EXPECT_EQ(view->backgroundLayer()->sublayers()[0].get(), view->darkModeTopSheenLayer());
  EXPECT_FALSE(root->masksToBounds());
  // Resizing the view resizes the layers with it.
  view->setFrameSize(QSizeF(100, 30));
  EXPECT_EQ(view->backgroundLayer()->frame().size(), QSizeF(100, 30));
}

TEST_F(TrackingView, ColoursRefreshTheLayersOnlyWhenTheyChange) {
  const ui::Color red(QColor(Qt::red));
  view->setNormalBackgroundColor(red);
  EXPECT_EQ(view->backgroundLayer()->backgroundColor(), QColor(Qt::red));
  view->backgroundLayer()->setBackgroundColor(QColor(Qt::green)); // a marker
  view->setNormalBackgroundColor(red);
  EXPECT_EQ(view->backgroundLayer()->backgroundColor(), QColor(Qt::green));
  view->setNormalBackgroundColor(ui::Color(QColor(Qt::blue)));
  EXPECT_EQ(view->backgroundLayer()->backgroundColor(), QColor(Qt::blue));
  view->setNormalBackgroundColor(std::nullopt);
  EXPECT_EQ(view->backgroundLayer()->backgroundColor(), std::nullopt);
}

TEST_F(TrackingView, SelectionTellsCallbackThenHookOnlyOnAChange) {
  struct Hooked : CQTrackingView {
    std::vector<QString>* log = nullptr;
    void selectionDidChange(CQTrackingView&, bool from, bool to, bool) override {
      log->push_back(QStringLiteral("hook %1>%2").arg(from).arg(to));
    }
  };
  auto hooked = std::make_shared<Hooked>();
  std::vector<QString> log;
  hooked->log = &log;
  hooked->selectionStateChangedCallback = [&](CQTrackingView&, bool animated) {
    log.push_back(QStringLiteral("callback %1").arg(animated));
  };
  hooked->setSelected(false, true);
  EXPECT_TRUE(log.empty());
  hooked->setSelected(true, true);
  EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("callback 1"), QStringLiteral("hook 0>1")}));
}

TEST_F(TrackingView, SettingsWithSideEffects) {
  view->setLongClickContextMenuTimeout(0.5);
  EXPECT_FALSE(view->longClickCanShowContextMenu);
  view->setLongClickContextMenuTimeout(0);
  EXPECT_TRUE(view->longClickCanShowContextMenu);

  view->setDebugName(QStringLiteral("Save"));
  EXPECT_EQ(view->identifier(), QStringLiteral("Save"));
  EXPECT_TRUE(view->description().startsWith(QStringLiteral("Save: ")));
  view->setDebugName(std::nullopt);
  EXPECT_TRUE(view->identifier().isEmpty());

  // Full keyboard access decides, then the event: focus comes with keys only.
  view->setCanBecomeFirstResponder(true);
  EXPECT_FALSE(view->acceptsFirstResponder());
  ui::ApplicationResponder::setFullKeyboardAccessEnabled(true);
  EXPECT_TRUE(view->acceptsFirstResponder());
  EXPECT_FALSE(view->becomeFirstResponder());
  ui::Event key = event(Type::keyDown);
  bool became = false;
  (void)key;
  view->mouseDownCanSetAsFirstResponder = true;
  became = window.makeFirstResponder(view.get());
  EXPECT_TRUE(became);
  view->setCanBecomeFirstResponder(false);
  EXPECT_NE(window.firstResponder(), view.get());
  ui::ApplicationResponder::setFullKeyboardAccessEnabled(false);
}

TEST_F(TrackingView, StateResolution) {
  struct Row {
    bool enabled, trackDisabled, selected, highlighted, pressed, over, entered;
    int expected;
  };
  const Row rows[] = {
      {true, false, false, false, false, false, false, 1}, // at rest
      {true, false, false, false, false, false, true, 5},  // entered, not over
      {true, false, false, false, true, true, true, 14},   // pressed over
      {true, false, true, false, true, false, false, 40},  // selected and pressed
      {true, false, true, true, false, false, false, 96},  // selected and highlighted
      {false, false, false, false, true, true, true, 16},  // disabled alone
      {false, true, false, false, false, false, true, 4},  // tracks while disabled: no normal
  };
  for (const Row& row : rows) {
    auto v = std::make_shared<CQTrackingView>(QRectF(0, 0, 10, 10));
    window.contentView()->addSubview(v);
    v->pressedMouseButtonsProvider = [] { return 1u; };
    v->setUserInteractionEnabled(row.enabled);
    v->alwaysTrackMouseEvenWhenDisabled = row.trackDisabled;
    v->setSelected(row.selected, false);
    v->setHighlightedState(row.highlighted);
    struct Access : CQTrackingView {
      static void set(CQTrackingView& v, bool p, bool o, bool e) {
        auto& a = static_cast<Access&>(v);
        a.setMouseEntered(e);
        a.setMouseOver(o);
        a.setMousePressed(p);
      }
    };
    Access::set(*v, row.pressed, row.over, row.entered);
    EXPECT_EQ(v->currentTrackingStates().rawValue, row.expected) << row.expected;
    v->removeFromSuperview();
  }
}

TEST_F(TrackingView, ClickDeliversCallbackHookAndPublisherInOrderThenChecksHover) {
  std::vector<QString> order;
  struct Hooked : CQTrackingView {
    using CQTrackingView::CQTrackingView;
    std::vector<QString>* order = nullptr;
    void mouseDidClick(CQTrackingView& v) override {
      order->push_back(QStringLiteral("hook"));
      CQTrackingView::mouseDidClick(v);
    }
  };
  auto hooked = std::make_shared<Hooked>(QRectF(50, 50, 80, 24));
  view->removeFromSuperview();
  view = hooked;
  window.contentView()->addSubview(view);
  hooked->order = &order;
  view->pointerWindowPositionProvider = [this] { return pointer; };
  view->pressedMouseButtonsProvider = [] { return 0u; };
  int verifications = 0;
  view->mouseOverVerificationScheduler = [&](std::function<void()> block) {
    ++verifications;
    block();
  };
  view->mousePressedDownCallback = [&](CQTrackingView&) {
    order.push_back(QStringLiteral("down"));
  };
  view->mouseClickedCallback = [&](CQTrackingView&) {
    order.push_back(QStringLiteral("callback"));
  };
  auto token = view->mouseClickPublisher().subscribe(
      [&](CQTrackingView* const&) { order.push_back(QStringLiteral("publisher")); });
  view->mouseDownTrackingDidEndCallback = [&](CQTrackingView&) {
    order.push_back(QStringLiteral("end"));
  };
  click();
  EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("down"), QStringLiteral("callback"),
                                         QStringLiteral("hook"), QStringLiteral("publisher"),
                                         QStringLiteral("end")}));
  EXPECT_EQ(verifications, 1);
  EXPECT_FALSE(view->isMousePressed());
  EXPECT_FALSE(view->isMouseDownHandling());
  EXPECT_TRUE(warnings.empty());
}

TEST_F(TrackingView, PressesThatAreDroppedOrRejected) {
  int clicks = 0, ends = 0, downs = 0;
  view->mouseClickedCallback = [&](CQTrackingView&) { ++clicks; };
  view->mouseDownTrackingDidEndCallback = [&](CQTrackingView&) { ++ends; };
  view->mousePressedDownCallback = [&](CQTrackingView&) { ++downs; };
  view->mouseDownWillBeginCallback = [](CQTrackingView&) { return false; };
  click();
  EXPECT_EQ(clicks + ends + downs, 0);
  view->mouseDownWillBeginCallback = nullptr;

  // Another view lies on top: the strict hit test fails, the press is never pressed.
  auto cover = std::make_shared<ui::View>(QRectF(40, 40, 200, 100));
  window.contentView()->addSubview(cover);
  ui::Event down = event(Type::leftMouseDown);
  pointer = down.locationInWindow;
  view->mouseDown(down);
  EXPECT_EQ(downs, 0);
  EXPECT_EQ(ends, 1);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("Admission rejected")))
      << warnings[0].toStdString();
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("NSView")));
  cover->removeFromSuperview();

  // Disabled: swallowed.
  view->setUserInteractionEnabled(false);
  click();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(ends, 1);
}

TEST_F(TrackingView, DragsStartAtTheThresholdAndEndBeforeTheClick) {
  std::vector<QString> log;
  view->mouseDraggingUpdateCallback = [&](CQTrackingView&, CQTrackingView::DragState state,
                                          bool started, QPointF distance, QPointF, QPointF) {
    log.push_back(QStringLiteral("%1 %2 %3,%4")
                      .arg(static_cast<int>(state))
                      .arg(started)
                      .arg(distance.x())
                      .arg(distance.y()));
  };
  view->mouseClickedCallback = [&](CQTrackingView&) { log.push_back(QStringLiteral("click")); };
  pointer = view->convertPointTo(QPointF(20, 10), nullptr);
  play({event(Type::leftMouseDown), event(Type::leftMouseDragged, QPointF(22.9, 10)),
        event(Type::leftMouseDragged, QPointF(24, 10)),
        event(Type::leftMouseDragged, QPointF(24.5, 10)),
        event(Type::leftMouseUp, QPointF(24.5, 10))});
  EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("0 1 4,0"), QStringLiteral("0 0 4.5,0"),
                                       QStringLiteral("1 0 4.5,0"), QStringLiteral("click")}));
  EXPECT_EQ(view->draggingState(), std::nullopt);

  // Escape during a drag cancels it: no click.
  log.clear();
  ui::Event escape = event(Type::keyDown);
  escape.keyCode = ui::Event::kKeyEscape;
  play({event(Type::leftMouseDown), event(Type::leftMouseDragged, QPointF(30, 10)), escape,
        event(Type::leftMouseUp, QPointF(30, 10))});
  EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("0 1 10,0"), QStringLiteral("2 0 10,0")}));
}

TEST_F(TrackingView, DoubleClicksAndKeyCancellation) {
  int singles = 0, doubles = 0;
  view->mouseClickedCallback = [&](CQTrackingView&) { ++singles; };
  click();
  scene.advance(0.05);
  view->mouseDoubleClickedCallback = [&](CQTrackingView&) { ++doubles; };
  click(QPointF(20, 10), 2);
  EXPECT_EQ(singles, 1);
  EXPECT_EQ(doubles, 1);

  // Without the double-click callback the hook answers false: a single click.
  view->mouseDoubleClickedCallback = nullptr;
  scene.advance(1);
  click();
  scene.advance(0.05);
  click(QPointF(20, 10), 2);
  EXPECT_EQ(singles, 3);

  // A key that cancels the press: the release clears it and clicks nothing.
  view->mousePressKeyDownCancellationCallback = [](CQTrackingView&, const ui::Event&) {
    return true;
  };
  play({event(Type::leftMouseDown), event(Type::keyDown), event(Type::leftMouseUp)});
  EXPECT_EQ(singles, 3);
  EXPECT_FALSE(view->isMousePressed());
}

TEST_F(TrackingView, LongPressOpensTheOwnersMenuAndNoClickFollows) {
  auto menu = std::make_shared<ui::Menu>();
  menu->addItem(QStringLiteral("One"), QString(), QString());
  std::vector<std::pair<bool, bool>> asked;
  view->longClickCanShowContextMenu = true;
  view->setLongClickContextMenuTimeout(0.5);
  view->contextMenuRequestedCallback = [&](CQTrackingView&, bool a,
                                           bool b) -> std::optional<CQTrackingView::ContextMenu> {
    asked.emplace_back(a, b);
    if (!b) return std::nullopt;
    return CQTrackingView::ContextMenu{menu, std::nullopt, nullptr};
  };
  int shown = 0, clicks = 0;
  ui::Menu::setTestPicker([&](ui::Menu&, const std::vector<ui::MenuItem*>&) -> ui::MenuItem* {
    ++shown;
    return nullptr;
  });
  view->mouseClickedCallback = [&](CQTrackingView&) { ++clicks; };
  pointer = view->convertPointTo(QPointF(20, 10), nullptr);
  buttons = 1;
  // The press loop polls every 0.02 s; the scripted provider lets time pass.
  int polls = 0;
  view->mouseTrackingEventProvider = [&](ui::Window&, unsigned long long, double deadline,
                                         const QString&) -> std::optional<ui::Event> {
    ++polls;
    scene.advance(deadline - basis::Clock::current().monotonicNow());
    if (polls > 200) return event(Type::leftMouseUp);
    return std::nullopt;
  };
  play({event(Type::leftMouseDown)});
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_LT(polls, 200);
  EXPECT_EQ(asked, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
  EXPECT_FALSE(view->isMousePressed());
}

TEST_F(TrackingView, HeldPressRepeatsAfterTheDelayThenAtTheIntervalAndSuppressesTheClick) {
  std::vector<double> fired;
  const double start = basis::Clock::current().monotonicNow();
  view->setMouseLongPressRepeatEnabled(true);
  view->mouseLongPressRepeatDelay = 0.3;
  view->mouseLongPressRepeatInterval = 0.1;
  view->mouseLongPressRepeatCallback = [&](CQTrackingView&) {
    fired.push_back(basis::Clock::current().monotonicNow() - start);
  };
  int clicks = 0;
  view->mouseClickedCallback = [&](CQTrackingView&) { ++clicks; };
  pointer = view->convertPointTo(QPointF(20, 10), nullptr);
  buttons = 1;
  view->mouseTrackingEventProvider = [&](ui::Window&, unsigned long long, double deadline,
                                         const QString&) -> std::optional<ui::Event> {
    scene.advance(deadline - basis::Clock::current().monotonicNow());
    if (basis::Clock::current().monotonicNow() - start > 0.55) return event(Type::leftMouseUp);
    return std::nullopt;
  };
  play({event(Type::leftMouseDown)});
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_NEAR(fired[0], 0.3, 0.021);
  EXPECT_NEAR(fired[1], 0.4, 0.021);
  EXPECT_NEAR(fired[2], 0.5, 0.021);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(view->hasRepeatTimers());
}

TEST_F(TrackingView, HoverFlagsPostStateChangesAndInstallTheMonitor) {
  std::vector<std::pair<int, CQTrackingView::MouseStateChangeType>> posted;
  view->mouseStateChangeCallback = [&](CQTrackingView&, States s,
                                       CQTrackingView::MouseStateChangeType k) {
    posted.emplace_back(s.rawValue, k);
  };
  view->mouseMoved(event(Type::mouseMoved, QPointF(5, 5)));
  // Entering and being over post once; movement after that is not repeated.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].first, 6);
  EXPECT_EQ(posted[0].second, CQTrackingView::MouseStateChangeType::overOrNot);
  EXPECT_TRUE(view->localMouseDownEventMonitor().has_value());
  view->mouseMoved(event(Type::mouseMoved, QPointF(6, 5)));
  EXPECT_EQ(posted.size(), 1u);
  // The monitor follows the pointer out of the view.
  ui::EventMonitor::filter(event(Type::mouseMoved, QPointF(-30, 5)));
  EXPECT_FALSE(view->isMouseOver());
  EXPECT_FALSE(view->localMouseDownEventMonitor().has_value());

  // Debounced movement: five moves 0.05 s apart deliver once, 0.2 s after the last.
  view->postDebouncedMouseMovementEvents = 0.2;
  posted.clear();
  view->mouseMoved(event(Type::mouseMoved, QPointF(5, 5)));
  posted.clear();
  for (int i = 0; i < 5; ++i) {
    view->mouseMoved(event(Type::mouseMoved, QPointF(6 + i, 5)));
    scene.advance(0.05);
  }
  EXPECT_TRUE(posted.empty());
  scene.advance(0.2);
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(TrackingView, HitTesting) {
  auto child = std::make_shared<ui::View>(QRectF(0, 0, 10, 10));
  view->addSubview(child);
  const QPointF onChild = view->convertPointTo(QPointF(5, 5), view->superview());
  const QPointF onSelf = view->convertPointTo(QPointF(40, 5), view->superview());
  EXPECT_EQ(view->hitTest(onChild), child.get());
  EXPECT_EQ(view->hitTest(onSelf), view.get());
  view->ignoreMouseClicksOnSelf = true;
  EXPECT_EQ(view->hitTest(onSelf), nullptr);
  view->setAlphaValue(0);
  EXPECT_EQ(view->hitTest(onChild), nullptr);
  view->setAlphaValue(1);
  view->setUserInteractionEnabled(false);
  EXPECT_EQ(view->hitTest(onChild), nullptr);
}

TEST_F(TrackingView, StylePresets) {
  view->setStyle(CQTrackingView::Style::chipButton);
  EXPECT_EQ(view->selectedBackgroundColor(), view->mousePressedBackgroundColor());
  EXPECT_EQ(view->mousePressedBackgroundColor()->resolved(ui::Appearance::light()),
            QColor::fromRgbF(0, 0, 0, 0.11f));
  view->setStyle(CQTrackingView::Style::verticalPillButton);
  view->updateBackgroundLayerFrames();
  EXPECT_DOUBLE_EQ(view->backgroundLayer()->cornerRadius(), 40); // half the width
  view->setStyle(CQTrackingView::Style::pillButton);
  EXPECT_DOUBLE_EQ(view->backgroundLayer()->cornerRadius(), 12);
  view->setStyle(CQTrackingView::Style::macOSButton);
  EXPECT_DOUBLE_EQ(view->shadowLayer()->opacity(), 0.25);
  EXPECT_DOUBLE_EQ(view->normalAlphaValue(), 1.0);
  view->setStyle(CQTrackingView::Style::custom);
  EXPECT_FALSE(view->normalBackgroundColor());
  EXPECT_FALSE(view->canBecomeFirstResponder());
  EXPECT_DOUBLE_EQ(view->mouseOverBackgroundCornerRadius(), 4);

  // The glass look belongs to version 26 and the liquid glass style.
  setKitSystemMajorVersion(26);
  view->setStyle(CQTrackingView::Style::circularLiquidGlass);
  EXPECT_NE(view->glassEffectView(), nullptr);
  EXPECT_DOUBLE_EQ(view->backgroundLayer()->opacity(), 0);
  view->setStyle(CQTrackingView::Style::pillButton);
  EXPECT_EQ(view->glassEffectView(), nullptr);
  setKitSystemMajorVersion(13);
}

TEST_F(TrackingView, ScreenshotsOfThePresets) {
  using S = CQTrackingView::Style;
  const std::pair<S, const char*> styles[] = {{S::custom, "custom"},
                                              {S::pillButton, "pill"},
                                              {S::macOSButton, "macos-button"},
                                              {S::verticalPillButton, "vertical-pill"},
                                              {S::rectangle, "rectangle"},
                                              {S::highlightButton, "highlight"},
                                              {S::circularButton, "circular"},
                                              {S::borderedButton, "bordered"},
                                              {S::circularBorderButton, "circular-border"},
                                              {S::circularLiquidGlass, "liquid-glass"},
                                              {S::chipButton, "chip"}};
  view->removeFromSuperview();
  for (const bool dark : {false, true}) {
    window.setAppearance(dark ? ui::Appearance::dark() : ui::Appearance::light());
    for (const auto& [style, name] : styles) {
      // Each preset at rest, hovered and selected, side by side.
      std::vector<std::shared_ptr<CQTrackingView>> views;
      for (int i = 0; i < 3; ++i) {
        auto v = std::make_shared<CQTrackingView>(QRectF(10 + i * 70, 10, 60, 30));
        window.contentView()->addSubview(v);
        v->setStyle(style);
        if (i == 1) v->applyResolvedMouseOver(true);
        if (i == 2) v->setSelected(true, false);
        views.push_back(v);
      }
      scene.advance(0.5); // let the state animations finish
      ui::testing::Scene::saveScreenshot(
          window,
          QStringLiteral("tracking-%1-%2").arg(QLatin1String(name), dark ? "dark" : "light"));
      for (auto& v : views) v->removeFromSuperview();
    }
  }
}

TEST_F(TrackingView, AccessibilityPressAndDetachment) {
  int emitted = 0;
  auto token = view->mouseClickPublisher().subscribe([&](CQTrackingView* const&) { ++emitted; });
  EXPECT_FALSE(view->isAccessibilityElement());
  EXPECT_TRUE(view->accessibilityPerformPress());
  EXPECT_EQ(emitted, 1);
  view->setUserInteractionEnabled(false);
  EXPECT_FALSE(view->accessibilityPerformPress());
  view->setUserInteractionEnabled(true);
  view->setOnClick([&] { ++emitted; });
  EXPECT_TRUE(view->isAccessibilityElement());

  // A simulated click shows the pressed look for 0.1 s, then clicks.
  view->performSimulatedClick();
  EXPECT_TRUE(view->currentTrackingStates().contains(States::pressed()));
  scene.advance(0.11);
  EXPECT_FALSE(view->currentTrackingStates().contains(States::pressed()));
  EXPECT_EQ(emitted, 3);

  // Removing a hovered view forgets hover and its monitor.
  view->mouseMoved(event(Type::mouseMoved, QPointF(5, 5)));
  ASSERT_TRUE(view->isMouseOver());
  view->removeFromSuperview();
  EXPECT_FALSE(view->isMouseOver());
  EXPECT_FALSE(view->isMouseEntered());
  EXPECT_FALSE(view->localMouseDownEventMonitor().has_value());
  EXPECT_EQ(view->trackedArea(), nullptr);
}

TEST(ModifierKeyListener, AdmissionAndPublishing) {
  ui::testing::Scene scene;
  EXPECT_TRUE(CQInputEventAdmission::injectedOnly().admits(CQInputEventOrigin::injected));
  EXPECT_FALSE(CQInputEventAdmission::injectedOnly().admits(CQInputEventOrigin::hardware));
  EXPECT_TRUE(CQInputEventAdmission::production().admits(CQInputEventOrigin::hardware));

  auto& listener = CQModifierKeyListener::shared();
  listener.setOptionKeyIsPressed(false);
  std::vector<QString> order;
  auto token = listener.publisher().subscribe([&](const bool& pressed) {
    order.push_back(pressed ? QStringLiteral("true") : QStringLiteral("false"));
  });
  auto note = basis::NotificationCenter::defaultCenter().addObserver(
      QLatin1String(kOptionKeyIsPressedNotification), nullptr,
      [&](const basis::Notification&) { order.push_back(QStringLiteral("note")); });
  ui::Event option;
  option.type = Type::flagsChanged;
  option.modifierFlags = ui::Event::kOption;
  listener.setInputEventAdmission(CQInputEventAdmission::injectedOnly());
  listener.handleInputEvent(option, CQInputEventOrigin::hardware, false);
  EXPECT_TRUE(order.empty());
  listener.handleInputEvent(option, CQInputEventOrigin::injected, false);
  listener.handleInputEvent(option, CQInputEventOrigin::injected, false); // no change
  EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("true"), QStringLiteral("note")}));
  listener.setInputEventAdmission(CQInputEventAdmission::production());

  listener.startMonitoring(true);
  const auto first = listener.localOptionKeyEventMonitor();
  listener.startMonitoring(true);
  EXPECT_EQ(listener.localOptionKeyEventMonitor(), first);
  listener.startMonitoring(false);
  EXPECT_NE(listener.localOptionKeyEventMonitor(), first);
  ui::Event up;
  up.type = Type::flagsChanged;
  ui::EventMonitor::filter(up);
  EXPECT_FALSE(listener.optionKeyIsPressed());
  listener.appDidResignActive();
  EXPECT_FALSE(listener.localOptionKeyEventMonitor().has_value());
}

} // namespace

namespace {

// A scroll view that reports viewport interactions when told to.
class ReportingScrollView : public ui::ScrollView, public CQViewportInteractionReporting {
public:
  using ui::ScrollView::ScrollView;
  bool active = false;
  bool isViewportInteractionActive() const override { return active; }
};

TEST_F(TrackingView, TrackingAreasAreRebuiltOnlyWhenSomethingChanged) {
  view->updateTrackingAreas();
  ui::TrackingArea* main = view->trackedArea();
  ASSERT_NE(main, nullptr);
  EXPECT_NE(view->cursorTrackedArea(), nullptr);
  view->updateTrackingAreas();
  EXPECT_EQ(view->trackedArea(), main);

  auto child = std::make_shared<ui::View>(QRectF(0, 0, 10, 10));
  view->addSubview(child);
  view->startTracking(child);
  view->startTracking(child);
  ASSERT_TRUE(view->trackedSubViewAreas());
  EXPECT_EQ(view->trackedSubViewAreas()->size(), 1u);
  EXPECT_EQ(view->cursorTrackedSubViewAreas()->size(), 1u);
  main = view->trackedArea();
  child->setFrame(QRectF(5, 0, 10, 10));
  EXPECT_NE(view->trackedArea(), main);
  EXPECT_EQ(view->trackedSubViewAreas()->at(0)->rect(), QRectF(5, 0, 10, 10));

  // The child's entering is told to the owner, after the cursor update it causes.
  std::vector<ui::View*> told;
  view->trackedChildViewStateChangeCallback = [&](CQTrackingView&, ui::View& c, const ui::Event&,
                                                  CQTrackingView::MouseStateChangeType) {
    told.push_back(&c);
  };
  ui::Event entered = event(Type::mouseEntered, QPointF(7, 5));
  entered.trackingArea = view->trackedSubViewAreas()->at(0).get();
  view->mouseEntered(entered);
  EXPECT_EQ(told, (std::vector<ui::View*>{child.get(), child.get()}));

  view->setTracksCursorUpdates(false);
  EXPECT_EQ(view->cursorTrackedArea(), nullptr);
  EXPECT_FALSE(view->cursorTrackedSubViewAreas());
  view->stopTracking(child.get());
  EXPECT_FALSE(view->trackedSubViewAreas());
}

TEST_F(TrackingView, HoverResolution) {
  // A wider tracked area makes the view entered, not over.
  view->unionedTrackingArea = QRectF(-20, 0, 120, 24);
  auto r = view->resolveMouseOver(view->convertPointTo(QPointF(-10, 5), nullptr), false);
  EXPECT_FALSE(r.over);
  EXPECT_TRUE(r.entered);
  // A sibling above covers it; one below does not.
  const QPointF inside = view->convertPointTo(QPointF(10, 5), nullptr);
  EXPECT_TRUE(view->resolveMouseOver(inside, true).over);
  auto above = std::make_shared<ui::View>(QRectF(50, 50, 40, 24));
  window.contentView()->addSubview(above);
  EXPECT_FALSE(view->resolveMouseOver(inside, true).over);
  EXPECT_TRUE(view->resolveMouseOver(inside, false).over);
  above->removeFromSuperview();
  window.contentView()->addSubview(above, ui::View::Ordering::below, view.get());
  EXPECT_TRUE(view->resolveMouseOver(inside, true).over);

  // A button held that did not press the view keeps it from being over.
  view->suppressMouseOverWhenMousePressedOutside = true;
  buttons = 1;
  EXPECT_FALSE(view->resolveMouseOver(inside, false).over);
  buttons = 0;
  EXPECT_TRUE(view->resolveMouseOver(inside, false).over);

  // checkIfMouseIsOver stores only the entered flag.
  pointer = inside;
  EXPECT_TRUE(view->checkIfMouseIsOver(std::nullopt, true));
  EXPECT_TRUE(view->isMouseEntered());
  EXPECT_FALSE(view->isMouseOver());
}

TEST_F(TrackingView, PhysicalReleasePolicyCancelsADragWhoseReleaseWasLost) {
  std::vector<CQTrackingView::DragState> states;
  view->mouseDraggingUpdateCallback = [&](CQTrackingView& v, CQTrackingView::DragState state,
                                          bool started, QPointF, QPointF, QPointF) {
    states.push_back(state);
    if (started)
      v.setTerminalPolicyForCurrentMouseDrag(
          CQTrackingView::MouseDragTerminalPolicy::physicalLeftButtonReleaseOnly);
  };
  int clicks = 0;
  view->mouseClickedCallback = [&](CQTrackingView&) { ++clicks; };
  pointer = view->convertPointTo(QPointF(20, 10), nullptr);
  int polls = 0;
  std::vector<ui::Event> script = {event(Type::leftMouseDragged, QPointF(30, 10))};
  view->mouseTrackingEventProvider = [&](ui::Window&, unsigned long long, double deadline,
                                         const QString&) -> std::optional<ui::Event> {
    if (polls < static_cast<int>(script.size())) return script[static_cast<size_t>(polls++)];
    ++polls;
    scene.advance(deadline - basis::Clock::current().monotonicNow());
    return std::nullopt;
  };
  buttons = 0; // the left button is physically up: the release was lost
  play({event(Type::leftMouseDown)});
  EXPECT_EQ(states, (std::vector<CQTrackingView::DragState>{CQTrackingView::DragState::started,
                                                            CQTrackingView::DragState::cancelled}));
  EXPECT_EQ(polls, 4); // the drag, then three empty polls
  EXPECT_EQ(view->currentMouseDragTerminalPolicy(),
            CQTrackingView::MouseDragTerminalPolicy::standard);
  EXPECT_FALSE(view->isMouseDownHandling());
}

TEST_F(TrackingView, ViewportInteractionsDeferTheWork) {
  auto scroll = std::make_shared<ReportingScrollView>(QRectF(0, 0, 200, 150));
  auto inner = std::make_shared<CQTrackingView>(QRectF(10, 10, 50, 20));
  scroll->setDocumentView(std::make_shared<ui::View>(QRectF(0, 0, 400, 400)));
  scroll->documentView()->addSubview(inner);
  window.contentView()->addSubview(scroll);
  scroll->active = true;
  inner->updateBackgroundLayers();
  EXPECT_TRUE(inner->hasDeferredViewportWork());
  inner->resumeDeferredViewportWork();
  EXPECT_TRUE(inner->hasDeferredViewportWork());
  scroll->active = false;
  inner->resumeDeferredViewportWork();
  EXPECT_FALSE(inner->hasDeferredViewportWork());
  EXPECT_NE(inner->trackedArea(), nullptr);

  // Detached with work owed: hover forgotten, areas gone.
  scroll->active = true;
  inner->updateBackgroundLayers();
  inner->removeFromSuperview();
  EXPECT_FALSE(inner->hasDeferredViewportWork());
  EXPECT_EQ(inner->trackedArea(), nullptr);
}

TEST_F(TrackingView, LocalMonitorEntryAdmitsByOrigin) {
  view->inputEventAdmission = CQInputEventAdmission::injectedOnly();
  const ui::Event moved = event(Type::mouseMoved, QPointF(5, 5));
  const auto passed =
      view->handleLocalMouseMonitorEvent(moved, CQInputEventOrigin::hardware, true, true);
  ASSERT_TRUE(passed);
  EXPECT_FALSE(view->isMouseOver());
  EXPECT_FALSE(view->currentMouseTrackingEvent());
  view->handleLocalMouseMonitorEvent(moved, CQInputEventOrigin::injected, true, true);
  EXPECT_TRUE(view->isMouseOver());
  EXPECT_FALSE(view->currentMouseTrackingEvent()); // put back afterwards

  // From version 26 on, a Control-click can be intercepted for the owner's menu.
  setKitSystemMajorVersion(26);
  auto menu = std::make_shared<ui::Menu>();
  int shown = 0;
  ui::Menu::setTestPicker([&](ui::Menu&, const std::vector<ui::MenuItem*>&) -> ui::MenuItem* {
    ++shown;
    return nullptr;
  });
  view->interceptSecondaryClickWithLocalMonitor = true;
  view->contextMenuRequestedCallback = [&](CQTrackingView&, bool,
                                           bool) -> std::optional<CQTrackingView::ContextMenu> {
    return CQTrackingView::ContextMenu{menu, std::nullopt, nullptr};
  };
  ui::Event controlClick = event(Type::leftMouseDown, QPointF(5, 5));
  controlClick.modifierFlags = ui::Event::kControl;
  EXPECT_FALSE(
      view->handleLocalMouseMonitorEvent(controlClick, CQInputEventOrigin::injected, true, true));
  EXPECT_EQ(shown, 1);
  ui::Event middle = event(Type::otherMouseDown, QPointF(5, 5));
  middle.buttonNumber = 3;
  EXPECT_TRUE(view->handleLocalMouseMonitorEvent(middle, CQInputEventOrigin::injected, true, true));
  setKitSystemMajorVersion(13);
}

TEST_F(TrackingView, FollowsTheOptionKeyThroughTheListener) {
  auto& listener = CQModifierKeyListener::shared();
  listener.setOptionKeyIsPressed(false);
  int changes = 0;
  view->optionKeyFlagDidChangeCallback = [&](CQTrackingView&) { ++changes; };
  view->setOptionKeyCanRefreshView(true);
  EXPECT_TRUE(view->hasOptionKeySubscription());
  ui::Event option;
  option.type = Type::flagsChanged;
  option.modifierFlags = ui::Event::kOption;
  listener.handleInputEvent(option, CQInputEventOrigin::injected, false);
  EXPECT_FALSE(view->displayedOptionKeyIsPressed()); // only a value that stands 0.1 s
  scene.advance(0.11);
  EXPECT_TRUE(view->displayedOptionKeyIsPressed());
  EXPECT_EQ(changes, 1);
  view->setOptionKeyCanRefreshView(false);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(view->optionKeyIsPressed());
  listener.setOptionKeyIsPressed(false);
}

} // namespace

namespace {

TEST_F(TrackingView, ClickGateAfterTheFrameMovedDuringThePress) {
  int clicks = 0;
  view->mouseClickedCallback = [&](CQTrackingView&) { ++clicks; };
  // The view moves under the pointer when the press begins (a list reorders, say).
  view->mousePressedDownCallback = [&](CQTrackingView& v) { v.setFrameSize(QSizeF(90, 24)); };
  pointer = view->convertPointTo(QPointF(20, 10), nullptr);
  play({event(Type::leftMouseDown), event(Type::leftMouseDragged, QPointF(24, 10)),
        event(Type::leftMouseUp, QPointF(24, 10))});
  EXPECT_EQ(clicks, 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("Click gate rejected release")));

  // Without a drag the frame change does not matter.
  warnings.clear();
  view->mousePressedDownCallback = [&](CQTrackingView& v) { v.setFrameSize(QSizeF(80, 24)); };
  play({event(Type::leftMouseDown), event(Type::leftMouseUp, QPointF(21, 10))});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(warnings.empty());
}

} // namespace
