#pragma once
// Inside ui: the transforms between a view's coordinates and the painter spaces the
// host uses. "Local" space is the view's frame rectangle top-down from its top-left
// corner, in the superview's units; the host's widget space is the root view's local
// space.

#include <QRectF>
#include <QTransform>

#include <vector>

namespace ui {
class View;
}

namespace ui::detail {

// Own coordinates → own local space.
QTransform ownToLocal(const View& view);
// Own local space → the superview's local space (a translation); for a root view, its
// local space → its frame space (y up, as a window's base coordinates).
QTransform localToParent(const View& view);
// Own coordinates → the root view's local space (the host's widget space).
QTransform ownToRootLocal(const View& view);
// Own coordinates → the root's frame space (window base coordinates).
QTransform ownToBase(const View& view);

// Subviews back to front: by layer zPosition, equal ones in order.
std::vector<View*> subviewsInPaintOrder(const View& view);
// How far a view's shadow reaches past its bounds.
double overflowMargin(const View& view);
// Where a view's own paint may reach, in its coordinates: its bounds with its shadow,
// and the sublayers of a layer that does not mask to its bounds.
QRectF paintExtent(const View& view);

} // namespace ui::detail
