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

void LayoutEngine::build() {
  std::vector<LayoutItem*> items{root_};
  for (std::size_t i = 0; i < items.size(); ++i)
    items[i]->forEachLayoutChild([&](LayoutItem* child) { items.push_back(child); });
  for (LayoutItem* item : items) item->addItemConstraints(*this);
  for (LayoutItem* item : items) {
    for (const auto& constraint : item->installed_) {
      constraint->rebuildLinear();
      add(constraint.get());
    }
  }
}

void LayoutEngine::solve() {
  solver_.updateVariables();
}

bool LayoutEngine::addItemConstraint(const layout::LinearConstraint& constraint,
                                     const LayoutItem* item) {
  if (solver_.addConstraint(constraint)) return true;
  LayoutConstraint::log().errorLog([&] {
    return QStringLiteral("Layout: unable to satisfy the size of %1; leaving it unsatisfied")
        .arg(item->layoutDescription());
  });
  return false;
}

void LayoutEngine::removeItemConstraint(const layout::LinearConstraint& constraint) {
  if (solver_.hasConstraint(constraint)) solver_.removeConstraint(constraint);
  tryBrokenAgain();
}

void LayoutEngine::add(LayoutConstraint* constraint) {
  if (solver_.addConstraint(constraint->linear())) return;
  reportUnsatisfiable(constraint);
  broken_.push_back(constraint);
}

void LayoutEngine::remove(LayoutConstraint* constraint) {
  auto it = std::find(broken_.begin(), broken_.end(), constraint);
  if (it != broken_.end()) {
    broken_.erase(it);
    return;
  }
  solver_.removeConstraint(constraint->linear());
  tryBrokenAgain();
}

void LayoutEngine::changeConstant(LayoutConstraint* constraint, double solverConstant) {
  auto it = std::find(broken_.begin(), broken_.end(), constraint);
  if (it != broken_.end()) {
    broken_.erase(it);
    constraint->rebuildLinear();
    add(constraint);
    return;
  }
  if (!solver_.updateConstant(constraint->linear(), solverConstant)) {
    // The solver has dropped it; it waits with the other unsatisfied ones.
    constraint->rebuildLinear();
    reportUnsatisfiable(constraint);
    broken_.push_back(constraint);
  }
  tryBrokenAgain();
}

void LayoutEngine::changePriority(LayoutConstraint* constraint) {
  auto it = std::find(broken_.begin(), broken_.end(), constraint);
  if (it == broken_.end()) solver_.removeConstraint(constraint->linear());
  if (it != broken_.end()) broken_.erase(it);
  constraint->rebuildLinear();
  add(constraint);
}

void LayoutEngine::tryBrokenAgain() {
  if (broken_.empty()) return;
  std::vector<LayoutConstraint*> waiting;
  waiting.swap(broken_);
  for (LayoutConstraint* constraint : waiting) {
    constraint->rebuildLinear();
    if (!solver_.addConstraint(constraint->linear())) broken_.push_back(constraint);
  }
}

} // namespace ui
