#pragma once
// The solver of one tree of layout items, kept in step with the tree's active
// constraints.
//
// Made by the root item on first use and built from every active constraint of the tree
// (and what items add of their own through LayoutItem::addItemConstraints); afterwards
// activations, deactivations, constant and priority changes reach the solver one at a
// time. A change of the tree's shape drops the engine (LayoutItem::invalidateLayoutEngine).
//
// A required constraint the solver refuses is logged once and kept aside; after every
// removal or constant change in the tree the kept ones are tried again.
//
// Threads: the interface's main thread only.

#include "ui/layout/Solver.h"

#include <vector>

namespace ui {

class LayoutItem;
class LayoutConstraint;

class LayoutEngine {
public:
  explicit LayoutEngine(LayoutItem* root);
  LayoutEngine(const LayoutEngine&) = delete;
  LayoutEngine& operator=(const LayoutEngine&) = delete;

  LayoutItem* root() const { return root_; }
  // Solves and writes every item's variables.
  void solve();

  // The engine's own constraints (those an item adds for itself, such as the size a
  // view wants): added and removed directly, refused required ones logged.
  bool addItemConstraint(const layout::LinearConstraint& constraint, const LayoutItem* item);
  void removeItemConstraint(const layout::LinearConstraint& constraint);
  layout::Solver& solver() { return solver_; }

  // The required constraints that currently cannot hold.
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
  static void reportUnsatisfiable(LayoutConstraint* constraint);

  LayoutItem* root_;
  layout::Solver solver_;
  std::vector<LayoutConstraint*> broken_;
};

} // namespace ui
