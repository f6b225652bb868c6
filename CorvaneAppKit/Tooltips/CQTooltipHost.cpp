#include "CorvaneAppKit/Tooltips/CQTooltipHost.h"

#include "CorvaneAppKit/Tooltips/CQTooltipManager.h"
#include "CorvaneAppKit/Tracking/KitTimer.h"

#include "basis/dispatch/DispatchQueue.h"
#include "ui/events/EventMonitor.h"
#include "ui/layout/ConstraintBuilder.h"
#include "ui/window/Window.h"

#include <cmath>

namespace zentact {

namespace {
constexpr double kDuration = 0.2;
constexpr double kTitledMaximumWidth = 260;
constexpr unsigned long long kDismissalMask =
    (1ull << int(ui::Event::Type::leftMouseDown)) | (1ull << int(ui::Event::Type::rightMouseDown)) |
    (1ull << int(ui::Event::Type::otherMouseDown)) | (1ull << int(ui::Event::Type::scrollWheel));
} // namespace

CQTooltipHostingView::CQTooltipHostingView()
    : input_(sharedTooltipInputEnvironment()), content_(CQTooltipContent::makeMessage({})) {}

CQTooltipHostingView::~CQTooltipHostingView() {
  if (dwellTimer_) dwellTimer_->invalidate();
  if (dismissalMonitor_)
    dismissalMonitor_->environment->removeLocalMonitor(dismissalMonitor_->token);
}

void CQTooltipHostingView::setInputEnvironment(std::shared_ptr<AppKitInputEnvironment> input) {
  input_ = std::move(input);
}

std::optional<QString> CQTooltipHostingView::accessibilityHint() const {
  if (content_.kind == CQTooltipContent::Kind::titled && !content_.detail.isEmpty())
    return content_.detail;
  return std::nullopt;
}

bool CQTooltipHostingView::hasPendingDwellTimer() const {
  return dwellTimer_ && dwellTimer_->isValid();
}

bool CQTooltipHostingView::managerShowsForThisView() const {
  return CQTooltipManager::shared().isShowing(this);
}

void CQTooltipHostingView::updateTrackingAreas() {
  ui::View::updateTrackingAreas();
  if (trackingArea_) removeTrackingArea(trackingArea_.get());
  trackingArea_ = std::make_shared<ui::TrackingArea>(
      bounds(), ui::TrackingArea::kMouseEnteredAndExited | ui::TrackingArea::kActiveInActiveApp);
  std::weak_ptr<ui::View> weak = weak_from_this();
  const auto self = [weak] { return std::static_pointer_cast<CQTooltipHostingView>(weak.lock()); };
  trackingArea_->mouseEntered = [self](const ui::Event& e) {
    if (auto view = self()) view->mouseEntered(e);
  };
  trackingArea_->mouseExited = [self](const ui::Event& e) {
    if (auto view = self()) view->mouseExited(e);
  };
  addTrackingArea(trackingArea_);
}

void CQTooltipHostingView::mouseEntered(const ui::Event&) {
  isPointerInside_ = true;
  scheduleTooltip();
}

void CQTooltipHostingView::mouseExited(const ui::Event&) {
  isPointerInside_ = false;
  cancelDwellTimer();
  hideTooltip();
}

void CQTooltipHostingView::scheduleTooltip() {
  cancelDwellTimer();
  if (content_.isEmpty() || !isHostWindowActive_) return;
  const double d = delay_.value_or(CQTooltipManager::systemInitialTooltipDelay());
  if (!std::isfinite(d)) return;
  if (d <= 0) {
    presentTooltip();
    return;
  }
  const int generation = ++dwellGeneration_;
  std::weak_ptr<ui::View> weak = weak_from_this();
  dwellTimer_ = KitTimer::scheduled(d, false, [weak, generation] {
    // The firing runs after the timer's own call returns, so the timer may be dropped.
    basis::DispatchQueue::main().async([weak, generation] {
      auto self = std::static_pointer_cast<CQTooltipHostingView>(weak.lock());
      if (!self || self->dwellGeneration_ != generation) return;
      const bool show =
          self->isPointerInside_ && self->isHostWindowActive_ && !self->content_.isEmpty();
      self->cancelDwellTimer();
      if (show) self->presentTooltip();
    });
  });
  updateDismissalMonitor();
}

void CQTooltipHostingView::cancelDwellTimer() {
  ++dwellGeneration_;
  if (dwellTimer_) dwellTimer_->invalidate();
  dwellTimer_.reset();
  updateDismissalMonitor();
}

void CQTooltipHostingView::hideTooltip() {
  CQTooltipManager::shared().hide(this, kDuration);
  displayedHost_.reset();
  displayedContent_.reset();
  displayedOffset_.reset();
  displayedPlacement_.reset();
  displayedAnchorWindowPoint_.reset();
  updateDismissalMonitor();
}

ui::View* CQTooltipHostingView::tooltipHostView() const {
  if (ui::Window* w = window()) {
    if (ui::View* content = w->contentView()) {
      if (content->superview()) return content->superview();
      return content;
    }
  }
  return superview();
}

void CQTooltipHostingView::presentTooltip() {
  if (content_.isEmpty() || !isHostWindowActive_) return;
  ui::View* host = tooltipHostView();
  if (!host) return;
  QPointF offset;
  bool follows = true;
  std::optional<QPointF> anchorPoint;
  CQTooltipResolvedPlacement side = CQTooltipResolvedPlacement::cursor;
  if (placement_.kind == CQTooltipPlacement::Kind::cursor) {
    offset = placement_.offset.value_or(defaultCursorTooltipOffset(content_, host->isFlipped()));
  } else {
    const auto resolution = resolveAnchoredPlacement(placement_, content_, *this, *host);
    if (!resolution) return;
    offset = resolution->offset;
    follows = false;
    side = resolution->placement;
    anchorPoint = resolution->anchorWindowPoint;
  }
  CQTooltipManager& manager = CQTooltipManager::shared();
  if (managerShowsForThisView() && displayedHost_.lock().get() == host &&
      displayedContent_ == content_ && displayedOffset_ == offset && displayedPlacement_ == side &&
      displayedAnchorWindowPoint_ == anchorPoint) {
    updateDismissalMonitor();
    return;
  }
  if (!manager.isConfigured(*host)) manager.setup(*host);
  CQTooltipStyleRef style;
  if (content_.kind == CQTooltipContent::Kind::titled)
    style = std::make_shared<CQTitledTooltipStyle>(content_.title, content_.detail,
                                                   kTitledMaximumWidth, offset);
  else
    style = CQTooltipStyle::message(content_.message, std::nullopt, offset);
  if (!manager.show(style, this, kDuration, follows)) return;
  // The bubble reads the pointer through this host's environment.
  if (CQTooltipView* view = manager.tooltipView()) view->setInputEnvironment(input_);
  if (anchorPoint) manager.updateTooltipPositionAtWindowPoint(this, *anchorPoint, 0);
  displayedHost_ = host->weak_from_this();
  displayedContent_ = content_;
  displayedOffset_ = offset;
  displayedPlacement_ = side;
  displayedAnchorWindowPoint_ = anchorPoint;
  updateDismissalMonitor();
}

void CQTooltipHostingView::update(const CQTooltipContent& content,
                                  const CQTooltipPlacement& placement,
                                  std::optional<double> delay) {
  const bool wasEmpty = content_.isEmpty();
  content_ = content;
  placement_ = placement;
  delay_ = delay;
  if (content.isEmpty()) {
    cancelDwellTimer();
    hideTooltip();
  } else if (managerShowsForThisView()) {
    presentTooltip();
  } else if (hasPendingDwellTimer()) {
    updateDismissalMonitor();
  } else if (wasEmpty && isPointerInside_) {
    scheduleTooltip();
  }
}

void CQTooltipHostingView::updateDismissalMonitor() {
  const bool wanted = hasPendingDwellTimer() || managerShowsForThisView();
  if (!wanted) {
    if (dismissalMonitor_) {
      dismissalMonitor_->environment->removeLocalMonitor(dismissalMonitor_->token);
      dismissalMonitor_.reset();
    }
    return;
  }
  if (dismissalMonitor_ || !input_) return;
  std::weak_ptr<ui::View> weak = weak_from_this();
  const auto token = input_->addLocalMonitor(kDismissalMask, [weak](const ui::Event& event) {
    if (auto self = std::static_pointer_cast<CQTooltipHostingView>(weak.lock())) {
      self->cancelDwellTimer();
      self->hideTooltip();
    }
    return std::optional<ui::Event>(event);
  });
  if (token) dismissalMonitor_ = Monitor{input_, *token};
}

void CQTooltipHostingView::removeWindowObservers() {
  windowObservation_ = {};
}

void CQTooltipHostingView::viewWillMoveToWindow(ui::Window* newWindow) {
  isPointerInside_ = false;
  cancelDwellTimer();
  hideTooltip();
  removeWindowObservers();
  ui::View::viewWillMoveToWindow(newWindow);
}

void CQTooltipHostingView::viewWillMoveToSuperview(ui::View* newSuperview) {
  if (!newSuperview) {
    isPointerInside_ = false;
    cancelDwellTimer();
    hideTooltip();
    removeWindowObservers();
  }
  ui::View::viewWillMoveToSuperview(newSuperview);
}

void CQTooltipHostingView::viewDidMoveToWindow() {
  ui::View::viewDidMoveToWindow();
  ui::Window* w = window();
  isHostWindowActive_ = !w || !input_ || input_->isKeyWindow(*w);
  removeWindowObservers();
  if (!w) return;
  windowObservation_ = observeKeyWindow<CQTooltipHostingView>(
      *this, *w,
      [](CQTooltipHostingView& view) {
        view.isHostWindowActive_ = false;
        view.isPointerInside_ = false;
        view.cancelDwellTimer();
        view.hideTooltip();
      },
      [](CQTooltipHostingView& view) { view.isHostWindowActive_ = true; });
}

std::shared_ptr<CQTooltipHostingView> cqTooltip(ui::View& view, const CQTooltipContent& content,
                                                const CQTooltipPlacement& placement,
                                                std::optional<double> delay) {
  auto host = std::make_shared<CQTooltipHostingView>();
  host->update(content, placement, delay);
  if (ui::View* superview = view.superview()) {
    superview->addSubview(host, ui::View::Ordering::below, &view);
    ui::ConstraintBuilder::pin(host.get(), ui::LayoutAttribute::top, &view,
                               ui::LayoutAttribute::top);
    ui::ConstraintBuilder::pin(host.get(), ui::LayoutAttribute::bottom, &view,
                               ui::LayoutAttribute::bottom);
    ui::ConstraintBuilder::pin(host.get(), ui::LayoutAttribute::leading, &view,
                               ui::LayoutAttribute::leading);
    ui::ConstraintBuilder::pin(host.get(), ui::LayoutAttribute::trailing, &view,
                               ui::LayoutAttribute::trailing);
  }
  return host;
}

} // namespace zentact
