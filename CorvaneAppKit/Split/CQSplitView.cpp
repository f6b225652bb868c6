#include "CorvaneAppKit/Split/CQSplitView.h"

#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/NotificationCenter.h"
#include "ui/layout/ConstraintBuilder.h"
#include "ui/layout/LayoutConstraint.h"
#include "ui/window/Window.h"

#include <cmath>

namespace zentact {

namespace {

constexpr double kCollapseFraction = 0.3;

// Halves away from zero, as every stored offset is written.
double roundedToOneDecimal(double value) {
  return std::round(value * 10) / 10;
}

std::shared_ptr<CQSplitView::SplitPanelConfiguration> defaultConfiguration() {
  return std::make_shared<CQSplitView::SplitPanelConfiguration>(std::make_shared<ui::View>(), 80,
                                                                std::nullopt, 100);
}

// Stores the constraint under its key at the priority, replacing an entry of that key.
void put(CQSplitView::Constraints& dictionary, const QString& key,
         std::shared_ptr<ui::LayoutConstraint> constraint, float priority) {
  constraint->setPriority(priority);
  dictionary[key] = std::move(constraint);
}

double constantOf(const CQSplitView::Constraints& constraints, const QString& key) {
  const auto it = constraints.find(key);
  return it == constraints.end() ? 0 : it->second->constant();
}

} // namespace

CQSplitView::CQSplitView(const QRectF& frame)
    : CQBaseCustomView(frame),
      draggingBehavior(std::make_shared<CollapsingSplitViewStandardDraggingBehavior>()),
      firstContainer_(std::make_shared<ui::View>()),
      centerContainer_(std::make_shared<CQBaseCustomView>()),
      secondContainer_(std::make_shared<ui::View>()),
      firstDragBar_(std::make_shared<CQTrackingView>()),
      firstHandleContainer_(std::make_shared<ui::View>()),
      firstDragHandle_(std::make_shared<CQTrackingView>()),
      firstConfig_(defaultConfiguration()),
      centerConfig_(defaultConfiguration()),
      firstGuide_(std::make_shared<ui::LayoutGuide>()),
      centerGuide_(std::make_shared<ui::LayoutGuide>()),
      secondGuide_(std::make_shared<ui::LayoutGuide>()) {}

CQSplitView::~CQSplitView() = default;

// --- building

void CQSplitView::constructView() {
  setAccessibilityRole(QStringLiteral("AXSplitGroup"));
  setWantsLayer(true);
  centerContainer_->setAllowClickThrough(false);
  centerContainer_->setBackgroundIsOpaque(true);
  centerContainer_->setNeedsDisplay(true);
  firstContainer_->addLayoutGuide(firstGuide_);
  centerContainer_->addLayoutGuide(centerGuide_);
  secondContainer_->addLayoutGuide(secondGuide_);
  rebuildConstraints();
  installPaneView(SplitViewDragHandle::first);
  installCenterView();
  installPaneView(SplitViewDragHandle::second);
  // The window it has now; any window's when it has none yet.
  const ui::Window* w = window();
  liveResizeObserver_ = basis::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("NSWindowDidEndLiveResizeNotification"), static_cast<const void*>(w),
      [this](const basis::Notification&) { windowEndedLiveResizing(); });
  loadRestorableState();
}

void CQSplitView::installPaneView(SplitViewDragHandle side) {
  const PanelConfigurationRef& config =
      side == SplitViewDragHandle::first ? firstConfig_ : secondConfig_;
  if (!config) return;
  ui::View& container = getEffectivePanelContainer(side);
  container.addSubview(config->view);
  ui::ConstraintBuilder::pinEdges(config->view.get());
  if (side == SplitViewDragHandle::second) setUpSecondDragHandle();
}

void CQSplitView::installCenterView() {
  centerContainer_->addSubview(centerConfig_->view);
  ui::ConstraintBuilder::pinEdges(centerConfig_->view.get());
}

void CQSplitView::setPriority(Constraints& constraints, const QString& key, float priority) {
  if (auto it = constraints.find(key); it != constraints.end()) it->second->setPriority(priority);
}

void CQSplitView::rebuildConstraints() {
  const std::pair<ui::View*, Constraints*> containers[] = {
      {firstContainer_.get(), &firstConstraints_},
      {centerContainer_.get(), &centerConstraints_},
      {secondContainer_.get(), &secondConstraints_}};
  for (const auto& [container, constraints] : containers)
    for (auto& [key, constraint] : *constraints) constraint->setActive(false);
  firstContainer_->removeLayoutGuide(firstGuide_.get());
  centerContainer_->removeLayoutGuide(centerGuide_.get());
  secondContainer_->removeLayoutGuide(secondGuide_.get());
  const std::pair<ui::View*, std::shared_ptr<ui::LayoutGuide>> guides[] = {
      {firstContainer_.get(), firstGuide_},
      {centerContainer_.get(), centerGuide_},
      {secondContainer_.get(), secondGuide_}};
  for (const auto& [container, guide] : guides) {
    container->addLayoutGuide(guide);
    for (const auto& c : {guide->topAnchor().constraintEqualTo(container->topAnchor()),
                          guide->bottomAnchor().constraintEqualTo(container->bottomAnchor()),
                          guide->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
                          guide->trailingAnchor().constraintEqualTo(container->trailingAnchor())})
      c->setActive(true);
  }
  for (ui::View* container : {firstContainer_.get(), static_cast<ui::View*>(centerContainer_.get()),
                              secondContainer_.get()})
    container->removeFromSuperview();
  const auto order = firstPanelCollapsesCenter_
                         ? std::vector<std::shared_ptr<ui::View>>{centerContainer_, firstContainer_,
                                                                  secondContainer_}
                         : std::vector<std::shared_ptr<ui::View>>{firstContainer_, centerContainer_,
                                                                  secondContainer_};
  for (const auto& container : order) {
    container->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Below the bars and handles, which lie above the panes.
    addSubview(container, Ordering::below, nullptr);
  }
  // The order from back to front, each above the one before.
  for (const auto& container : order) addSubview(container, Ordering::above, nullptr);
  firstConstraints_.erase(QStringLiteral("fixedSize"));
  secondConstraints_.erase(QStringLiteral("fixedSize"));
  if (arrangement_ == ui::LayoutOrientation::vertical)
    buildVerticalConstraints();
  else
    buildHorizontalConstraints();
  for (Constraints* constraints : {&firstConstraints_, &centerConstraints_, &secondConstraints_})
    for (auto& [key, constraint] : *constraints) constraint->setActive(true);
  setUpFirstDragHandle();
  setCenterViewEffectiveLeadingConstraintOffset(firstConfig_->currentSize);
  if (secondConfig_) setCenterViewEffectiveTrailingConstraintOffset(secondConfig_->currentSize);
  setUpSecondDragHandle();
}

void CQSplitView::buildVerticalConstraints() {
  ui::View& first = *firstContainer_;
  ui::View& center = *centerContainer_;
  ui::View& second = *secondContainer_;
  const double secondMin = secondConfig_ ? secondConfig_->minSize : 0;
  const double secondCurrent = secondConfig_ ? secondConfig_->currentSize : 0;
  put(firstConstraints_, QStringLiteral("top"), first.topAnchor().constraintEqualTo(topAnchor()),
      1000);
  put(firstConstraints_, QStringLiteral("leading"),
      first.leadingAnchor().constraintEqualTo(leadingAnchor()), 1000);
  put(firstConstraints_, QStringLiteral("trailing"),
      first.trailingAnchor().constraintEqualTo(trailingAnchor()), 1000);
  put(firstConstraints_, QStringLiteral("bottom==center.top"),
      first.bottomAnchor().constraintEqualTo(center.topAnchor()), 251);
  put(firstConstraints_, QStringLiteral("minSize"),
      first.heightAnchor().constraintGreaterThanOrEqualToConstant(firstConfig_->minSize), 1000);
  if (firstConfig_->maxSize)
    put(firstConstraints_, QStringLiteral("maxSize"),
        first.heightAnchor().constraintLessThanOrEqualToConstant(*firstConfig_->maxSize), 1000);

  put(centerConstraints_, QStringLiteral("leading"),
      center.leadingAnchor().constraintEqualTo(leadingAnchor()), 1000);
  put(centerConstraints_, QStringLiteral("trailing"),
      center.trailingAnchor().constraintEqualTo(trailingAnchor()), 1000);
  if (ui::Window* w = window())
    put(centerConstraints_, QStringLiteral("top>=contentLayoutGuide"),
        center.topAnchor().constraintGreaterThanOrEqualTo(w->contentLayoutGuide()->topAnchor()),
        1000);
  put(centerConstraints_, QStringLiteral("pos>=firstView.minSize"),
      center.topAnchor().constraintGreaterThanOrEqualTo(topAnchor(), firstConfig_->minSize), 501);
  if (firstConfig_->maxSize)
    put(centerConstraints_, QStringLiteral("top<=firstView.maxSize"),
        center.topAnchor().constraintLessThanOrEqualTo(topAnchor(), *firstConfig_->maxSize), 1000);
  put(centerConstraints_, QStringLiteral("top"),
      center.topAnchor().constraintEqualTo(topAnchor(), firstConfig_->currentSize), 491);
  put(centerConstraints_, QStringLiteral("bottom"),
      center.bottomAnchor().constraintEqualTo(bottomAnchor(), -secondCurrent), 491);
  put(centerConstraints_, QStringLiteral("bottom<=0"),
      center.bottomAnchor().constraintLessThanOrEqualTo(bottomAnchor()), 1000);
  put(centerConstraints_, QStringLiteral("pos<=secondView.minSize"),
      center.bottomAnchor().constraintLessThanOrEqualTo(bottomAnchor(), -secondMin), 501);
  put(centerConstraints_, QStringLiteral("minSize"),
      center.heightAnchor().constraintGreaterThanOrEqualToConstant(centerConfig_->minSize), 1000);
  if (centerConfig_->maxSize)
    put(centerConstraints_, QStringLiteral("maxSize"),
        center.heightAnchor().constraintLessThanOrEqualToConstant(*centerConfig_->maxSize), 1000);

  put(secondConstraints_, QStringLiteral("leading"),
      second.leadingAnchor().constraintEqualTo(leadingAnchor()), 1000);
  put(secondConstraints_, QStringLiteral("trailing"),
      second.trailingAnchor().constraintEqualTo(trailingAnchor()), 1000);
  put(secondConstraints_, QStringLiteral("bottom"),
      second.bottomAnchor().constraintEqualTo(bottomAnchor()), 1000);
  put(secondConstraints_, QStringLiteral("top==center.bottom"),
      second.topAnchor().constraintEqualTo(center.bottomAnchor()), 250);
  put(secondConstraints_, QStringLiteral("minSize"),
      second.heightAnchor().constraintGreaterThanOrEqualToConstant(secondMin), 1000);
  if (secondConfig_ && secondConfig_->maxSize)
    put(secondConstraints_, QStringLiteral("maxSize"),
        second.heightAnchor().constraintLessThanOrEqualToConstant(*secondConfig_->maxSize), 1000);
}

void CQSplitView::buildHorizontalConstraints() {
  ui::View& first = *firstContainer_;
  ui::View& center = *centerContainer_;
  ui::View& second = *secondContainer_;
  const double secondMin = secondConfig_ ? secondConfig_->minSize : 0;
  const double secondCurrent = secondConfig_ ? secondConfig_->currentSize : 0;
  put(firstConstraints_, QStringLiteral("top"), first.topAnchor().constraintEqualTo(topAnchor()),
      1000);
  put(firstConstraints_, QStringLiteral("leading"),
      first.leadingAnchor().constraintEqualTo(leadingAnchor()), 1000);
  put(firstConstraints_, QStringLiteral("bottom"),
      first.bottomAnchor().constraintEqualTo(bottomAnchor()), 1000);
  put(firstConstraints_, QStringLiteral("trailing==center.leading"),
      first.trailingAnchor().constraintEqualTo(center.leadingAnchor()), 251);
  put(firstConstraints_, QStringLiteral("minSize"),
      first.widthAnchor().constraintGreaterThanOrEqualToConstant(firstConfig_->minSize), 1000);
  if (firstConfig_->maxSize)
    put(firstConstraints_, QStringLiteral("maxSize"),
        first.widthAnchor().constraintLessThanOrEqualToConstant(*firstConfig_->maxSize), 1000);

  put(centerConstraints_, QStringLiteral("top"), center.topAnchor().constraintEqualTo(topAnchor()),
      1000);
  put(centerConstraints_, QStringLiteral("leading>=0"),
      center.leadingAnchor().constraintGreaterThanOrEqualTo(leadingAnchor()), 1000);
  put(centerConstraints_, QStringLiteral("pos>=firstView.minSize"),
      center.leadingAnchor().constraintGreaterThanOrEqualTo(leadingAnchor(), firstConfig_->minSize),
      501);
  if (firstConfig_->maxSize)
    put(centerConstraints_, QStringLiteral("leading<=firstView.maxSize"),
        center.leadingAnchor().constraintLessThanOrEqualTo(leadingAnchor(), *firstConfig_->maxSize),
        1000);
  put(centerConstraints_, QStringLiteral("leading"),
      center.leadingAnchor().constraintEqualTo(leadingAnchor(), firstConfig_->currentSize), 491);
  put(centerConstraints_, QStringLiteral("bottom"),
      center.bottomAnchor().constraintEqualTo(bottomAnchor()), 1000);
  put(centerConstraints_, QStringLiteral("trailing"),
      center.trailingAnchor().constraintEqualTo(trailingAnchor(), -secondCurrent), 491);
  put(centerConstraints_, QStringLiteral("trailing<=0"),
      center.trailingAnchor().constraintLessThanOrEqualTo(trailingAnchor()), 1000);
  put(centerConstraints_, QStringLiteral("minSize"),
      center.widthAnchor().constraintGreaterThanOrEqualToConstant(centerConfig_->minSize), 1000);
  put(centerConstraints_, QStringLiteral("pos<=secondView.minSize"),
      center.trailingAnchor().constraintLessThanOrEqualTo(trailingAnchor(), -secondMin), 501);
  if (centerConfig_->maxSize)
    put(centerConstraints_, QStringLiteral("maxSize"),
        center.widthAnchor().constraintLessThanOrEqualToConstant(*centerConfig_->maxSize), 1000);

  put(secondConstraints_, QStringLiteral("top"), second.topAnchor().constraintEqualTo(topAnchor()),
      1000);
  put(secondConstraints_, QStringLiteral("bottom"),
      second.bottomAnchor().constraintEqualTo(bottomAnchor()), 1000);
  put(secondConstraints_, QStringLiteral("trailing"),
      second.trailingAnchor().constraintEqualTo(trailingAnchor()), 1000);
  put(secondConstraints_, QStringLiteral("leading==center.trailing"),
      second.leadingAnchor().constraintEqualTo(center.trailingAnchor()), 250);
  put(secondConstraints_, QStringLiteral("minSize"),
      second.widthAnchor().constraintGreaterThanOrEqualToConstant(secondMin), 1000);
  if (secondConfig_ && secondConfig_->maxSize)
    put(secondConstraints_, QStringLiteral("maxSize"),
        second.widthAnchor().constraintLessThanOrEqualToConstant(*secondConfig_->maxSize), 1000);
}

// --- properties

void CQSplitView::setFirstViewConfiguration(PanelConfigurationRef configuration) {
  if (!configuration) return;
  // The previous view leaves its container with its configuration.
  if (firstConfig_->view->superview() == firstContainer_.get())
    firstConfig_->view->removeFromSuperview();
  firstConfig_ = std::move(configuration);
  if (!hasFinishedCreatingView()) return;
  rebuildConstraints();
  installPaneView(SplitViewDragHandle::first);
  layoutWindowNow();
}

void CQSplitView::setCenterViewConfiguration(PanelConfigurationRef configuration) {
  if (!configuration) return;
  if (centerConfig_->view->superview() == centerContainer_.get())
    centerConfig_->view->removeFromSuperview();
  centerConfig_ = std::move(configuration);
  if (!hasFinishedCreatingView()) return;
  rebuildConstraints();
  installCenterView();
  layoutWindowNow();
}

void CQSplitView::setSecondViewConfiguration(PanelConfigurationRef configuration) {
  if (secondConfig_ && secondConfig_->view->superview() == secondContainer_.get())
    secondConfig_->view->removeFromSuperview();
  secondConfig_ = std::move(configuration);
  if (!hasFinishedCreatingView()) return;
  rebuildConstraints();
  installPaneView(SplitViewDragHandle::second);
  layoutWindowNow();
}

void CQSplitView::setArrangement(ui::LayoutOrientation arrangement) {
  arrangement_ = arrangement;
  if (!hasFinishedCreatingView()) return;
  // The other arrangement's keys go: they would fight the new ones.
  firstConstraints_.clear();
  centerConstraints_.clear();
  secondConstraints_.clear();
  rebuildConstraints();
  if (initialLayoutCall()) layoutWindowNow();
}

void CQSplitView::setFirstPanelCollapsesCenter(bool collapses) {
  firstPanelCollapsesCenter_ = collapses;
  if (!hasFinishedCreatingView()) return;
  rebuildConstraints();
  installPaneView(SplitViewDragHandle::first);
  layoutWindowNow();
}

void CQSplitView::setAlwaysShowFirstDragHandle(bool show) {
  alwaysShowFirstHandle_ = show;
  firstDragHandle_->setNormalAlphaValue(show ? 1 : 0);
}

void CQSplitView::setAlwaysShowSecondDragHandle(bool show) {
  alwaysShowSecondHandle_ = show;
  if (secondDragHandle_) secondDragHandle_->setNormalAlphaValue(show ? 1 : 0);
}

void CQSplitView::layoutWindowNow() {
  if (ui::Window* w = window()) w->layoutIfNeeded();
}

// --- offsets and measurements

double CQSplitView::centerViewEffectiveLeadingConstraintOffset() const {
  return constantOf(centerConstraints_, arrangement_ == ui::LayoutOrientation::vertical
                                            ? QStringLiteral("top")
                                            : QStringLiteral("leading"));
}

double CQSplitView::centerViewEffectiveTrailingConstraintOffset() const {
  return constantOf(centerConstraints_, arrangement_ == ui::LayoutOrientation::vertical
                                            ? QStringLiteral("bottom")
                                            : QStringLiteral("trailing"));
}

void CQSplitView::setCenterViewEffectiveLeadingConstraintOffset(double x) {
  setPriority(centerConstraints_, QStringLiteral("pos>=firstView.minSize"),
              firstConfig_->minSize > x ? 250 : 501);
  const QString key = arrangement_ == ui::LayoutOrientation::vertical ? QStringLiteral("top")
                                                                      : QStringLiteral("leading");
  if (auto it = centerConstraints_.find(key); it != centerConstraints_.end())
    it->second->setConstant(roundedToOneDecimal(x));
  firstContainer_->setHidden(isPanelCollapsed(SplitViewDragHandle::first));
}

void CQSplitView::setCenterViewEffectiveTrailingConstraintOffset(double x) {
  if (!secondConfig_) return;
  setPriority(centerConstraints_, QStringLiteral("pos<=secondView.minSize"),
              secondConfig_->minSize > std::abs(x) ? 250 : 501);
  const QString key = arrangement_ == ui::LayoutOrientation::vertical ? QStringLiteral("bottom")
                                                                      : QStringLiteral("trailing");
  if (auto it = centerConstraints_.find(key); it != centerConstraints_.end())
    it->second->setConstant(roundedToOneDecimal(-std::abs(x)));
  secondContainer_->setHidden(isPanelCollapsed(SplitViewDragHandle::second));
}

void CQSplitView::setEffectiveOffset(double value, SplitViewDragHandle side) {
  if (side == SplitViewDragHandle::first)
    setCenterViewEffectiveLeadingConstraintOffset(value);
  else
    setCenterViewEffectiveTrailingConstraintOffset(value);
}

double CQSplitView::getEffectiveConstraintOffset(SplitViewDragHandle side) const {
  return side == SplitViewDragHandle::first ? centerViewEffectiveLeadingConstraintOffset()
                                            : centerViewEffectiveTrailingConstraintOffset();
}

double CQSplitView::centerViewEffectiveLeadingFrameValue() const {
  const QRectF center = centerContainer_->frame();
  // The split view is not flipped: its top is the frame's maximum y.
  return arrangement_ == ui::LayoutOrientation::vertical ? frame().height() - center.bottom()
                                                         : center.left();
}

double CQSplitView::centerViewEffectiveTrailingFrameValue() const {
  const QRectF center = centerContainer_->frame();
  return arrangement_ == ui::LayoutOrientation::vertical ? -center.top()
                                                         : -(frame().width() - center.right());
}

double CQSplitView::getEffectiveFrameOffset(SplitViewDragHandle side) const {
  return side == SplitViewDragHandle::first ? centerViewEffectiveLeadingFrameValue()
                                            : centerViewEffectiveTrailingFrameValue();
}

double CQSplitView::firstViewEffectiveSize() const {
  return std::max(constantOf(firstConstraints_, QStringLiteral("minSize")),
                  centerViewEffectiveLeadingConstraintOffset());
}

double CQSplitView::secondViewEffectiveSize() const {
  return std::max(constantOf(secondConstraints_, QStringLiteral("minSize")),
                  std::abs(centerViewEffectiveTrailingConstraintOffset()));
}

double CQSplitView::titleBarInset(SplitViewDragHandle side) const {
  if (side == SplitViewDragHandle::second || arrangement_ != ui::LayoutOrientation::vertical)
    return 0;
  const double layoutHeight = window() ? window()->contentLayoutRect().height() : 0;
  return bounds().height() > layoutHeight ? bounds().height() - layoutHeight : 0;
}

bool CQSplitView::isPanelCollapsed(SplitViewDragHandle side) const {
  return getEffectiveConstraintOffset(side) == titleBarInset(side);
}

bool CQSplitView::shouldPanelCollapse(SplitViewDragHandle side) const {
  if (side == SplitViewDragHandle::first)
    return kCollapseFraction * firstConfig_->minSize >=
           centerViewEffectiveLeadingConstraintOffset();
  const double magnitude = std::abs(centerViewEffectiveTrailingConstraintOffset());
  if (!secondConfig_) return magnitude <= 0;
  return kCollapseFraction * secondConfig_->minSize >= magnitude;
}

CQSplitView::SplitPanelConfiguration* CQSplitView::getEffectivePanelConfig(
    SplitViewDragHandle side) const {
  return side == SplitViewDragHandle::first ? firstConfig_.get() : secondConfig_.get();
}

ui::View& CQSplitView::getEffectivePanelContainer(SplitViewDragHandle side) const {
  return side == SplitViewDragHandle::first ? *firstContainer_ : *secondContainer_;
}

double CQSplitView::getValidatedPosition(double position, SplitViewDragHandle side) const {
  if (side == SplitViewDragHandle::first) {
    if (position < 0) return 0;
    if (firstConfig_->maxSize && position > *firstConfig_->maxSize) return *firstConfig_->maxSize;
    return position;
  }
  return secondConfig_ ? std::min(position, 0.0) : 0;
}

void CQSplitView::setConstraintsFromFrameValues(SplitViewDragHandle side) {
  setEffectiveOffset(getEffectiveFrameOffset(side), side);
}

void CQSplitView::setConstraintsFromFrameValuesForAll() {
  setCenterViewEffectiveLeadingConstraintOffset(centerViewEffectiveLeadingFrameValue());
  if (secondDragHandle_)
    setCenterViewEffectiveTrailingConstraintOffset(centerViewEffectiveTrailingFrameValue());
  saveRestorableState();
}

void CQSplitView::windowEndedLiveResizing() {
  setConstraintsFromFrameValuesForAll();
}

// --- collapsing

std::shared_ptr<ui::LayoutConstraint> CQSplitView::fixedSizeConstraint(SplitViewDragHandle side) {
  Constraints& constraints = dictionary(side);
  if (auto it = constraints.find(QStringLiteral("fixedSize")); it != constraints.end())
    return it->second;
  ui::View& container = getEffectivePanelContainer(side);
  auto constraint =
      arrangement_ == ui::LayoutOrientation::vertical
          ? container.heightAnchor().constraintEqualToConstant(getEffectiveFrameOffset(side))
          : container.widthAnchor().constraintEqualToConstant(getEffectiveFrameOffset(side));
  constraint->setPriority(1000);
  constraints[QStringLiteral("fixedSize")] = constraint;
  return constraint;
}

void CQSplitView::setPanelCollapsed(SplitViewDragHandle side, bool collapsed, bool animated,
                                    double) {
  SplitPanelConfiguration* config = getEffectivePanelConfig(side);
  if (!config) return;
  const double current = getEffectiveConstraintOffset(side);
  auto fixed = fixedSizeConstraint(side);
  if (ui::Window* w = window()) w->makeFirstResponder(nullptr);
  double target = 0;
  if (collapsed) {
    const double base =
        stateBeforeDrag_ ? stateBeforeDrag_->getEffectiveConstraintOffset(side) : current;
    if (base != 0) {
      const double stored =
          side == SplitViewDragHandle::first ? std::max(base, config->minSize) : base;
      config->currentSize = stored;
      fixed->setConstant(std::abs(stored));
    } else {
      fixed->setConstant(0);
    }
  } else {
    target = config->currentSize;
    if (isResizing_) target = current <= config->minSize ? config->minSize : config->currentSize;
    fixed->setConstant(std::abs(target));
  }
  if (fixed->constant() != 0 && animated) {
    fixed->setActive(true);
  } else {
    fixed->setActive(false);
    if (!animated) {
      setEffectiveOffset(target, side);
      std::weak_ptr<ui::View> weak = weak_from_this();
      basis::DispatchQueue::main().async([weak] {
        if (auto self = std::static_pointer_cast<CQSplitView>(weak.lock()))
          self->setConstraintsFromFrameValuesForAll();
      });
      return;
    }
  }
  springAnimator_ = std::make_unique<Animator>(current);
  std::weak_ptr<ui::View> weak = weak_from_this();
  springAnimator_->onChange = [weak, side](double value) {
    if (auto self = std::static_pointer_cast<CQSplitView>(weak.lock()))
      self->setEffectiveOffset(value, side);
  };
  springAnimator_->simulate({target, 500, 48, 0.1},
                            [weak, fixed](Animator::CompletionReason reason) {
                              auto self = std::static_pointer_cast<CQSplitView>(weak.lock());
                              if (!self) return;
                              if (reason == Animator::CompletionReason::finished) {
                                self->layoutWindowNow();
                                self->setConstraintsFromFrameValuesForAll();
                              }
                              fixed->setActive(false);
                            });
}

// --- hit testing

bool CQSplitView::isInsideCollapsedPane(const ui::View* view) const {
  if (!view) return false;
  const auto inside = [view](const ui::View& container) {
    return view == &container || view->isDescendantOf(&container);
  };
  return (isPanelCollapsed(SplitViewDragHandle::first) && inside(*firstContainer_)) ||
         (isPanelCollapsed(SplitViewDragHandle::second) && inside(*secondContainer_));
}

ui::View* CQSplitView::hitTest(const QPointF& pointInSuperview) {
  ui::View* result = CQBaseCustomView::hitTest(pointInSuperview);
  return isInsideCollapsedPane(result) ? nullptr : result;
}

bool CQSplitView::validateProposedFirstResponder(const ui::Responder& responder,
                                                 const ui::Event*) const {
  return !isInsideCollapsedPane(dynamic_cast<const ui::View*>(&responder));
}

// --- state

QString CQSplitView::restorableIdentifier() const {
  const QString windowIdentifier = window() ? window()->identifier() : QString();
  return windowIdentifier + QStringLiteral(".com.corvane.CorvaneAppKit.CQSplitView.saved");
}

void CQSplitView::saveRestorableState() {
  basis::UserDefaults::standard()->set(restorableIdentifier(),
                                       basis::Value(SplitViewState(*this).saveableState()));
}

void CQSplitView::loadRestorableState() {
  const basis::Value stored = basis::UserDefaults::standard()->objectForKey(restorableIdentifier());
  const auto data = stored.toData();
  if (!data) return;
  const SplitViewState state = SplitViewState::load(*data);
  setCenterViewEffectiveLeadingConstraintOffset(state.centerViewContainerLeadingConstraintOffset);
  setCenterViewEffectiveTrailingConstraintOffset(state.centerViewContainerTrailingConstraintOffset);
  if (state.firstViewIsCollapsed) setPanelCollapsed(SplitViewDragHandle::first, true, false);
  if (state.secondViewIsCollapsed) setPanelCollapsed(SplitViewDragHandle::second, true, false);
  setNeedsLayout(true);
}

CQSplitView* parentCQSplitView(const ui::View& view) {
  for (ui::View* v = view.superview(); v; v = v->superview())
    if (auto* split = dynamic_cast<CQSplitView*>(v)) return split;
  return nullptr;
}

} // namespace zentact
