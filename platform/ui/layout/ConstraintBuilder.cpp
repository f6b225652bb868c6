#include "ui/layout/ConstraintBuilder.h"

#include "ui/view/View.h"

#include <algorithm>

namespace ui {

LayoutConstraintPtr ConstraintBuilder::install(View* view, LayoutConstraintPtr constraint,
                                               LayoutPriority priority) {
  const LayoutAttribute attribute = constraint->firstAttribute();
  auto& built = view->built_;
  auto it = std::find_if(built.begin(), built.end(),
                         [attribute](const auto& entry) { return entry.first == attribute; });
  if (it != built.end()) {
    it->second->setActive(false);
    built.erase(it);
  }
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  constraint->setPriority(priority);
  constraint->setActive(true);
  built.emplace_back(attribute, constraint);
  return constraint;
}

LayoutConstraintPtr ConstraintBuilder::pin(View* view, LayoutAttribute edge, LayoutItem* to,
                                           LayoutAttribute toEdge, double constant,
                                           LayoutRelation relation, LayoutPriority priority) {
  if (!view) return nullptr;
  if (!to) to = view->superview();
  if (!to) return nullptr;
  return install(view, LayoutConstraint::make(view, edge, relation, to, toEdge, 1, constant),
                 priority);
}

LayoutConstraintPtr ConstraintBuilder::pin(View* view, LayoutAttribute edge, LayoutItem* to,
                                           double constant) {
  return pin(view, edge, to, edge, constant);
}

std::vector<LayoutConstraintPtr> ConstraintBuilder::pinEdges(View* view, LayoutItem* to,
                                                             const EdgeInsets& insets) {
  std::vector<LayoutConstraintPtr> made;
  for (auto [edge, constant] : {std::pair{LayoutAttribute::top, insets.top},
                                std::pair{LayoutAttribute::leading, insets.left},
                                std::pair{LayoutAttribute::trailing, -insets.right},
                                std::pair{LayoutAttribute::bottom, -insets.bottom}}) {
    if (auto constraint = pin(view, edge, to, constant)) made.push_back(constraint);
  }
  return made;
}

LayoutConstraintPtr ConstraintBuilder::size(View* view, LayoutAttribute dimension, double constant,
                                            LayoutRelation relation, LayoutPriority priority) {
  if (!view) return nullptr;
  return install(view,
                 LayoutConstraint::make(view, dimension, relation, nullptr,
                                        LayoutAttribute::notAnAttribute, 1, constant),
                 priority);
}

std::vector<LayoutConstraintPtr> ConstraintBuilder::size(View* view, const QSizeF& size) {
  return {ConstraintBuilder::size(view, LayoutAttribute::width, size.width()),
          ConstraintBuilder::size(view, LayoutAttribute::height, size.height())};
}

std::vector<LayoutConstraintPtr> ConstraintBuilder::center(View* view, LayoutItem* in) {
  std::vector<LayoutConstraintPtr> made;
  for (LayoutAttribute attribute : {LayoutAttribute::centerX, LayoutAttribute::centerY})
    if (auto constraint = pin(view, attribute, in)) made.push_back(constraint);
  return made;
}

LayoutConstraintPtr ConstraintBuilder::constraintFor(const View* view, LayoutAttribute attribute) {
  for (const auto& [built, constraint] : view->built_)
    if (built == attribute) return constraint;
  return nullptr;
}

void ConstraintBuilder::clear(View* view) {
  auto built = std::move(view->built_);
  view->built_.clear();
  for (const auto& entry : built) entry.second->setActive(false);
}

} // namespace ui
