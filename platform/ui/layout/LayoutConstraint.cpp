#include "ui/layout/LayoutConstraint.h"

#include "Logwell/Logwell.h"
#include "ui/layout/LayoutAnchor.h"
#include "ui/layout/LayoutEngine.h"
#include "ui/layout/LayoutItem.h"

#include <algorithm>

namespace ui {

namespace {

layout::Relation solverRelation(LayoutRelation relation) {
  switch (relation) {
    case LayoutRelation::lessThanOrEqual:
      return layout::Relation::LessThanOrEqual;
    case LayoutRelation::equal:
      return layout::Relation::Equal;
    case LayoutRelation::greaterThanOrEqual:
      return layout::Relation::GreaterThanOrEqual;
  }
  return layout::Relation::Equal;
}

QString relationText(LayoutRelation relation) {
  switch (relation) {
    case LayoutRelation::lessThanOrEqual:
      return QStringLiteral("<=");
    case LayoutRelation::equal:
      return QStringLiteral("==");
    case LayoutRelation::greaterThanOrEqual:
      return QStringLiteral(">=");
  }
  return {};
}

QString number(double value) {
  return QString::number(value, 'g', 12);
}

template <class T>
void eraseValue(std::vector<T>& list, const T& value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

} // namespace

std::shared_ptr<LayoutConstraint> LayoutAnchorBase::make(LayoutRelation relation,
                                                         const LayoutAnchorBase* other,
                                                         double multiplier, double constant) const {
  return LayoutConstraint::make(item_, attribute_, relation, other ? other->item_ : nullptr,
                                other ? other->attribute_ : LayoutAttribute::notAnAttribute,
                                multiplier, constant);
}

zentact::Logwell& LayoutConstraint::log() {
  static zentact::Logwell log = zentact::Logwell::printing();
  return log;
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(
    LayoutItem* firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
    LayoutItem* secondItem, LayoutAttribute secondAttribute, double multiplier, double constant) {
  std::shared_ptr<LayoutConstraint> constraint(new LayoutConstraint);
  constraint->firstItem_ = firstItem;
  constraint->firstAttribute_ = firstAttribute;
  constraint->relation_ = relation;
  constraint->secondItem_ =
      secondAttribute == LayoutAttribute::notAnAttribute ? nullptr : secondItem;
  constraint->secondAttribute_ = secondItem ? secondAttribute : LayoutAttribute::notAnAttribute;
  constraint->multiplier_ = multiplier;
  constraint->constant_ = constant;
  if (firstItem) firstItem->naming_.push_back(constraint.get());
  if (constraint->secondItem_ && constraint->secondItem_ != firstItem)
    constraint->secondItem_->naming_.push_back(constraint.get());
  return constraint;
}

LayoutConstraint::~LayoutConstraint() {
  if (firstItem_) eraseValue(firstItem_->naming_, this);
  if (secondItem_) eraseValue(secondItem_->naming_, this);
}

LayoutItem* LayoutConstraint::firstItem() const {
  return firstItem_;
}
LayoutItem* LayoutConstraint::secondItem() const {
  return secondItem_;
}

bool LayoutConstraint::names(const LayoutItem* item) const {
  return item && (firstItem_ == item || secondItem_ == item);
}

layout::LinearConstraint LayoutConstraint::makeLinear() const {
  const bool rightToLeft = firstItem_->isRightToLeft();
  // Read in the space of the item the constraint is installed on (found afresh for a
  // constraint being measured outside its tree's engine).
  const LayoutItem* space =
      installedOn_ ? installedOn_ : LayoutItem::commonAncestor(firstItem_, secondItem_);
  layout::Expression lhs = firstItem_->expressionFor(firstAttribute_, rightToLeft, space);
  layout::Expression rhs(constant_);
  if (secondItem_)
    rhs += secondItem_->expressionFor(secondAttribute_, rightToLeft, space) * multiplier_;
  return layout::LinearConstraint(lhs, solverRelation(relation_), rhs, priority_);
}

void LayoutConstraint::rebuildLinear() {
  linear_ = makeLinear();
  linearBase_ = linear_->expression().constant() + constant_;
}

void LayoutConstraint::setConstant(double constant) {
  if (constant == constant_) return;
  LayoutEngine* engine = installedOn_ ? installedOn_->currentLayoutEngine() : nullptr;
  if (engine) {
    constant_ = constant;
    engine->changeConstant(this, linearBase_ - constant);
  } else {
    constant_ = constant;
    if (linear_) rebuildLinear();
  }
}

void LayoutConstraint::setPriority(LayoutPriority priority) {
  priority = std::clamp<LayoutPriority>(priority, 1, kLayoutPriorityRequired);
  if (priority == priority_) return;
  if (isActive() &&
      ((priority_ >= kLayoutPriorityRequired) != (priority >= kLayoutPriorityRequired))) {
    log().errorLog([&] {
      return QStringLiteral(
                 "Layout: the priority of an active constraint cannot move to or "
                 "from required; kept at %1: %2")
          .arg(number(priority_), description());
    });
    return;
  }
  priority_ = priority;
  if (!isActive()) return;
  LayoutEngine* engine = installedOn_->currentLayoutEngine();
  if (engine) {
    engine->changePriority(this);
  } else {
    rebuildLinear();
  }
}

void LayoutConstraint::setActive(bool active) {
  if (active == isActive()) return;
  auto self = shared_from_this();
  if (active) {
    if (!firstItem_) return;
    LayoutItem* ancestor = LayoutItem::commonAncestor(firstItem_, secondItem_);
    if (!ancestor) {
      log().errorLog([&] {
        return QStringLiteral(
                   "Layout: cannot activate a constraint whose items have no common "
                   "ancestor: %1")
            .arg(description());
      });
      return;
    }
    installedOn_ = ancestor;
    ancestor->installed_.push_back(self);
    rebuildLinear();
    if (LayoutEngine* engine = ancestor->currentLayoutEngine()) engine->add(this);
    return;
  }
  LayoutItem* ancestor = installedOn_;
  if (LayoutEngine* engine = ancestor->currentLayoutEngine()) engine->remove(this);
  installedOn_ = nullptr;
  // Last: this may release the final reference to the constraint.
  eraseValue(ancestor->installed_, self);
}

void LayoutConstraint::itemDestroyed(const LayoutItem* item) {
  if (firstItem_ == item) firstItem_ = nullptr;
  if (secondItem_ == item) secondItem_ = nullptr;
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::withPriority(LayoutPriority priority) {
  setPriority(priority);
  return shared_from_this();
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::activate() {
  setActive(true);
  return shared_from_this();
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::deActivate() {
  setActive(false);
  return shared_from_this();
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& list) {
  for (const auto& constraint : list) constraint->setActive(true);
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& list) {
  for (const auto& constraint : list) constraint->setActive(false);
}

QString LayoutConstraint::description() const {
  auto side = [](const LayoutItem* item, LayoutAttribute attribute) {
    return (item ? item->layoutDescription() : QStringLiteral("(gone)")) + QLatin1Char('.') +
           layoutAttributeName(attribute);
  };
  QString text = side(firstItem_, firstAttribute_) + QLatin1Char(' ') + relationText(relation_);
  if (secondItem_) {
    text += QLatin1Char(' ') + side(secondItem_, secondAttribute_);
    if (multiplier_ != 1) text += QStringLiteral(" * ") + number(multiplier_);
    if (constant_ != 0)
      text += (constant_ < 0 ? QStringLiteral(" - ") : QStringLiteral(" + ")) +
              number(std::abs(constant_));
  } else {
    text += QLatin1Char(' ') + number(constant_);
  }
  if (priority_ < kLayoutPriorityRequired) text += QStringLiteral(" @") + number(priority_);
  if (!identifier_.isEmpty()) text += QStringLiteral(" '") + identifier_ + QLatin1Char('\'');
  return text;
}

} // namespace ui
