#include "ui/layout/LinearSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ui::layout {

namespace {

std::uint64_t nextVariableId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

Variable::Variable() : d_(std::make_shared<Data>()) {
  d_->id = nextVariableId();
}

Variable::Variable(QString name) : Variable() {
  d_->name = std::move(name);
}

double Expression::value() const {
  double result = constant_;
  for (const Term& term : terms_) result += term.coefficient * term.variable.value();
  return result;
}

Expression& Expression::operator+=(const Expression& other) {
  terms_.insert(terms_.end(), other.terms_.begin(), other.terms_.end());
  constant_ += other.constant_;
  return *this;
}

Expression& Expression::operator-=(const Expression& other) {
  return *this += other * -1;
}

Expression& Expression::operator*=(double factor) {
  for (Term& term : terms_) term.coefficient *= factor;
  constant_ *= factor;
  return *this;
}

Expression operator+(Expression a, const Expression& b) {
  return a += b;
}
Expression operator-(Expression a, const Expression& b) {
  return a -= b;
}
Expression operator*(Expression a, double factor) {
  return a *= factor;
}
Expression operator*(double factor, Expression a) {
  return a *= factor;
}
Expression operator-(Expression a) {
  return a *= -1;
}

LinearConstraint::LinearConstraint(const Expression& lhs, Relation relation, const Expression& rhs,
                                   double strength)
    : d_(std::make_shared<Data>(Data{lhs - rhs, relation, std::clamp(strength, 1.0, kRequired)})) {}

bool LinearConstraint::isSatisfied() const {
  constexpr double kTolerance = 1e-6;
  const double value = d_->expression.value();
  switch (d_->relation) {
    case Relation::LessThanOrEqual:
      return value <= kTolerance;
    case Relation::Equal:
      return std::abs(value) <= kTolerance;
    case Relation::GreaterThanOrEqual:
      return value >= -kTolerance;
  }
  return false;
}

} // namespace ui::layout
