#include "CorvaneAppKit/Split/CQSplitView.h"

#include "ui/events/Cursor.h"
#include "ui/layout/ConstraintBuilder.h"
#include "ui/layout/LayoutConstraint.h"
#include "ui/window/Window.h"

#include <cmath>

namespace zentact {

namespace {

// The system orange and yellow of the light appearance.
const QColor kSystemOrange(255, 149, 0);
const QColor kSystemYellow(255, 204, 0);

void setLayerBackground(ui::View& view, const QColor& color) {
  view.setWantsLayer(true);
  view.layer()->setBackgroundColor(color);
}

} // namespace

void CQSplitView::setUpFirstDragHandle() {
  CQTrackingView& bar = *firstDragBar_;
  ui::View& container = *firstHandleContainer_;
  CQTrackingView& handle = *firstDragHandle_;
  bar.accessibilityRoleToUse = QStringLiteral("AXSplitter");
  handle.accessibilityRoleToUse = QStringLiteral("AXHandle");
  bar.setDebugName(QStringLiteral("First Drag Bar"));
  handle.setDebugName(QStringLiteral("First Drag Handle"));
  for (ui::View* view : {static_cast<ui::View*>(&bar), &container, static_cast<ui::View*>(&handle)})
    ui::ConstraintBuilder::clear(view);
  bar.removeFromSuperview();
  container.removeFromSuperview();
  addSubview(firstDragBar_);
  addSubview(firstHandleContainer_);
  container.addSubview(firstDragHandle_);
  for (ui::View* view : {static_cast<ui::View*>(&bar), &container, static_cast<ui::View*>(&handle)})
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
  handle.setNormalAlphaValue(alwaysShowFirstHandle_ ? 1 : 0);
  handle.setOverrideTrackingView(firstHandleContainer_);

  const auto& c = firstDragBarConfiguration;
  const double b = c.dragBarSize, h = c.dragHandleSize, o = c.dragHandleOffsetFromBar;
  const double reach = 2 * b + 2 * o;
  ui::View& center = *centerContainer_;
  using A = ui::LayoutAttribute;
  handle.hideMouseOverBackgroundWhenDraggedOut = false;
  handle.alwaysShowPressedStateWhenMouseClicked = true;
  if (arrangement_ == ui::LayoutOrientation::vertical) {
    bar.unionedTrackingArea = QRectF(0, 0, 0, -reach);
    handle.setStyle(CQTrackingView::Style::pillButton);
    ui::ConstraintBuilder::pin(&bar, A::top, &center, A::top, -b / 2);
    ui::ConstraintBuilder::pin(&bar, A::leading, this, A::leading);
    ui::ConstraintBuilder::pin(&bar, A::trailing, this, A::trailing);
    ui::ConstraintBuilder::size(&bar, A::height, b);
    ui::ConstraintBuilder::size(&container, A::width, 4 * h);
    ui::ConstraintBuilder::size(&container, A::height, o + h);
    ui::ConstraintBuilder::pin(&container, A::top, &center, A::top);
    ui::ConstraintBuilder::pin(&container, A::centerX, this, A::centerX);
    ui::ConstraintBuilder::pin(&handle, A::width, &container, A::width);
    ui::ConstraintBuilder::size(&handle, A::height, h);
    ui::ConstraintBuilder::pin(&handle, A::bottom, &container, A::bottom);
    ui::ConstraintBuilder::pin(&handle, A::centerX, &container, A::centerX);
  } else {
    bar.unionedTrackingArea = QRectF(0, 0, reach, 0);
    handle.setStyle(CQTrackingView::Style::verticalPillButton);
    ui::ConstraintBuilder::pin(&bar, A::top, this, A::top);
    ui::ConstraintBuilder::pin(&bar, A::bottom, this, A::bottom);
    ui::ConstraintBuilder::pin(&bar, A::leading, &center, A::leading, -b / 2);
    ui::ConstraintBuilder::size(&bar, A::width, b);
    ui::ConstraintBuilder::size(&container, A::width, o + h);
    ui::ConstraintBuilder::size(&container, A::height, 4 * h);
    ui::ConstraintBuilder::pin(&container, A::leading, &center, A::leading);
    ui::ConstraintBuilder::pin(&container, A::centerY, this, A::centerY);
    ui::ConstraintBuilder::size(&handle, A::width, h);
    ui::ConstraintBuilder::pin(&handle, A::height, &container, A::height);
    ui::ConstraintBuilder::pin(&handle, A::trailing, &container, A::trailing);
    ui::ConstraintBuilder::pin(&handle, A::centerY, &container, A::centerY);
  }
  if (!firstCallbacksInstalled_) {
    firstCallbacksInstalled_ = true;
    setLayerBackground(bar, kSystemOrange);
    setLayerBackground(container, kSystemYellow);
    installDragCallbacks(bar, handle, SplitViewDragHandle::first);
  }
}

void CQSplitView::setUpSecondDragHandle() {
  for (const auto& view :
       {std::static_pointer_cast<ui::View>(secondDragHandle_), secondHandleContainer_,
        std::static_pointer_cast<ui::View>(secondDragBar_)})
    if (view) view->removeFromSuperview();
  secondDragHandle_.reset();
  secondHandleContainer_.reset();
  secondDragBar_.reset();
  if (!secondConfig_) return;
  secondDragBar_ = std::make_shared<CQTrackingView>();
  secondDragHandle_ = std::make_shared<CQTrackingView>();
  secondHandleContainer_ = std::make_shared<ui::View>();
  CQTrackingView& bar = *secondDragBar_;
  CQTrackingView& handle = *secondDragHandle_;
  ui::View& container = *secondHandleContainer_;
  bar.setDebugName(QStringLiteral("Second Drag Bar"));
  handle.setDebugName(QStringLiteral("Second Drag Handle"));
  bar.accessibilityRoleToUse = QStringLiteral("AXSplitter");
  handle.accessibilityRoleToUse = QStringLiteral("AXHandle");
  addSubview(secondDragBar_);
  addSubview(secondHandleContainer_);
  container.addSubview(secondDragHandle_);
  for (ui::View* view : {static_cast<ui::View*>(&bar), &container, static_cast<ui::View*>(&handle)})
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
  handle.setOverrideTrackingView(secondHandleContainer_);
  handle.setNormalAlphaValue(alwaysShowSecondHandle_ ? 1 : 0);

  const double b = secondDragBarConfiguration.dragBarSize;
  const double o = secondDragBarConfiguration.dragHandleOffsetFromBar;
  const double reach = 2 * b + 2 * o;
  ui::View& center = *centerContainer_;
  using A = ui::LayoutAttribute;
  handle.hideMouseOverBackgroundWhenDraggedOut = false;
  handle.alwaysShowPressedStateWhenMouseClicked = true;
  ui::ConstraintBuilder::pin(&container, A::width, firstHandleContainer_.get(), A::width);
  ui::ConstraintBuilder::pin(&container, A::height, firstHandleContainer_.get(), A::height);
  ui::ConstraintBuilder::pin(&handle, A::width, firstDragHandle_.get(), A::width);
  ui::ConstraintBuilder::pin(&handle, A::height, firstDragHandle_.get(), A::height);
  if (arrangement_ == ui::LayoutOrientation::vertical) {
    bar.unionedTrackingArea = QRectF(0, reach, 0, 0);
    handle.setStyle(CQTrackingView::Style::pillButton);
    ui::ConstraintBuilder::pin(&bar, A::leading, this, A::leading);
    ui::ConstraintBuilder::pin(&bar, A::trailing, this, A::trailing);
    ui::ConstraintBuilder::pin(&bar, A::bottom, &center, A::bottom, b / 2);
    ui::ConstraintBuilder::size(&bar, A::height, b);
    ui::ConstraintBuilder::pin(&container, A::bottom, &center, A::bottom);
    ui::ConstraintBuilder::pin(&container, A::centerX, this, A::centerX);
    ui::ConstraintBuilder::pin(&handle, A::bottom, &container, A::bottom, -o);
    ui::ConstraintBuilder::pin(&handle, A::centerX, &container, A::centerX);
  } else {
    bar.unionedTrackingArea = QRectF(-reach, 0, 0, 0);
    handle.setStyle(CQTrackingView::Style::verticalPillButton);
    ui::ConstraintBuilder::pin(&bar, A::top, this, A::top);
    ui::ConstraintBuilder::pin(&bar, A::bottom, this, A::bottom);
    ui::ConstraintBuilder::pin(&bar, A::trailing, &center, A::trailing, b / 2);
    ui::ConstraintBuilder::size(&bar, A::width, b);
    ui::ConstraintBuilder::pin(&container, A::trailing, &center, A::trailing);
    ui::ConstraintBuilder::pin(&container, A::centerY, this, A::centerY);
    ui::ConstraintBuilder::pin(&handle, A::trailing, &container, A::trailing, -o);
    ui::ConstraintBuilder::pin(&handle, A::centerY, &container, A::centerY);
  }
  installDragCallbacks(bar, handle, SplitViewDragHandle::second);
}

void CQSplitView::installDragCallbacks(CQTrackingView& bar, CQTrackingView& handle,
                                       SplitViewDragHandle side) {
  std::weak_ptr<ui::View> weak = weak_from_this();
  const auto self = [weak] { return std::static_pointer_cast<CQSplitView>(weak.lock()); };
  const auto stateChanged = [self, side](CQTrackingView&, TrackingViewStates states,
                                         CQTrackingView::MouseStateChangeType) {
    if (auto split = self()) split->mouseStateChanged(side, states);
  };
  bar.mouseStateChangeCallback = stateChanged;
  handle.mouseStateChangeCallback = stateChanged;
  // The dragging behaviour picks the cursor on every state change; an arrow put back on
  // each cursor update would replace the resize arrow the pointer just entered with.
  bar.alwaysResetCursorToArrowOnMovement = false;
  handle.alwaysResetCursorToArrowOnMovement = false;
  const auto toggle = [self, side](CQTrackingView&) {
    if (auto split = self()) split->setPanelCollapsed(side, !split->isPanelCollapsed(side), true);
  };
  handle.mouseClickedCallback = toggle;
  bar.mouseDoubleClickedCallback = toggle;
  const auto drag = [self, side](CQTrackingView&, CQTrackingView::DragState state, bool first,
                                 QPointF distance, QPointF, QPointF) {
    if (auto split = self()) split->dragUpdate(side, state, first, distance);
  };
  bar.mouseDraggingUpdateCallback = drag;
  handle.mouseDraggingUpdateCallback = drag;
}

void CQSplitView::mouseStateChanged(SplitViewDragHandle side, TrackingViewStates reported) {
  const bool first = side == SplitViewDragHandle::first;
  CQTrackingView* bar = first ? firstDragBar_.get() : secondDragBar_.get();
  CQTrackingView* handle = first ? firstDragHandle_.get() : secondDragHandle_.get();
  // The bar and the handle report on their own: the side is under the pointer while
  // either is, so the one the pointer is not over does not undo the other's state.
  TrackingViewStates states = reported;
  const TrackingViewStates pointer = {TrackingViewStates::over(), TrackingViewStates::entered(),
                                      TrackingViewStates::pressed()};
  for (const CQTrackingView* view : {bar, handle})
    if (view) states.insert(view->currentTrackingStates() & pointer);
  const bool active = states.contains(TrackingViewStates::over()) ||
                      states.contains(TrackingViewStates::entered()) || isResizing_;
  const bool alwaysShown = first ? alwaysShowFirstHandle_ : alwaysShowSecondHandle_;
  // A press on a bar must resize the panes, never move the window.
  if (ui::Window* w = window()) w->setMovable(!active);
  if (handle) handle->setNormalAlphaValue(active || alwaysShown ? 1 : 0);
  if (draggingBehavior) draggingBehavior->dragHandleMouseOver(*this, states, side);
}

void CQSplitView::dragUpdate(SplitViewDragHandle side, CQTrackingView::DragState state, bool first,
                             const QPointF& distance) {
  if (state == CQTrackingView::DragState::started) {
    isResizing_ = true;
    if (first) {
      setEffectiveOffset(getEffectiveFrameOffset(side), side);
      stateBeforeDrag_ = SplitViewState(*this);
    }
    if (draggingBehavior) draggingBehavior->dragging(*this, side, distance);
    return;
  }
  if (draggingBehavior) draggingBehavior->draggingDidEnd(*this, side, QPointF());
  isResizing_ = false;
  stateBeforeDrag_.reset();
}

// --- the standard behaviour

void CollapsingSplitViewStandardDraggingBehavior::dragHandleMouseOver(CQSplitView& split,
                                                                      TrackingViewStates state,
                                                                      SplitViewDragHandle side) {
  if (!state.contains(TrackingViewStates::over()) &&
      !state.contains(TrackingViewStates::pressed()) && !split.splitViewIsResizingPanels()) {
    ui::Cursor::arrow().set();
    return;
  }
  const bool vertical = split.arrangement() == ui::LayoutOrientation::vertical;
  const bool first = side == SplitViewDragHandle::first;
  // A collapsed pane can only grow: the arrow points the one way its bar can go.
  if (!split.isPanelCollapsed(side))
    (vertical ? ui::Cursor::resizeUpDown() : ui::Cursor::resizeLeftRight()).set();
  else if (vertical)
    (first ? ui::Cursor::resizeDown() : ui::Cursor::resizeUp()).set();
  else
    (first ? ui::Cursor::resizeRight() : ui::Cursor::resizeLeft()).set();
}

void CollapsingSplitViewStandardDraggingBehavior::dragging(CQSplitView& split,
                                                           SplitViewDragHandle side,
                                                           const QPointF& distance) {
  // The distance is in window coordinates (y up): dragging down enlarges the first pane.
  const double d =
      split.arrangement() == ui::LayoutOrientation::horizontal ? distance.x() : -distance.y();
  const auto& before = split.splitViewStateBeforeDrag();
  const double base = before ? before->getEffectiveConstraintOffset(side) : 0;
  split.setEffectiveOffset(split.getValidatedPosition(base + d, side), side);
  split.layoutWindowNow();
  split.setEffectiveOffset(split.getEffectiveFrameOffset(side), side);
}

void CollapsingSplitViewStandardDraggingBehavior::draggingDidEnd(CQSplitView& split,
                                                                 SplitViewDragHandle side,
                                                                 const QPointF&) {
  const auto* config = split.getEffectivePanelConfig(side);
  if (!config) return;
  const double m = std::abs(split.getEffectiveConstraintOffset(side));
  const double size = m - split.titleBarInset(side);
  if (size <= 0.3 * config->minSize) {
    split.setPanelCollapsed(side, true, true);
  } else if (config->minSize >= m) {
    split.setPanelCollapsed(side, false, true);
  } else {
    split.layoutWindowNow();
    split.setConstraintsFromFrameValuesForAll();
  }
}

} // namespace zentact
