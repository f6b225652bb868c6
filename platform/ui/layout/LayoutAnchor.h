#pragma once
// Anchors: an item's attribute as a value that makes constraints against another
// anchor of the same kind. X-axis anchors pair only with x-axis anchors, y-axis with
// y-axis, dimensions with dimensions (or constants), so a mixed relation does not
// compile. The constraints come back inactive.

#include "ui/layout/LayoutTypes.h"

#include <memory>

namespace ui {

class LayoutItem;
class LayoutConstraint;

class LayoutAnchorBase {
public:
  LayoutAnchorBase(LayoutItem* item, LayoutAttribute attribute)
      : item_(item), attribute_(attribute) {}
  LayoutItem* item() const { return item_; }
  LayoutAttribute attribute() const { return attribute_; }

protected:
  std::shared_ptr<LayoutConstraint> make(LayoutRelation relation, const LayoutAnchorBase* other,
                                         double multiplier, double constant) const;

private:
  LayoutItem* item_;
  LayoutAttribute attribute_;
};

template <class Self>
class LayoutAxisAnchor : public LayoutAnchorBase {
public:
  using LayoutAnchorBase::LayoutAnchorBase;
  std::shared_ptr<LayoutConstraint> constraintEqualTo(const Self& other,
                                                      double constant = 0) const {
    return make(LayoutRelation::equal, &other, 1, constant);
  }
  std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const Self& other,
                                                                   double constant = 0) const {
    return make(LayoutRelation::greaterThanOrEqual, &other, 1, constant);
  }
  std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const Self& other,
                                                                double constant = 0) const {
    return make(LayoutRelation::lessThanOrEqual, &other, 1, constant);
  }
};

class LayoutXAxisAnchor : public LayoutAxisAnchor<LayoutXAxisAnchor> {
public:
  using LayoutAxisAnchor::LayoutAxisAnchor;
};

class LayoutYAxisAnchor : public LayoutAxisAnchor<LayoutYAxisAnchor> {
public:
  using LayoutAxisAnchor::LayoutAxisAnchor;
};

class LayoutDimension : public LayoutAxisAnchor<LayoutDimension> {
public:
  using LayoutAxisAnchor::constraintEqualTo;
  using LayoutAxisAnchor::constraintGreaterThanOrEqualTo;
  using LayoutAxisAnchor::constraintLessThanOrEqualTo;
  using LayoutAxisAnchor::LayoutAxisAnchor;

  std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutDimension& other,
                                                      double multiplier, double constant) const {
    return make(LayoutRelation::equal, &other, multiplier, constant);
  }
  std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const LayoutDimension& other,
                                                                   double multiplier,
                                                                   double constant) const {
    return make(LayoutRelation::greaterThanOrEqual, &other, multiplier, constant);
  }
  std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const LayoutDimension& other,
                                                                double multiplier,
                                                                double constant) const {
    return make(LayoutRelation::lessThanOrEqual, &other, multiplier, constant);
  }
  std::shared_ptr<LayoutConstraint> constraintEqualToConstant(double constant) const {
    return make(LayoutRelation::equal, nullptr, 1, constant);
  }
  std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const {
    return make(LayoutRelation::greaterThanOrEqual, nullptr, 1, constant);
  }
  std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const {
    return make(LayoutRelation::lessThanOrEqual, nullptr, 1, constant);
  }
};

} // namespace ui
