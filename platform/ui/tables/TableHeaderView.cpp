#include "ui/tables/TableHeaderView.h"

#include "ui/events/Event.h"
#include "ui/menus/Menu.h"
#include "ui/tables/TableView.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

#include <limits>

namespace ui {

TableHeaderView::TableHeaderView(TableView* table)
    : View(QRectF(0, 0, 0, kHeight)), table_(table) {}

TableHeaderView::~TableHeaderView() = default;

void TableHeaderView::setTableView(TableView* table) {
  table_ = table;
  setNeedsDisplay();
}

double TableHeaderView::scrollOffset() const {
  return table_ ? table_->visibleRect().x() : 0;
}

QRectF TableHeaderView::headerRectOfColumn(int column) const {
  if (!table_) return {};
  const QRectF rect = table_->rectOfColumn(column);
  if (rect.isNull()) return {};
  // The intercell spacing belongs to the column before it, so headers meet.
  return {rect.x() - scrollOffset(), 0, rect.width() + table_->intercellSpacing().width(),
          bounds().height()};
}

int TableHeaderView::columnAtPoint(const QPointF& point) const {
  if (!table_) return -1;
  for (int c = 0; c < static_cast<int>(table_->tableColumns().size()); ++c)
    if (headerRectOfColumn(c).contains(point)) return c;
  return -1;
}

int TableHeaderView::resizableColumnAtPoint(const QPointF& point) const {
  if (!table_) return -1;
  for (int c = 0; c < static_cast<int>(table_->tableColumns().size()); ++c) {
    const QRectF rect = headerRectOfColumn(c);
    if (rect.isNull()) continue;
    const TableColumn& column = *table_->tableColumns()[static_cast<size_t>(c)];
    const bool adjustable = column.allowsUserResizing() && column.minWidth() < column.maxWidth();
    if (adjustable && std::abs(point.x() - rect.right()) <= kResizeMargin) return c;
  }
  return -1;
}

void TableHeaderView::mouseDown(const Event& event) {
  if (!table_) return;
  if (event.modifierFlags & Event::kControl) return showMenu(event);
  const QPointF start = convertPointFrom(event.locationInWindow, nullptr);
  const int edge = resizableColumnAtPoint(start);
  if (edge >= 0 && window()) {
    TableColumn& column = *table_->tableColumns()[static_cast<size_t>(edge)];
    const double oldWidth = column.width();
    resized_ = edge;
    const auto mask =
        Event::maskOf(Event::Type::leftMouseDragged) | Event::maskOf(Event::Type::leftMouseUp);
    while (auto next = window()->nextEvent(mask, std::numeric_limits<double>::infinity())) {
      const QPointF point = convertPointFrom(next->locationInWindow, nullptr);
      table_->setColumnWidth(edge, oldWidth + point.x() - start.x());
      if (next->type == Event::Type::leftMouseUp) break;
    }
    resized_ = -1;
    setNeedsDisplay();
    if (column.width() != oldWidth && table_->delegate())
      table_->delegate()->columnDidResize(*table_, column, oldWidth);
    return;
  }
  const int clicked = columnAtPoint(start);
  if (clicked < 0) return;
  table_->clickedColumn_ = clicked;
  table_->clickedRow_ = -1;
  table_->clickHeaderOfColumn(clicked);
  if (table_ && table_->delegate())
    table_->delegate()->didClickTableColumn(*table_,
                                            *table_->tableColumns()[static_cast<size_t>(clicked)]);
  setNeedsDisplay();
}

void TableHeaderView::rightMouseDown(const Event& event) {
  showMenu(event);
}

void TableHeaderView::showMenu(const Event& event) {
  if (!table_ || !menu_) return View::rightMouseDown(event);
  const QPointF point = convertPointFrom(event.locationInWindow, nullptr);
  table_->clickedColumn_ = columnAtPoint(point);
  table_->clickedRow_ = -1;
  menu_->popUp(point, this);
}

void TableHeaderView::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  QPainter* painter = currentPainter();
  if (!painter || !table_) return;
  painter->save();
  QStyleOptionHeader blank;
  blank.rect = bounds().toRect();
  blank.state = QStyle::State_Enabled | QStyle::State_Horizontal;
  QApplication::style()->drawControl(QStyle::CE_HeaderEmptyArea, &blank, painter);
  for (int c = 0; c < static_cast<int>(table_->tableColumns().size()); ++c) {
    const QRectF rect = headerRectOfColumn(c);
    if (rect.isNull() || !rect.intersects(bounds())) continue;
    QStyleOptionHeader option;
    option.rect = rect.toRect();
    option.text = table_->tableColumns()[static_cast<size_t>(c)]->title();
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal | QStyle::State_Raised;
    if (c == resized_) option.state |= QStyle::State_Sunken;
    option.section = c;
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int indicator = table_->sortIndicatorOfColumn(c);
    // The style draws SortUp pointing up, as the original marks an ascending order.
    option.sortIndicator = indicator > 0   ? QStyleOptionHeader::SortUp
                           : indicator < 0 ? QStyleOptionHeader::SortDown
                                           : QStyleOptionHeader::None;
    QApplication::style()->drawControl(QStyle::CE_Header, &option, painter);
  }
  painter->restore();
}

} // namespace ui
