#pragma once
// The vocabulary of the constraint solver: variables, linear expressions and linear
// constraints between them.
//
// A Variable is a handle: copies name the same unknown, and the solver writes its value
// back through any of them (Solver::updateVariables()). A LinearConstraint is a handle
// too; the solver knows a constraint by identity, so the same relation built twice is
// two constraints.
//
// Threads: these are plain values without locks; a system and its solver belong to one
// thread (the interface's main thread).

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace ui::layout {

// The strength of an optional constraint ranks it against other optional constraints;
// kRequired is the strength of constraints that must hold.
inline constexpr double kRequired = 1000;

class Variable {
public:
  Variable();
  explicit Variable(QString name);

  const QString& name() const { return d_->name; }
  double value() const { return d_->value; }
  void setValue(double value) { d_->value = value; }
  // Stable for the variable's lifetime; the solver orders its symbols by creation.
  std::uint64_t id() const { return d_->id; }

  bool operator==(const Variable& other) const { return d_ == other.d_; }

private:
  struct Data {
    QString name;
    double value = 0;
    std::uint64_t id = 0;
  };
  std::shared_ptr<Data> d_;
};

struct Term {
  Variable variable;
  double coefficient = 1;
};

// sum(coefficient × variable) + constant.
class Expression {
public:
  Expression() = default;
  Expression(double constant) : constant_(constant) {}
  Expression(const Variable& variable, double coefficient = 1) : terms_{{variable, coefficient}} {}

  const std::vector<Term>& terms() const { return terms_; }
  double constant() const { return constant_; }
  // The value with the variables' current values.
  double value() const;

  Expression& operator+=(const Expression& other);
  Expression& operator-=(const Expression& other);
  Expression& operator*=(double factor);

private:
  std::vector<Term> terms_;
  double constant_ = 0;
};

Expression operator+(Expression a, const Expression& b);
Expression operator-(Expression a, const Expression& b);
Expression operator*(Expression a, double factor);
Expression operator*(double factor, Expression a);
Expression operator-(Expression a);

enum class Relation { LessThanOrEqual, Equal, GreaterThanOrEqual };

// lhs relation rhs, kept as (lhs − rhs) relation 0, at a strength from 1 to kRequired.
class LinearConstraint {
public:
  LinearConstraint(const Expression& lhs, Relation relation, const Expression& rhs,
                   double strength = kRequired);

  const Expression& expression() const { return d_->expression; }
  Relation relation() const { return d_->relation; }
  double strength() const { return d_->strength; }
  bool isRequired() const { return d_->strength >= kRequired; }
  // Whether the relation holds for the variables' current values (within tolerance).
  bool isSatisfied() const;

  const void* identity() const { return d_.get(); }
  bool operator==(const LinearConstraint& other) const { return d_ == other.d_; }

private:
  struct Data {
    Expression expression;
    Relation relation;
    double strength;
  };
  std::shared_ptr<Data> d_;
};

} // namespace ui::layout
