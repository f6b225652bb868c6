#include "ui/tables/TableView.h"

#include "ui/controls/TextField.h"
#include "ui/tables/TableHeaderView.h"

#include "ui/events/Event.h"
#include "ui/scroll/ScrollView.h"
#include "ui/tables/DocumentTiling.h"
#include "ui/view/ViewHost.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <utility>

namespace ui {

namespace {
// Type-select gathers the keys typed within this many seconds into one search.
constexpr double kTypeSelectSeconds = 1.0;
} // namespace

// --- TableColumn

void TableColumn::setWidth(double width) {
  width_ = std::clamp(width, minWidth_, std::max(minWidth_, maxWidth_));
}

void TableColumn::setMinWidth(double width) {
  minWidth_ = std::max(0.0, width);
  setWidth(width_);
}

void TableColumn::setMaxWidth(double width) {
  maxWidth_ = std::max(0.0, width);
  setWidth(width_);
}

// --- TableRowView

void TableCellView::setBackgroundStyle(BackgroundStyle style) {
  backgroundStyle_ = style;
  if (TextField* field = textField()) {
    field->cell()->setBackgroundStyle(style);
    field->cell()->setHighlighted(style == BackgroundStyle::emphasized);
    field->setNeedsDisplay();
  }
}

void TableRowView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  updateCellBackgroundStyles();
  setNeedsDisplay();
}

void TableRowView::updateCellBackgroundStyles() {
  for (const auto& cell : cells_)
    if (auto* view = dynamic_cast<TableCellView*>(cell.get()))
      view->setBackgroundStyle(selected_ ? BackgroundStyle::emphasized : BackgroundStyle::normal);
}

void TableRowView::setGroupRowStyle(bool group) {
  if (group == groupRowStyle_) return;
  groupRowStyle_ = group;
  setNeedsDisplay();
}

void TableRowView::setBackgroundColor(const QColor& color) {
  background_ = color;
  setNeedsDisplay();
}

View* TableRowView::viewAtColumn(int column) const {
  if (column < 0 || column >= numberOfColumns()) return nullptr;
  return cells_[static_cast<size_t>(column)].get();
}

void TableRowView::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  auto* painter = currentPainter();
  if (!painter) return;
  const QPalette palette = QApplication::palette();
  if (selected_)
    painter->fillRect(bounds(), palette.highlight());
  else if (groupRowStyle_)
    painter->fillRect(bounds(), palette.window());
  else if (background_.isValid())
    painter->fillRect(bounds(), background_);
}

// --- TableView

TableView::TableView(const QRectF& frame)
    : View(frame), header_(std::make_shared<TableHeaderView>(this)) {}

TableView::~TableView() {
  if (header_) header_->setTableView(nullptr);
}

std::shared_ptr<View> TableView::headerViewForEnclosingScrollView() const {
  return header_;
}

void TableView::setHeaderView(std::shared_ptr<TableHeaderView> header) {
  if (header_) header_->setTableView(nullptr);
  header_ = std::move(header);
  if (header_) header_->setTableView(this);
  // The enclosing scroll view shows the new header (or none).
  if (View* clip = superview())
    if (auto* scroll = dynamic_cast<ScrollView*>(clip->superview())) scroll->tile();
}

bool TableView::isKindOfClassNamed(const QString& name) const {
  return name == QLatin1String("NSControl") || View::isKindOfClassNamed(name);
}

void TableView::setDataSource(TableViewDataSource* source) {
  dataSource_ = source;
  reloadData();
}

void TableView::setDelegate(TableViewDelegate* delegate) {
  delegate_ = delegate;
  reloadData();
}

void TableView::addTableColumn(std::shared_ptr<TableColumn> column) {
  column->table_ = this;
  columns_.push_back(std::move(column));
  reloadData();
}

void TableView::removeTableColumn(TableColumn* column) {
  std::erase_if(columns_, [&](const auto& c) { return c.get() == column; });
  reloadData();
}

int TableView::columnWithIdentifier(const QString& identifier) const {
  for (size_t c = 0; c < columns_.size(); ++c)
    if (columns_[c]->identifier() == identifier) return static_cast<int>(c);
  return -1;
}

TableColumn* TableView::tableColumnWithIdentifier(const QString& identifier) const {
  const int c = columnWithIdentifier(identifier);
  return c < 0 ? nullptr : columns_[static_cast<size_t>(c)].get();
}

QRectF TableView::rectOfColumn(int column) const {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return {};
  double x = 0;
  for (int c = 0; c < column; ++c)
    if (!columns_[static_cast<size_t>(c)]->isHidden())
      x += columns_[static_cast<size_t>(c)]->width() + spacing_.width();
  const auto& col = columns_[static_cast<size_t>(column)];
  if (col->isHidden()) return {};
  return QRectF(x, 0, col->width(), bounds().height());
}

void TableView::setColumnWidth(int column, double width) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  columns_[static_cast<size_t>(column)]->setWidth(width);
  updateFrameHeight();
  for (auto& [row, view] : liveRows_) layoutRow(*view, row);
  setNeedsDisplay();
  if (header_) header_->setNeedsDisplay();
}

void TableView::setIntercellSpacing(const QSizeF& spacing) {
  spacing_ = spacing;
  setColumnWidth(0, columns_.empty() ? 0 : columns_[0]->width());
}

// --- rows

void TableView::setRowHeight(double height) {
  rowHeight_ = std::max(1.0, height);
  rebuildOffsets();
  retireAllRows();
  tile();
}

double TableView::heightOf(qsizetype row) const {
  if (offsets_.empty()) return rowHeight_;
  return offsets_[static_cast<size_t>(row) + 1] - offsets_[static_cast<size_t>(row)];
}

void TableView::rebuildOffsets() {
  offsets_.clear();
  if (!delegate_) return;
  // Only a delegate that answers some height makes the table keep offsets.
  std::vector<double> offsets(static_cast<size_t>(rowCount_) + 1, 0);
  bool varies = false;
  for (qsizetype r = 0; r < rowCount_; ++r) {
    const double asked = delegate_->heightOfRow(*this, r);
    const double h = asked < 0 ? rowHeight_ : std::max(1.0, asked);
    varies = varies || asked >= 0;
    offsets[static_cast<size_t>(r) + 1] = offsets[static_cast<size_t>(r)] + h;
  }
  if (varies) offsets_ = std::move(offsets);
}

void TableView::noteHeightOfRowsWithIndexesChanged(const std::set<qsizetype>& rows) {
  (void)rows; // the prefix sums after the first changed row move anyway
  rebuildOffsets();
  updateFrameHeight();
  for (auto& [row, view] : liveRows_) layoutRow(*view, row);
  tile();
}

void TableView::noteNumberOfRowsChanged() {
  rowCount_ = dataSource_ ? std::max<qsizetype>(0, dataSource_->numberOfRows(*this)) : 0;
  rebuildOffsets();
  for (auto it = liveRows_.begin(); it != liveRows_.end();) {
    if (it->first < rowCount_) {
      ++it;
      continue;
    }
    const qsizetype row = it->first;
    ++it;
    retireRow(row);
  }
  std::set<qsizetype> kept;
  for (qsizetype r : selection_)
    if (r < rowCount_) kept.insert(r);
  if (kept != selection_) setSelection(std::move(kept));
  updateFrameHeight();
  tile();
}

QRectF TableView::rectOfRow(qsizetype row) const {
  if (row < 0 || row >= rowCount_) return {};
  const double top = offsets_.empty() ? row * rowHeight_ : offsets_[static_cast<size_t>(row)];
  return QRectF(0, top, bounds().width(), heightOf(row));
}

qsizetype TableView::rowAtPoint(const QPointF& point) const {
  if (point.y() < 0 || point.x() < 0 || point.x() >= bounds().width()) return -1;
  qsizetype row;
  if (offsets_.empty()) {
    row = static_cast<qsizetype>(point.y() / rowHeight_);
  } else {
    const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), point.y());
    row = static_cast<qsizetype>(it - offsets_.begin()) - 1;
  }
  return row < rowCount_ ? row : -1;
}

std::pair<qsizetype, qsizetype> TableView::rowsInRect(const QRectF& rect) const {
  if (rowCount_ == 0 || rect.isEmpty()) return {0, 0};
  const double top = std::max(0.0, rect.top());
  const double bottom = rect.bottom();
  qsizetype first, last;
  if (offsets_.empty()) {
    first = static_cast<qsizetype>(top / rowHeight_);
    last = static_cast<qsizetype>(std::ceil(bottom / rowHeight_));
  } else {
    first = static_cast<qsizetype>(std::upper_bound(offsets_.begin(), offsets_.end(), top) -
                                   offsets_.begin()) -
            1;
    last = static_cast<qsizetype>(std::lower_bound(offsets_.begin(), offsets_.end(), bottom) -
                                  offsets_.begin());
  }
  first = std::clamp<qsizetype>(first, 0, rowCount_);
  last = std::clamp<qsizetype>(last, first, rowCount_);
  return {first, last};
}

std::vector<TableRowView*> TableView::visibleRowViews() const {
  std::vector<TableRowView*> views;
  views.reserve(liveRows_.size());
  for (const auto& [row, view] : liveRows_) views.push_back(view.get());
  return views;
}

TableRowView* TableView::rowViewAtRow(qsizetype row, bool makeIfNecessary) {
  if (const auto it = liveRows_.find(row); it != liveRows_.end()) return it->second.get();
  if (!makeIfNecessary || row < 0 || row >= rowCount_) return nullptr;
  auto view = makeRow(row);
  liveRows_[row] = view;
  addSubview(view);
  return view.get();
}

View* TableView::viewAtColumn(int column, qsizetype row, bool makeIfNecessary) {
  auto* rowView = rowViewAtRow(row, makeIfNecessary);
  return rowView ? rowView->viewAtColumn(column) : nullptr;
}

qsizetype TableView::rowForView(const View* view) const {
  for (; view; view = view->superview())
    if (view->superview() == this)
      for (const auto& [row, live] : liveRows_)
        if (live.get() == view) return row;
  return -1;
}

void TableView::setUsesAlternatingRowBackgroundColors(bool uses) {
  alternating_ = uses;
  for (auto& [row, view] : liveRows_) fillRow(*view, row);
}

// --- reuse

void TableView::registerViewFactory(const QString& identifier, ViewFactory factory) {
  if (factory)
    factories_.insert(identifier, std::move(factory));
  else
    factories_.remove(identifier);
}

std::shared_ptr<View> TableView::makeView(const QString& identifier, const void* owner) {
  (void)owner;
  if (auto it = pool_.find(identifier); it != pool_.end() && !it->empty()) {
    auto view = std::move(it->back());
    it->pop_back();
    return view;
  }
  const auto factory = factories_.constFind(identifier);
  if (factory == factories_.constEnd()) return nullptr;
  auto view = (*factory)();
  if (view) view->setIdentifier(identifier);
  return view;
}

qsizetype TableView::reusePoolSize() const {
  qsizetype size = 0;
  for (const auto& views : pool_) size += static_cast<qsizetype>(views.size());
  return size;
}

void TableView::recycleCells(TableRowView& view) {
  for (auto& cell : view.cells_) {
    if (!cell) continue;
    cell->removeFromSuperview();
    if (!cell->identifier().isEmpty()) pool_[cell->identifier()].push_back(std::move(cell));
  }
  view.cells_.clear();
}

// --- live rows

std::shared_ptr<View> TableView::cellFor(TableColumn* column, qsizetype row) {
  if (dataSource_)
    if (auto view = dataSource_->viewFor(*this, column, row)) return view;
  return delegate_ ? delegate_->viewFor(*this, column, row) : nullptr;
}

QRectF TableView::visibleArea() const {
  return detail::visibleAreaOfList(*this);
}

std::shared_ptr<TableRowView> TableView::makeRow(qsizetype row) {
  std::shared_ptr<TableRowView> view = delegate_ ? delegate_->rowViewFor(*this, row) : nullptr;
  if (!view) {
    if (!rowPool_.empty()) {
      view = std::move(rowPool_.back());
      rowPool_.pop_back();
    } else {
      view = std::make_shared<TableRowView>();
    }
  }
  fillRow(*view, row);
  layoutRow(*view, row);
  return view;
}

void TableView::fillRow(TableRowView& view, qsizetype row) {
  recycleCells(view);
  const bool group = delegate_ && delegate_->isGroupRow(*this, row);
  view.setGroupRowStyle(group);
  view.setSelected(selection_.contains(row));
  view.setBackgroundColor(
      alternating_ && row % 2 == 1 ? QApplication::palette().alternateBase().color() : QColor());
  if (!delegate_ && !dataSource_) return;
  if (group) {
    view.cells_.push_back(cellFor(nullptr, row));
  } else {
    for (const auto& column : columns_)
      view.cells_.push_back(column->isHidden() ? nullptr : cellFor(column.get(), row));
  }
  for (auto& cell : view.cells_)
    if (cell) view.addSubview(cell);
  view.updateCellBackgroundStyles();
}

void TableView::layoutRow(TableRowView& view, qsizetype row) {
  const QRectF rect = rectOfRow(row);
  view.setFrame(rect);
  if (view.isGroupRowStyle()) {
    if (!view.cells_.empty() && view.cells_[0])
      view.cells_[0]->setFrame(QRectF(0, 0, rect.width(), rect.height()));
    return;
  }
  for (size_t c = 0; c < view.cells_.size() && c < columns_.size(); ++c) {
    if (!view.cells_[c]) continue;
    const QRectF column = rectOfColumn(static_cast<int>(c));
    const double indent = c == 0 ? std::min(column.width(), indentationForRow(row)) : 0;
    view.cells_[c]->setFrame(
        QRectF(column.x() + indent, 0, column.width() - indent, rect.height()));
  }
}

void TableView::retireRow(qsizetype row) {
  const auto it = liveRows_.find(row);
  if (it == liveRows_.end()) return;
  auto view = std::move(it->second);
  liveRows_.erase(it);
  recycleCells(*view);
  view->removeFromSuperview();
  if (typeid(*view) == typeid(TableRowView)) rowPool_.push_back(std::move(view));
}

void TableView::retireAllRows() {
  while (!liveRows_.empty()) retireRow(liveRows_.begin()->first);
}

void TableView::tile() {
  if (updateDepth_ > 0) return;
  const auto [first, last] = rowsInRect(visibleArea());
  for (auto it = liveRows_.begin(); it != liveRows_.end();) {
    const qsizetype row = it->first;
    ++it;
    if (row < first || row >= last) retireRow(row);
  }
  for (qsizetype row = first; row < last; ++row) {
    if (liveRows_.contains(row)) continue;
    auto view = makeRow(row);
    liveRows_[row] = view;
    addSubview(view);
  }
}

void TableView::updateFrameHeight() {
  double height = offsets_.empty() ? rowCount_ * rowHeight_ : offsets_.back();
  // Outside a scroll view the width is the owner's to set.
  double width = frame().width();
  if (auto* clip = dynamic_cast<ClipView*>(superview())) {
    width = 0;
    for (const auto& column : columns_)
      if (!column->isHidden()) width += column->width() + spacing_.width();
    height = std::max(height, clip->bounds().height());
    width = std::max(width, clip->bounds().width());
  }
  setFrameSize(QSizeF(width, height));
}

void TableView::viewDidMoveToSuperview() {
  clipObservation_ = detail::observeScrolling(*this, [this] { tile(); });
  updateFrameHeight();
  tile();
}

void TableView::layout() {
  updateFrameHeight();
  for (auto& [row, view] : liveRows_) layoutRow(*view, row);
  tile();
}

void TableView::draw(const QRectF& dirtyRect) {
  // Rows draw themselves; the table only fills what lies behind them.
  auto* painter = currentPainter();
  if (painter && tableBackground_.isValid() && tableBackground_.alpha() > 0)
    painter->fillRect(dirtyRect, tableBackground_);
}

void TableView::setBackgroundColor(const QColor& color) {
  tableBackground_ = color;
  setNeedsDisplay(true);
}

// --- changes

void TableView::reloadData() {
  retireAllRows();
  noteNumberOfRowsChanged();
}

void TableView::reloadData(const std::set<qsizetype>& rows, const std::set<int>& columns) {
  for (qsizetype row : rows) {
    const auto it = liveRows_.find(row);
    if (it == liveRows_.end()) continue;
    TableRowView& view = *it->second;
    if (columns.empty() || view.isGroupRowStyle()) {
      fillRow(view, row);
    } else {
      for (int c : columns) {
        if (c < 0 || c >= view.numberOfColumns() || columns_[static_cast<size_t>(c)]->isHidden())
          continue;
        auto& cell = view.cells_[static_cast<size_t>(c)];
        if (cell) {
          cell->removeFromSuperview();
          if (!cell->identifier().isEmpty()) pool_[cell->identifier()].push_back(cell);
        }
        cell = cellFor(columns_[static_cast<size_t>(c)].get(), row);
        if (cell) view.addSubview(cell);
      }
    }
    layoutRow(view, row);
  }
}

void TableView::shiftRows(const std::function<qsizetype(qsizetype)>& map) {
  std::map<qsizetype, std::shared_ptr<TableRowView>> moved;
  for (auto& [row, view] : liveRows_) {
    const qsizetype to = map(row);
    if (to >= 0) moved[to] = std::move(view);
  }
  liveRows_ = std::move(moved);
  std::set<qsizetype> selection;
  for (qsizetype row : selection_)
    if (const qsizetype to = map(row); to >= 0) selection.insert(to);
  const bool changed = selection.size() != selection_.size();
  selection_ = std::move(selection);
  if (anchor_ >= 0) anchor_ = std::max<qsizetype>(-1, map(anchor_));
  if (lastSelected_ >= 0) lastSelected_ = std::max<qsizetype>(-1, map(lastSelected_));
  if (changed && delegate_) delegate_->selectionDidChange(*this);
}

void TableView::insertRows(const std::set<qsizetype>& rows) {
  if (rows.empty()) return;
  // An old row moves down by the number of insertions at or before its new place.
  std::vector<qsizetype> sorted(rows.begin(), rows.end());
  shiftRows([&](qsizetype old) {
    qsizetype row = old;
    for (qsizetype inserted : sorted)
      if (inserted <= row) ++row;
    return row;
  });
  noteNumberOfRowsChanged();
  for (auto& [row, view] : liveRows_) {
    view->setSelected(selection_.contains(row));
    layoutRow(*view, row);
  }
}

void TableView::removeRows(const std::set<qsizetype>& rows) {
  if (rows.empty()) return;
  for (qsizetype row : rows) retireRow(row);
  shiftRows([&](qsizetype old) -> qsizetype {
    if (rows.contains(old)) return -1;
    return old - static_cast<qsizetype>(std::distance(rows.begin(), rows.lower_bound(old)));
  });
  noteNumberOfRowsChanged();
  for (auto& [row, view] : liveRows_) layoutRow(*view, row);
}

void TableView::moveRow(qsizetype from, qsizetype to) {
  if (from == to || from < 0 || to < 0 || from >= rowCount_ || to >= rowCount_) return;
  shiftRows([&](qsizetype row) {
    if (row == from) return to;
    if (from < to && row > from && row <= to) return row - 1;
    if (to < from && row >= to && row < from) return row + 1;
    return row;
  });
  rebuildOffsets();
  for (auto& [row, view] : liveRows_) {
    view->setSelected(selection_.contains(row));
    layoutRow(*view, row);
  }
  tile();
}

void TableView::endUpdates() {
  if (updateDepth_ > 0 && --updateDepth_ == 0) tile();
}

// --- selection

qsizetype TableView::selectedRow() const {
  if (selection_.empty()) return -1;
  return selection_.contains(lastSelected_) ? lastSelected_ : *selection_.rbegin();
}

void TableView::setSelection(std::set<qsizetype> rows) {
  if (rows == selection_) return;
  selection_ = std::move(rows);
  for (auto& [row, view] : liveRows_) view->setSelected(selection_.contains(row));
  if (delegate_) delegate_->selectionDidChange(*this);
}

void TableView::selectRowIndexes(const std::set<qsizetype>& rows, bool byExtendingSelection) {
  std::set<qsizetype> next = byExtendingSelection ? selection_ : std::set<qsizetype>();
  for (qsizetype row : rows)
    if (row >= 0 && row < rowCount_) next.insert(row);
  if (!allowsMultiple_ && next.size() > 1) {
    const qsizetype keep = rows.empty() ? *next.rbegin() : *rows.rbegin();
    next = {keep};
  }
  if (!rows.empty()) lastSelected_ = anchor_ = *rows.rbegin();
  setSelection(std::move(next));
}

void TableView::deselectRow(qsizetype row) {
  if (!selection_.contains(row)) return;
  if (!allowsEmpty_ && selection_.size() == 1) return;
  auto next = selection_;
  next.erase(row);
  setSelection(std::move(next));
}

void TableView::deselectAll() {
  if (!allowsEmpty_ && !selection_.empty()) return;
  setSelection({});
}

// --- sorting

void TableView::setSortDescriptors(std::vector<TableSortDescriptor> descriptors) {
  if (descriptors == sort_) return;
  auto old = std::exchange(sort_, std::move(descriptors));
  if (header_) header_->setNeedsDisplay();
  if (delegate_) delegate_->sortDescriptorsDidChange(*this, old);
}

void TableView::clickHeaderOfColumn(int column) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  const QString key = columns_[static_cast<size_t>(column)]->sortKey();
  if (key.isEmpty()) return;
  auto next = sort_;
  if (!next.empty() && next.front().key == key) {
    next.front().ascending = !next.front().ascending;
  } else {
    std::erase_if(next, [&](const TableSortDescriptor& d) { return d.key == key; });
    next.insert(next.begin(), {key, true});
  }
  setSortDescriptors(std::move(next));
}

int TableView::sortIndicatorOfColumn(int column) const {
  if (column < 0 || column >= static_cast<int>(columns_.size()) || sort_.empty()) return 0;
  const QString key = columns_[static_cast<size_t>(column)]->sortKey();
  if (key.isEmpty() || sort_.front().key != key) return 0;
  return sort_.front().ascending ? 1 : -1;
}

void TableView::scrollRowToVisible(qsizetype row) {
  auto* clip = dynamic_cast<ClipView*>(superview());
  if (!clip || row < 0 || row >= rowCount_) return;
  const QRectF rect = rectOfRow(row);
  const QRectF visible = clip->documentVisibleRect();
  double y = visible.top();
  if (rect.top() < visible.top())
    y = rect.top();
  else if (rect.bottom() > visible.bottom())
    y = rect.bottom() - visible.height();
  if (y == visible.top()) return;
  clip->scrollToPoint(QPointF(visible.left(), y));
  if (auto* scroll = enclosingScrollView()) scroll->reflectScrolledClipView(clip);
  tile();
}

// --- events

void TableView::mouseDown(const Event& event) {
  const QPointF point = convertPointFrom(event.locationInWindow, nullptr);
  clickedRow_ = rowAtPoint(point);
  clickedColumn_ = -1;
  for (int c = 0; c < static_cast<int>(columns_.size()); ++c)
    if (rectOfColumn(c).contains(QPointF(point.x(), 0))) clickedColumn_ = c;
  const unsigned flags = event.modifierFlags;
  if (clickedRow_ < 0) {
    if (!(flags & (Event::kCommand | Event::kShift))) deselectAll();
  } else if (!delegate_ || delegate_->shouldSelectRow(*this, clickedRow_)) {
    if (allowsMultiple_ && (flags & Event::kCommand)) {
      if (selection_.contains(clickedRow_)) {
        deselectRow(clickedRow_);
      } else {
        selectRowIndexes({clickedRow_}, true);
      }
    } else if (allowsMultiple_ && (flags & Event::kShift) && anchor_ >= 0) {
      std::set<qsizetype> range;
      for (qsizetype r = std::min(anchor_, clickedRow_); r <= std::max(anchor_, clickedRow_); ++r)
        range.insert(r);
      const qsizetype anchor = anchor_;
      selectRowIndexes(range, false);
      anchor_ = anchor;
      lastSelected_ = clickedRow_;
    } else {
      selectRowIndexes({clickedRow_}, false);
    }
  }
  if (event.clickCount >= 2 && doubleAction_)
    doubleAction_(*this);
  else if (action_)
    action_(*this);
}

void TableView::keyDown(const Event& event) {
  const qsizetype current = selectedRow();
  if (event.keyCode == Event::kKeyDownArrow || event.keyCode == Event::kKeyUpArrow) {
    const qsizetype step = event.keyCode == Event::kKeyDownArrow ? 1 : -1;
    const qsizetype next = std::clamp<qsizetype>(current < 0 ? 0 : current + step, 0,
                                                 std::max<qsizetype>(0, rowCount_ - 1));
    if (rowCount_ > 0) {
      selectRowIndexes({next}, allowsMultiple_ && (event.modifierFlags & Event::kShift));
      scrollRowToVisible(next);
    }
    return;
  }
  const QString text = event.characters;
  if (!text.isEmpty() && text.at(0).isPrint() && delegate_ &&
      !(event.modifierFlags & (Event::kCommand | Event::kControl))) {
    if (event.timestamp - typedAt_ > kTypeSelectSeconds) typed_.clear();
    typedAt_ = event.timestamp;
    typed_ += text;
    typeSelect(typed_);
    return;
  }
  View::keyDown(event);
}

void TableView::typeSelect(const QString& text) {
  TableColumn* column = columns_.empty() ? nullptr : columns_.front().get();
  // The first row at or after the selection whose text starts with what was typed.
  const qsizetype start = std::max<qsizetype>(0, selectedRow());
  for (qsizetype k = 0; k < rowCount_; ++k) {
    const qsizetype row = (start + k) % rowCount_;
    const QString candidate = delegate_->typeSelectString(*this, column, row);
    if (!candidate.isEmpty() && candidate.startsWith(text, Qt::CaseInsensitive)) {
      selectRowIndexes({row}, false);
      scrollRowToVisible(row);
      return;
    }
  }
}

} // namespace ui
