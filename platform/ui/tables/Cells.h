#pragma once
// Cells (controls/Cell.h) in cell-based tables.
//
// CellBasedTableSource puts cell-based data onto a view-based table: per column a
// prototype cell, per (column, row) an object value, each shown by a view drawing a copy
// of the prototype.
//
// Threads: main thread only.

#include "ui/controls/Cell.h"
#include "ui/controls/TextField.h"
#include "ui/tables/TableView.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <functional>
#include <memory>

namespace ui {

// A view showing one cell; its highlight follows its row's selection.
class CellView : public TableCellView {
public:
  explicit CellView(std::unique_ptr<Cell> cell) : cell_(std::move(cell)) {}
  bool isFlipped() const override { return true; }
  Cell& cell() const { return *cell_; }
  void draw(const QRectF& dirtyRect) override;

private:
  std::unique_ptr<Cell> cell_;
};

class CellBasedTableSource : public TableViewDataSource {
public:
  using Count = std::function<qsizetype()>;
  using ObjectValue = std::function<QVariant(TableColumn& column, qsizetype row)>;
  CellBasedTableSource(Count count, ObjectValue value)
      : count_(std::move(count)), value_(std::move(value)) {}
  // The cell a column's values are drawn with (a text cell when none is set); set it
  // before the table first shows the column.
  void setPrototypeCell(const QString& columnIdentifier, std::unique_ptr<Cell> cell);

  qsizetype numberOfRows(TableView& table) override;
  std::shared_ptr<View> viewFor(TableView& table, TableColumn* column, qsizetype row) override;

private:
  Count count_;
  ObjectValue value_;
  std::map<QString, std::unique_ptr<Cell>> prototypes_;
};

} // namespace ui
