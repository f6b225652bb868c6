#pragma once
// The value types of the section-aware difference and the SimulatedTableView that
// replays deletions and insertions on a model of a list's rows, so that a real move
// of a row can be told apart from an index change that rows inserted or deleted
// elsewhere explain.
//
// Two index kinds: plain row numbers (qsizetype) and IndexPath (section, item). Their
// arithmetic lives in DifferenceIndexTraits<Index>.
//
// Everything here is a value used within one difference computation on the caller's
// thread; nothing is shared or locked. Broken preconditions (a table made from rows
// whose indexes do not strictly ascend, bumping an index path of an earlier section)
// throw basis::Exception.

#include "Fundex/Global/Hashing.h"
#include "Fundex/Global/TextForm.h"

#include "basis/core/Error.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zentact {

// A row's position in a sectioned list.
struct IndexPath {
  qsizetype section = 0;
  qsizetype item = 0;

  static IndexPath make(qsizetype row, qsizetype section) { return {section, row}; }
  qsizetype row() const { return item; }
  void setRow(qsizetype row) { item = row; }
  auto operator<=>(const IndexPath&) const = default;
};

inline size_t qHash(const IndexPath& path, size_t seed = 0) {
  return ::qHash(std::pair<qsizetype, qsizetype>(path.section, path.item), seed);
}

// The verdict of comparing two versions of one element.
enum class ElementDifference { unchanged, needsUpdate, incomparable };

// An element of a snapshot: an identity shared by its versions, and a comparison of a
// new version (the receiver) with an old one.
template <class T>
concept DifferenceComparable = requires(const T& element) {
  { element.diffIdentity() } -> Hashable;
  { element.elementDifference(element) } -> std::same_as<ElementDifference>;
};

template <class T>
using DiffIdentity = std::remove_cvref_t<decltype(std::declval<const T&>().diffIdentity())>;

// The four parts of a difference over an index kind.
template <class Index>
struct CollectionDifference {
  std::set<Index> insertions;                   // new indexes
  std::set<Index> deletions;                    // old indexes
  std::vector<std::pair<Index, Index>> updates; // (old, new) of changed contents
  std::vector<std::pair<Index, Index>> moves;   // (old, new)

  bool isEmpty() const {
    return insertions.empty() && deletions.empty() && updates.empty() && moves.empty();
  }
  bool operator==(const CollectionDifference&) const = default;
};

// The section difference that row index paths take into account once, at the first
// deletion of a simulated table.
struct MetaMutator {
  CollectionDifference<qsizetype> sectionDifference;
};

// An element tied to its index. Equal when the values share an identity.
template <class Index, DifferenceComparable Value>
struct WrappedDifferenceComparable {
  Index index;
  Value value;
  bool operator==(const WrappedDifferenceComparable& other) const {
    return value.diffIdentity() == other.value.diffIdentity();
  }
};

struct IntBumper {
  qsizetype bumpAmount = 0;
  std::pair<qsizetype, IntBumper> bump(qsizetype index) const {
    return {index + bumpAmount, *this};
  }
  IntBumper bumperAfterInsertingIndex(qsizetype) const { return {bumpAmount + 1}; }
};

struct IndexPathBumper {
  qsizetype sectionToBump = 0;
  qsizetype rowBumpAmount = 0;
  std::pair<IndexPath, IndexPathBumper> bump(IndexPath index) const {
    if (index.section == sectionToBump) return {{index.section, index.item + rowBumpAmount}, *this};
    if (index.section > sectionToBump) return {index, {index.section, 0}};
    throw basis::Exception(QStringLiteral("IndexPathBumper: section %1 lies before section %2")
                               .arg(index.section)
                               .arg(sectionToBump));
  }
  IndexPathBumper bumperAfterInsertingIndex(IndexPath index) const {
    if (index.section == sectionToBump) return {sectionToBump, rowBumpAmount + 1};
    return {index.section, 0};
  }
};

template <class Index, DifferenceComparable Value>
class SimulatedTableView;

template <class Index>
struct DifferenceIndexTraits;

template <>
struct DifferenceIndexTraits<qsizetype> {
  using Bumper = IntBumper;
  using MoveComparisonContext = qsizetype;

  static std::vector<qsizetype> indexesReindexing(const std::vector<qsizetype>& indexes,
                                                  const MetaMutator*) {
    std::vector<qsizetype> renumbered(indexes.size());
    for (size_t i = 0; i < renumbered.size(); ++i) renumbered[i] = static_cast<qsizetype>(i);
    return renumbered;
  }
  static Bumper indexBumper() { return {}; }
  template <class Value>
  static MoveComparisonContext moveComparisonContext(const SimulatedTableView<qsizetype, Value>&) {
    return std::numeric_limits<qsizetype>::max(); // never consulted
  }
  static qsizetype impact(const std::pair<qsizetype, qsizetype>& move,
                          const MoveComparisonContext&) {
    return std::llabs(move.first - move.second);
  }
  static bool moveIsFilterable(const std::pair<qsizetype, qsizetype>&) { return true; }
};

template <>
struct DifferenceIndexTraits<IndexPath> {
  using Bumper = IndexPathBumper;
  // Rows per section: the largest item seen in the section plus 1.
  using MoveComparisonContext = std::unordered_map<qsizetype, qsizetype>;

  // Items renumber from 0 within each section; with a mutator, each run of deleted
  // sections that follows a section with rows shifts the later sections down.
  static std::vector<IndexPath> indexesReindexing(const std::vector<IndexPath>& indexes,
                                                  const MetaMutator* mutator) {
    std::vector<IndexPath> renumbered;
    renumbered.reserve(indexes.size());
    if (indexes.empty()) return renumbered;
    qsizetype prev = indexes.front().section;
    qsizetype shift = 0;
    qsizetype item = 0;
    for (const IndexPath& path : indexes) {
      const qsizetype s = path.section;
      if (s == prev) {
        renumbered.push_back({prev - shift, item});
      } else {
        qsizetype gap = 0;
        if (mutator && prev + 1 < s && !mutator->sectionDifference.deletions.empty()) {
          while (mutator->sectionDifference.deletions.contains(prev + 1 + gap)) ++gap;
        }
        shift += gap;
        if (prev < s - gap) item = 0;
        renumbered.push_back({s - shift, item});
        prev = s;
      }
      ++item;
    }
    return renumbered;
  }
  static Bumper indexBumper() { return {}; }
  template <class Value>
  static MoveComparisonContext moveComparisonContext(
      const SimulatedTableView<IndexPath, Value>& table) {
    MoveComparisonContext rows;
    for (const auto& row : table.orderedItems()) {
      auto& count = rows[row.index.section];
      count = std::max(count, row.index.item + 1);
    }
    return rows;
  }
  static qsizetype impact(const std::pair<IndexPath, IndexPath>& move,
                          const MoveComparisonContext& rows) {
    const auto& [from, to] = move;
    if (from.section == to.section) return std::llabs(from.item - to.item);
    const auto rowsIn = [&](qsizetype section) {
      const auto found = rows.find(section);
      return found == rows.end() ? qsizetype(0) : found->second;
    };
    return (rowsIn(from.section) - from.item - 1) + (rowsIn(to.section) - to.item - 1);
  }
  static bool moveIsFilterable(const std::pair<IndexPath, IndexPath>& move) {
    return move.first.section == move.second.section;
  }
};

template <class Index, DifferenceComparable Value>
class SimulatedTableView {
public:
  using Wrapped = WrappedDifferenceComparable<Index, Value>;
  using Traits = DifferenceIndexTraits<Index>;
  using Move = std::pair<Index, Index>;

  // The old rows with their old indexes, which must strictly ascend and not be empty.
  SimulatedTableView(std::vector<Wrapped> preState, std::optional<MetaMutator> metaMutator)
      : orderedItems_(std::move(preState)), metaMutator_(std::move(metaMutator)) {
    if (orderedItems_.empty() || !isSortedWithUniqueIndexes(orderedItems_))
      throw basis::Exception(
          QStringLiteral("SimulatedTableView needs rows with strictly ascending indexes"));
  }

  const std::vector<Wrapped>& orderedItems() const { return orderedItems_; }
  // True once a non-empty deletion has folded the mutator's section deletions in.
  bool hasHandledMetaDelete() const { return hasHandledMetaDelete_; }

  // Removes the rows at those indexes (unknown indexes are ignored) and renumbers.
  void deleteIndexes(const std::set<Index>& indexes) {
    if (indexes.empty()) return;
    const auto& map = indexMap();
    std::vector<size_t> positions;
    for (const Index& index : indexes)
      if (const auto found = map.find(index); found != map.end())
        positions.push_back(found->second);
    std::sort(positions.begin(), positions.end());
    // From the back, so earlier positions stay valid.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
      orderedItems_.erase(orderedItems_.begin() + static_cast<std::ptrdiff_t>(*it));
      clearCaches();
    }
    reindex(hasHandledMetaDelete_ ? nullptr : (metaMutator_ ? &*metaMutator_ : nullptr));
    hasHandledMetaDelete_ = true;
  }

  // Places rows at the indexes they carry, shifting the rows behind them, in one merge.
  void insert(std::vector<Wrapped> insertions) {
    if (insertions.empty()) return;
    std::sort(insertions.begin(), insertions.end(),
              [](const Wrapped& a, const Wrapped& b) { return a.index < b.index; });
    std::vector<Wrapped> result;
    result.reserve(orderedItems_.size() + insertions.size());
    auto bumper = Traits::indexBumper();
    size_t j = 0, i = 0;
    while (j < orderedItems_.size() && i < insertions.size()) {
      auto [bumped, next] = bumper.bump(orderedItems_[j].index);
      bumper = next;
      if (insertions[i].index <= bumped) {
        bumper = bumper.bumperAfterInsertingIndex(insertions[i].index);
        result.push_back(std::move(insertions[i++]));
      } else {
        Wrapped row = std::move(orderedItems_[j++]);
        row.index = bumped;
        result.push_back(std::move(row));
      }
    }
    for (; j < orderedItems_.size(); ++j) {
      auto [bumped, next] = bumper.bump(orderedItems_[j].index);
      bumper = next;
      Wrapped row = std::move(orderedItems_[j]);
      row.index = bumped;
      result.push_back(std::move(row));
    }
    for (; i < insertions.size(); ++i) result.push_back(std::move(insertions[i]));
    orderedItems_ = std::move(result);
    clearCaches();
  }

  // The candidate moves (old row, new row) that the table's state does not already
  // explain, as (old index, new index), largest impact first. Each kept move is
  // applied to the table.
  std::vector<Move> filteredMoves(std::vector<std::pair<Wrapped, Wrapped>> candidates) {
    const auto context = Traits::moveComparisonContext(*this);
    std::stable_sort(candidates.begin(), candidates.end(), [&](const auto& a, const auto& b) {
      return Traits::impact({a.first.index, a.second.index}, context) <
             Traits::impact({b.first.index, b.second.index}, context);
    });
    std::vector<Move> kept;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
      const Wrapped& oldRow = it->first;
      const Wrapped& newRow = it->second;
      const Move move{oldRow.index, newRow.index};
      const auto& map = indexMap();
      if (const auto found = map.find(newRow.index); found != map.end() &&
                                                     orderedItems_[found->second] == newRow &&
                                                     Traits::moveIsFilterable(move))
        continue; // already in place
      const auto current = index(newRow);
      if (!current) continue;
      deleteIndexes({*current});
      insert({newRow});
      kept.push_back(move);
    }
    return kept;
  }

  // The current index of the row with the same identity, if any.
  std::optional<Index> index(const Wrapped& row) {
    if (!identityMap_) {
      identityMap_.emplace();
      for (const Wrapped& item : orderedItems_)
        identityMap_->try_emplace(item.value.diffIdentity(), item.index);
    }
    const auto found = identityMap_->find(row.value.diffIdentity());
    if (found == identityMap_->end()) return std::nullopt;
    return found->second;
  }

  // Index -> position in orderedItems(), cached until the rows change.
  const std::unordered_map<Index, size_t, Hash<Index>>& indexMap() {
    if (!indexMap_) indexMap_ = buildIndexMap(orderedItems_);
    return *indexMap_;
  }

  // Renumbers every row through the index kind's reindexing.
  void reindex(const MetaMutator* metaMutator) {
    std::vector<Index> indexes;
    indexes.reserve(orderedItems_.size());
    for (const Wrapped& row : orderedItems_) indexes.push_back(row.index);
    const std::vector<Index> renumbered = Traits::indexesReindexing(indexes, metaMutator);
    for (size_t k = 0; k < orderedItems_.size(); ++k) orderedItems_[k].index = renumbered[k];
    clearCaches();
  }

  static bool isSortedWithUniqueIndexes(const std::vector<Wrapped>& rows) {
    return std::adjacent_find(rows.begin(), rows.end(), [](const Wrapped& a, const Wrapped& b) {
             return !(a.index < b.index);
           }) == rows.end();
  }

  static std::unordered_map<Index, size_t, Hash<Index>> buildIndexMap(
      const std::vector<Wrapped>& rows) {
    std::unordered_map<Index, size_t, Hash<Index>> map;
    map.reserve(rows.size());
    for (size_t p = 0; p < rows.size(); ++p) map.emplace(rows[p].index, p);
    return map;
  }

  // One line per row: its index and its identity.
  QString description() const {
    QStringList lines;
    for (const Wrapped& row : orderedItems_)
      lines.append(indexText(row.index) + QStringLiteral(": ") +
                   textForm(row.value.diffIdentity()));
    return lines.join(u'\n');
  }

private:
  static QString indexText(qsizetype index) { return QString::number(index); }
  static QString indexText(const IndexPath& path) {
    return QStringLiteral("[%1, %2]").arg(path.section).arg(path.item);
  }

  void clearCaches() {
    indexMap_.reset();
    identityMap_.reset();
  }

  std::vector<Wrapped> orderedItems_;
  std::optional<MetaMutator> metaMutator_;
  bool hasHandledMetaDelete_ = false;
  std::optional<std::unordered_map<Index, size_t, Hash<Index>>> indexMap_;
  std::optional<std::unordered_map<DiffIdentity<Value>, Index, Hash<DiffIdentity<Value>>>>
      identityMap_;
};

} // namespace zentact
