#include "CorvaneAppKit/Tooltips/CQTooltipHost.h"
#include "CorvaneAppKit/Tooltips/CQTooltipManager.h"

#include "ui/layout/ConstraintBuilder.h"
#include "ui/scroll/ScrollView.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zentact;

namespace {

// The pointer and key state a test decides.
class ScriptedInput : public NativeAppKitInputEnvironment {
public:
  QPointF mouseLocation(const ui::Window&) const override { return pointer; }
  bool isKeyWindow(const ui::Window& window) const override {
    return key && NativeAppKitInputEnvironment::isKeyWindow(window);
  }
  std::optional<ui::Event> currentEvent() const override { return std::nullopt; }
  QPointF pointer{50, 50};
  bool key = true;
};

class Tooltips : public ::testing::Test {
protected:
  Tooltips() {
    window.makeKeyAndOrderFront();
    host = window.contentView();
    scene.drain();
  }
  ~Tooltips() override { manager.tearDownTooltipHost(); }

  ui::Event click() {
    ui::Event event;
    event.type = ui::Event::Type::leftMouseDown;
    event.window = &window;
    event.locationInWindow = QPointF(5, 5);
    return event;
  }

  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 300, 200), ui::Window::kTitled};
  ui::View* host = nullptr;
  CQTooltipManager manager;
  std::shared_ptr<ScriptedInput> input = std::make_shared<ScriptedInput>();
};

TEST(TooltipStyles, MessagesClipOneLineAndWrapSeveral) {
  ui::testing::Scene scene;
  CQTooltipView view;
  CQTooltipStyle::message(QStringLiteral("one line"))->configure(view);
  EXPECT_TRUE(view.titleView()->usesSingleLineMode());
  EXPECT_EQ(view.titleView()->maximumNumberOfLines(), 1);
  EXPECT_EQ(view.titleView()->lineBreakMode(), ui::LineBreakMode::clipping);
  CQTooltipStyle::message(QStringLiteral("two\nlines"))->configure(view);
  EXPECT_FALSE(view.titleView()->usesSingleLineMode());
  EXPECT_EQ(view.titleView()->maximumNumberOfLines(), 0);
  EXPECT_EQ(view.titleView()->lineBreakMode(), ui::LineBreakMode::wordWrapping);
  EXPECT_EQ(view.titleView()->alignment(), attributed::TextAlignment::center);
}

TEST(TooltipStyles, TitledLayoutHasAGapOnlyBetweenTwoTexts) {
  ui::testing::Scene scene;
  const auto titleOnly = CQTitledTooltipLayout::make(QStringLiteral("Title"), {}, 260);
  EXPECT_FALSE(titleOnly.detail);
  EXPECT_DOUBLE_EQ(titleOnly.contentSize.height(), titleOnly.titleRect.height() + 4);
  const auto both =
      CQTitledTooltipLayout::make(QStringLiteral("Title"), QStringLiteral("Detail"), 260);
  EXPECT_DOUBLE_EQ(both.detailRect.top(), 2 + both.titleRect.height() + 2);
  EXPECT_DOUBLE_EQ(both.titleRect.left(), 4);

  // A narrow maximum still measures 40 points wide: a long word wraps no narrower.
  const QString words = QStringLiteral("aa bb cc dd ee ff gg hh");
  const auto narrow = CQTitledTooltipLayout::make(words, {}, 50);
  const auto floor = CQTitledTooltipLayout::make(words, {}, 56);
  EXPECT_EQ(narrow.contentSize, floor.contentSize);
  EXPECT_EQ(CQTitledTooltipStyle::fittingSize(words, {}, 50), narrow.contentSize + QSizeF(8, 8));
}

TEST(TooltipStyles, FoldedAndZoomTexts) {
  struct Row {
    int fold, total, done;
    QString text;
  } rows[] = {
      {12, 3, 1, QStringLiteral("12 Folded\n 3 Tasks\n 1 Complete")},
      {0, 1, 0, QStringLiteral("1 Task")},
      {0, 0, 0, QString()},
      {-2, 2, 0, QStringLiteral("2 Tasks")},
  };
  for (const Row& row : rows)
    EXPECT_EQ(CQFoldedItemsTooltipStyle(row.fold, row.total, row.done).text(), row.text);
  EXPECT_EQ(CQZoomTooltipStyle(150).text(), QStringLiteral("150 %"));

  ui::testing::Scene scene;
  CQTooltipView view;
  CQFoldedItemsTooltipStyle(12, 3, 1).configure(view);
  EXPECT_EQ(view.titleView()->alignment(), attributed::TextAlignment::left);
  EXPECT_EQ(view.titleView()->maximumNumberOfLines(), 3);
  CQFoldedItemsTooltipStyle(0, 1, 0).configure(view);
  EXPECT_EQ(view.titleView()->alignment(), attributed::TextAlignment::center);
}

TEST(TooltipStyles, PlacementsEqualOnlyInTheSameCaseAndValue) {
  EXPECT_EQ(CQTooltipPlacement::cursor(), CQTooltipPlacement::cursor());
  EXPECT_NE(CQTooltipPlacement::cursor(QPointF(1, 2)), CQTooltipPlacement::cursor());
  EXPECT_EQ(CQTooltipPlacement::above(8), CQTooltipPlacement::above(8));
  EXPECT_NE(CQTooltipPlacement::above(8), CQTooltipPlacement::below(8));
  EXPECT_NE(CQTooltipPlacement::leading(8), CQTooltipPlacement::leading(4));
  EXPECT_TRUE(CQTooltipContent::makeTitled({}, {}).isEmpty());
  EXPECT_FALSE(CQTooltipContent::makeTitled({}, QStringLiteral("d")).isEmpty());
}

TEST_F(Tooltips, AnchoredPlacementFlipsOnlyWhenTheOtherSideFitsBetter) {
  auto anchor = std::make_shared<ui::View>(QRectF(100, 170, 40, 20)); // near the top
  host->addSubview(anchor);
  const auto message = CQTooltipContent::makeMessage(QStringLiteral("Tip"));
  const auto above =
      resolveAnchoredPlacement(CQTooltipPlacement::above(8), message, *anchor, *host);
  ASSERT_TRUE(above);
  EXPECT_EQ(above->placement, CQTooltipResolvedPlacement::below);
  const QSizeF size = estimatedMessageTooltipSize(QStringLiteral("Tip"));
  // The bubble's top lies 8 points under the anchor's bottom edge (y up).
  EXPECT_DOUBLE_EQ(above->offset.y() + size.height(), -8);
  EXPECT_FALSE(above->followsCursor);

  // Leading in a right-to-left anchor: on its right, measured from its right edge.
  anchor->setFrame(QRectF(100, 80, 40, 20));
  anchor->setUserInterfaceLayoutDirection(ui::View::UserInterfaceLayoutDirection::rightToLeft);
  const auto leading =
      resolveAnchoredPlacement(CQTooltipPlacement::leading(6), message, *anchor, *host);
  ASSERT_TRUE(leading);
  EXPECT_EQ(leading->placement, CQTooltipResolvedPlacement::leading);
  EXPECT_DOUBLE_EQ(leading->offset.x(), 6);
  EXPECT_DOUBLE_EQ(leading->anchorWindowPoint.x(), 140);

  // Neither side fits a bubble taller than the host: the asked side stays.
  ui::View shallow(QRectF(0, 0, 300, 12));
  ui::View tiny(QRectF(100, 2, 10, 8));
  const auto stays = resolveAnchoredPlacement(CQTooltipPlacement::above(4), message, tiny, shallow);
  ASSERT_TRUE(stays);
  EXPECT_EQ(stays->placement, CQTooltipResolvedPlacement::above);

  ui::View flat(QRectF(0, 0, 300, 0));
  EXPECT_FALSE(resolveAnchoredPlacement(CQTooltipPlacement::above(4), message, tiny, flat));
  EXPECT_FALSE(resolveAnchoredPlacement(CQTooltipPlacement::above(NAN), message, tiny, shallow));
  auto zeroWidth = std::make_shared<ui::View>(QRectF(100, 100, 0, 10));
  host->addSubview(zeroWidth);
  EXPECT_TRUE(
      resolveAnchoredPlacement(CQTooltipPlacement::trailing(4), message, *zeroWidth, *host));
}

TEST_F(Tooltips, MessageEstimatesDifferByLineBreaksAndStayAtLeastTen) {
  const QSizeF one = estimatedMessageTooltipSize(QStringLiteral("Hello"));
  const QSizeF two = estimatedMessageTooltipSize(QStringLiteral("Hello\nWorld"));
  EXPECT_GT(two.height(), one.height());
  EXPECT_GE(estimatedMessageTooltipSize(QString()).width(), 10);
  EXPECT_GE(estimatedMessageTooltipSize(QString()).height(), 10);
}

TEST_F(Tooltips, ViewShowsHidesAndKeepsANewerShowAgainstALateHide) {
  manager.setup(*host);
  CQTooltipView& view = *manager.tooltipView();
  view.setInputEnvironment(input);
  view.setAutoFollowCursor(false);
  view.show(CQTooltipStyle::progress(QStringLiteral("Copying"), std::nullopt, 0.1), 0.2);
  EXPECT_TRUE(view.isShowing());
  EXPECT_DOUBLE_EQ(view.progressView()->progress(), 10);
  scene.advance(0.5);
  EXPECT_DOUBLE_EQ(view.alphaValue(), 1);
  view.updateProgress(0.426);
  EXPECT_DOUBLE_EQ(view.progressView()->progress(), 43);

  view.hide(0.2);
  view.show(CQTooltipStyle::message(QStringLiteral("Next")), 0);
  scene.advance(0.5);
  ASSERT_TRUE(view.currentStyle());
  EXPECT_TRUE(view.isShowing());
  view.updateProgress(0.9); // a message style has no progress
  EXPECT_TRUE(view.progressView()->isHidden());

  view.hide(0);
  EXPECT_FALSE(view.currentStyle());
  EXPECT_DOUBLE_EQ(view.progressView()->progress(), 0);
  EXPECT_EQ(view.hitTest(view.frame().center()), nullptr);
}

TEST_F(Tooltips, ViewStaysInsideItsHostAndFadesWhilePlacedOutside) {
  manager.setup(*host);
  CQTooltipView& view = *manager.tooltipView();
  view.setAutoFollowCursor(false);
  view.show(CQTooltipStyle::message(QStringLiteral("Tip")), 0);
  view.setFrameSize(QSizeF(400, 20)); // wider than the 300-point host
  view.placeTooltip(QPointF(100, 100), 0);
  EXPECT_DOUBLE_EQ(view.frame().x(), 5);
  view.setFrameSize(QSizeF(40, 20));
  view.placeTooltip(QPointF(290, 100), 0);
  EXPECT_DOUBLE_EQ(view.frame().right(), 295);

  view.placeTooltip(QPointF(500, 100), 0); // the point is outside the host
  scene.advance(0.2);
  EXPECT_DOUBLE_EQ(view.alphaValue(), 0);
  EXPECT_TRUE(view.isShowing());
  view.placeTooltip(QPointF(100, 100), 0);
  scene.advance(0.2);
  EXPECT_DOUBLE_EQ(view.alphaValue(), 1);
}

TEST_F(Tooltips, FollowingStopsWhileTheWindowIsNotKey) {
  manager.setup(*host);
  CQTooltipView& view = *manager.tooltipView();
  view.setInputEnvironment(input);
  view.show(CQTooltipStyle::message(QStringLiteral("Tip")), 0);
  view.setInputEnvironment(input);
  input->pointer = QPointF(60, 60);
  scene.advance(0.02);
  EXPECT_EQ(view.frame().topLeft(), QPointF(72, 72));
  input->key = false;
  input->pointer = QPointF(100, 100);
  scene.advance(0.02);
  EXPECT_EQ(view.frame().topLeft(), QPointF(72, 72));
}

TEST_F(Tooltips, ManagerOwnersReplaceAndHideOnlyTheirOwn) {
  manager.setup(*host);
  int a = 0, b = 0;
  ASSERT_TRUE(manager.show(CQTooltipStyle::message(QStringLiteral("A")), &a, 0));
  ASSERT_TRUE(manager.show(CQTooltipStyle::message(QStringLiteral("B")), &b, 0));
  EXPECT_FALSE(manager.isShowing(&a));
  manager.hide(&a, 0);
  EXPECT_TRUE(manager.isShowing(&b));
  // An empty anchored message for a non-owner leaves the visible tooltip alone.
  EXPECT_FALSE(manager.showMessage(QString(), &a, *host, CQTooltipPlacement::above(8), 0));
  EXPECT_TRUE(manager.isShowing(&b));

  // An owner-less show clears the owner: the earlier owner's hide does nothing.
  ASSERT_TRUE(manager.showMessage(QStringLiteral("nobody's")));
  EXPECT_FALSE(manager.isShowing(&b));
  manager.hide(&b, 0);
  EXPECT_TRUE(manager.isShowing());
  EXPECT_FALSE(manager.showMessage(QString())); // hides whoever shows
  EXPECT_FALSE(manager.isShowing());

  EXPECT_DOUBLE_EQ(manager.tooltipView()->zPosition(), 100);
  EXPECT_DOUBLE_EQ(manager.tooltipView()->layer()->zPosition(), 1000);
  EXPECT_FALSE(
      manager.show(std::make_shared<CQTitledTooltipStyle>(QString(), QString(), 260), &a, 0));
}

TEST_F(Tooltips, AnchoredShowPlacesTheBubbleBesideTheAnchor) {
  manager.setup(*host);
  auto anchor = std::make_shared<ui::View>(QRectF(100, 60, 40, 20));
  host->addSubview(anchor);
  int owner = 0;
  ASSERT_TRUE(manager.showMessage(QStringLiteral("Below"), &owner, *anchor,
                                  CQTooltipPlacement::below(8), 0));
  CQTooltipView& view = *manager.tooltipView();
  EXPECT_FALSE(view.autoFollowCursor());
  EXPECT_DOUBLE_EQ(view.frame().bottom(), 60 - 8); // its top edge 8 under the anchor (y up)
  EXPECT_NEAR(view.frame().center().x(), 120, 0.5);
  scene.saveScreenshot(window, QStringLiteral("tooltip_message"));
}

TEST_F(Tooltips, ScrollViewHostsGetAnOverlayAndANewHostLeavesNothingBehind) {
  auto scroll = std::make_shared<ui::ScrollView>(QRectF(0, 0, 200, 100));
  auto document = std::make_shared<ui::View>(QRectF(0, 0, 200, 400));
  scroll->setDocumentView(document);
  host->addSubview(scroll);
  manager.setup(*scroll);
  EXPECT_TRUE(manager.isConfigured(*scroll));
  ASSERT_TRUE(manager.host());
  EXPECT_TRUE(manager.isConfigured(*manager.host()));
  EXPECT_FALSE(manager.isConfigured(*document));
  EXPECT_EQ(manager.host()->superview(), scroll.get());
  EXPECT_EQ(manager.host()->hitTest(QPointF(10, 10)), nullptr);

  manager.showMessage(QStringLiteral("Tip"));
  ui::View* overlay = manager.host();
  manager.setup(*host);
  EXPECT_TRUE(overlay == nullptr || scroll->subviews().back().get() != overlay);
  for (const auto& sub : scroll->subviews())
    EXPECT_EQ(dynamic_cast<CQScrollViewTooltipOverlay*>(sub.get()), nullptr);
}

TEST_F(Tooltips, AnchoredShowsFailOnceTheHostIsGone) {
  auto transient = std::make_shared<ui::View>(QRectF(0, 0, 100, 100));
  host->addSubview(transient);
  manager.setup(*transient);
  transient->removeFromSuperview();
  transient.reset();
  int owner = 0;
  EXPECT_FALSE(
      manager.showMessage(QStringLiteral("Tip"), &owner, *host, CQTooltipPlacement::cursor(), 0));
}

TEST_F(Tooltips, FollowSettingStopsTheTimerAtOnce) {
  manager.setup(*host);
  ASSERT_TRUE(manager.showMessage(QStringLiteral("Following")));
  EXPECT_TRUE(manager.tooltipView()->isFollowTimerRunning());
  manager.setAutoFollowCursor(false);
  EXPECT_FALSE(manager.tooltipView()->isFollowTimerRunning());
  EXPECT_TRUE(manager.isShowing());
}

TEST(TooltipDelay, ReadsMillisecondsAsNumberOrWholeNumericText) {
  struct Row {
    basis::Value value;
    double seconds;
  } rows[] = {
      {basis::Value(), 2.0},
      {basis::Value(1500), 1.5},
      {basis::Value(QStringLiteral("750")), 0.75},
      {basis::Value(QStringLiteral(" 750")), 2.0},
      {basis::Value(QStringLiteral("75x")), 2.0},
      {basis::Value(-5), 2.0},
      {basis::Value(0), 0},
      {basis::Value(std::numeric_limits<double>::infinity()), 2.0},
      {basis::Value(true), 2.0},
  };
  for (const Row& row : rows)
    EXPECT_DOUBLE_EQ(CQTooltipManager::initialToolTipDelay(row.value), row.seconds);
}

class TooltipHost : public Tooltips {
protected:
  TooltipHost() {
    host->addSubview(target);
    hosting = cqTooltip(*target, CQTooltipContent::makeMessage(QStringLiteral("Hello")),
                        CQTooltipPlacement::cursor(), 1.0);
    hosting->setInputEnvironment(input);
    window.layoutIfNeeded();
  }
  ~TooltipHost() override { CQTooltipManager::shared().tearDownTooltipHost(); }
  void enter() { hosting->mouseEntered(ui::Event()); }
  bool shown() const { return CQTooltipManager::shared().isShowing(hosting.get()); }

  std::shared_ptr<ui::View> target = std::make_shared<ui::View>(QRectF(20, 20, 80, 30));
  std::shared_ptr<CQTooltipHostingView> hosting;
};

TEST_F(TooltipHost, ShowsAfterTheDwellAndNotWhenLeftEarly) {
  EXPECT_EQ(hosting->frame(), target->frame());
  enter();
  EXPECT_TRUE(hosting->hasDismissalMonitor());
  scene.advance(0.5);
  hosting->mouseExited(ui::Event());
  EXPECT_FALSE(hosting->hasDismissalMonitor());
  scene.advance(1.0);
  EXPECT_FALSE(shown());

  enter();
  scene.advance(1.1);
  EXPECT_TRUE(shown());
  EXPECT_EQ(hosting->displayedHostView(), window.contentView()->superview());
}

TEST_F(TooltipHost, DelayZeroShowsAtOnceAndAnEndlessDelayNever) {
  hosting->update(hosting->content(), hosting->placement(), 0.0);
  enter();
  EXPECT_TRUE(shown());
  hosting->mouseExited(ui::Event());
  hosting->update(hosting->content(), hosting->placement(),
                  std::numeric_limits<double>::infinity());
  enter();
  scene.advance(100);
  EXPECT_FALSE(shown());
}

TEST_F(TooltipHost, AClickAnywhereHidesAndStillReachesItsTarget) {
  hosting->update(hosting->content(), hosting->placement(), 0.0);
  enter();
  ASSERT_TRUE(shown());
  bool delivered = false;
  const auto token = ui::EventMonitor::addLocalMonitor(1ull << 1, [&](const ui::Event& e) {
    delivered = true;
    return std::optional<ui::Event>(e);
  });
  EXPECT_TRUE(ui::EventMonitor::filter(click()).has_value());
  ui::EventMonitor::removeMonitor(token);
  EXPECT_TRUE(delivered);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(hosting->hasDismissalMonitor());
}

TEST_F(TooltipHost, NewTextUpdatesTheBubbleAndEmptyToTextStartsTheDwell) {
  hosting->update(hosting->content(), hosting->placement(), 0.0);
  enter();
  ASSERT_TRUE(shown());
  hosting->update(CQTooltipContent::makeMessage(QStringLiteral("Changed")), hosting->placement(),
                  0.0);
  EXPECT_EQ(CQTooltipManager::shared().tooltipView()->titleView()->stringValue(),
            QStringLiteral("Changed"));
  hosting->update(CQTooltipContent::makeMessage(QString()), hosting->placement(), 1.0);
  EXPECT_FALSE(shown());
  hosting->update(CQTooltipContent::makeMessage(QStringLiteral("Back")), hosting->placement(), 1.0);
  EXPECT_TRUE(hosting->hasPendingDwellTimer());
}

TEST_F(TooltipHost, ResigningKeyHidesAndBecomingKeyShowsNothingUntilReentered) {
  hosting->update(hosting->content(), hosting->placement(), 0.0);
  enter();
  ASSERT_TRUE(shown());
  ui::Window other(QRectF(500, 100, 100, 100), ui::Window::kTitled);
  other.makeKeyAndOrderFront();
  scene.drain();
  EXPECT_FALSE(shown());
  EXPECT_FALSE(hosting->isHostWindowActiveForTooltip());
  window.makeKeyAndOrderFront();
  scene.drain();
  EXPECT_TRUE(hosting->isHostWindowActiveForTooltip());
  EXPECT_FALSE(shown());
}

TEST_F(TooltipHost, TitledContentGivesItsDetailAsTheHint) {
  EXPECT_FALSE(hosting->accessibilityHint());
  hosting->update(CQTooltipContent::makeTitled(QStringLiteral("T"), QString()),
                  hosting->placement(), 0.0);
  EXPECT_FALSE(hosting->accessibilityHint());
  hosting->update(CQTooltipContent::makeTitled(QStringLiteral("T"), QStringLiteral("More")),
                  hosting->placement(), 0.0);
  EXPECT_EQ(hosting->accessibilityHint(), QStringLiteral("More"));
}

TEST_F(Tooltips, ScreenshotsOfEachStyle) {
  manager.setup(*host);
  manager.setAutoFollowCursor(false);
  auto custom = std::make_shared<ui::View>(QRectF(0, 0, 30, 16));
  ui::ConstraintBuilder::size(custom.get(), QSizeF(30, 16));
  custom->setWantsLayer(true);
  custom->layer()->setBackgroundColor(QColor(255, 140, 0));
  const std::pair<const char*, CQTooltipStyleRef> styles[] = {
      {"tooltip_style_message", CQTooltipStyle::message(QStringLiteral("A message"))},
      {"tooltip_style_progress",
       CQTooltipStyle::progress(QStringLiteral("Syncing"), std::nullopt, 0.6)},
      {"tooltip_style_titled",
       std::make_shared<CQTitledTooltipStyle>(QStringLiteral("Title"),
                                              QStringLiteral("Some detail that wraps over "
                                                             "more than one line of text"),
                                              260)},
      {"tooltip_style_folded", std::make_shared<CQFoldedItemsTooltipStyle>(12, 3, 1)},
      {"tooltip_style_zoom", std::make_shared<CQZoomTooltipStyle>(150)},
      {"tooltip_style_custom", std::make_shared<CQCustomViewTooltipStyle>(custom, false)},
  };
  for (const auto& [name, style] : styles) {
    ASSERT_TRUE(manager.showWithStyle(style, nullptr, 0));
    manager.tooltipView()->placeTooltip(QPointF(20, 150), 0);
    EXPECT_GT(manager.tooltipView()->frame().width(), 10) << name;
    scene.saveScreenshot(window, QString::fromLatin1(name));
  }
}

} // namespace
