#pragma once
// Small helpers the application's menus, tables and views share: menu items built in
// one call, a table column found by its header title, the zoom cursors, and pasting
// into views that may or may not paste. Main thread only.

#include "ui/events/Cursor.h"
#include "ui/responder/Responder.h"

#include <QString>

#include <any>

namespace ui {
class Menu;
class MenuItem;
class TableColumn;
class TableView;
} // namespace ui

namespace zentact::windowing {

// An item with the title and tag, no action and no key equivalent.
ui::MenuItem* addItemWithTitle(ui::Menu& menu, const QString& title, int tag);
ui::MenuItem* insertItemWithTitle(ui::Menu& menu, const QString& title, int tag, int index);
// An item with no action and no key equivalent that holds the object.
ui::MenuItem* addItemWithTitle(ui::Menu& menu, const QString& title, std::any representedObject);
// An item with the action and target, no key equivalent, and the enabled state.
ui::MenuItem* addItemWithTitle(ui::Menu& menu, const QString& title, ui::Responder* target,
                               const QString& action, bool enabled = true);

// The first column whose header title equals the title exactly (case-sensitive); none
// when no column has it.
ui::TableColumn* tableColumnWithTitle(const ui::TableView& table, const QString& title);

// The zoom cursors, made once per process from the images named "ZoomInCursor" and
// "ZoomOutCursor" (hot spot 6, 6). Without such an image the application's own drawing
// of a magnifier stands in.
ui::Cursor zoomInCursorShape();
ui::Cursor zoomOutCursorShape();

// Performs the standard paste action on the view when it answers it; otherwise nothing.
void smartPaste(ui::Responder& view, const ui::ActionSender& sender = {});

} // namespace zentact::windowing
