#pragma once
// The solver of one tree of layout items, kept in step with the tree's active
// constraints.
//
// Made by the root item on first use and built from every active constraint of the tree
// (and what items add of their own through LayoutItem::addItemConstraints); afterwards
// activations, deactivations, constant and priority changes reach the solver one at a
// time. A change of the tree's shape drops the engine (LayoutItem::invalidateLayoutEngine).
//
// Activations reach the solver at the next solve (as they would at the next pass); a
// required constraint the solver refuses then is logged once and kept aside; after every
// removal or constant change in the tree the kept ones are tried again at the next solve.
//
// Threads: the interface's main thread only.

#include "ui/layout/Solver.h"

#include <utility>
#include <vector>

namespace ui {

class LayoutItem;
class LayoutConstraint;

class LayoutEngine {
public:
  explicit LayoutEngine(LayoutItem* root);
  // A measuring engine solves the root's subtree alone, for fitting sizes: built at
  // once, with its own copies of the constraints, and thrown away after.
  enum class Measuring { measuring };
  LayoutEngine(LayoutItem* root, Measuring);
  LayoutEngine(const LayoutEngine&) = delete;
  LayoutEngine& operator=(const LayoutEngine&) = delete;

  LayoutItem* root() const { return root_; }
  bool isMeasuring() const { return measuring_; }
  // Whether the solver failed inside (which it never should): the tree's root drops such
  // an engine and builds a new one.
  bool hasFailed() const { return failed_; }
  // Whether anything reached the solver since the last call (a pass that changed
  // constraints or intrinsic sizes runs again).
  bool takeChanged() { return std::exchange(changed_, false); }
  // Solves and writes every item's variables.
  void solve();

  // The engine's own constraints (those an item adds for itself, such as the size a
  // view wants): added and removed directly, refused required ones logged.
  bool addItemConstraint(const layout::LinearConstraint& constraint, const LayoutItem* item);
  void removeItemConstraint(const layout::LinearConstraint& constraint);
  layout::Solver& solver() { return solver_; }

  // The required constraints that could not hold at the last solve.
  const std::vector<LayoutConstraint*>& unsatisfiedConstraints() const { return broken_; }

private:
  friend class LayoutConstraint;
  friend class LayoutItem;

  void build();
  void add(LayoutConstraint* constraint);
  void remove(LayoutConstraint* constraint);
  void changeConstant(LayoutConstraint* constraint, double solverConstant);
  void changePriority(LayoutConstraint* constraint);
  void tryBrokenAgain();
  static bool take(std::vector<LayoutConstraint*>& list, LayoutConstraint* constraint);
  static void reportUnsatisfiable(LayoutConstraint* constraint);
  void fail(const layout::SolverError& error);

  LayoutItem* root_;
  bool measuring_ = false;
  bool changed_ = false;
  bool failed_ = false;
  layout::Solver solver_;
  std::vector<LayoutConstraint*> broken_;
  // Activated since the last solve, added to the solver by the next one.
  std::vector<LayoutConstraint*> pending_;
};

} // namespace ui
