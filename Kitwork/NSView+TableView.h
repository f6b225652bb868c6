#pragma once
// The table or outline view a view sits in (a cell view, a control in a cell). Main
// thread only.

#include "Kitwork/NSView+Hierarchy.h"

namespace ui {
class TableView;
class OutlineView;
} // namespace ui

namespace zentact {

// The nearest ancestor that is a table view (an outline view counts); never the view
// itself; none outside a table.
ui::TableView* enclosingTableView(const ui::View& view);
// The nearest ancestor that is an outline view; none inside a plain table.
ui::OutlineView* enclosingOutlineView(const ui::View& view);

} // namespace zentact
