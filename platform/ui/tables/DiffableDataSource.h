#pragma once
// Diffable data sources: the data of a list as a snapshot of section and item
// identifiers; applying a new snapshot turns the difference from the current one
// (Fundex's ordered difference, over the rows in section-then-item order) into the
// list's removals, insertions and reloads. Applying is never animated here; its
// completion still runs on a later turn of the main queue, as callers expect.
//
// Identifiers must be unique within a snapshot (sections among sections, items among
// items); appending one twice throws basis::Exception.
//
// Threads: main thread only.

#include "ui/tables/CollectionView.h"
#include "ui/tables/TableView.h"

#include "Fundex/Diffable/CollectionChanges.h"
#include "Fundex/Global/Hashing.h"

#include "basis/core/Error.h"
#include "basis/dispatch/DispatchQueue.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ui {

template <class SectionId, class ItemId>
class DiffableDataSourceSnapshot {
public:
  qsizetype numberOfSections() const { return static_cast<qsizetype>(sections_.size()); }
  qsizetype numberOfItems() const { return static_cast<qsizetype>(sectionOf_.size()); }
  const std::vector<SectionId>& sectionIdentifiers() const { return sections_; }
  // Every item, in section-then-item order.
  std::vector<ItemId> itemIdentifiers() const {
    std::vector<ItemId> all;
    all.reserve(sectionOf_.size());
    for (const auto& items : items_) all.insert(all.end(), items.begin(), items.end());
    return all;
  }
  const std::vector<ItemId>& itemIdentifiers(const SectionId& section) const {
    return items_[static_cast<size_t>(requireSection(section))];
  }
  qsizetype numberOfItems(const SectionId& section) const {
    return static_cast<qsizetype>(itemIdentifiers(section).size());
  }
  std::optional<SectionId> sectionIdentifier(const ItemId& item) const {
    const auto found = sectionOf_.find(item);
    if (found == sectionOf_.end()) return std::nullopt;
    return sections_[static_cast<size_t>(found->second)];
  }
  // The item's place among all items; none when absent.
  std::optional<qsizetype> indexOfItem(const ItemId& item) const {
    const auto section = sectionOf_.find(item);
    if (section == sectionOf_.end()) return std::nullopt;
    qsizetype before = 0;
    for (qsizetype s = 0; s < section->second; ++s)
      before += static_cast<qsizetype>(items_[static_cast<size_t>(s)].size());
    const auto& items = items_[static_cast<size_t>(section->second)];
    return before +
           static_cast<qsizetype>(std::find(items.begin(), items.end(), item) - items.begin());
  }
  std::optional<qsizetype> indexOfSection(const SectionId& section) const {
    const auto found = std::find(sections_.begin(), sections_.end(), section);
    if (found == sections_.end()) return std::nullopt;
    return static_cast<qsizetype>(found - sections_.begin());
  }

  void appendSections(const std::vector<SectionId>& sections) {
    for (const SectionId& section : sections) {
      if (indexOfSection(section))
        throw basis::Exception(QStringLiteral("Diffable snapshot: a section appears twice"));
      sections_.push_back(section);
      items_.emplace_back();
    }
  }
  // Into the given section, or the last one; throws when there is none.
  void appendItems(const std::vector<ItemId>& items,
                   const std::optional<SectionId>& section = std::nullopt) {
    if (sections_.empty())
      throw basis::Exception(QStringLiteral("Diffable snapshot: items need a section first"));
    const qsizetype s = section ? requireSection(*section) : numberOfSections() - 1;
    for (const ItemId& item : items) {
      if (!sectionOf_.try_emplace(item, s).second)
        throw basis::Exception(QStringLiteral("Diffable snapshot: an item appears twice"));
      items_[static_cast<size_t>(s)].push_back(item);
    }
  }
  void deleteItems(const std::vector<ItemId>& items) {
    for (const ItemId& item : items) {
      const auto found = sectionOf_.find(item);
      if (found == sectionOf_.end()) continue;
      auto& list = items_[static_cast<size_t>(found->second)];
      list.erase(std::find(list.begin(), list.end(), item));
      sectionOf_.erase(found);
      reloaded_.erase(item);
    }
  }
  void deleteSections(const std::vector<SectionId>& sections) {
    for (const SectionId& section : sections) {
      const auto index = indexOfSection(section);
      if (!index) continue;
      deleteItems(items_[static_cast<size_t>(*index)]);
      sections_.erase(sections_.begin() + *index);
      items_.erase(items_.begin() + *index);
      for (auto& [item, s] : sectionOf_)
        if (s > *index) --s;
    }
  }
  void deleteAllItems() { *this = DiffableDataSourceSnapshot(); }
  // Marks items whose contents changed: their cells are made again on apply.
  void reloadItems(const std::vector<ItemId>& items) {
    for (const ItemId& item : items)
      if (sectionOf_.contains(item)) reloaded_.insert(item);
  }
  const std::unordered_set<ItemId, zentact::Hash<ItemId>>& reloadedItemIdentifiers() const {
    return reloaded_;
  }

private:
  qsizetype requireSection(const SectionId& section) const {
    const auto index = indexOfSection(section);
    if (!index) throw basis::Exception(QStringLiteral("Diffable snapshot: no such section"));
    return *index;
  }

  std::vector<SectionId> sections_;
  std::vector<std::vector<ItemId>> items_;
  std::unordered_map<ItemId, qsizetype, zentact::Hash<ItemId>> sectionOf_;
  std::unordered_set<ItemId, zentact::Hash<ItemId>> reloaded_;
};

namespace detail {
// The removed offsets (of the old list) and inserted ones (of the new).
template <class Item>
std::pair<std::set<qsizetype>, std::set<qsizetype>> orderedDifference(
    const std::vector<Item>& newer, const std::vector<Item>& older) {
  std::set<qsizetype> removed, inserted;
  const auto difference = zentact::changes(newer, older);
  for (const auto& change : difference.removals()) removed.insert(change.offset);
  for (const auto& change : difference.insertions()) inserted.insert(change.offset);
  return {removed, inserted};
}

// Runs a completion on a later turn of the main queue.
inline void completeLater(std::function<void()> completion) {
  if (completion) basis::DispatchQueue::main().async(std::move(completion));
}
} // namespace detail

// The data source of a table from snapshots: rows are the items in section-then-item
// order; the cell provider makes each cell view (usually through table.makeView).
template <class SectionId, class ItemId>
class TableViewDiffableDataSource : public TableViewDataSource {
public:
  using Snapshot = DiffableDataSourceSnapshot<SectionId, ItemId>;
  using CellProvider =
      std::function<std::shared_ptr<View>(TableView&, TableColumn*, qsizetype, const ItemId&)>;

  // Becomes the table's data source.
  TableViewDiffableDataSource(TableView& table, CellProvider provider)
      : table_(table), provider_(std::move(provider)) {
    table_.setDataSource(this);
  }
  ~TableViewDiffableDataSource() override {
    if (table_.dataSource() == this) table_.setDataSource(nullptr);
  }
  TableViewDiffableDataSource(const TableViewDiffableDataSource&) = delete;
  TableViewDiffableDataSource& operator=(const TableViewDiffableDataSource&) = delete;

  const Snapshot& snapshot() const { return snapshot_; }

  void apply(const Snapshot& snapshot, bool animatingDifferences = false,
             std::function<void()> completion = {}) {
    (void)animatingDifferences; // applied at once either way
    // A moved item comes out of the difference removed and inserted again; its
    // selection follows it.
    std::vector<ItemId> selected;
    for (qsizetype row : table_.selectedRowIndexes())
      if (const auto item = itemIdentifier(row)) selected.push_back(*item);
    const std::vector<ItemId> newRows = snapshot.itemIdentifiers();
    const auto [removed, inserted] = detail::orderedDifference(newRows, rows_);
    snapshot_ = snapshot;
    rows_ = newRows;
    rowOf_.clear();
    rowOf_.reserve(rows_.size());
    for (size_t r = 0; r < rows_.size(); ++r) rowOf_.emplace(rows_[r], static_cast<qsizetype>(r));
    table_.beginUpdates();
    table_.removeRows(removed);
    table_.insertRows(inserted);
    table_.endUpdates();
    std::set<qsizetype> moved;
    for (const ItemId& item : selected)
      if (const auto row = rowForItemIdentifier(item); row >= 0 && !table_.isRowSelected(row))
        moved.insert(row);
    if (!moved.empty()) table_.selectRowIndexes(moved, true);
    std::set<qsizetype> reloaded;
    for (const ItemId& item : snapshot.reloadedItemIdentifiers())
      if (const auto row = rowForItemIdentifier(item); row >= 0 && !inserted.contains(row))
        reloaded.insert(row);
    table_.reloadData(reloaded);
    detail::completeLater(std::move(completion));
  }

  std::optional<ItemId> itemIdentifier(qsizetype row) const {
    if (row < 0 || row >= static_cast<qsizetype>(rows_.size())) return std::nullopt;
    return rows_[static_cast<size_t>(row)];
  }
  qsizetype rowForItemIdentifier(const ItemId& item) const {
    const auto found = rowOf_.find(item);
    return found == rowOf_.end() ? -1 : found->second;
  }

  qsizetype numberOfRows(TableView&) override { return static_cast<qsizetype>(rows_.size()); }
  std::shared_ptr<View> viewFor(TableView& table, TableColumn* column, qsizetype row) override {
    const auto item = itemIdentifier(row);
    return item ? provider_(table, column, row, *item) : nullptr;
  }

private:
  TableView& table_;
  CellProvider provider_;
  Snapshot snapshot_;
  std::vector<ItemId> rows_;
  std::unordered_map<ItemId, qsizetype, zentact::Hash<ItemId>> rowOf_;
};

// The data source of a collection view from snapshots.
template <class SectionId, class ItemId>
class CollectionViewDiffableDataSource : public CollectionViewDataSource {
public:
  using Snapshot = DiffableDataSourceSnapshot<SectionId, ItemId>;
  using ItemProvider = std::function<std::shared_ptr<CollectionViewItem>(
      CollectionView&, const IndexPath&, const ItemId&)>;

  CollectionViewDiffableDataSource(CollectionView& collection, ItemProvider provider)
      : collection_(collection), provider_(std::move(provider)) {
    collection_.setDataSource(this);
  }
  ~CollectionViewDiffableDataSource() override {
    if (collection_.dataSource() == this) collection_.setDataSource(nullptr);
  }
  CollectionViewDiffableDataSource(const CollectionViewDiffableDataSource&) = delete;
  CollectionViewDiffableDataSource& operator=(const CollectionViewDiffableDataSource&) = delete;

  const Snapshot& snapshot() const { return snapshot_; }

  void apply(const Snapshot& snapshot, bool animatingDifferences = false,
             std::function<void()> completion = {}) {
    (void)animatingDifferences; // applied at once either way
    const Snapshot old = std::exchange(snapshot_, snapshot);
    rebuildPaths();
    if (old.sectionIdentifiers() != snapshot.sectionIdentifiers()) {
      // Sections came, went or moved: the items are laid out anew.
      collection_.reloadData();
    } else {
      const auto oldItems = old.itemIdentifiers();
      const auto newItems = snapshot.itemIdentifiers();
      const auto [removedOffsets, insertedOffsets] = detail::orderedDifference(newItems, oldItems);
      std::set<IndexPath> deleted, inserted, reloaded;
      const auto oldPaths = pathsOf(old);
      for (qsizetype offset : removedOffsets) deleted.insert(oldPaths[static_cast<size_t>(offset)]);
      for (qsizetype offset : insertedOffsets)
        inserted.insert(indexPathForItemIdentifier(newItems[static_cast<size_t>(offset)]).value());
      // A moved item comes out of the difference deleted and inserted again; its
      // selection follows it.
      std::vector<ItemId> selected;
      for (const IndexPath& path : collection_.selectionIndexPaths())
        if (path.section < old.numberOfSections()) {
          const auto& items =
              old.itemIdentifiers(old.sectionIdentifiers()[static_cast<size_t>(path.section)]);
          if (path.item >= 0 && path.item < static_cast<qsizetype>(items.size()))
            selected.push_back(items[static_cast<size_t>(path.item)]);
        }
      collection_.performChanges(deleted, inserted);
      std::set<IndexPath> moved;
      for (const ItemId& item : selected)
        if (const auto path = indexPathForItemIdentifier(item);
            path && !collection_.selectionIndexPaths().contains(*path))
          moved.insert(*path);
      collection_.selectItems(moved);
      for (const ItemId& item : snapshot.reloadedItemIdentifiers())
        if (const auto path = indexPathForItemIdentifier(item); path && !inserted.contains(*path))
          reloaded.insert(*path);
      collection_.reloadItems(reloaded);
    }
    detail::completeLater(std::move(completion));
  }

  std::optional<ItemId> itemIdentifier(const IndexPath& indexPath) const {
    const auto& sections = snapshot_.sectionIdentifiers();
    if (indexPath.section < 0 || indexPath.section >= static_cast<qsizetype>(sections.size()))
      return std::nullopt;
    const auto& items = snapshot_.itemIdentifiers(sections[static_cast<size_t>(indexPath.section)]);
    if (indexPath.item < 0 || indexPath.item >= static_cast<qsizetype>(items.size()))
      return std::nullopt;
    return items[static_cast<size_t>(indexPath.item)];
  }
  std::optional<IndexPath> indexPathForItemIdentifier(const ItemId& item) const {
    const auto found = pathOf_.find(item);
    if (found == pathOf_.end()) return std::nullopt;
    return found->second;
  }

  qsizetype numberOfSections(CollectionView&) override { return snapshot_.numberOfSections(); }
  qsizetype numberOfItems(CollectionView&, qsizetype section) override {
    return snapshot_.numberOfItems(snapshot_.sectionIdentifiers()[static_cast<size_t>(section)]);
  }
  std::shared_ptr<CollectionViewItem> itemFor(CollectionView& collection,
                                              const IndexPath& indexPath) override {
    const auto item = itemIdentifier(indexPath);
    return item ? provider_(collection, indexPath, *item) : nullptr;
  }

private:
  // Each item's index path, in section-then-item order.
  static std::vector<IndexPath> pathsOf(const Snapshot& snapshot) {
    std::vector<IndexPath> paths;
    paths.reserve(static_cast<size_t>(snapshot.numberOfItems()));
    qsizetype s = 0;
    for (const SectionId& section : snapshot.sectionIdentifiers()) {
      const qsizetype count = snapshot.numberOfItems(section);
      for (qsizetype i = 0; i < count; ++i) paths.push_back({s, i});
      ++s;
    }
    return paths;
  }
  void rebuildPaths() {
    pathOf_.clear();
    const auto items = snapshot_.itemIdentifiers();
    const auto paths = pathsOf(snapshot_);
    for (size_t k = 0; k < items.size(); ++k) pathOf_.emplace(items[k], paths[k]);
  }

  CollectionView& collection_;
  ItemProvider provider_;
  Snapshot snapshot_;
  std::unordered_map<ItemId, IndexPath, zentact::Hash<ItemId>> pathOf_;
};

} // namespace ui
