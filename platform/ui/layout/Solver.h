#pragma once
// An incremental simplex solver for linear equalities and inequalities with strengths,
// in the Cassowary manner.
//
// Required constraints (strength kRequired) hold exactly. Optional constraints are
// ranked strictly: a constraint of a higher strength is never given up to satisfy any
// number of constraints of lower strengths; among constraints of one strength the sum of
// their errors is the smallest possible. Constraints are added and removed one at a time
// and the tableau is kept between calls, so a change costs a few pivots, not a rebuild.
//
// Edit variables and changed constants: a variable under edit follows suggestValue(), and
// updateConstant() moves the constant of any added constraint; both re-solve from the
// current tableau with the dual simplex, which is what a drag or a resize needs.
//
// Ties are broken by the order in which symbols were created (Bland's rule), so the same
// sequence of calls gives the same values every time.
//
// Failures: a required constraint that contradicts the required constraints already
// added is refused (addConstraint() answers false) and leaves the solver as it was.
// Misuse (adding a constraint twice, removing one that is not there, a required edit
// variable) throws SolverError.
//
// Threads: one thread at a time; the solver takes no locks.

#include "basis/core/Error.h"
#include "ui/layout/LinearSystem.h"

#include <memory>

namespace ui::layout {

class SolverError : public basis::Exception {
public:
  using basis::Exception::Exception;
};

class Solver {
public:
  Solver();
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // False when the constraint is required and cannot hold together with the required
  // constraints present; it is then not added.
  [[nodiscard]] bool addConstraint(const LinearConstraint& constraint);
  void removeConstraint(const LinearConstraint& constraint);
  bool hasConstraint(const LinearConstraint& constraint) const;
  // Re-solves with the constraint's expression constant replaced; a required constraint
  // that can no longer hold is removed and false is answered.
  [[nodiscard]] bool updateConstant(const LinearConstraint& constraint, double constant);
  // The constant the solver currently uses for an added constraint.
  double constantOf(const LinearConstraint& constraint) const;

  // strength must be below kRequired.
  void addEditVariable(const Variable& variable, double strength);
  void removeEditVariable(const Variable& variable);
  bool hasEditVariable(const Variable& variable) const;
  void suggestValue(const Variable& variable, double value);

  // Writes the solution into every variable the solver knows.
  void updateVariables();
  // Forgets every constraint and edit variable.
  void reset();

  int constraintCount() const;

private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

} // namespace ui::layout
