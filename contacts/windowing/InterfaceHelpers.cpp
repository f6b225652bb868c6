#include "windowing/InterfaceHelpers.h"

#include "ui/image/Image.h"
#include "ui/menus/Menu.h"
#include "ui/tables/TableView.h"

namespace zentact::windowing {

namespace {

std::shared_ptr<ui::MenuItem> plainItem(const QString& title) {
  return std::make_shared<ui::MenuItem>(title, QString(), QString());
}

// A magnifier whose lens is centred on (6, 6), the cursors' hot spot, with a plus or a
// minus in it; for when the application ships no cursor image of its own.
QByteArray magnifierSvg(bool plus) {
  QByteArray svg = QByteArrayLiteral(
      "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
      "<circle cx='6' cy='6' r='5' fill='white' stroke='black' stroke-width='1.5'/>"
      "<line x1='9.6' y1='9.6' x2='15' y2='15' stroke='black' stroke-width='2.5'"
      " stroke-linecap='round'/>"
      "<line x1='3.5' y1='6' x2='8.5' y2='6' stroke='black' stroke-width='1.5'/>");
  if (plus) svg += "<line x1='6' y1='3.5' x2='6' y2='8.5' stroke='black' stroke-width='1.5'/>";
  svg += "</svg>";
  return svg;
}

ui::Cursor zoomCursor(const QString& name, bool plus) {
  auto image = ui::Image::named(name);
  if (!image) image = ui::Image::fromSvg(magnifierSvg(plus));
  return ui::Cursor::fromImage(name, *image, QPointF(6, 6));
}

} // namespace

ui::MenuItem* addItemWithTitle(ui::Menu& menu, const QString& title, int tag) {
  auto item = plainItem(title);
  item->setTag(tag);
  return menu.addItem(std::move(item));
}

ui::MenuItem* insertItemWithTitle(ui::Menu& menu, const QString& title, int tag, int index) {
  auto item = plainItem(title);
  item->setTag(tag);
  return menu.insertItem(std::move(item), index);
}

ui::MenuItem* addItemWithTitle(ui::Menu& menu, const QString& title, std::any representedObject) {
  auto item = plainItem(title);
  item->setRepresentedObject(std::move(representedObject));
  return menu.addItem(std::move(item));
}

ui::MenuItem* addItemWithTitle(ui::Menu& menu, const QString& title, ui::Responder* target,
                               const QString& action, bool enabled) {
  auto item = std::make_shared<ui::MenuItem>(title, action, QString());
  item->setTarget(target);
  item->setEnabled(enabled);
  return menu.addItem(std::move(item));
}

ui::TableColumn* tableColumnWithTitle(const ui::TableView& table, const QString& title) {
  for (const auto& column : table.tableColumns())
    if (column->title() == title) return column.get();
  return nullptr;
}

ui::Cursor zoomInCursorShape() {
  // Never destroyed: the cursor outlives the application object at exit.
  static const auto* cursor = new ui::Cursor(zoomCursor(QStringLiteral("ZoomInCursor"), true));
  return *cursor;
}

ui::Cursor zoomOutCursorShape() {
  static const auto* cursor = new ui::Cursor(zoomCursor(QStringLiteral("ZoomOutCursor"), false));
  return *cursor;
}

void smartPaste(ui::Responder& view, const ui::ActionSender& sender) {
  static const QString kPaste = QStringLiteral("paste:");
  if (view.respondsToAction(kPaste)) view.tryToPerform(kPaste, sender);
}

} // namespace zentact::windowing
