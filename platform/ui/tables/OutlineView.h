#pragma once
// ui::OutlineView: a table of items in a tree. Items are identifiers (strings) that the
// data source hands out; the empty string is the invisible root. The rows are the
// visible items depth first: the root's children, and below each expanded item its
// children, one level deeper.
//
// Expansion may be saved: with autosaveExpandedItems on and an autosaveName, the
// persistent objects of the expanded items are stored under "NSOutlineView Items
// <name>" in the user defaults after each change and expanded again on reloadData.
//
// The delegate is the table's (ask itemAtRow for the row's item).
//
// Threads: main thread only.

#include "ui/tables/TableView.h"

#include <QStringList>

#include <memory>
#include <unordered_set>

namespace basis {
class UserDefaults;
}

namespace ui {

class OutlineView;

using OutlineItem = QString;

class OutlineViewDataSource {
public:
  virtual ~OutlineViewDataSource() = default;
  virtual qsizetype numberOfChildren(OutlineView& outline, const OutlineItem& item) = 0;
  virtual OutlineItem child(OutlineView& outline, qsizetype index, const OutlineItem& item) = 0;
  virtual bool isItemExpandable(OutlineView& outline, const OutlineItem& item) = 0;
  // What stands for an item in the saved expansion; the item itself by default.
  virtual QString persistentObject(OutlineView& outline, const OutlineItem& item) {
    (void)outline;
    return item;
  }
  // The item a saved object stands for; empty when it no longer exists.
  virtual OutlineItem itemForPersistentObject(OutlineView& outline, const QString& object) {
    (void)outline;
    return object;
  }
};

// Where a drop lands: on an item (childIndex -1), or between rows as the child index
// under a parent (the root for the top level).
struct OutlineDropTarget {
  OutlineItem item;
  qsizetype childIndex = -1;
  bool operator==(const OutlineDropTarget&) const = default;
};

class OutlineView : public TableView, private TableViewDataSource {
public:
  explicit OutlineView(const QRectF& frame = QRectF());
  ~OutlineView() override;
  QString className() const override { return QStringLiteral("NSOutlineView"); }
  bool isKindOfClassNamed(const QString& name) const override;

  OutlineViewDataSource* outlineDataSource() const { return source_; }
  void setOutlineDataSource(OutlineViewDataSource* source);

  // Rebuilds the rows from the data source (and restores saved expansion).
  void reloadOutline();
  // Reads the children of an item again (with reloadChildren) or just its row.
  void reloadItem(const OutlineItem& item, bool reloadChildren);

  qsizetype numberOfRows() const { return TableView::numberOfRows(); }
  OutlineItem itemAtRow(qsizetype row) const;
  qsizetype rowForItem(const OutlineItem& item) const;
  // 0 for the root's children; -1 for an item not shown.
  int levelForItem(const OutlineItem& item) const;
  int levelForRow(qsizetype row) const;
  OutlineItem parentForItem(const OutlineItem& item) const;
  bool isExpandable(const OutlineItem& item);
  bool isItemExpanded(const OutlineItem& item) const { return expanded_.contains(item); }
  // With expandChildren, every expandable item below opens as well.
  void expandItem(const OutlineItem& item, bool expandChildren = false);
  void collapseItem(const OutlineItem& item, bool collapseChildren = false);
  double indentationPerLevel() const { return indentation_; }
  void setIndentationPerLevel(double indentation);

  // --- saved expansion
  QString autosaveName() const { return autosaveName_; }
  void setAutosaveName(const QString& name) { autosaveName_ = name; }
  bool autosaveExpandedItems() const { return autosaveExpanded_; }
  void setAutosaveExpandedItems(bool saves) { autosaveExpanded_ = saves; }
  // Where expansion is saved; the standard defaults unless set.
  void setUserDefaults(std::shared_ptr<basis::UserDefaults> defaults);
  QString autosaveKey() const { return QStringLiteral("NSOutlineView Items ") + autosaveName_; }

  // --- drops
  // The target of a drop at a point of the outline's coordinates: the middle half of a
  // row is on its item, the outer quarters between it and its neighbour; below the
  // last row, at the end of the top level.
  OutlineDropTarget dropTargetAt(const QPointF& point) const;

protected:
  double indentationForRow(qsizetype row) const override;

private:
  struct Row {
    OutlineItem item;
    int level = 0;
  };
  qsizetype numberOfRows(TableView& table) override;
  std::vector<Row> rowsBelow(const OutlineItem& item, int level);
  void rebuild();
  void saveExpansion();
  void restoreExpansion();
  void collapseBelow(const OutlineItem& item);

  OutlineViewDataSource* source_ = nullptr;
  std::vector<Row> rows_;
  std::unordered_set<QString> expanded_;
  double indentation_ = 16;
  QString autosaveName_;
  bool autosaveExpanded_ = false;
  std::shared_ptr<basis::UserDefaults> defaults_;
};

} // namespace ui
