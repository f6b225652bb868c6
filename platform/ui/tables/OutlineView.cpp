#include "ui/tables/OutlineView.h"

#include "basis/defaults/UserDefaults.h"

namespace ui {

OutlineView::OutlineView(const QRectF& frame) : TableView(frame) {
  TableView::setDataSource(this);
}

OutlineView::~OutlineView() = default;

bool OutlineView::isKindOfClassNamed(const QString& name) const {
  return name == QLatin1String("NSTableView") || TableView::isKindOfClassNamed(name);
}

void OutlineView::setOutlineDataSource(OutlineViewDataSource* source) {
  source_ = source;
  reloadOutline();
}

qsizetype OutlineView::numberOfRows(TableView&) {
  return static_cast<qsizetype>(rows_.size());
}

std::vector<OutlineView::Row> OutlineView::rowsBelow(const OutlineItem& item, int level) {
  std::vector<Row> rows;
  if (!source_) return rows;
  const qsizetype count = source_->numberOfChildren(*this, item);
  for (qsizetype i = 0; i < count; ++i) {
    const OutlineItem child = source_->child(*this, i, item);
    rows.push_back({child, level});
    if (expanded_.contains(child)) {
      auto below = rowsBelow(child, level + 1);
      rows.insert(rows.end(), below.begin(), below.end());
    }
  }
  return rows;
}

void OutlineView::rebuild() {
  rows_ = rowsBelow(OutlineItem(), 0);
  reloadData();
}

void OutlineView::reloadOutline() {
  restoreExpansion();
  rebuild();
}

void OutlineView::reloadItem(const OutlineItem& item, bool reloadChildren) {
  if (reloadChildren || item.isEmpty()) {
    rebuild();
    return;
  }
  if (const qsizetype row = rowForItem(item); row >= 0) reloadData({row});
}

OutlineItem OutlineView::itemAtRow(qsizetype row) const {
  if (row < 0 || row >= static_cast<qsizetype>(rows_.size())) return {};
  return rows_[static_cast<size_t>(row)].item;
}

qsizetype OutlineView::rowForItem(const OutlineItem& item) const {
  for (size_t r = 0; r < rows_.size(); ++r)
    if (rows_[r].item == item) return static_cast<qsizetype>(r);
  return -1;
}

int OutlineView::levelForRow(qsizetype row) const {
  if (row < 0 || row >= static_cast<qsizetype>(rows_.size())) return -1;
  return rows_[static_cast<size_t>(row)].level;
}

int OutlineView::levelForItem(const OutlineItem& item) const {
  return levelForRow(rowForItem(item));
}

OutlineItem OutlineView::parentForItem(const OutlineItem& item) const {
  const qsizetype row = rowForItem(item);
  const int level = levelForRow(row);
  for (qsizetype r = row - 1; r >= 0 && level > 0; --r)
    if (rows_[static_cast<size_t>(r)].level == level - 1) return rows_[static_cast<size_t>(r)].item;
  return {};
}

bool OutlineView::isExpandable(const OutlineItem& item) {
  return source_ && source_->isItemExpandable(*this, item);
}

void OutlineView::expandItem(const OutlineItem& item, bool expandChildren) {
  if (!isExpandable(item)) return;
  expanded_.insert(item);
  if (expandChildren) {
    const qsizetype count = source_->numberOfChildren(*this, item);
    for (qsizetype i = 0; i < count; ++i) expandItem(source_->child(*this, i, item), true);
  }
  rebuild();
  saveExpansion();
}

void OutlineView::collapseBelow(const OutlineItem& item) {
  if (!source_) return;
  const qsizetype count = source_->numberOfChildren(*this, item);
  for (qsizetype i = 0; i < count; ++i) {
    const OutlineItem child = source_->child(*this, i, item);
    if (expanded_.erase(child)) collapseBelow(child);
  }
}

void OutlineView::collapseItem(const OutlineItem& item, bool collapseChildren) {
  if (!expanded_.erase(item)) return;
  if (collapseChildren) collapseBelow(item);
  rebuild();
  saveExpansion();
}

void OutlineView::setIndentationPerLevel(double indentation) {
  indentation_ = std::max(0.0, indentation);
  layout();
}

double OutlineView::indentationForRow(qsizetype row) const {
  return std::max(0, levelForRow(row)) * indentation_;
}

void OutlineView::setUserDefaults(std::shared_ptr<basis::UserDefaults> defaults) {
  defaults_ = std::move(defaults);
}

void OutlineView::saveExpansion() {
  if (!autosaveExpanded_ || autosaveName_.isEmpty() || !source_) return;
  auto defaults = defaults_ ? defaults_ : basis::UserDefaults::standard();
  basis::Value::Array saved;
  // In row order, so that a parent comes before its children when restored.
  for (const Row& row : rows_)
    if (expanded_.contains(row.item)) saved.append(source_->persistentObject(*this, row.item));
  defaults->set(autosaveKey(), basis::Value(saved));
}

void OutlineView::restoreExpansion() {
  if (!autosaveExpanded_ || autosaveName_.isEmpty() || !source_) return;
  auto defaults = defaults_ ? defaults_ : basis::UserDefaults::standard();
  const auto saved = defaults->arrayForKey(autosaveKey());
  if (!saved) return;
  expanded_.clear();
  for (const basis::Value& value : *saved)
    if (const auto object = value.toString()) {
      const OutlineItem item = source_->itemForPersistentObject(*this, *object);
      if (!item.isEmpty()) expanded_.insert(item);
    }
}

OutlineDropTarget OutlineView::dropTargetAt(const QPointF& point) const {
  const qsizetype row = rowAtPoint(QPointF(std::max(0.0, point.x()), point.y()));
  if (row < 0)
    return {OutlineItem(), point.y() < 0 ? 0 : [&] {
              qsizetype top = 0;
              for (const Row& r : rows_) top += r.level == 0;
              return top;
            }()};
  const QRectF rect = rectOfRow(row);
  const double quarter = rect.height() / 4;
  const Row& here = rows_[static_cast<size_t>(row)];
  if (point.y() >= rect.top() + quarter && point.y() < rect.bottom() - quarter)
    return {here.item, -1};
  // Between rows: before this row, or after it (before the next one at its level).
  const bool before = point.y() < rect.top() + quarter;
  // Just below an open item is the start of its children.
  if (!before && expanded_.contains(here.item) && row + 1 < static_cast<qsizetype>(rows_.size()) &&
      rows_[static_cast<size_t>(row) + 1].level > here.level)
    return {here.item, 0};
  const OutlineItem parent = parentForItem(here.item);
  qsizetype index = 0;
  for (qsizetype r = row - 1; r >= 0; --r) {
    const Row& other = rows_[static_cast<size_t>(r)];
    if (other.level < here.level) break;
    index += other.level == here.level;
  }
  return {parent, before ? index : index + 1};
}

} // namespace ui
