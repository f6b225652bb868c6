#pragma once
// ui::TableView: a view-based table. Rows are laid out top down (the table is flipped);
// only the rows that the enclosing scroll view shows (or the whole bounds, outside a
// scroll view) have live row and cell views. A row leaving the visible area gives its
// cell views back to a reuse pool keyed by their identifiers, where
// makeView(identifier, owner) takes them from; a miss makes a fresh one through the
// factory registered for the identifier.
//
// The data source says how many rows there are; the delegate makes the cell view of a
// (column, row), may make the row view and may give each row its height and group
// style. Row heights are fixed (rowHeight) unless the delegate answers heightOfRow.
//
// Selection: a click selects the row, Command toggles it, Shift extends from the
// anchor; with allowsMultipleSelection off only one row is selected. clickedRow is the
// row of the last click (-1 outside rows) while the action runs and until the next.
//
// Threads: main thread only.

#include "ui/controls/Cell.h"
#include "ui/view/View.h"

#include "basis/notify/ObservationToken.h"

#include <QColor>
#include <QHash>
#include <QVariant>

#include <functional>
#include <map>
#include <set>

namespace ui {

class ImageView;
class TableView;
class TextField;

// A column: an identifier the delegate tells columns apart by, a title for the
// header, a width within its limits.
class TableColumn {
public:
  explicit TableColumn(const QString& identifier) : identifier_(identifier) {}
  QString identifier() const { return identifier_; }
  QString title() const { return title_; }
  void setTitle(const QString& title) { title_ = title; }
  double width() const { return width_; }
  // Kept within minWidth … maxWidth.
  void setWidth(double width);
  double minWidth() const { return minWidth_; }
  void setMinWidth(double width);
  double maxWidth() const { return maxWidth_; }
  void setMaxWidth(double width);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  // Whether the user may drag the column's width in the header.
  bool allowsUserResizing() const { return userResizing_; }
  void setAllowsUserResizing(bool allows) { userResizing_ = allows; }
  // The key a click on the column's header sorts by; empty: the column does not sort.
  QString sortKey() const { return sortKey_; }
  void setSortKey(const QString& key) { sortKey_ = key; }

private:
  friend class TableView;
  QString identifier_;
  QString sortKey_;
  QString title_;
  double width_ = 100, minWidth_ = 10, maxWidth_ = 1e6;
  bool hidden_ = false;
  bool userResizing_ = true;
  TableView* table_ = nullptr;
};

// A cell view: carries the object value of its cell.
class TableCellView : public View {
public:
  using View::View;
  QString className() const override { return QStringLiteral("NSTableCellView"); }
  bool isFlipped() const override { return true; }
  QVariant objectValue() const { return objectValue_; }
  void setObjectValue(const QVariant& value) { objectValue_ = value; }
  // The cell's title field and image, when whoever built it set them (views inside it).
  TextField* textField() const { return textField_.lock().get(); }
  void setTextField(const std::shared_ptr<TextField>& field) { textField_ = field; }
  ImageView* imageView() const { return imageView_.lock().get(); }
  void setImageView(const std::shared_ptr<ImageView>& view) { imageView_ = view; }
  // Emphasized while the row is selected (set by the row): the text field's text turns
  // light.
  BackgroundStyle backgroundStyle() const { return backgroundStyle_; }
  virtual void setBackgroundStyle(BackgroundStyle style);

private:
  QVariant objectValue_;
  std::weak_ptr<TextField> textField_;
  std::weak_ptr<ImageView> imageView_;
  BackgroundStyle backgroundStyle_ = BackgroundStyle::normal;
};

// A row view: holds the row's cell views side by side, draws the selection and the
// group-row style.
class TableRowView : public View {
public:
  using View::View;
  QString className() const override { return QStringLiteral("NSTableRowView"); }
  bool isFlipped() const override { return true; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isGroupRowStyle() const { return groupRowStyle_; }
  void setGroupRowStyle(bool group);
  QColor backgroundColor() const { return background_; }
  void setBackgroundColor(const QColor& color);
  // The cell view of a column (by its position among the table's columns); nullptr when
  // none was made.
  View* viewAtColumn(int column) const;
  int numberOfColumns() const { return static_cast<int>(cells_.size()); }
  void draw(const QRectF& dirtyRect) override;
  // Gives the cell views the background style of the row's selection.
  void updateCellBackgroundStyles();

private:
  friend class TableView;
  std::vector<std::shared_ptr<View>> cells_;
  bool selected_ = false;
  bool groupRowStyle_ = false;
  QColor background_;
};

// One key of a table's sort order.
struct TableSortDescriptor {
  QString key;
  bool ascending = true;
  bool operator==(const TableSortDescriptor&) const = default;
};

class TableViewDataSource {
public:
  virtual ~TableViewDataSource() = default;
  virtual qsizetype numberOfRows(TableView& table) = 0;
  // A data source that makes the cell views itself (a diffable one) answers here; the
  // delegate is asked when this answers nullptr.
  virtual std::shared_ptr<View> viewFor(TableView& table, TableColumn* column, qsizetype row) {
    (void)table, (void)column, (void)row;
    return nullptr;
  }
};

class TableViewDelegate {
public:
  virtual ~TableViewDelegate() = default;
  // The cell view for a column (nullptr for a group row's full-width cell) and row.
  virtual std::shared_ptr<View> viewFor(TableView& table, TableColumn* column, qsizetype row) {
    (void)table, (void)column, (void)row;
    return nullptr;
  }
  // A row view of one's own; nullptr makes a plain TableRowView.
  virtual std::shared_ptr<TableRowView> rowViewFor(TableView& table, qsizetype row) {
    (void)table, (void)row;
    return nullptr;
  }
  // The height of a row; a negative answer uses the table's rowHeight.
  virtual double heightOfRow(TableView& table, qsizetype row) {
    (void)table, (void)row;
    return -1;
  }
  // A group row spans all columns with one cell view (viewFor with no column).
  virtual bool isGroupRow(TableView& table, qsizetype row) {
    (void)table, (void)row;
    return false;
  }
  virtual bool shouldSelectRow(TableView& table, qsizetype row) {
    (void)table, (void)row;
    return true;
  }
  virtual void selectionDidChange(TableView& table) { (void)table; }
  // The sort order changed (a header was clicked); the data source sorts and reloads.
  virtual void sortDescriptorsDidChange(TableView& table,
                                        const std::vector<TableSortDescriptor>& old) {
    (void)table, (void)old;
  }
  // The text type-select matches the typed characters against; empty leaves the row out.
  virtual QString typeSelectString(TableView& table, TableColumn* column, qsizetype row) {
    (void)table, (void)column, (void)row;
    return {};
  }
  // A click on a column's header (after the sort order took it).
  virtual void didClickTableColumn(TableView& table, TableColumn& column) {
    (void)table, (void)column;
  }
  // The user dragged a column's width from oldWidth to its width now.
  virtual void columnDidResize(TableView& table, TableColumn& column, double oldWidth) {
    (void)table, (void)column, (void)oldWidth;
  }
};

class TableHeaderView;

class TableView : public View {
public:
  using ViewFactory = std::function<std::shared_ptr<View>()>;
  using Action = std::function<void(TableView&)>;

  explicit TableView(const QRectF& frame = QRectF());
  ~TableView() override;
  QString className() const override { return QStringLiteral("NSTableView"); }
  bool isKindOfClassNamed(const QString& name) const override;
  bool isFlipped() const override { return true; }
  bool acceptsFirstResponder() const override { return true; }

  // --- data
  TableViewDataSource* dataSource() const { return dataSource_; }
  void setDataSource(TableViewDataSource* source);
  TableViewDelegate* delegate() const { return delegate_; }
  void setDelegate(TableViewDelegate* delegate);
  qsizetype numberOfRows() const { return rowCount_; }

  // --- columns
  void addTableColumn(std::shared_ptr<TableColumn> column);
  void removeTableColumn(TableColumn* column);
  const std::vector<std::shared_ptr<TableColumn>>& tableColumns() const { return columns_; }
  // The position of the column with that identifier; -1 if none.
  int columnWithIdentifier(const QString& identifier) const;
  TableColumn* tableColumnWithIdentifier(const QString& identifier) const;
  // The column's rectangle over all rows; empty for a hidden or unknown column.
  QRectF rectOfColumn(int column) const;
  // Sets the column's width (within its limits) and lays the rows out again.
  void setColumnWidth(int column, double width);
  QSizeF intercellSpacing() const { return spacing_; }
  void setIntercellSpacing(const QSizeF& spacing);

  // --- rows
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  // Heights are read again from the delegate for those rows.
  void noteHeightOfRowsWithIndexesChanged(const std::set<qsizetype>& rows);
  void noteNumberOfRowsChanged();
  QRectF rectOfRow(qsizetype row) const;
  // The row under a point of the table's coordinates; -1 outside rows.
  qsizetype rowAtPoint(const QPointF& point) const;
  // The rows whose rectangles meet the rectangle, as [first, last + 1).
  std::pair<qsizetype, qsizetype> rowsInRect(const QRectF& rect) const;
  // The row views alive (the visible rows).
  std::vector<TableRowView*> visibleRowViews() const;
  // The live row view of a row; with makeIfNecessary, made even when not visible.
  TableRowView* rowViewAtRow(qsizetype row, bool makeIfNecessary);
  View* viewAtColumn(int column, qsizetype row, bool makeIfNecessary);
  // The row a view (a cell view or anything inside one) is in; -1 if none.
  qsizetype rowForView(const View* view) const;
  bool usesAlternatingRowBackgroundColors() const { return alternating_; }
  void setUsesAlternatingRowBackgroundColors(bool uses);
  // Filled behind the rows; invalid or transparent (the default) leaves the views
  // behind the table showing.
  QColor backgroundColor() const { return tableBackground_; }
  void setBackgroundColor(const QColor& color);

  // --- reuse
  // Registers what makeView makes for an identifier when the pool has none; an empty
  // factory removes the registration.
  void registerViewFactory(const QString& identifier, ViewFactory factory);
  bool hasViewFactory(const QString& identifier) const { return factories_.contains(identifier); }
  // A cell view with the identifier: a reused one if any, else a new one from the
  // factory, else nullptr. The owner is the object that would own a loaded interface
  // file; views made here have none, so it is not used.
  std::shared_ptr<View> makeView(const QString& identifier, const void* owner = nullptr);
  // Views waiting in the pool (for tests and the benchmark).
  qsizetype reusePoolSize() const;

  // --- changes
  void reloadData();
  // The cell views of those rows and columns are made again (all columns when empty).
  void reloadData(const std::set<qsizetype>& rows, const std::set<int>& columns = {});
  // Rows at those indexes (of the new numbering) appear; the data source must already
  // count them.
  void insertRows(const std::set<qsizetype>& rows);
  // Rows at those indexes (of the old numbering) go.
  void removeRows(const std::set<qsizetype>& rows);
  void moveRow(qsizetype from, qsizetype to);
  void beginUpdates() { ++updateDepth_; }
  void endUpdates();

  // --- selection
  bool allowsMultipleSelection() const { return allowsMultiple_; }
  void setAllowsMultipleSelection(bool allows) { allowsMultiple_ = allows; }
  bool allowsEmptySelection() const { return allowsEmpty_; }
  void setAllowsEmptySelection(bool allows) { allowsEmpty_ = allows; }
  const std::set<qsizetype>& selectedRowIndexes() const { return selection_; }
  // The last row selected (the anchor's end); -1 with none.
  qsizetype selectedRow() const;
  void selectRowIndexes(const std::set<qsizetype>& rows, bool byExtendingSelection);
  void deselectRow(qsizetype row);
  void deselectAll();
  bool isRowSelected(qsizetype row) const { return selection_.contains(row); }
  qsizetype clickedRow() const { return clickedRow_; }
  int clickedColumn() const { return clickedColumn_; }

  // --- header
  // The header above the columns (made with the table; the enclosing view places it);
  // nullptr after setHeaderView(nullptr).
  TableHeaderView* headerView() const { return header_.get(); }
  void setHeaderView(std::shared_ptr<TableHeaderView> header);
  std::shared_ptr<View> headerViewForEnclosingScrollView() const override;

  // --- sorting
  const std::vector<TableSortDescriptor>& sortDescriptors() const { return sort_; }
  void setSortDescriptors(std::vector<TableSortDescriptor> descriptors);
  // What a click on a column's header does: the column's key becomes the first of the
  // sort order, ascending, or flips when it already was first.
  void clickHeaderOfColumn(int column);
  // The indicator a header draws: ascending, descending, or none (0) for a column that
  // is not the first key.
  int sortIndicatorOfColumn(int column) const;

  // --- actions
  void setAction(Action action) { action_ = std::move(action); }
  void setDoubleAction(Action action) { doubleAction_ = std::move(action); }
  void scrollRowToVisible(qsizetype row);

  // --- events
  void mouseDown(const Event& event) override;
  void keyDown(const Event& event) override;

  // --- view
  void layout() override;
  void draw(const QRectF& dirtyRect) override;
  void viewDidMoveToSuperview() override;
  // Brings the live rows in line with the visible area: makes the rows that came into
  // view and retires the rest to the pool.
  void tile();

protected:
  // How far the first column's cell of a row is set in (an outline's levels).
  virtual double indentationForRow(qsizetype row) const {
    (void)row;
    return 0;
  }

private:
  double heightOf(qsizetype row) const;
  void rebuildOffsets();
  void updateFrameHeight();
  QRectF visibleArea() const;
  std::shared_ptr<TableRowView> makeRow(qsizetype row);
  void fillRow(TableRowView& view, qsizetype row);
  void layoutRow(TableRowView& view, qsizetype row);
  void retireRow(qsizetype row);
  void retireAllRows();
  void recycleCells(TableRowView& view);
  void setSelection(std::set<qsizetype> rows);
  void shiftRows(const std::function<qsizetype(qsizetype)>& map);
  void typeSelect(const QString& text);
  std::shared_ptr<View> cellFor(TableColumn* column, qsizetype row);

  TableViewDataSource* dataSource_ = nullptr;
  TableViewDelegate* delegate_ = nullptr;
  std::vector<std::shared_ptr<TableColumn>> columns_;
  QSizeF spacing_{3, 2};
  double rowHeight_ = 24;
  qsizetype rowCount_ = 0;
  // offsets_[r] is the top of row r, offsets_[rowCount_] the total height; empty when
  // all rows have rowHeight_.
  std::vector<double> offsets_;
  std::map<qsizetype, std::shared_ptr<TableRowView>> liveRows_;
  QHash<QString, ViewFactory> factories_;
  QHash<QString, std::vector<std::shared_ptr<View>>> pool_;
  // Plain row views (ours, not the delegate's) waiting for reuse.
  std::vector<std::shared_ptr<TableRowView>> rowPool_;
  std::set<qsizetype> selection_;
  qsizetype anchor_ = -1;
  qsizetype lastSelected_ = -1;
  qsizetype clickedRow_ = -1;
  int clickedColumn_ = -1;
  bool allowsMultiple_ = false;
  bool allowsEmpty_ = true;
  bool alternating_ = false;
  QColor tableBackground_;
  int updateDepth_ = 0;
  Action action_, doubleAction_;
  QString typed_;
  std::vector<TableSortDescriptor> sort_;
  double typedAt_ = -1e9;
  basis::ObservationToken clipObservation_;
  std::shared_ptr<TableHeaderView> header_;
  friend class TableHeaderView;
};

} // namespace ui
