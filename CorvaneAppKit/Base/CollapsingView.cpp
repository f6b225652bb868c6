#include "CorvaneAppKit/Base/CollapsingView.h"

#include "basis/notify/NotificationCenter.h"
#include "ui/animation/ViewAnimator.h"
#include "ui/application/Application.h"
#include "ui/layout/ConstraintBuilder.h"

namespace zentact {
namespace {

constexpr ui::LayoutPriority kLowHugging = ui::kLayoutPriorityDefaultLow - 10;

ui::LayoutOrientation other(ui::LayoutOrientation axis) {
  return axis == ui::LayoutOrientation::vertical ? ui::LayoutOrientation::horizontal
                                                 : ui::LayoutOrientation::vertical;
}

} // namespace

CollapsingViewBase::CollapsingViewBase(const QRectF& frame, ui::LayoutOrientation axis)
    : CQBaseCustomView(frame),
      axis_(axis),
      internalStackView_(std::make_shared<ui::StackView>()),
      contentView_(std::make_shared<ui::View>()) {}

void CollapsingViewBase::constructView() {
  if (zeroSizeConstraint_) return;
  setWantsLayer(true);
  ui::StackView& stack = *internalStackView_;
  stack.setOrientation(axis_);
  stack.setHuggingPriority(kLowHugging, other(axis_));
  stack.setContentHuggingPriority(kLowHugging, other(axis_));
  stack.setHuggingPriority(ui::kLayoutPriorityRequired, axis_);
  stack.setContentHuggingPriority(ui::kLayoutPriorityRequired, axis_);
  stack.setDetachesHiddenViews(true);
  addSubview(internalStackView_);
  ui::ConstraintBuilder::pinEdges(internalStackView_.get(), this);

  contentView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  stack.addArrangedSubview(contentView_);
  ui::LayoutConstraint::activate({
      contentView_->topAnchor().constraintEqualTo(topAnchor()),
      contentView_->leadingAnchor().constraintEqualTo(leadingAnchor()),
      contentView_->trailingAnchor().constraintEqualTo(trailingAnchor()),
      contentView_->bottomAnchor().constraintEqualTo(bottomAnchor()),
  });
  contentView_->setContentHuggingPriority(ui::kLayoutPriorityRequired, axis_);
  zeroSizeConstraint_ = (axis_ == ui::LayoutOrientation::vertical ? heightAnchor() : widthAnchor())
                            .constraintEqualToConstant(0);
  zeroSizeConstraint_->setPriority(ui::kLayoutPriorityRequired);
}

void CollapsingViewBase::addToContentView(std::shared_ptr<ui::View> view) {
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  contentView_->addSubview(std::move(view));
}

bool CollapsingViewBase::isCollapsed() const {
  return zeroSizeConstraint_ && zeroSizeConstraint_->isActive();
}

void CollapsingViewBase::changeState(bool collapsed, bool animated) {
  if (!zeroSizeConstraint_) return;
  const bool vertical = axis_ == ui::LayoutOrientation::vertical;
  contentView_->setHidden(false);
  zeroSizeConstraint_->setActive(collapsed);
  const double alpha = collapsed ? 0 : 1;
  if (animated) {
    animator().setAlphaValue(alpha);
    if (vertical) contentView_->setHidden(collapsed);
    if (ui::View* super = superview()) super->layoutSubtreeIfNeeded();
  } else {
    setAlphaValue(alpha);
    if (vertical) contentView_->setHidden(collapsed);
  }
}

QSizeF CollapsingViewBase::calculateFittingSize() {
  const bool wasActive = zeroSizeConstraint_->isActive();
  zeroSizeConstraint_->setActive(false);
  const QSizeF size = contentView_->fittingSize();
  zeroSizeConstraint_->setActive(wasActive);
  return size;
}

bool CollapsingView::acceptsFirstResponder() const {
  const ui::Responder* next = nextResponder();
  return next && next->acceptsFirstResponder();
}

bool CollapsingView::becomeFirstResponder() {
  ui::Responder* next = nextResponder();
  return next && next->becomeFirstResponder();
}

void CollapsingView::viewWillMoveToWindow(ui::Window* newWindow) {
  CollapsingViewBase::viewWillMoveToWindow(newWindow);
  basis::Value userInfo;
  if (newWindow) {
    basis::Value::Dictionary info;
    info[QStringLiteral("window")] =
        basis::Value(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(newWindow)));
    userInfo = basis::Value(info);
  }
  basis::NotificationCenter::defaultCenter().post(QLatin1String(kWillMoveToWindowNotification),
                                                  this, userInfo);
}

CollapsingView& CollapsingItemVC::collapsingView() {
  return static_cast<CollapsingView&>(*view());
}

bool CollapsingItemVC::isCollapsed() {
  return collapsingView().isCollapsed();
}

void CollapsingItemVC::show(bool animated) {
  if (!collapsingView().zeroSizeConstraint()) return;
  const bool effective = animated && animatesVisibilityChange();
  collapsingView().contentView().setHidden(false);
  willExpand(effective);
  collapsingView().show(effective);
}

void CollapsingItemVC::hide(bool animated) {
  if (!collapsingView().zeroSizeConstraint()) return;
  const bool effective = animated && animatesVisibilityChange();
  willCollapse(effective);
  collapsingView().hide(effective);
}

void CollapsingItemVC::addToContentView(std::shared_ptr<ui::View> view) {
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  collapsingView().contentView().addSubview(std::move(view));
}

void CollapsingItemsHostVC::toggleVisibility(CollapsingItemVC& item, bool animated) {
  if (item.isCollapsed())
    show(item, animated);
  else
    hide(item, animated);
}

void CollapsingItemsHostVC::show(CollapsingItemVC& item, bool animated) {
  if (!item.allowsVisibilityChange()) return;
  item.show(animated);
  ui::invalidateRestorableState();
}

void CollapsingItemsHostVC::hide(CollapsingItemVC& item, bool animated) {
  if (!item.allowsVisibilityChange()) return;
  item.hide(animated);
  ui::invalidateRestorableState();
}

} // namespace zentact
