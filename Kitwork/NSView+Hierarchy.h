#pragma once
// Naming, sizing, filling and emptying views, finding views above and below them, and
// pinning them with constraints in one call. Thin compositions of view calls; main
// thread only.

#include "ui/layout/LayoutConstraint.h"
#include "ui/view/View.h"

#include <QMap>

#include <optional>
#include <vector>

namespace ui {
class ScrollView;
}

namespace zentact {

// The identifier, absent when empty; writing absent clears it.
std::optional<QString> identifierString(const ui::View& view);
void setIdentifierString(ui::View& view, const std::optional<QString>& identifier);

double height(const ui::View& view);
void setHeight(ui::View& view, double height);
double width(const ui::View& view);
void setWidth(ui::View& view, double width);
QSizeF size(const ui::View& view);
// Two frame changes: the width first, then the height (observers see the new width
// with the old height in between).
void setSize(ui::View& view, const QSizeF& size);

// In order, so the last ends up front-most.
void addSubviews(ui::View& view, const std::vector<std::shared_ptr<ui::View>>& subviews);
void removeSubviews(ui::View& view);
// The top-most view below the window's frame view (the content view for a view in a
// window), or the root of a detached tree; the view itself without a superview.
ui::View& farthestAncestor(ui::View& view);
// The first scroll view among the descendants, depth first (never the view itself, nor
// a scroll view inside another).
ui::ScrollView* embeddedScrollView(const ui::View& view);

// The nearest ancestor (never the view itself) of the type; none without one.
template <typename T>
T* enclosingView(const ui::View& view) {
  for (ui::View* v = view.superview(); v; v = v->superview())
    if (auto* found = dynamic_cast<T*>(v)) return found;
  return nullptr;
}

// item.attribute = toItem.toItemAttribute × multiplier + constant, added to the view
// (which the caller makes a common ancestor; autoresizing translation is left alone).
ui::LayoutConstraintPtr constrain(ui::View& view, ui::View* item, ui::LayoutAttribute attribute,
                                  ui::View* toItem, ui::LayoutAttribute toItemAttribute,
                                  double multiplier = 1.0, double constant = 0.0);
// The visual format's constraints added to the view; every view of the dictionary loses
// its autoresizing translation first. A malformed format throws ui::VisualFormatError.
void constrain(ui::View& view, const QMap<QString, ui::View*>& views, const QString& format);
// Compression resistance 499 in both orientations.
void enableFlexibleCompression(ui::View& view);

} // namespace zentact
