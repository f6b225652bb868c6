#include "CorvaneAppKit/FastScroll/CQFastScrollIndexView.h"

#include "CorvaneAppKit/Tracking/KitTimer.h"

#include "Viewscript/ViewDSL.h"
#include "ui/events/EventMonitor.h"
#include "ui/scroll/ScrollView.h"
#include "ui/scroll/Scroller.h"
#include "ui/window/Window.h"

#include <algorithm>
#include <cmath>

namespace zentact {

namespace {
bool finitePoint(const QPointF& p) {
  return std::isfinite(p.x()) && std::isfinite(p.y());
}
} // namespace

CQFastScrollIndexView::CQFastScrollIndexView(const QRectF& frame)
    : ui::View(frame),
      viewModel_(std::make_shared<CQFastScrollIndexViewModel>()),
      hoverDelay_(defaultSelectionTooltipHoverDelay()),
      haptics_(std::make_shared<CQHapticFeedbackPerformer>()),
      layoutSizeMetrics_(
          CQFastScrollIndexViewModel().sizeMetrics(CQFastScrollIndexControlSize::small)) {
  configureView();
}

CQFastScrollIndexView::~CQFastScrollIndexView() {
  invalidateAnimationTimers();
  if (hoverTooltipTimer_) hoverTooltipTimer_->invalidate();
}

void CQFastScrollIndexView::configureView() {
  setWantsLayer(true);
  setContentHuggingPriority(1000, ui::LayoutOrientation::horizontal);
  setContentHuggingPriority(250, ui::LayoutOrientation::vertical);
  setContentCompressionResistancePriority(1000, ui::LayoutOrientation::horizontal);
  setContentCompressionResistancePriority(250, ui::LayoutOrientation::vertical);
}

ui::ScrollView* CQFastScrollIndexView::synchronizedScrollView() const {
  return synchronizedScrollView_.lock().get();
}

void CQFastScrollIndexView::setSynchronizedScrollView(
    const std::shared_ptr<ui::ScrollView>& scrollView) {
  synchronizedScrollView_ = scrollView;
}

void CQFastScrollIndexView::setHapticPerformer(
    std::shared_ptr<CQHapticFeedbackPerformer> performer) {
  if (performer) haptics_ = std::move(performer);
}

void CQFastScrollIndexView::setViewModel(std::shared_ptr<CQFastScrollIndexViewModel> model) {
  if (!model) return;
  viewModel_ = std::move(model);
  cachedSymbolImages_.clear();
  invalidateContentLayerCache();
  invalidateGlyphMaskCache();
  if (adjustsPreferredWidth_) setPreferredWidthForControlSize(viewModel_->controlSize());
  reloadData();
}

void CQFastScrollIndexView::setPreferredWidth(double width) {
  const bool changed = !(width == preferredWidth_);
  preferredWidth_ = width;
  if (changed) invalidateIntrinsicContentSize();
}

void CQFastScrollIndexView::setPreferredWidthForControlSize(CQFastScrollIndexControlSize size) {
  setPreferredWidth(CQFastScrollIndexViewModel::preferredWidth(size));
}

void CQFastScrollIndexView::setAdjustsPreferredWidthForControlSize(bool adjusts) {
  adjustsPreferredWidth_ = adjusts;
  if (adjusts) setPreferredWidthForControlSize(viewModel_->controlSize());
}

void CQFastScrollIndexView::setKeepsSelectionAfterInteraction(bool keeps) {
  if (keepsSelection_ == keeps) return;
  keepsSelection_ = keeps;
  setNeedsDisplay(true);
}

void CQFastScrollIndexView::setShowsItemRangeBackground(bool shows) {
  if (showsItemRangeBackground_ == shows) return;
  showsItemRangeBackground_ = shows;
  setNeedsDisplay(true);
}

void CQFastScrollIndexView::setShowsDragSelectionTooltipDuringTracking(bool shows) {
  showsDragTooltip_ = shows;
  if (!shows) hideDragSelectionTooltip(false);
}

void CQFastScrollIndexView::setShowsSelectionTooltipOnHover(bool shows) {
  showsHoverTooltip_ = shows;
  if (shows) return;
  cancelHoverSelectionTooltipTimer();
  isShowingHoverTooltip_ = false;
  if (!isTrackingSelection_) hideDragSelectionTooltip(false);
}

void CQFastScrollIndexView::setSelectionTooltipHoverDelay(double seconds) {
  hoverDelay_ = std::isnan(seconds) || seconds < 0 ? 0 : seconds;
}

void CQFastScrollIndexView::setAutomaticallyAdjustsControlSizeForAvailableHeight(bool adjusts) {
  if (autoControlSize_ == adjusts) return;
  autoControlSize_ = adjusts;
  reloadData();
}

QSizeF CQFastScrollIndexView::intrinsicContentSize() const {
  const double count = std::max<double>(double(viewModel_->items.size()), 1);
  return {preferredWidth_, count * viewModel_->minimumSlotHeight + viewModel_->contentInsets.top +
                               viewModel_->contentInsets.bottom};
}

bool CQFastScrollIndexView::hasFiniteDrawableBounds() const {
  const QRectF b = bounds();
  return std::isfinite(b.width()) && std::isfinite(b.height()) && b.width() > 0 && b.height() > 0;
}

bool CQFastScrollIndexView::isPointerInsideBounds(const QPointF& windowPoint) const {
  const QPointF p = convertPointFrom(windowPoint, nullptr);
  return finitePoint(p) && bounds().contains(p);
}

void CQFastScrollIndexView::updateItemRangeBackgroundAfterTrackingEnds(const QPointF& windowPoint) {
  if (showsItemRangeBackground_ && !isPointerInsideBounds(windowPoint))
    beginItemRangeBackgroundFadeOut();
}

// --- selection

std::optional<int> CQFastScrollIndexView::nearestEnabledSlotIndex(double y) const {
  if (!std::isfinite(y)) return std::nullopt;
  const auto& centers = enabledSlotCenterYs_;
  if (centers.empty() || centers.size() != enabledSlotIndexes_.size()) return std::nullopt;
  if (y <= centers.front()) return enabledSlotIndexes_.front();
  if (y >= centers.back()) return enabledSlotIndexes_.back();
  std::size_t low = 0, high = centers.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (centers[middle] < y)
      low = middle + 1;
    else
      high = middle;
  }
  const std::size_t p = low;
  const bool upper = y - centers[p - 1] <= centers[p] - y;
  return enabledSlotIndexes_[upper ? p - 1 : p];
}

CQFastScrollIndexItemRef CQFastScrollIndexView::selectedItemForIndex(int index) const {
  if (index < 0 || index >= int(viewModel_->items.size())) return nullptr;
  return viewModel_->items[std::size_t(index)];
}

void CQFastScrollIndexView::updateSelection(const QPointF& windowPoint, bool isTracking) {
  const double y = convertPointFrom(windowPoint, nullptr).y();
  if (!std::isfinite(y)) {
    interactionRevealCenterY_.reset();
    return;
  }
  if (enabledCenterYRange_ && std::isfinite(enabledCenterYRange_->lower) &&
      std::isfinite(enabledCenterYRange_->upper))
    interactionRevealCenterY_ =
        std::clamp(y, enabledCenterYRange_->lower, enabledCenterYRange_->upper);
  else
    interactionRevealCenterY_.reset();
  const auto index = nearestEnabledSlotIndex(y);
  if (!index || selectedIndex_ == index) return;
  const auto item = selectedItemForIndex(*index);
  if (!item) return;
  setSelectedIndex(index, true);
  if (isTracking) haptics_->performAlignment();
  notifySelectionChanged(*item, *index, isTracking);
}

void CQFastScrollIndexView::setSelectedIndex(std::optional<int> index, bool animated) {
  if (index == selectedIndex_) return;
  const auto old = selectedIndex_;
  selectedIndex_ = index;
  if (animated && viewModel_->animatesActiveItemScale) {
    beginSelectedIndexTransition(old);
    return;
  }
  stopRun(selectedIndexTransition_);
  previousSelectedIndex_.reset();
  selectedIndexTransitionProgress_ = 1;
  invalidateContentLayerCache();
  invalidateGlyphMaskCache();
}

void CQFastScrollIndexView::notifySelectionChanged(const CQFastScrollIndexItem& item, int index,
                                                   bool isTracking) {
  if (auto d = delegate.lock()) d->fastScrollIndexViewDidSelect(*this, item, index, isTracking);
  if (onSelectionChanged) onSelectionChanged(*this, item, index, isTracking);
}

bool CQFastScrollIndexView::selectSectionIdentifier(const QString& identifier, bool isTracking,
                                                    bool notify) {
  const auto& items = viewModel_->items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i]->sectionIdentifier() != identifier || !items[i]->isEnabled) continue;
    setSelectedIndex(int(i), true);
    setNeedsDisplay(true);
    if (notify)
      if (auto item = selectedItemForIndex(int(i)))
        notifySelectionChanged(*item, int(i), isTracking);
    return true;
  }
  return false;
}

void CQFastScrollIndexView::clearSelection() {
  setSelectedIndex(std::nullopt, true);
  interactionRevealCenterY_.reset();
  setNeedsDisplay(true);
}

void CQFastScrollIndexView::setCurrentIndexTarget(std::optional<int> target) {
  if (target == currentIndex_) return;
  const auto old = currentIndex_;
  currentIndex_ = target;
  beginCurrentIndexTransition(old);
}

void CQFastScrollIndexView::setCurrentSectionIdentifier(const std::optional<QString>& identifier) {
  std::optional<int> target;
  if (identifier) {
    const auto& items = viewModel_->items;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i]->sectionIdentifier() == *identifier) {
        target = int(i);
        break;
      }
  }
  setCurrentIndexTarget(target);
}

void CQFastScrollIndexView::setCurrentSectionIndex(std::optional<long long> index) {
  std::optional<int> target;
  if (index && *index >= 0 && *index < (long long)viewModel_->items.size()) target = int(*index);
  setCurrentIndexTarget(target);
}

void CQFastScrollIndexView::clearCurrentSection() {
  if (currentIndex_) setCurrentIndexTarget(std::nullopt);
}

void CQFastScrollIndexView::applyControlSize(CQFastScrollIndexControlSize size) {
  viewModel_->setControlSize(size);
  if (adjustsPreferredWidth_) setPreferredWidthForControlSize(size);
  reloadData();
}

void CQFastScrollIndexView::applyHeatBarsStyle() {
  viewModel_->applyHeatBarsPreset();
  adjustsPreferredWidth_ = false;
  setPreferredWidth(CQFastScrollIndexViewModel::kHeatBarsPreferredWidth);
  if (showsItemRangeBackground_) {
    showsItemRangeBackground_ = false;
    setNeedsDisplay(true);
  }
  reloadData();
}

void CQFastScrollIndexView::reloadData() {
  clearSelectionTooltipDisplayCache();
  const auto& items = viewModel_->items;
  if (selectedIndex_ &&
      (*selectedIndex_ >= int(items.size()) || !items[std::size_t(*selectedIndex_)]->isEnabled))
    setSelectedIndex(std::nullopt, false);
  if (currentIndex_ && *currentIndex_ >= int(items.size())) currentIndex_.reset();
  if (!isTrackingSelection_)
    clearHoverSelectionTooltipState(false);
  else if (!selectedIndex_ || isShowingDragTooltip_)
    hideDragSelectionTooltip(false);
  if (items.empty()) {
    isTrackingSelection_ = false;
    resetTransientAnimationValues();
    hasReceivedDragEvent_ = false;
    clearHoverSelectionTooltipState(false);
    hideDragSelectionTooltip(false);
    invalidateAnimationTimers();
  }
  if (adjustsPreferredWidth_) setPreferredWidthForControlSize(viewModel_->controlSize());
  invalidateIntrinsicContentSize();
  if (hasFiniteDrawableBounds())
    rebuildSlotLayouts();
  else
    clearCachesForInvalidBounds();
  invalidateContentLayerCache();
  invalidateGlyphMaskCache();
  setNeedsDisplay(true);
}

// --- pointer

void CQFastScrollIndexView::mouseDown(const ui::Event& event) {
  if (viewModel_->items.empty()) {
    hideDragSelectionTooltip(false);
    return;
  }
  stopRun(revealFade_);
  revealFadeOpacity_ = 1;
  cancelHoverSelectionTooltipTimer();
  isShowingHoverTooltip_ = false;
  hoverIndex_.reset();
  isTrackingSelection_ = true;
  hasReceivedDragEvent_ = false;
  hideDragSelectionTooltip(false);
  // The pressed item is always reported, even when it was the selection before.
  setSelectedIndex(std::nullopt, false);
  updateSelection(event.locationInWindow, true);
  updateDragSelectionTooltip(event);
  setNeedsDisplay(true);
}

void CQFastScrollIndexView::mouseDragged(const ui::Event& event) {
  if (!isTrackingSelection_ || viewModel_->items.empty()) return;
  hasReceivedDragEvent_ = true;
  updateSelection(event.locationInWindow, true);
  updateDragSelectionTooltip(event);
  setNeedsDisplay(true);
}

void CQFastScrollIndexView::mouseUp(const ui::Event& event) {
  if (!isTrackingSelection_) {
    hideDragSelectionTooltip(false);
    return;
  }
  if (!viewModel_->items.empty()) {
    updateSelection(event.locationInWindow, false);
    isTrackingSelection_ = false;
    updateItemRangeBackgroundAfterTrackingEnds(event.locationInWindow);
    if (!keepsSelection_) setSelectedIndex(std::nullopt, true);
    beginRevealFadeOut();
  } else {
    isTrackingSelection_ = false;
    updateItemRangeBackgroundAfterTrackingEnds(event.locationInWindow);
    interactionRevealCenterY_.reset();
    stopRun(revealFade_);
    revealFadeOpacity_ = 1;
  }
  setNeedsDisplay(true);
  hasReceivedDragEvent_ = false;
  hideDragSelectionTooltip(true);
}

void CQFastScrollIndexView::mouseMoved(const ui::Event& event) {
  if (isTrackingSelection_) return;
  const double y = convertPointFrom(event.locationInWindow, nullptr).y();
  if (!std::isfinite(y)) {
    cancelHoverSelectionTooltipTimer();
    return;
  }
  const auto index = nearestEnabledSlotIndex(y);
  if (index == hoverIndex_) {
    updateHoverSelectionTooltipIfVisible(event);
    return;
  }
  hoverIndex_ = index;
  invalidateContentLayerCache();
  scheduleHoverSelectionTooltipIfNeeded(event);
  setNeedsDisplay(true);
}

void CQFastScrollIndexView::mouseEntered(const ui::Event& event) {
  scheduleHoverSelectionTooltipIfNeeded(event);
  if (showsItemRangeBackground_) beginItemRangeBackgroundFadeIn();
}

void CQFastScrollIndexView::mouseExited(const ui::Event&) {
  if (isTrackingSelection_) {
    cancelHoverSelectionTooltipTimer();
    isShowingHoverTooltip_ = false;
    if (hoverIndex_) {
      hoverIndex_.reset();
      invalidateContentLayerCache();
      setNeedsDisplay(true);
    }
  } else {
    clearHoverSelectionTooltipState(true);
  }
  if (showsItemRangeBackground_ && !isTrackingSelection_) beginItemRangeBackgroundFadeOut();
}

void CQFastScrollIndexView::resetCursorRects() {
  addCursorRect(bounds(), ui::Cursor::pointingHand());
}

void CQFastScrollIndexView::scrollWheel(const ui::Event& event) {
  if (ui::ScrollView* scroll = synchronizedScrollView();
      scroll && static_cast<ui::View*>(scroll) != this) {
    scroll->scrollWheel(event);
    return;
  }
  if (ui::Responder* next = nextResponder(); next && next != this) {
    next->scrollWheel(event);
    return;
  }
  ui::View::scrollWheel(event);
}

ui::View* CQFastScrollIndexView::hitTest(const QPointF& pointInSuperview) {
  ui::View* result = ui::View::hitTest(pointInSuperview);
  if (!result || !superview()) return result;
  ui::ScrollView* scroll = synchronizedScrollView();
  if (!scroll || !scroll->hasVerticalScroller()) return result;
  ui::Scroller* scroller = scroll->verticalScroller();
  if (!scroller || scroller->isHiddenOrHasHiddenAncestor() || scroller->window() != window())
    return result;
  const QPointF p = scroller->convertPointFrom(pointInSuperview, superview());
  return scroller->bounds().contains(p) ? nullptr : result;
}

void CQFastScrollIndexView::updateTrackingAreas() {
  ui::View::updateTrackingAreas();
  if (indexTrackingArea_) removeTrackingArea(indexTrackingArea_.get());
  indexTrackingArea_.reset();
  if (!hasFiniteDrawableBounds()) return;
  indexTrackingArea_ = std::make_shared<ui::TrackingArea>(
      bounds(), ui::TrackingArea::kMouseEnteredAndExited | ui::TrackingArea::kMouseMoved |
                    ui::TrackingArea::kActiveInActiveApp | ui::TrackingArea::kInVisibleRect);
  std::weak_ptr<ui::View> weak = weak_from_this();
  const auto self = [weak] { return std::static_pointer_cast<CQFastScrollIndexView>(weak.lock()); };
  indexTrackingArea_->mouseEntered = [self](const ui::Event& e) {
    if (auto view = self()) view->mouseEntered(e);
  };
  indexTrackingArea_->mouseExited = [self](const ui::Event& e) {
    if (auto view = self()) view->mouseExited(e);
  };
  indexTrackingArea_->mouseMoved = [self](const ui::Event& e) {
    if (auto view = self()) view->mouseMoved(e);
  };
  addTrackingArea(indexTrackingArea_);
}

// --- window transitions

void CQFastScrollIndexView::viewWillMoveToWindow(ui::Window* newWindow) {
  if (window()) {
    clearHoverSelectionTooltipState(false);
    clearTrackingSelectionStateForWindowTransition();
    hideDragSelectionTooltip(false);
    clearTransientAnimationStateForWindowTransition();
  }
  removeHoverSelectionTooltipWindowObserver();
  ui::View::viewWillMoveToWindow(newWindow);
}

void CQFastScrollIndexView::viewDidMoveToWindow() {
  ui::View::viewDidMoveToWindow();
  isHoverTooltipHostWindowActive_ = !window() || window()->isKeyWindow();
  installHoverSelectionTooltipWindowObserver();
}

void CQFastScrollIndexView::clearTrackingSelectionStateForWindowTransition() {
  if (!isTrackingSelection_) return;
  isTrackingSelection_ = false;
  hasReceivedDragEvent_ = false;
  interactionRevealCenterY_.reset();
  stopRun(revealFade_);
  revealFadeOpacity_ = 1;
  if (!keepsSelection_) setSelectedIndex(std::nullopt, false);
  setNeedsDisplay(true);
}

void CQFastScrollIndexView::resetTransientAnimationValues() {
  interactionRevealCenterY_.reset();
  revealFadeOpacity_ = 1;
  itemRangeBackgroundOpacity_ = 0;
  previousCurrentIndex_.reset();
  currentIndexTransitionProgress_ = 1;
  previousSelectedIndex_.reset();
  selectedIndexTransitionProgress_ = 1;
}

void CQFastScrollIndexView::clearTransientAnimationStateForWindowTransition() {
  invalidateAnimationTimers();
  resetTransientAnimationValues();
  invalidateContentLayerCache();
  invalidateGlyphMaskCache();
  setNeedsDisplay(true);
}

void CQFastScrollIndexView::clearCachesForInvalidBounds() {
  clearSlotLayoutResults();
  isTrackingSelection_ = false;
  hoverIndex_.reset();
  resetTransientAnimationValues();
  hasReceivedDragEvent_ = false;
  clearHoverSelectionTooltipState(false);
  hideDragSelectionTooltip(false);
  invalidateAnimationTimers();
  layoutVisualScale_ = 1;
  layoutControlSize_ = viewModel_->controlSize();
  layoutSizeMetrics_ = viewModel_->sizeMetrics(layoutControlSize_);
  invalidateContentLayerCache();
  invalidateGlyphMaskCache();
}

void CQFastScrollIndexView::layout() {
  ui::View::layout();
  if (hasFiniteDrawableBounds())
    rebuildSlotLayouts();
  else
    clearCachesForInvalidBounds();
}

std::shared_ptr<CQFastScrollIndexView> uFastScrollIndexView(
    ui::View& parent, const std::function<void(CQFastScrollIndexView&)>& configure) {
  return add<CQFastScrollIndexView>(parent, configure);
}

} // namespace zentact
