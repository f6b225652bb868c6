#include "CorvaneAppKit/Tracking/CQTrackingView.h"

#include "CorvaneAppKit/Tracking/KitSystem.h"

#include "Fundex/CATransaction/Transaction.h"
#include "ui/application/GlobalDefaults.h"
#include "ui/scroll/ScrollView.h"
#include "ui/window/Window.h"

#include "basis/notify/NotificationCenter.h"

namespace zentact {

void CQTrackingView::setupView() {
  if (setUp_) return;
  setUp_ = true;
  setWantsLayer(true);
  layer()->setMasksToBounds(false);
  applyTrackingLayerCornerRadius(mouseOverBackgroundCornerRadius_);
  const QRectF b = bounds();
  const ui::Appearance appearance = effectiveAppearance();
  const auto resolved = [&](const Color& color) -> std::optional<QColor> {
    if (!color) return std::nullopt;
    return color->resolved(appearance);
  };
  shadowLayer_->setFrame(b);
  layer()->addSublayer(shadowLayer_);
  backgroundLayer_->setOpacity(normalAlphaValue_);
  backgroundLayer_->setBackgroundColor(resolved(normalBackgroundColor_));
  backgroundLayer_->setFrame(b);
  layer()->addSublayer(backgroundLayer_);
  pressedBackgroundLayer_->setOpacity(0);
  auto pressedColor = resolved(mouseOverBackgroundColor_);
  pressedBackgroundLayer_->setBackgroundColor(pressedColor ? pressedColor
                                                           : resolved(normalBackgroundColor_));
  pressedBackgroundLayer_->setFrame(b);
  layer()->addSublayer(pressedBackgroundLayer_);
  sheenLayer_->setFrame(backgroundLayer_->frame());
  backgroundLayer_->addSublayer(sheenLayer_);
  sheenLayer_->setOpacity(0);
  sheenLayer_->setFrame(backgroundLayer_->frame());
  for (const auto& border : {borderLayer_, contrastBorderLayer_}) {
    border->setFrame(b);
    border->setAnchorPoint(QPointF(0, 0));
    border->setFrame(b);
    border->setMasksToBounds(true);
    border->setCornerCurve(CornerCurve::continuous);
    border->setBackgroundColor(std::nullopt);
    border->setBorderWidth(0);
    border->setBorderColor(std::nullopt);
    border->setOpacity(0);
    layer()->addSublayer(border);
  }
  needsBGLayerFrameRefresh_ = true;
  installObservers();
}

void CQTrackingView::installObservers() {
  auto& center = basis::NotificationCenter::defaultCenter();
  // Observers run on the main thread as the notifications are posted; the tokens are
  // members, so no observer outlives the view.
  const auto boundsReaction = [this](const basis::Notification&) {
    if (!superview()) return;
    frameChangedWhileMouseWasDown_ = isMousePressed_;
    backgroundViewDidChangeBounds();
  };
  boundsObserver_ =
      center.addObserver(QLatin1String(ui::kViewBoundsDidChangeNotification), this, boundsReaction);
  frameObserver_ =
      center.addObserver(QLatin1String(ui::kViewFrameDidChangeNotification), this, boundsReaction);
  accessibilityObserver_ =
      center.addObserver(QLatin1String(ui::kAccessibilityDisplayOptionsDidChangeNotification),
                         nullptr, [this](const basis::Notification& notification) {
                           if (!superview()) return;
                           updateBackgroundLayers();
                           if (auto callback = accessibilityDisplayOptionsDidChangeCallback)
                             callback(*this, notification);
                           accessibilityDisplayOptionsDidChange(*this, notification);
                         });
}

void CQTrackingView::autoresizeStateLayers(const QSizeF& oldSize, const QSizeF& newSize) {
  // The five layers grow and shrink with the view, like layers with flexible width and
  // height do.
  const double dw = newSize.width() - oldSize.width();
  const double dh = newSize.height() - oldSize.height();
  for (Layer* layer : stateLayers()) {
    QRectF f = layer->frame();
    layer->setFrame(
        QRectF(f.x(), f.y(), std::max(0.0, f.width() + dw), std::max(0.0, f.height() + dh)));
  }
}

void CQTrackingView::setFrame(const QRectF& frame) {
  const QSizeF oldSize = bounds().size();
  View::setFrame(frame);
  const QSizeF newSize = bounds().size();
  if (newSize != oldSize) {
    Transaction::disableAnimations([&] { autoresizeStateLayers(oldSize, newSize); });
    if (superview() && window()) {
      needsBGLayerFrameRefresh_ = true;
      updateBackgroundLayers();
      backgroundViewDidChangeBounds();
    }
  }
  if (kitSystemIsAtLeast26() && style_ == Style::circularLiquidGlass)
    installOrUpdateGlassEffectIfNeeded();
}

void CQTrackingView::viewDidMoveToSuperview() {
  View::viewDidMoveToSuperview();
  invalidateInteractionReporterCaches();
  if (superview()) {
    if (optionKeyCanRefreshView_) installLocalOptionKeyEventMonitor();
    refreshDeferredViewportWorkAfterAttachmentIfNeeded();
  } else {
    consumeDeferredViewportWorkForDetachment();
    setMouseOver(false);
    setMousePressed(false);
    setMouseEntered(false);
    stopLongPressTimer();
    optionSubscription_.cancel();
    removeAllTrackingAreas();
    removeLocalMouseDownEventMonitor();
    removeLocalMouseEnteredEventMonitor();
  }
  if (superview() && style_ == Style::circularLiquidGlass) {
    needsBGLayerFrameRefresh_ = true;
    updateBackgroundLayers();
    if (kitSystemIsAtLeast26()) installOrUpdateGlassEffectIfNeeded();
  }
}

void CQTrackingView::viewDidMoveToWindow() {
  View::viewDidMoveToWindow();
  invalidateInteractionReporterCaches();
  if (!window()) {
    consumeDeferredViewportWorkForDetachment();
    return;
  }
  refreshDeferredViewportWorkAfterAttachmentIfNeeded();
}

void CQTrackingView::invalidateInteractionReporterCaches() {
  viewportReporterView_.reset();
  viewportReporter_ = nullptr;
  pressReporterView_.reset();
  pressReporter_ = nullptr;
  viewportReporterNeedsRefresh_ = true;
  pressReporterNeedsRefresh_ = true;
}

void CQTrackingView::refreshDeferredViewportWorkAfterAttachmentIfNeeded() {
  if (!needsViewportRefreshAfterAttachment_) return;
  needsViewportRefreshAfterAttachment_ = false;
  if (isViewportInteractionActive()) {
    hasDeferredViewportWork_ = true;
    return;
  }
  updateTrackingAreas();
  verifyMouseIsOver(std::nullopt, true);
  updateBackgroundLayers();
}

void CQTrackingView::consumeDeferredViewportWorkForDetachment() {
  if (!hasDeferredViewportWork_) return;
  hasDeferredViewportWork_ = false;
  needsViewportRefreshAfterAttachment_ = true;
  setMouseEntered(false);
  setMouseOver(false);
  setMousePressed(false);
  stopLongPressTimer();
  removeAllTrackingAreas();
  removeLocalMouseDownEventMonitor();
  removeLocalMouseEnteredEventMonitor();
  updateBackgroundLayers();
}

void CQTrackingView::removeAllTrackingAreas() {
  if (trackedArea_) removeTrackingArea(trackedArea_.get());
  if (cursorTrackedArea_) removeTrackingArea(cursorTrackedArea_.get());
  for (const auto* areas : {&trackedSubViewAreas_, &cursorTrackedSubViewAreas_})
    if (*areas)
      for (const auto& area : **areas) removeTrackingArea(area.get());
  trackedArea_.reset();
  cursorTrackedArea_.reset();
  trackedSubViewAreas_.reset();
  cursorTrackedSubViewAreas_.reset();
  childOfArea_.clear();
  trackedSubviewRects_.clear();
  trackedSubviewAreasNeedRefresh_ = !trackedSubviews_.wrappedValue().empty();
}

void CQTrackingView::removeOverrideTrackingViewObservers() {
  overrideFrameObserver_.cancel();
  overrideBoundsObserver_.cancel();
}

void CQTrackingView::removeLocalMouseDownEventMonitor() {
  if (!mouseDownMonitor_) return;
  ui::EventMonitor::removeMonitor(*mouseDownMonitor_);
  mouseDownMonitor_.reset();
}

void CQTrackingView::removeLocalMouseEnteredEventMonitor() {
  if (!enteredMonitor_) return;
  ui::EventMonitor::removeMonitor(*enteredMonitor_);
  enteredMonitor_.reset();
}

bool CQTrackingView::isViewportInteractionActive() {
  if (viewportReporterNeedsRefresh_) {
    viewportReporterNeedsRefresh_ = false;
    viewportReporter_ = nullptr;
    viewportReporterView_.reset();
    if (ui::ScrollView* scroll = enclosingScrollView())
      if (auto* reporter = dynamic_cast<CQViewportInteractionReporting*>(scroll)) {
        viewportReporter_ = reporter;
        viewportReporterView_ = scroll->weak_from_this();
      }
  }
  if (!viewportReporter_ || viewportReporterView_.expired()) return false;
  return viewportReporter_->isViewportInteractionActive();
}

CQPressBoundaryReporting* CQTrackingView::pressBoundaryReporter() {
  if (pressReporterNeedsRefresh_) {
    pressReporterNeedsRefresh_ = false;
    pressReporter_ = nullptr;
    pressReporterView_.reset();
    if (ui::ScrollView* scroll = enclosingScrollView())
      if (auto* reporter = dynamic_cast<CQPressBoundaryReporting*>(scroll)) {
        pressReporter_ = reporter;
        pressReporterView_ = scroll->weak_from_this();
      }
  }
  return pressReporterView_.expired() ? nullptr : pressReporter_;
}

void CQTrackingView::reportPressBoundaryDidBegin(const ui::Event& mouseDown) {
  activePressReporter_ = pressBoundaryReporter();
  activePressReporterView_ = activePressReporter_ ? pressReporterView_ : std::weak_ptr<ui::View>();
  if (activePressReporter_) activePressReporter_->pressBoundaryDidBegin(mouseDown);
}

void CQTrackingView::reportPressBoundaryDidEnd(double cutoffTimestamp) {
  CQPressBoundaryReporting* reporter =
      activePressReporterView_.expired() ? nullptr : activePressReporter_;
  activePressReporter_ = nullptr;
  activePressReporterView_.reset();
  if (reporter) reporter->pressBoundaryDidEnd(cutoffTimestamp);
}

std::optional<ui::Event> CQTrackingView::handleLocalMouseMonitorEvent(
    const ui::Event& event, CQInputEventOrigin origin, bool allowsSecondaryClickInterception,
    bool defersDuringViewportInteraction) {
  if (!inputEventAdmission.admits(origin)) return event;
  return withCurrentMouseTrackingEvent(event, [&] {
    return handleMouseDownMonitorEvent(event, allowsSecondaryClickInterception,
                                       defersDuringViewportInteraction);
  });
}

bool CQTrackingView::mouseDownCanMoveWindow() const {
  if (isUserInteractionEnabled()) return false;
  return isMouseDownAllowedToMoveWindow;
}

} // namespace zentact
