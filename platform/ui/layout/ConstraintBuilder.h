#pragma once
// Pinning and sizing views in one call. The builder keeps one constraint per attribute
// of a view: pinning an edge (or sizing a dimension) again replaces the constraint it
// made before for that attribute, and clear() ends them all. Every call switches the
// view's autoresizing-mask translation off. A target of nullptr means the superview; a
// view without one gets nothing (nullptr, or an empty list).
//
// Constants read as distances inwards: pinEdges with insets keeps the view that far
// inside the target on every side.
//
// Threads: main thread only.

#include "ui/layout/LayoutConstraint.h"

#include <QSizeF>

namespace ui {

class View;

class ConstraintBuilder {
public:
  // view.edge relation to.toEdge + constant, at the priority.
  static LayoutConstraintPtr pin(View* view, LayoutAttribute edge, LayoutItem* to,
                                 LayoutAttribute toEdge, double constant = 0,
                                 LayoutRelation relation = LayoutRelation::equal,
                                 LayoutPriority priority = kLayoutPriorityRequired);
  // The same edge of the target.
  static LayoutConstraintPtr pin(View* view, LayoutAttribute edge, LayoutItem* to = nullptr,
                                 double constant = 0);
  // Top, leading, trailing and bottom, inset.
  static std::vector<LayoutConstraintPtr> pinEdges(View* view, LayoutItem* to = nullptr,
                                                   const EdgeInsets& insets = {});
  // Width or height against a constant.
  static LayoutConstraintPtr size(View* view, LayoutAttribute dimension, double constant,
                                  LayoutRelation relation = LayoutRelation::equal,
                                  LayoutPriority priority = kLayoutPriorityRequired);
  static std::vector<LayoutConstraintPtr> size(View* view, const QSizeF& size);
  // Both centres on the target's.
  static std::vector<LayoutConstraintPtr> center(View* view, LayoutItem* in = nullptr);
  // The builder's constraint for the attribute, or nullptr.
  static LayoutConstraintPtr constraintFor(const View* view, LayoutAttribute attribute);
  // Deactivates and forgets every constraint the builder made for the view.
  static void clear(View* view);

private:
  static LayoutConstraintPtr install(View* view, LayoutConstraintPtr constraint,
                                     LayoutPriority priority);
};

} // namespace ui
