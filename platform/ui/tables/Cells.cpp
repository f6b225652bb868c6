#include "ui/tables/Cells.h"

namespace ui {

namespace {
const QString kCellIdentifierPrefix = QStringLiteral("CellBasedColumn.");
} // namespace

void CellView::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  const auto* row = dynamic_cast<const TableRowView*>(superview());
  const bool selected = row && row->isSelected();
  cell_->setHighlighted(selected);
  cell_->setBackgroundStyle(selected ? BackgroundStyle::emphasized : BackgroundStyle::normal);
  cell_->setObjectValue(objectValue());
  cell_->drawWithFrame(bounds());
}

void CellBasedTableSource::setPrototypeCell(const QString& columnIdentifier,
                                            std::unique_ptr<Cell> cell) {
  prototypes_[columnIdentifier] = std::move(cell);
}

qsizetype CellBasedTableSource::numberOfRows(TableView&) {
  return count_ ? count_() : 0;
}

std::shared_ptr<View> CellBasedTableSource::viewFor(TableView& table, TableColumn* column,
                                                    qsizetype row) {
  if (!column) return nullptr;
  const QString identifier = kCellIdentifierPrefix + column->identifier();
  if (!table.hasViewFactory(identifier)) {
    const auto found = prototypes_.find(column->identifier());
    std::shared_ptr<Cell> prototype(found != prototypes_.end() ? found->second->clone()
                                                               : std::make_unique<TextFieldCell>());
    table.registerViewFactory(
        identifier, [prototype] { return std::make_shared<CellView>(prototype->clone()); });
  }
  auto view = std::static_pointer_cast<CellView>(table.makeView(identifier));
  view->setObjectValue(value_ ? value_(*column, row) : QVariant());
  view->setNeedsDisplay();
  return view;
}

} // namespace ui
