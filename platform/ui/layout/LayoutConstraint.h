#pragma once
// A layout constraint: firstItem.firstAttribute relation
// secondItem.secondAttribute × multiplier + constant, at a priority.
//
// Items, attributes, relation and multiplier are fixed at creation; the constant, the
// priority, the identifier and whether it is active can change. An active constraint is
// installed on the nearest common ancestor of its items and held by it; the engine of
// that tree re-solves incrementally when the constant changes (one constant per drag
// step costs a few pivots). The priority of an active constraint may move between
// optional values; moving it to or from required while active is refused and logged.
//
// A required constraint that cannot hold is logged once, with its items, and left
// unsatisfied (the others are solved as if it were absent); it is tried again whenever
// another constraint of its tree goes or changes.
//
// Activation needs the items in one tree; otherwise it is logged and the constraint
// stays inactive. Items are not owned: a constraint whose item is destroyed is
// deactivated and its item reads as nullptr.
//
// Threads: the interface's main thread only.

#include "ui/layout/LayoutTypes.h"
#include "ui/layout/LinearSystem.h"

#include <memory>
#include <optional>
#include <vector>

namespace zentact {
class Logwell;
}

namespace ui {

class LayoutItem;
class LayoutEngine;

class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
  // secondItem may be nullptr (with notAnAttribute) for a size against a constant.
  static std::shared_ptr<LayoutConstraint> make(LayoutItem* firstItem,
                                                LayoutAttribute firstAttribute,
                                                LayoutRelation relation, LayoutItem* secondItem,
                                                LayoutAttribute secondAttribute,
                                                double multiplier = 1, double constant = 0);
  ~LayoutConstraint();

  LayoutItem* firstItem() const;
  LayoutAttribute firstAttribute() const { return firstAttribute_; }
  LayoutRelation relation() const { return relation_; }
  LayoutItem* secondItem() const;
  LayoutAttribute secondAttribute() const { return secondAttribute_; }
  double multiplier() const { return multiplier_; }

  double constant() const { return constant_; }
  void setConstant(double constant);
  LayoutPriority priority() const { return priority_; }
  void setPriority(LayoutPriority priority);
  const QString& identifier() const { return identifier_; }
  void setIdentifier(const QString& identifier) { identifier_ = identifier; }

  bool isActive() const { return installedOn_ != nullptr; }
  void setActive(bool active);
  // The item it is installed on while active.
  LayoutItem* installedOn() const { return installedOn_; }

  // Chainable forms, each returning this constraint.
  std::shared_ptr<LayoutConstraint> withPriority(LayoutPriority priority);
  std::shared_ptr<LayoutConstraint> activate();
  std::shared_ptr<LayoutConstraint> deActivate();

  static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
  static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

  // Whether it names the item (as first or second item).
  bool names(const LayoutItem* item) const;
  // "<first>.leading == <second>.trailing + 8 @750 'identifier'".
  QString description() const;

  // The solver's form, valid while active.
  const layout::LinearConstraint& linear() const { return *linear_; }

  // Where unsatisfiable and misused constraints are reported (printing by default).
  static zentact::Logwell& log();

private:
  LayoutConstraint() = default;
  friend class LayoutEngine;
  friend class LayoutItem;

  void itemDestroyed(const LayoutItem* item);
  void rebuildLinear();

public:
  // A fresh solver form with the current constant and priority.
  layout::LinearConstraint makeLinear() const;

private:
  LayoutItem* firstItem_ = nullptr;
  LayoutItem* secondItem_ = nullptr;
  LayoutAttribute firstAttribute_ = LayoutAttribute::notAnAttribute;
  LayoutAttribute secondAttribute_ = LayoutAttribute::notAnAttribute;
  LayoutRelation relation_ = LayoutRelation::equal;
  double multiplier_ = 1;
  double constant_ = 0;
  LayoutPriority priority_ = kLayoutPriorityRequired;
  QString identifier_;
  LayoutItem* installedOn_ = nullptr;
  std::optional<layout::LinearConstraint> linear_;
  // The solver constant of linear_ is linearBase_ − constant.
  double linearBase_ = 0;
  // Set once its unsatisfiability has been logged, so a layout loop logs it once.
  bool reportedUnsatisfiable_ = false;
};

using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

} // namespace ui
