#include "CorvaneAppKit/Tooltips/CQTooltipView.h"

#include "CorvaneAppKit/Tracking/KitTimer.h"

#include "ui/animation/AnimationContext.h"
#include "ui/animation/ViewAnimator.h"
#include "ui/containers/VisualEffectView.h"
#include "ui/layout/ConstraintBuilder.h"
#include "ui/window/Window.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/NotificationCenter.h"

#include <cmath>

namespace zentact {

namespace {

constexpr double kFollowInterval = 0.005;
constexpr double kHostMargin = 5;

bool isFinitePoint(const QPointF& p) {
  return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

std::shared_ptr<AppKitInputEnvironment> sharedTooltipInputEnvironment() {
  static const auto environment = std::make_shared<NativeAppKitInputEnvironment>();
  return environment;
}

CQTooltipView::CQTooltipView(const QRectF& frame)
    : CQRoundedView(frame), input_(sharedTooltipInputEnvironment()) {
  setUpTooltipView();
}

CQTooltipView::~CQTooltipView() {
  stopPositionTimer();
}

void CQTooltipView::setUpTooltipView() {
  setCornerRadius(4);
  layer()->setCornerRadius(4);
  layer()->setMasksToBounds(true);
  setAlphaValue(0);
  layer()->setZPosition(zPosition_);
  setContentHuggingPriority(1000, ui::LayoutOrientation::horizontal);
  setContentHuggingPriority(1000, ui::LayoutOrientation::vertical);
  widthAnchor().constraintGreaterThanOrEqualToConstant(10)->setActive(true);
  heightAnchor().constraintGreaterThanOrEqualToConstant(10)->setActive(true);

  auto effect = std::make_shared<ui::VisualEffectView>();
  addSubview(effect);
  ui::ConstraintBuilder::pinEdges(effect.get());
  effect->setContentCompressionResistancePriority(1000, ui::LayoutOrientation::horizontal);
  effect->setContentCompressionResistancePriority(1000, ui::LayoutOrientation::vertical);
  effect->setBlendingMode(ui::VisualEffectView::BlendingMode::withinWindow);
  effect->setMaterial(ui::VisualEffectView::Material::hudWindow);
  effect->setAppearance(ui::Appearance::dark());

  contentView_ = std::make_shared<ui::StackView>();
  contentView_->setOrientation(ui::LayoutOrientation::vertical);
  contentView_->setHuggingPriority(1000, ui::LayoutOrientation::horizontal);
  contentView_->setHuggingPriority(1000, ui::LayoutOrientation::vertical);
  effect->addSubview(contentView_);
  ui::ConstraintBuilder::pinEdges(
      contentView_.get(), nullptr,
      {kContentEdgeInset, kContentEdgeInset, kContentEdgeInset, kContentEdgeInset});

  standardContentStackView_ = std::make_shared<ui::StackView>();
  standardContentStackView_->setOrientation(ui::LayoutOrientation::horizontal);
  standardContentStackView_->setSpacing(4);
  standardContentStackView_->setAlignment(ui::LayoutAttribute::centerY);
  standardContentStackView_->setHuggingPriority(1000, ui::LayoutOrientation::horizontal);
  standardContentStackView_->setHuggingPriority(1000, ui::LayoutOrientation::vertical);

  progressView_ = std::make_shared<CQRoundedPieProgressView>(QRectF(0, 0, 18, 18));
  ui::ConstraintBuilder::size(progressView_.get(), QSizeF(18, 18));
  progressView_->setProgressColor(Qt::white);
  progressView_->setHidden(true);
  titleView_ = std::make_shared<CQLabel>();
  titleView_->setTextColor(Qt::white);
  titleView_->setContentCompressionResistancePriority(1000, ui::LayoutOrientation::horizontal);
  titleView_->setContentCompressionResistancePriority(1000, ui::LayoutOrientation::vertical);
  titleView_->setContentHuggingPriority(750, ui::LayoutOrientation::horizontal);
  titleView_->setContentHuggingPriority(1000, ui::LayoutOrientation::vertical);
  standardContentStackView_->addArrangedSubview(progressView_);
  standardContentStackView_->addArrangedSubview(titleView_);
}

void CQTooltipView::setZPosition(double z) {
  zPosition_ = z;
  layer()->setZPosition(z);
}

void CQTooltipView::setAutoFollowCursor(bool follow) {
  autoFollowCursor_ = follow;
  if (follow && isShowing_)
    startPositionTimer();
  else
    stopPositionTimer();
}

bool CQTooltipView::isFollowTimerRunning() const {
  return positionUpdateTimer_ && positionUpdateTimer_->isValid();
}

void CQTooltipView::animateAlpha(double alpha, double duration, const TimingFunction& timing,
                                 std::function<void()> completion) {
  ui::AnimationContext::runAnimationGroup(
      [&](ui::AnimationContext& context) {
        context.setDuration(duration);
        context.setTimingFunction(timing);
        animator().setAlphaValue(alpha);
      },
      std::move(completion));
}

void CQTooltipView::sizeToContent() {
  layoutSubtreeIfNeeded();
  const QSizeF size = fittingSize();
  if (size.width() > 0 && size.height() > 0) setFrameSize(size);
  layoutSubtreeIfNeeded();
}

void CQTooltipView::show(const CQTooltipStyleRef& style, double duration) {
  if (auto titled = std::dynamic_pointer_cast<const CQTitledTooltipStyle>(style);
      titled && titled->isEmpty()) {
    hide(duration);
    return;
  }
  if (!style) return;
  const bool wasShowing = isShowing_;
  isShowing_ = true;
  ++visibilityGeneration_;
  currentStyle_ = style;
  style->configure(*this);
  sizeToContent();
  if (wasShowing) {
    setAlphaValue(1);
  } else {
    setAlphaValue(0);
    if (duration > 0)
      animateAlpha(1, duration, TimingFunction::easeOut());
    else
      setAlphaValue(1);
  }
  if (autoFollowCursor_) {
    lastMouseViewLocation_.reset();
    startPositionTimer();
    followPointer();
  } else {
    stopPositionTimer();
    updatePosition(input_ ? input_->currentEvent() : std::nullopt, 0);
  }
}

void CQTooltipView::resetProgressAndStyle() {
  if (progressView_) progressView_->setProgress(0, false);
  currentStyle_.reset();
}

void CQTooltipView::hide(double duration) {
  if (!isShowing_) return;
  isShowing_ = false;
  const int generation = ++visibilityGeneration_;
  stopPositionTimer();
  lastMouseViewLocation_.reset();
  if (duration > 0) {
    std::weak_ptr<ui::View> weak = weak_from_this();
    animateAlpha(0, duration, TimingFunction::easeIn(), [weak, generation] {
      auto self = std::static_pointer_cast<CQTooltipView>(weak.lock());
      if (!self || self->isShowing_ || self->visibilityGeneration_ != generation) return;
      self->resetProgressAndStyle();
    });
  } else {
    setAlphaValue(0);
    resetProgressAndStyle();
  }
}

void CQTooltipView::updateProgress(double progress) {
  if (!currentStyle_ || !currentStyle_->supportsProgress() || !progressView_) return;
  if (progressView_->isHidden()) progressView_->setHidden(false);
  progressView_->setProgress(std::round(progress * 100), true);
}

void CQTooltipView::updatePosition(double duration) {
  updatePosition(input_ ? input_->currentEvent() : std::nullopt, duration);
}

void CQTooltipView::updatePosition(const std::optional<ui::Event>& event, double duration) {
  if (!superview() || !window()) return;
  const QPointF point = event && event->window == window()
                            ? event->locationInWindow
                            : (input_ ? input_->mouseLocation(*window()) : QPointF());
  placeTooltip(point, duration);
}

void CQTooltipView::updatePositionAtWindowPoint(const QPointF& point, double duration) {
  if (!superview() || !isFinitePoint(point)) return;
  placeTooltip(point, duration);
}

void CQTooltipView::placeTooltip(const QPointF& windowPoint, double duration) {
  ui::View* host = superview();
  if (!host) return;
  const QPointF offset =
      currentStyle_ ? currentStyle_->cursorOffset() : CQTooltipStyleProtocol::kDefaultCursorOffset;
  const QPointF p = host->convertPointFrom(windowPoint, nullptr);
  if (!isFinitePoint(p)) return;
  const QPointF origin = clampedOrigin(p + offset, *host);
  if (!isFinitePoint(origin)) return;
  if (duration > 0) {
    ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
      context.setDuration(duration);
      animator().setFrameOrigin(origin);
    });
  } else {
    setFrameOrigin(origin);
  }
  updateVisibility(host->bounds().contains(p));
}

QPointF CQTooltipView::clampedOrigin(const QPointF& origin, const ui::View& superview) const {
  const double w = frame().width();
  const double h = frame().height();
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return origin;
  const QRectF b = superview.bounds();
  double x = origin.x();
  double y = origin.y();
  if (x + w > b.right() - kHostMargin) x = b.right() - w - kHostMargin;
  if (x < b.left() + kHostMargin) x = b.left() + kHostMargin;
  if (y + h > b.bottom() - kHostMargin) y = b.bottom() - h - kHostMargin;
  if (y < b.top() + kHostMargin) y = b.top() + kHostMargin;
  return {x, y};
}

void CQTooltipView::updateVisibility(bool pointerInside) {
  if (pointerInside && alphaValue() < 1)
    animateAlpha(1, 0.05, TimingFunction::easeOut());
  else if (!pointerInside && alphaValue() > 0)
    animateAlpha(0, 0.1, TimingFunction::easeIn());
}

void CQTooltipView::startPositionTimer() {
  stopPositionTimer();
  std::weak_ptr<ui::View> weak = weak_from_this();
  positionUpdateTimer_ = KitTimer::scheduled(kFollowInterval, true, [weak] {
    if (auto self = std::static_pointer_cast<CQTooltipView>(weak.lock())) self->followPointer();
  });
}

void CQTooltipView::stopPositionTimer() {
  if (positionUpdateTimer_) positionUpdateTimer_->invalidate();
  positionUpdateTimer_.reset();
}

void CQTooltipView::followPointer() {
  if (!isShowing_ || !autoFollowCursor_ || !superview() || !window() || !currentStyle_ || !input_)
    return;
  if (!input_->isKeyWindow(*window())) return;
  ui::View* host = superview();
  const QPointF location = host->convertPointFrom(input_->mouseLocation(*window()), nullptr);
  if (lastMouseViewLocation_ && *lastMouseViewLocation_ == location) return;
  lastMouseViewLocation_ = location;
  const QPointF proposed = location + currentStyle_->cursorOffset();
  if (!isFinitePoint(proposed)) return;
  const QPointF origin = clampedOrigin(proposed, *host);
  if (!isFinitePoint(origin)) return;
  setFrameOrigin(origin);
  updateVisibility(host->bounds().contains(location));
}

void CQTooltipView::clearContent() {
  if (titleView_) titleView_->setStringValue(QString());
  if (progressView_) progressView_->setHidden(true);
  if (contentView_) {
    const auto subviews = contentView_->subviews();
    for (const auto& view : subviews) view->removeFromSuperview();
  }
}

void CQTooltipView::prepareStandardContent() {
  if (!standardContentStackView_ || !contentView_) return;
  const auto subviews = contentView_->subviews();
  for (const auto& view : subviews)
    if (view != standardContentStackView_) view->removeFromSuperview();
  if (standardContentStackView_->superview() != contentView_.get()) {
    contentView_->addSubview(standardContentStackView_);
    ui::ConstraintBuilder::pinEdges(standardContentStackView_.get());
  }
  titleView_->setStringValue(QString());
  progressView_->setHidden(true);
}

void CQTooltipView::configureStandardText(const QString& text, const QFont& font,
                                          bool usesSingleLineMode, int maximumNumberOfLines,
                                          attributed::TextAlignment alignment,
                                          ui::LineBreakMode lineBreakMode) {
  prepareStandardContent();
  titleView_->setFont(font);
  titleView_->setUsesSingleLineMode(usesSingleLineMode);
  titleView_->setMaximumNumberOfLines(maximumNumberOfLines);
  titleView_->setAlignment(alignment);
  titleView_->setLineBreakMode(lineBreakMode);
  titleView_->setStringValue(text);
}

void CQTooltipView::addCustomContent(std::shared_ptr<ui::View> view) {
  if (!contentView_ || !view) return;
  const auto subviews = contentView_->subviews();
  for (const auto& subview : subviews) subview->removeFromSuperview();
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  contentView_->addSubview(view);
  ui::ConstraintBuilder::pinEdges(view.get());
}

ui::View* CQTooltipView::hitTest(const QPointF&) {
  return nullptr;
}

void CQTooltipView::viewWillMoveToWindow(ui::Window* newWindow) {
  CQRoundedView::viewWillMoveToWindow(newWindow);
  if (newWindow == window() || !window()) return;
  hide(0);
  stopPositionTimer();
  windowObserver_ = {};
  observedWindow_ = nullptr;
}

void CQTooltipView::viewDidMoveToWindow() {
  CQRoundedView::viewDidMoveToWindow();
  installWindowObserver();
}

void CQTooltipView::viewWillMoveToSuperview(ui::View* newSuperview) {
  CQRoundedView::viewWillMoveToSuperview(newSuperview);
  if (newSuperview) return;
  hide(0);
  stopPositionTimer();
}

void CQTooltipView::installWindowObserver() {
  if (observedWindow_ || !window()) return;
  observedWindow_ = window();
  std::weak_ptr<ui::View> weak = weak_from_this();
  windowObserver_ = basis::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("NSWindowDidResignKeyNotification"), observedWindow_,
      basis::DispatchQueue::main(), [weak](const basis::Notification&) {
        auto self = std::static_pointer_cast<CQTooltipView>(weak.lock());
        if (!self) return;
        if (self->windowResignHideHandler)
          self->windowResignHideHandler(*self);
        else
          self->hide(0.1);
      });
}

} // namespace zentact
