#include "Kitwork/NSView+TableView.h"

#include "ui/tables/OutlineView.h"

namespace zentact {

ui::TableView* enclosingTableView(const ui::View& view) {
  return enclosingView<ui::TableView>(view);
}

ui::OutlineView* enclosingOutlineView(const ui::View& view) {
  return enclosingView<ui::OutlineView>(view);
}

} // namespace zentact
