#pragma once
// What a layout constraint can name: a view or a layout guide.
//
// Every item has four unknowns of the constraint solver: its left and top edges measured
// from its layout parent's top-left corner, with y growing downwards as constraint
// constants read ("top = superview.top + 8" is 8 points below), and its width and
// height. A constraint reads its items' edges in the space of the item it is installed
// on, adding up the offsets on the way; keeping positions relative keeps each solver row
// short, as a stack's children depend on the stack and not on everything above it. The
// view layer turns them into frames in each superview's own coordinates.
//
// Constraints are installed on the nearest common ancestor of their items
// (constraints()); the root item of a tree owns the tree's LayoutEngine, which is a cache
// of those constraints in a solver: dropped when the tree changes shape and rebuilt at
// the next pass.
//
// Threads: the interface's main thread only.

#include "ui/layout/LayoutAnchor.h"
#include "ui/layout/LayoutTypes.h"
#include "ui/layout/LinearSystem.h"

#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class LayoutConstraint;
class LayoutEngine;

class LayoutItem {
public:
  LayoutItem();
  virtual ~LayoutItem();
  LayoutItem(const LayoutItem&) = delete;
  LayoutItem& operator=(const LayoutItem&) = delete;

  // --- the tree the item lives in
  // The superview of a view; the owning view of a guide.
  LayoutItem* layoutParent() const { return layoutParent_; }
  // The items directly below this one (subviews and guides of a view).
  virtual void forEachLayoutChild(const std::function<void(LayoutItem*)>& visit) const = 0;
  LayoutItem* layoutRoot();
  bool isLayoutDescendant(const LayoutItem* ancestor) const;
  // The nearest item that is an ancestor of (or equal to) both; nullptr when none.
  static LayoutItem* commonAncestor(LayoutItem* a, LayoutItem* b);

  // --- what attributes mean for this item
  // Right-to-left items lead from the right edge.
  virtual bool isRightToLeft() const { return false; }
  virtual double firstBaselineOffsetFromTop() const { return 0; }
  virtual double lastBaselineOffsetFromBottom() const { return 0; }
  // For logs: the class and identifier of the item.
  virtual QString layoutDescription() const = 0;
  // Adds the constraints the item keeps for itself (a view's wanted size, its frame
  // while its autoresizing mask is translated) when the engine is built.
  virtual void addItemConstraints(LayoutEngine& engine) { (void)engine; }

  // --- the solver's unknowns (left and top relative to the layout parent)
  const layout::Variable& leftVariable() const { return left_; }
  const layout::Variable& topVariable() const { return top_; }
  const layout::Variable& widthVariable() const { return width_; }
  const layout::Variable& heightVariable() const { return height_; }
  // The expression of an attribute in the space of `space` (this item or one of its
  // ancestors; nullptr for the tree's root); leading and trailing as read right to left
  // when asked (a constraint reads both its items in its first item's direction, so that
  // leading to leading stays one relation).
  layout::Expression expressionFor(LayoutAttribute attribute, bool rightToLeft,
                                   const LayoutItem* space) const;
  // The solved rectangle in the layout parent's space (y down from its top).
  QRectF layoutRect() const;

  // --- anchors
  LayoutXAxisAnchor leadingAnchor() { return {this, LayoutAttribute::leading}; }
  LayoutXAxisAnchor trailingAnchor() { return {this, LayoutAttribute::trailing}; }
  LayoutXAxisAnchor leftAnchor() { return {this, LayoutAttribute::left}; }
  LayoutXAxisAnchor rightAnchor() { return {this, LayoutAttribute::right}; }
  LayoutXAxisAnchor centerXAnchor() { return {this, LayoutAttribute::centerX}; }
  LayoutYAxisAnchor topAnchor() { return {this, LayoutAttribute::top}; }
  LayoutYAxisAnchor bottomAnchor() { return {this, LayoutAttribute::bottom}; }
  LayoutYAxisAnchor centerYAnchor() { return {this, LayoutAttribute::centerY}; }
  LayoutDimension widthAnchor() { return {this, LayoutAttribute::width}; }
  LayoutDimension heightAnchor() { return {this, LayoutAttribute::height}; }

  // --- constraints
  // The active constraints installed on this item (it is their items' nearest common
  // ancestor), in the order they were activated.
  const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return installed_; }
  // The tree's engine, made on first use (on the root item).
  LayoutEngine& layoutEngine();
  // Drops the tree's engine: the next pass rebuilds it. Called when items join or leave.
  void invalidateLayoutEngine();
  // The engine of this tree when one exists and is current.
  LayoutEngine* currentLayoutEngine();

protected:
  // The view layer keeps this in step with its own tree (superview, owning view). Leaving
  // a parent deactivates the constraints that tie the subtree to items outside it; the
  // engines of both trees are dropped.
  void setLayoutParent(LayoutItem* parent);
  // Deactivates the constraints installed on or naming this item that `which` picks.
  void deactivateConstraints(const std::function<bool(const LayoutConstraint&)>& which);

private:
  friend class LayoutConstraint;
  friend class LayoutEngine;

  LayoutItem* layoutParent_ = nullptr;
  layout::Variable left_, top_, width_, height_;
  std::vector<std::shared_ptr<LayoutConstraint>> installed_;
  // Every constraint that names this item, active or not, so that they forget it when it
  // goes.
  std::vector<LayoutConstraint*> naming_;
  std::unique_ptr<LayoutEngine> engine_;
};

} // namespace ui
