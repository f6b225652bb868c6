#include "CorvaneAppKit/Split/CQSplitView.h"

#include "basis/defaults/UserDefaults.h"
#include "ui/events/Cursor.h"
#include "ui/events/Event.h"
#include "ui/layout/LayoutConstraint.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

using Side = SplitViewDragHandle;

class SplitView : public ::testing::Test {
protected:
  SplitView() {
    basis::UserDefaults::standard()->set(split->restorableIdentifier(), basis::Value());
    window.contentView()->addSubview(split);
    window.makeKeyAndOrderFront();
    window.layoutIfNeeded();
    scene.drain();
  }
  double firstHeight() const { return split->firstContainerView().frame().height(); }
  // A drag of the first bar by dy points downwards on screen, released at the end.
  void dragFirstBar(double dy) {
    CQTrackingView& bar = split->firstDragBar();
    ASSERT_TRUE(bar.mouseDraggingUpdateCallback);
    bar.mouseDraggingUpdateCallback(bar, CQTrackingView::DragState::started, true, QPointF(0, 0),
                                    {}, {});
    bar.mouseDraggingUpdateCallback(bar, CQTrackingView::DragState::started, false, QPointF(0, -dy),
                                    {}, {});
    bar.mouseDraggingUpdateCallback(bar, CQTrackingView::DragState::ended, false, QPointF(0, -dy),
                                    {}, {});
  }
  ui::testing::Scene scene;
  ui::Window window{QRectF(100, 100, 400, 500), ui::Window::kTitled};
  std::shared_ptr<CQSplitView> split = std::make_shared<CQSplitView>(QRectF(0, 0, 400, 500));
};

TEST_F(SplitView, BuildsAVerticalSplitWithAHundredPointFirstPane) {
  EXPECT_EQ(split->arrangement(), ui::LayoutOrientation::vertical);
  EXPECT_FALSE(split->secondViewConfiguration());
  EXPECT_FALSE(split->secondDragBar());
  EXPECT_DOUBLE_EQ(firstHeight(), 100);
  EXPECT_DOUBLE_EQ(split->centerViewEffectiveLeadingConstraintOffset(), 100);
  EXPECT_DOUBLE_EQ(split->centerViewEffectiveLeadingFrameValue(), 100);
  EXPECT_EQ(parentCQSplitView(*split->firstViewConfiguration()->view), split.get());
  EXPECT_EQ(parentCQSplitView(*window.contentView()), nullptr);
  scene.saveScreenshot(window, QStringLiteral("splitview_vertical"));
}

TEST_F(SplitView, OffsetsRoundAndMovePrioritiesAroundTheMinimum) {
  split->setCenterViewEffectiveLeadingConstraintOffset(100.26);
  EXPECT_DOUBLE_EQ(split->centerViewEffectiveLeadingConstraintOffset(), 100.3);
  const auto& pos =
      split->centerContainerConstraints().at(QStringLiteral("pos>=firstView.minSize"));
  EXPECT_FLOAT_EQ(pos->priority(), 501);
  split->setCenterViewEffectiveLeadingConstraintOffset(50);
  EXPECT_FLOAT_EQ(pos->priority(), 250);

  split->setSecondViewConfiguration(std::make_shared<CQSplitView::SplitPanelConfiguration>(
      std::make_shared<ui::View>(), 60, std::nullopt, 90));
  ASSERT_TRUE(split->secondDragHandle());
  split->setCenterViewEffectiveTrailingConstraintOffset(50);
  EXPECT_DOUBLE_EQ(split->centerViewEffectiveTrailingConstraintOffset(), -50);
  split->setCenterViewEffectiveTrailingConstraintOffset(-50);
  EXPECT_DOUBLE_EQ(split->centerViewEffectiveTrailingConstraintOffset(), -50);
}

TEST_F(SplitView, DraggingStopsAtTheLimitsAndReleasingCollapsesSpringsOrKeeps) {
  auto config = split->firstViewConfiguration();
  config->maxSize = 200;
  split->setFirstViewConfiguration(config);
  dragFirstBar(300);
  scene.advance(2);
  EXPECT_DOUBLE_EQ(firstHeight(), 200); // held at the maximum, kept and saved
  EXPECT_FALSE(split->splitViewIsResizingPanels());

  dragFirstBar(-180); // 20 points left: collapses with the spring
  scene.advance(3);
  EXPECT_TRUE(split->isPanelCollapsed(Side::first));
  EXPECT_TRUE(split->firstContainerView().isHidden());
  EXPECT_DOUBLE_EQ(config->currentSize, 200);

  split->setPanelCollapsed(Side::first, false, false);
  scene.drain();
  EXPECT_DOUBLE_EQ(firstHeight(), 200);
  dragFirstBar(-150); // 50 points, under the minimum of 80: springs out to it
  scene.advance(3);
  EXPECT_NEAR(firstHeight(), 80, 0.2);
}

TEST_F(SplitView, CollapseStoresTheSizeAndHitsInsideTheCollapsedPaneGoNowhere) {
  split->setCenterViewEffectiveLeadingConstraintOffset(150);
  window.layoutIfNeeded();
  split->setPanelCollapsed(Side::first, true, true);
  scene.advance(3);
  EXPECT_DOUBLE_EQ(split->firstViewConfiguration()->currentSize, 150);
  EXPECT_TRUE(split->isPanelCollapsed(Side::first));
  split->setPanelCollapsed(Side::first, false, true);
  scene.advance(3);
  EXPECT_NEAR(split->centerViewEffectiveLeadingConstraintOffset(), 150, 0.1);

  split->setPanelCollapsed(Side::first, true, false, 5);
  EXPECT_DOUBLE_EQ(split->centerViewEffectiveLeadingConstraintOffset(), 0);
}

// A view that takes the keyboard focus, standing in for a text field.
struct Focusable : ui::View {
  bool acceptsFirstResponder() const override { return true; }
};

TEST_F(SplitView, AViewInACollapsedPaneCannotTakeTheFocus) {
  auto inFirst = std::make_shared<Focusable>();
  auto inCenter = std::make_shared<Focusable>();
  split->firstViewConfiguration()->view->addSubview(inFirst);
  split->centerViewConfiguration()->view->addSubview(inCenter);
  split->setPanelCollapsed(Side::first, true, false);
  EXPECT_FALSE(window.makeFirstResponder(inFirst.get()));
  EXPECT_EQ(window.firstResponder(), &window);
  window.selectNextKeyView(); // Tab passes over the collapsed pane
  EXPECT_EQ(window.firstResponder(), inCenter.get());
  split->setPanelCollapsed(Side::first, false, false);
  EXPECT_TRUE(window.makeFirstResponder(inFirst.get()));
}

ui::Event pointerAt(QPointF at) {
  ui::Event e;
  e.type = ui::Event::Type::mouseMoved;
  e.locationInWindow = at;
  return e;
}

TEST_F(SplitView, APointerOverABarPinsTheWindowAndPicksTheResizeCursor) {
  const auto overBar = [&] {
    CQTrackingView& bar = split->firstDragBar();
    return bar.convertRectTo(bar.bounds(), nullptr).center();
  };
  const QPointF away(200, 20);
  window.sendEvent(pointerAt(away)); // the window builds its tracking areas
  window.sendEvent(pointerAt(overBar()));
  EXPECT_FALSE(window.isMovable());
  EXPECT_EQ(ui::Cursor::current().name(), ui::Cursor::resizeUpDown().name());
  window.sendEvent(pointerAt(away));
  EXPECT_TRUE(window.isMovable());
  EXPECT_EQ(ui::Cursor::current(), ui::Cursor::arrow());

  split->setPanelCollapsed(Side::first, true, false);
  window.layoutIfNeeded();
  window.sendEvent(pointerAt(overBar()));
  EXPECT_EQ(ui::Cursor::current().name(), ui::Cursor::resizeDown().name());
  window.sendEvent(pointerAt(away));
}

TEST_F(SplitView, StateSavesUnderTheWindowKeyAndRestores) {
  EXPECT_EQ(split->restorableIdentifier(),
            window.identifier() + QStringLiteral(".com.corvane.CorvaneAppKit.CQSplitView.saved"));
  split->setCenterViewEffectiveLeadingConstraintOffset(140);
  window.layoutIfNeeded();
  split->setConstraintsFromFrameValuesForAll();
  auto again = std::make_shared<CQSplitView>(QRectF(0, 0, 400, 500));
  window.contentView()->addSubview(again);
  window.layoutIfNeeded();
  EXPECT_DOUBLE_EQ(again->centerViewEffectiveLeadingConstraintOffset(), 140);
}

TEST_F(SplitView, TheEndOfALiveResizeSavesTheMeasuredPanes) {
  window.widget()->resize(420, 520); // as the window manager does while the user drags
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.inLiveResize());
  EXPECT_FALSE(basis::UserDefaults::standard()->dataForKey(split->restorableIdentifier()));
  scene.advance(1);
  EXPECT_FALSE(window.inLiveResize());
  EXPECT_TRUE(basis::UserDefaults::standard()->dataForKey(split->restorableIdentifier()));
}

TEST_F(SplitView, HorizontalWithASecondPane) {
  split->setSecondViewConfiguration(std::make_shared<CQSplitView::SplitPanelConfiguration>(
      std::make_shared<ui::View>(), 60, std::nullopt, 90));
  split->setArrangement(ui::LayoutOrientation::horizontal);
  window.layoutIfNeeded();
  EXPECT_DOUBLE_EQ(split->firstContainerView().frame().width(), 100);
  EXPECT_DOUBLE_EQ(split->secondContainerView().frame().width(), 90);
  EXPECT_DOUBLE_EQ(split->centerViewEffectiveTrailingFrameValue(), -90);
  ASSERT_TRUE(split->secondDragHandle());
  EXPECT_EQ(split->secondDragHandle()->style(), CQTrackingView::Style::verticalPillButton);
  split->setPanelCollapsed(Side::second, true, false);
  window.layoutIfNeeded();
  EXPECT_TRUE(split->isPanelCollapsed(Side::second));
  EXPECT_DOUBLE_EQ(split->secondViewConfiguration()->currentSize, -90);
  split->setAlwaysShowFirstDragHandle(true);
  split->setPanelCollapsed(Side::second, false, false);
  window.layoutIfNeeded();
  scene.saveScreenshot(window, QStringLiteral("splitview_horizontal"));
  EXPECT_DOUBLE_EQ(split->secondContainerView().frame().width(), 90);
}

TEST(SplitViewState, JsonDescriptionAndBrokenData) {
  SplitViewState state;
  state.firstViewContainerSize = 250;
  state.centerViewContainerLeadingConstraintOffset = 250;
  state.centerViewContainerTrailingConstraintOffset = -120;
  state.secondViewContainerSize = 120;
  EXPECT_EQ(SplitViewState::load(state.saveableState()), state);
  EXPECT_EQ(state.description(),
            QStringLiteral("First (size: 250.0), Center (lead: 250.0, trail: -120.0), Second "
                           "(size: 120.0)"));
  const QByteArray lacking =
      R"({"firstViewContainerSize":1,"centerViewContainerLeadingConstraintOffset":2,)"
      R"("centerViewContainerTrailingConstraintOffset":3,"secondViewContainerSize":4,)"
      R"("firstViewIsCollapsed":true})";
  EXPECT_EQ(SplitViewState::load(lacking), SplitViewState());
  EXPECT_EQ(SplitViewState::load("not json"), SplitViewState());
  EXPECT_EQ(SplitViewState::load({}), SplitViewState());
}

} // namespace
