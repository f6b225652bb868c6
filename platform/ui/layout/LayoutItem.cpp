#include "ui/layout/LayoutItem.h"

#include "ui/layout/LayoutConstraint.h"
#include "ui/layout/LayoutEngine.h"

#include <algorithm>

namespace ui {

LayoutItem::LayoutItem()
    : left_(QStringLiteral("left")),
      top_(QStringLiteral("top")),
      width_(QStringLiteral("width")),
      height_(QStringLiteral("height")) {}

LayoutItem::~LayoutItem() {
  // Nothing may keep solving for an item that is gone, nor point at it. (The engine of
  // a dying root goes first: there is nothing left to solve for.)
  engine_.reset();
  deactivateConstraints([](const LayoutConstraint&) { return true; });
  for (LayoutConstraint* constraint : std::vector<LayoutConstraint*>(naming_))
    constraint->itemDestroyed(this);
}

void LayoutItem::setLayoutParent(LayoutItem* parent) {
  if (parent == layoutParent_) return;
  if (layoutParent_) {
    std::vector<LayoutItem*> subtree{this};
    for (std::size_t i = 0; i < subtree.size(); ++i)
      subtree[i]->forEachLayoutChild([&](LayoutItem* child) { subtree.push_back(child); });
    for (LayoutItem* item : subtree) {
      item->deactivateConstraints([this](const LayoutConstraint& constraint) {
        return !constraint.installedOn()->isLayoutDescendant(this);
      });
    }
    invalidateLayoutEngine();
  }
  engine_.reset();
  layoutParent_ = parent;
  invalidateLayoutEngine();
}

LayoutItem* LayoutItem::layoutRoot() {
  LayoutItem* item = this;
  while (LayoutItem* parent = item->layoutParent()) item = parent;
  return item;
}

bool LayoutItem::isLayoutDescendant(const LayoutItem* ancestor) const {
  for (const LayoutItem* item = this; item; item = item->layoutParent())
    if (item == ancestor) return true;
  return false;
}

LayoutItem* LayoutItem::commonAncestor(LayoutItem* a, LayoutItem* b) {
  if (!a) return b;
  if (!b) return a;
  for (LayoutItem* item = a; item; item = item->layoutParent())
    if (b->isLayoutDescendant(item)) return item;
  return nullptr;
}

layout::Expression LayoutItem::expressionFor(LayoutAttribute attribute, bool rightToLeft,
                                             const LayoutItem* space) const {
  using layout::Expression;
  // The item's corner in the given space: its own offsets and its ancestors' up to it.
  Expression left_, top_;
  for (const LayoutItem* item = this; item && item != space; item = item->layoutParent_) {
    left_ += item->left_;
    top_ += item->top_;
  }
  const Expression width_(this->width_), height_(this->height_);
  switch (attribute) {
    case LayoutAttribute::left:
      return left_;
    case LayoutAttribute::right:
      return left_ + width_;
    case LayoutAttribute::top:
      return top_;
    case LayoutAttribute::bottom:
      return top_ + height_;
    // Right to left, the leading edge is the right one and distances towards the
    // trailing side run leftwards: the x axis is read mirrored.
    case LayoutAttribute::leading:
      return rightToLeft ? -(left_ + width_) : left_;
    case LayoutAttribute::trailing:
      return rightToLeft ? -left_ : left_ + width_;
    case LayoutAttribute::width:
      return width_;
    case LayoutAttribute::height:
      return height_;
    case LayoutAttribute::centerX:
      return left_ + width_ * 0.5;
    case LayoutAttribute::centerY:
      return top_ + height_ * 0.5;
    case LayoutAttribute::firstBaseline:
      return top_ + firstBaselineOffsetFromTop();
    case LayoutAttribute::lastBaseline:
      return top_ + height_ - lastBaselineOffsetFromBottom();
    case LayoutAttribute::notAnAttribute:
      break;
  }
  return Expression();
}

QRectF LayoutItem::layoutRect() const {
  return QRectF(left_.value(), top_.value(), width_.value(), height_.value());
}

LayoutEngine& LayoutItem::layoutEngine() {
  LayoutItem* root = layoutRoot();
  if (root->engine_ && root->engine_->hasFailed()) root->engine_.reset();
  if (!root->engine_) {
    root->engine_ = std::make_unique<LayoutEngine>(root);
    root->engine_->build();
  }
  return *root->engine_;
}

LayoutEngine* LayoutItem::currentLayoutEngine() {
  LayoutItem* root = layoutRoot();
  if (root->engine_ && root->engine_->hasFailed()) root->engine_.reset();
  return root->engine_.get();
}

void LayoutItem::invalidateLayoutEngine() {
  layoutRoot()->engine_.reset();
}

void LayoutItem::deactivateConstraints(const std::function<bool(const LayoutConstraint&)>& which) {
  std::vector<std::shared_ptr<LayoutConstraint>> doomed;
  for (const auto& constraint : installed_)
    if (which(*constraint)) doomed.push_back(constraint);
  for (LayoutConstraint* constraint : naming_)
    if (constraint->isActive() && which(*constraint))
      doomed.push_back(constraint->shared_from_this());
  for (const auto& constraint : doomed) constraint->setActive(false);
}

} // namespace ui
