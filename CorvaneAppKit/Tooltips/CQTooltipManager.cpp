#include "CorvaneAppKit/Tooltips/CQTooltipManager.h"

#include "ui/application/GlobalDefaults.h"
#include "ui/layout/ConstraintBuilder.h"
#include "ui/scroll/ScrollView.h"

#include <charconv>
#include <cmath>

namespace zentact {

namespace {
constexpr double kDefaultDuration = 0.2;
constexpr double kTitledMaximumWidth = 260;
constexpr double kDefaultTooltipDelay = 2.0;

bool isEmptyTitled(const CQTooltipStyleRef& style) {
  auto titled = std::dynamic_pointer_cast<const CQTitledTooltipStyle>(style);
  return titled && titled->isEmpty();
}
} // namespace

QPointF defaultCursorTooltipOffset(const CQTooltipContent& content, bool hostFlipped) {
  if (hostFlipped) return {12, 12};
  if (content.kind == CQTooltipContent::Kind::titled) {
    const double h = CQTitledTooltipLayout::make(content.title, content.detail, kTitledMaximumWidth)
                         .contentSize.height();
    return {12, -(h + 8 + 12)};
  }
  return {12, -36};
}

CQScrollViewTooltipOverlay::CQScrollViewTooltipOverlay(ui::ScrollView& scrollView)
    : ui::View(scrollView.bounds()),
      scrollView_(std::static_pointer_cast<ui::ScrollView>(scrollView.shared_from_this())) {
  setTranslatesAutoresizingMaskIntoConstraints(false);
  setWantsLayer(true);
}

void CQScrollViewTooltipOverlay::attach() {
  auto scroll = scrollView_.lock();
  if (!scroll) return;
  removeFromSuperview();
  scroll->addSubview(shared_from_this());
  ui::ConstraintBuilder::pinEdges(this);
}

CQTooltipManager::~CQTooltipManager() {
  tearDownTooltipHost();
}

CQTooltipManager& CQTooltipManager::shared() {
  static CQTooltipManager* const manager = new CQTooltipManager();
  return *manager;
}

double CQTooltipManager::initialToolTipDelay(const basis::Value& value) {
  std::optional<double> ms;
  if (value.isNumber()) {
    ms = value.toDouble();
  } else if (value.isString()) {
    const QByteArray text = value.toString()->toUtf8();
    double parsed = 0;
    const char* end = text.constData() + text.size();
    const auto [ptr, ec] = std::from_chars(text.constData(), end, parsed);
    if (!text.isEmpty() && ec == std::errc() && ptr == end) ms = parsed;
  }
  if (!ms || !std::isfinite(*ms) || *ms < 0) return kDefaultTooltipDelay;
  return *ms / 1000;
}

double CQTooltipManager::systemInitialTooltipDelay() {
  return initialToolTipDelay(ui::globalDefault(QStringLiteral("NSInitialToolTipDelay")));
}

void CQTooltipManager::setAutoFollowCursor(bool follow) {
  autoFollowCursor_ = follow;
  if (tooltipView_) tooltipView_->setAutoFollowCursor(follow);
}

bool CQTooltipManager::isShowing() const {
  return tooltipView_ && tooltipView_->isShowing();
}

void CQTooltipManager::tearDownTooltipHost() {
  if (tooltipView_) {
    tooltipView_->hide(0);
    tooltipView_->removeFromSuperview();
    tooltipView_.reset();
  }
  if (scrollViewOverlay_) {
    scrollViewOverlay_->removeFromSuperview();
    scrollViewOverlay_.reset();
  }
  actualOverlayView_.reset();
  clearStyleAndOwner();
}

void CQTooltipManager::setup(ui::View& view) {
  tearDownTooltipHost();
  ui::View* host = &view;
  if (auto* scroll = dynamic_cast<ui::ScrollView*>(&view)) {
    scrollViewOverlay_ = std::make_shared<CQScrollViewTooltipOverlay>(*scroll);
    scrollViewOverlay_->attach();
    host = scrollViewOverlay_.get();
  }
  actualOverlayView_ = host->weak_from_this();
  makeTooltipView(*host);
}

bool CQTooltipManager::isConfigured(const ui::View& view) const {
  const ui::View* current = host();
  if (!current) return false;
  if (current == &view) return true;
  return scrollViewOverlay_ && dynamic_cast<const ui::ScrollView*>(&view) &&
         scrollViewOverlay_->superview() == &view && current == scrollViewOverlay_.get();
}

void CQTooltipManager::makeTooltipView(ui::View& host) {
  auto view = std::make_shared<CQTooltipView>();
  view->setAutoFollowCursor(autoFollowCursor_);
  std::weak_ptr<CQTooltipView> weakView = view;
  view->windowResignHideHandler = [this, weakView](CQTooltipView& resigned) {
    if (tooltipView_.get() != &resigned || weakView.expired()) return;
    resigned.hide(0.1);
    clearStyleAndOwner();
  };
  // The bubble lies over every sibling layer; the view's own z-position stays its own.
  view->layer()->setZPosition(1000);
  host.addSubview(view);
  tooltipView_ = view;
}

CQTooltipView* CQTooltipManager::ensureTooltipView() {
  ui::View* current = host();
  if (tooltipView_ &&
      (tooltipView_->superview() == current || (!tooltipView_->superview() && !current)))
    return tooltipView_.get();
  if (!current) return nullptr;
  if (tooltipView_) {
    tooltipView_->hide(0);
    tooltipView_->removeFromSuperview();
  }
  makeTooltipView(*current);
  return tooltipView_.get();
}

void CQTooltipManager::clearStyleAndOwner() {
  currentStyle_.reset();
  currentOwnerIdentifier_ = nullptr;
}

void CQTooltipManager::present(const CQTooltipStyleRef& style, CQTooltipView& view, double duration,
                               std::optional<bool> followCursor,
                               std::shared_ptr<AppKitInputEnvironment> input) {
  if (auto* superview = view.superview()) {
    auto keep = view.shared_from_this();
    superview->addSubview(keep, ui::View::Ordering::above, nullptr);
  }
  view.setInputEnvironment(input ? std::move(input) : sharedTooltipInputEnvironment());
  if (followCursor) view.setAutoFollowCursor(*followCursor);
  view.show(style, duration);
  view.updatePosition(view.inputEnvironment()->currentEvent(), 0);
}

bool CQTooltipManager::showMessage(const QString& message) {
  if (message.isEmpty()) {
    hide();
    return false;
  }
  return showWithStyle(CQTooltipStyle::message(message), nullptr, kDefaultDuration);
}

bool CQTooltipManager::showMessage(const QString& message, const QPointF& offset) {
  if (message.isEmpty()) {
    hide();
    return false;
  }
  return showWithStyle(CQTooltipStyle::message(message, std::nullopt, offset), nullptr,
                       kDefaultDuration);
}

bool CQTooltipManager::showMessage(const QString& message, CQTooltipView& tooltipView,
                                   double duration, std::optional<QPointF> offset) {
  if (message.isEmpty()) {
    tooltipView.hide(duration);
    return false;
  }
  present(CQTooltipStyle::message(message, std::nullopt, offset), tooltipView, duration,
          std::nullopt);
  return true;
}

bool CQTooltipManager::showWithStyle(const CQTooltipStyleRef& style, CQTooltipView* tooltipView,
                                     double duration) {
  if (isEmptyTitled(style)) {
    hide(tooltipView, duration);
    return false;
  }
  if (tooltipView) {
    present(style, *tooltipView, duration, std::nullopt);
    return true;
  }
  CQTooltipView* view = ensureTooltipView();
  if (!view) return false;
  currentStyle_ = style;
  present(style, *view, duration, autoFollowCursor_);
  currentOwnerIdentifier_ = nullptr;
  return true;
}

bool CQTooltipManager::show(const CQTooltipStyleRef& style, const void* owner, double duration,
                            std::optional<bool> autoFollowCursor) {
  if (isEmptyTitled(style)) {
    if (owner == currentOwnerIdentifier_) hide(owner, duration);
    return false;
  }
  CQTooltipView* view = ensureTooltipView();
  if (!view) return false;
  currentStyle_ = style;
  present(style, *view, duration, autoFollowCursor.value_or(autoFollowCursor_));
  currentOwnerIdentifier_ = owner;
  return true;
}

bool CQTooltipManager::showAnchored(const CQTooltipContent& content, const void* owner,
                                    const ui::View& anchor, const CQTooltipPlacement& placement,
                                    double duration) {
  if (content.isEmpty()) {
    if (owner == currentOwnerIdentifier_ && tooltipView_) {
      tooltipView_->hide(duration);
      clearStyleAndOwner();
    }
    return false;
  }
  ui::View* hostView = host();
  if (!hostView) return false;
  QPointF offset;
  bool follows = true;
  std::optional<QPointF> anchorPoint;
  if (placement.kind == CQTooltipPlacement::Kind::cursor) {
    offset = placement.offset.value_or(defaultCursorTooltipOffset(content, hostView->isFlipped()));
  } else {
    const auto resolution = resolveAnchoredPlacement(placement, content, anchor, *hostView);
    if (!resolution) return false;
    offset = resolution->offset;
    follows = false;
    anchorPoint = resolution->anchorWindowPoint;
  }
  CQTooltipStyleRef style;
  if (content.kind == CQTooltipContent::Kind::titled)
    style = std::make_shared<CQTitledTooltipStyle>(content.title, content.detail,
                                                   kTitledMaximumWidth, offset);
  else
    style = CQTooltipStyle::message(content.message, std::nullopt, offset);
  CQTooltipView* view = ensureTooltipView();
  if (!view) return false;
  currentStyle_ = style;
  present(style, *view, duration, follows);
  currentOwnerIdentifier_ = owner;
  if (anchorPoint) updateTooltipPositionAtWindowPoint(owner, *anchorPoint, 0);
  return true;
}

bool CQTooltipManager::showMessage(const QString& message, const void* owner,
                                   const ui::View& anchor, const CQTooltipPlacement& placement,
                                   double duration) {
  return showAnchored(CQTooltipContent::makeMessage(message), owner, anchor, placement, duration);
}

bool CQTooltipManager::show(const QString& title, const QString& detail, const void* owner,
                            const ui::View& anchor, const CQTooltipPlacement& placement,
                            double duration) {
  return showAnchored(CQTooltipContent::makeTitled(title, detail), owner, anchor, placement,
                      duration);
}

void CQTooltipManager::hide(CQTooltipView* tooltipView, double duration) {
  if (tooltipView) {
    tooltipView->hide(duration);
    return;
  }
  if (tooltipView_) tooltipView_->hide(duration);
  clearStyleAndOwner();
}

void CQTooltipManager::hide(const void* owner, double duration) {
  if (owner != currentOwnerIdentifier_) return;
  hide(static_cast<CQTooltipView*>(nullptr), duration);
}

void CQTooltipManager::hide() {
  hide(static_cast<CQTooltipView*>(nullptr), kDefaultDuration);
}

bool CQTooltipManager::isShowing(const void* owner) const {
  return isShowing() && owner == currentOwnerIdentifier_;
}

void CQTooltipManager::updateProgress(double progress, CQTooltipView* tooltipView) {
  if (CQTooltipView* view = tooltipView ? tooltipView : tooltipView_.get())
    view->updateProgress(progress);
}

void CQTooltipManager::updateTooltipPosition(const std::optional<ui::Event>& event,
                                             CQTooltipView* tooltipView, double duration) {
  if (CQTooltipView* view = tooltipView ? tooltipView : tooltipView_.get())
    view->updatePosition(event, duration);
}

void CQTooltipManager::updateTooltipPosition(const void* owner,
                                             const std::optional<ui::Event>& event,
                                             double duration) {
  if (!isShowing(owner)) return;
  tooltipView_->updatePosition(event, duration);
}

void CQTooltipManager::updateTooltipPositionAtWindowPoint(const void* owner, const QPointF& point,
                                                          double duration) {
  if (!isShowing(owner) || !tooltipView_->superview()) return;
  if (!std::isfinite(point.x()) || !std::isfinite(point.y())) return;
  tooltipView_->placeTooltip(point, duration);
}

} // namespace zentact
