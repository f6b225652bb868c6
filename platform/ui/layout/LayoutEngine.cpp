#include "ui/layout/LayoutEngine.h"

#include "Logwell/Logwell.h"
#include "ui/layout/LayoutConstraint.h"
#include "ui/layout/LayoutItem.h"

#include <algorithm>

namespace ui {

void LayoutEngine::reportUnsatisfiable(LayoutConstraint* constraint) {
  if (constraint->reportedUnsatisfiable_) return;
  constraint->reportedUnsatisfiable_ = true;
  LayoutConstraint::log().errorLog([&] {
    return QStringLiteral(
               "Layout: unable to satisfy a required constraint; leaving it "
               "unsatisfied: %1")
        .arg(constraint->description());
  });
}

LayoutEngine::LayoutEngine(LayoutItem* root) : root_(root) {}

void LayoutEngine::fail(const layout::SolverError& error) {
  // A solver in an inconsistent state is thrown away; the next pass builds a new one from
  // the active constraints.
  if (!failed_)
    LayoutConstraint::log().errorLog([&] {
      return QStringLiteral(
                 "Layout: the solver of %1 failed (%2); it is rebuilt at the next "
                 "pass")
          .arg(root_->layoutDescription(), error.message());
    });
  failed_ = true;
}

LayoutEngine::LayoutEngine(LayoutItem* root, Measuring) : root_(root), measuring_(true) {
  build();
}

void LayoutEngine::build() {
  try {
    std::vector<LayoutItem*> items{root_};
    for (std::size_t i = 0; i < items.size(); ++i)
      items[i]->forEachLayoutChild([&](LayoutItem* child) { items.push_back(child); });
    for (LayoutItem* item : items) item->addItemConstraints(*this);
    for (LayoutItem* item : items) {
      for (const auto& constraint : item->installed_) {
        if (measuring_) {
          // The tree's own engine keeps the constraint's solver form; this one solves a copy.
          (void)solver_.addConstraint(constraint->makeLinear());
          continue;
        }
        constraint->rebuildLinear();
        add(constraint.get());
      }
    }
    changed_ = true;
  } catch (const layout::SolverError& error) {
    fail(error);
  }
}

void LayoutEngine::solve() {
  try {
    // Activations wait for the solve, as a pass would meet them: a constraint made to hold
    // together with a change that comes a moment later is never refused on the way.
    std::vector<LayoutConstraint*> waiting;
    waiting.swap(pending_);
    for (LayoutConstraint* constraint : waiting) {
      if (solver_.addConstraint(constraint->linear())) continue;
      reportUnsatisfiable(constraint);
      broken_.push_back(constraint);
    }
    solver_.updateVariables();
  } catch (const layout::SolverError& error) {
    fail(error);
  }
}

bool LayoutEngine::addItemConstraint(const layout::LinearConstraint& constraint,
                                     const LayoutItem* item) {
  try {
    changed_ = true;
    if (solver_.addConstraint(constraint)) return true;
    if (measuring_) return false;
    LayoutConstraint::log().errorLog([&] {
      return QStringLiteral("Layout: unable to satisfy the size of %1; leaving it unsatisfied")
          .arg(item->layoutDescription());
    });
    return false;
  } catch (const layout::SolverError& error) {
    fail(error);
    return false;
  }
}

void LayoutEngine::removeItemConstraint(const layout::LinearConstraint& constraint) {
  try {
    changed_ = true;
    if (solver_.hasConstraint(constraint)) solver_.removeConstraint(constraint);
    tryBrokenAgain();
  } catch (const layout::SolverError& error) {
    fail(error);
  }
}

bool LayoutEngine::take(std::vector<LayoutConstraint*>& list, LayoutConstraint* constraint) {
  auto it = std::find(list.begin(), list.end(), constraint);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

void LayoutEngine::add(LayoutConstraint* constraint) {
  changed_ = true;
  pending_.push_back(constraint);
}

void LayoutEngine::remove(LayoutConstraint* constraint) {
  try {
    changed_ = true;
    if (take(pending_, constraint) || take(broken_, constraint)) return;
    solver_.removeConstraint(constraint->linear());
    tryBrokenAgain();
  } catch (const layout::SolverError& error) {
    fail(error);
  }
}

void LayoutEngine::changeConstant(LayoutConstraint* constraint, double solverConstant) {
  try {
    changed_ = true;
    if (std::find(pending_.begin(), pending_.end(), constraint) != pending_.end()) {
      constraint->rebuildLinear();
      return;
    }
    if (take(broken_, constraint)) {
      constraint->rebuildLinear();
      pending_.push_back(constraint);
      return;
    }
    if (!solver_.updateConstant(constraint->linear(), solverConstant)) {
      // The solver has dropped it; it waits with the other unsatisfied ones.
      constraint->rebuildLinear();
      reportUnsatisfiable(constraint);
      broken_.push_back(constraint);
    }
    tryBrokenAgain();
  } catch (const layout::SolverError& error) {
    fail(error);
  }
}

void LayoutEngine::changePriority(LayoutConstraint* constraint) {
  try {
    changed_ = true;
    if (!take(pending_, constraint) && !take(broken_, constraint))
      solver_.removeConstraint(constraint->linear());
    constraint->rebuildLinear();
    pending_.push_back(constraint);
  } catch (const layout::SolverError& error) {
    fail(error);
  }
}

void LayoutEngine::tryBrokenAgain() {
  // The next solve tries them again.
  for (LayoutConstraint* constraint : broken_) {
    constraint->rebuildLinear();
    pending_.push_back(constraint);
  }
  broken_.clear();
}

} // namespace ui
