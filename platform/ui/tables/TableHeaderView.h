#pragma once
// ui::TableHeaderView: the row of column titles above a table. It draws each visible
// column's title with the sort indicator the table gives it, in step with the table's
// columns (and its horizontal scrolling); the enclosing view places it.
//
// A click on a title sorts by the column (TableView::clickHeaderOfColumn) and tells the
// delegate; a press within kResizeMargin of a column's right edge drags the column's
// width instead (within its limits, when it allows user resizing), telling the delegate
// when the drag ends. A right click (or Control-click) shows the header's menu with the
// table's clickedColumn set to the column under it.
//
// Threads: main thread only.

#include "ui/view/View.h"

#include <memory>

namespace ui {

class Menu;
class TableView;

class TableHeaderView : public View {
public:
  static constexpr double kHeight = 24;
  static constexpr double kResizeMargin = 3;

  explicit TableHeaderView(TableView* table = nullptr);
  ~TableHeaderView() override;
  QString className() const override { return QStringLiteral("NSTableHeaderView"); }
  bool isFlipped() const override { return true; }

  TableView* tableView() const { return table_; }
  void setTableView(TableView* table);
  Menu* menu() const { return menu_.get(); }
  void setMenu(std::shared_ptr<Menu> menu) { menu_ = std::move(menu); }

  // The column under a point of the header's coordinates; -1 outside every column.
  int columnAtPoint(const QPointF& point) const;
  QRectF headerRectOfColumn(int column) const;
  // The column whose right edge is within kResizeMargin of the point and may be
  // resized; -1 if none.
  int resizableColumnAtPoint(const QPointF& point) const;
  // The column being resized by a drag now; -1 otherwise.
  int resizedColumn() const { return resized_; }

  QSizeF intrinsicContentSize() const override { return {kNoIntrinsicMetric, kHeight}; }
  void mouseDown(const Event& event) override;
  void rightMouseDown(const Event& event) override;
  void draw(const QRectF& dirtyRect) override;

private:
  // The table's horizontal scroll offset, which the header follows.
  double scrollOffset() const;
  void showMenu(const Event& event);
  TableView* table_ = nullptr;
  std::shared_ptr<Menu> menu_;
  int resized_ = -1;
};

} // namespace ui
