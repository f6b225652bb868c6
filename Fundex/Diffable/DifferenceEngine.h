#pragma once
// The section-aware difference of two snapshots of a sectioned list: section and row
// insertions, deletions, updates and moves in the index terms of a sectioned table,
// with a verdict whether the batch can be applied in one go.
//
//   Difference d = difference(newSnapshot, oldSnapshot);
//
// The element engine runs twice, over the sections and then over all rows, replaying
// each run on a SimulatedTableView to drop moves that other changes explain; then
// the row changes are reconciled with the section changes. A run with more than 300
// candidate moves gives up rather than replay them: the result then says it cannot be
// applied (the caller reloads instead of animating).
//
// A pure computation on the caller's thread; nothing is kept between calls.

#include "Fundex/Diffable/Diffing.h"

#include <unordered_set>

namespace zentact {

// A snapshot: sections in display order, and the rows of each section.
template <class S>
concept Diffable = requires(const S& snapshot, qsizetype section) {
  { snapshot.sections() } -> std::ranges::random_access_range;
  { snapshot.items(section) } -> std::ranges::random_access_range;
}
&&DifferenceComparable<std::ranges::range_value_t<decltype(std::declval<const S&>().sections())>>&&
    DifferenceComparable<std::ranges::range_value_t<decltype(std::declval<const S&>().items(0))>>;

struct Difference {
  enum class ChangeKind { hasChangeAndCanApply, hasChangeButCannotApply, noChange };

  CollectionDifference<qsizetype> sectionChanges;
  CollectionDifference<IndexPath> itemChanges;
  ChangeKind changeKind = ChangeKind::noChange;
};

// Positions at which moves are not reported: a move from a source or to a destination
// becomes a deletion and an insertion.
struct SuppressedMovePositions {
  std::set<IndexPath> sources;
  std::set<IndexPath> destinations;
};

namespace difference_engine_detail {

inline constexpr size_t kMaxCandidateMoves = 300;

template <class Index>
struct IndexSets {
  const std::set<Index>* sources = nullptr;
  const std::set<Index>* destinations = nullptr;
};

// One run of the element engine; none when it gives up.
template <class Index, class Value>
std::optional<CollectionDifference<Index>> run(
    const std::vector<WrappedDifferenceComparable<Index, Value>>& from,
    const std::vector<WrappedDifferenceComparable<Index, Value>>& to,
    std::optional<MetaMutator> metaMutator, IndexSets<Index> suppressed) {
  using Wrapped = WrappedDifferenceComparable<Index, Value>;
  using Identity = DiffIdentity<Value>;
  std::unordered_set<Identity, Hash<Identity>> oldIdentities, deletedIdentities;
  // The first new element of each identity stands for all of them.
  std::unordered_map<Identity, const Wrapped*, Hash<Identity>> newByIdentity;
  for (const Wrapped& w : from) oldIdentities.insert(w.value.diffIdentity());
  for (const Wrapped& w : to) newByIdentity.try_emplace(w.value.diffIdentity(), &w);

  CollectionDifference<Index> result;
  std::vector<Wrapped> inserted;
  for (const Wrapped& w : to) {
    if (!oldIdentities.contains(w.value.diffIdentity())) {
      result.insertions.insert(w.index);
      inserted.push_back(w);
    }
  }
  for (const Wrapped& w : from) {
    if (!newByIdentity.contains(w.value.diffIdentity())) {
      result.deletions.insert(w.index);
      deletedIdentities.insert(w.value.diffIdentity());
    }
  }
  if (from.empty()) return result;

  SimulatedTableView<Index, Value> table(from, std::move(metaMutator));
  table.deleteIndexes(result.deletions);
  table.insert(inserted);

  std::vector<std::pair<Wrapped, Wrapped>> candidates;
  for (const Wrapped& old : from) {
    const auto identity = old.value.diffIdentity();
    if (deletedIdentities.contains(identity)) continue;
    const auto found = newByIdentity.find(identity);
    if (found == newByIdentity.end()) continue;
    const Wrapped& neu = *found->second;
    const ElementDifference verdict = neu.value.elementDifference(old.value);
    if (verdict == ElementDifference::incomparable) continue;
    if (verdict == ElementDifference::needsUpdate)
      result.updates.emplace_back(old.index, neu.index);
    if (neu.index == old.index) continue;
    if (suppressed.sources &&
        (suppressed.sources->contains(old.index) || suppressed.destinations->contains(neu.index))) {
      result.deletions.insert(old.index);
      table.deleteIndexes({old.index});
      result.insertions.insert(neu.index);
      table.insert({neu});
    } else {
      candidates.emplace_back(old, neu);
    }
  }
  if (candidates.size() > kMaxCandidateMoves) return std::nullopt;
  result.moves = table.filteredMoves(std::move(candidates));
  return result;
}

template <class Index, class Range>
auto wrap(const Range& elements, auto makeIndex) {
  using Value = std::ranges::range_value_t<Range>;
  std::vector<WrappedDifferenceComparable<Index, Value>> wrapped;
  qsizetype position = 0;
  for (const auto& element : elements) wrapped.push_back({makeIndex(position++), element});
  return wrapped;
}

// Every row of the snapshot with its index path, ascending.
template <Diffable S>
auto wrappedItems(const S& snapshot) {
  using Item = std::ranges::range_value_t<decltype(snapshot.items(0))>;
  std::vector<WrappedDifferenceComparable<IndexPath, Item>> rows;
  const auto sectionCount = static_cast<qsizetype>(std::ranges::size(snapshot.sections()));
  for (qsizetype s = 0; s < sectionCount; ++s) {
    auto section = wrap<IndexPath>(snapshot.items(s), [s](qsizetype r) { return IndexPath{s, r}; });
    rows.insert(rows.end(), std::make_move_iterator(section.begin()),
                std::make_move_iterator(section.end()));
  }
  return rows;
}

template <Diffable S>
void requireUniqueSectionIdentities(const S& snapshot) {
  using Section = std::ranges::range_value_t<decltype(snapshot.sections())>;
  std::unordered_set<DiffIdentity<Section>, Hash<DiffIdentity<Section>>> seen;
  for (const auto& section : snapshot.sections())
    if (!seen.insert(section.diffIdentity()).second)
      throw basis::Exception(QStringLiteral("difference: a snapshot repeats a section identifier"));
}

} // namespace difference_engine_detail

// The changes that turn `oldSnapshot` into `newSnapshot`. Section identifiers must be
// unique within each snapshot (basis::Exception otherwise); row identifiers are
// expected to be.
template <Diffable S>
Difference difference(const S& newSnapshot, const S& oldSnapshot,
                      const std::optional<SuppressedMovePositions>& suppressed = std::nullopt) {
  using namespace difference_engine_detail;
  requireUniqueSectionIdentities(oldSnapshot);
  requireUniqueSectionIdentities(newSnapshot);

  const auto sectionIndex = [](qsizetype position) { return position; };
  const auto sectionRun =
      run<qsizetype>(wrap<qsizetype>(oldSnapshot.sections(), sectionIndex),
                     wrap<qsizetype>(newSnapshot.sections(), sectionIndex), std::nullopt, {});
  const CollectionDifference<qsizetype> sections =
      sectionRun.value_or(CollectionDifference<qsizetype>{});
  bool cannotApply = !sectionRun;

  IndexSets<IndexPath> rowSuppressed;
  if (suppressed) rowSuppressed = {&suppressed->sources, &suppressed->destinations};
  const auto rowRun = run<IndexPath>(wrappedItems(oldSnapshot), wrappedItems(newSnapshot),
                                     MetaMutator{sections}, rowSuppressed);
  if (!rowRun) return {{}, {}, Difference::ChangeKind::hasChangeButCannotApply};
  const CollectionDifference<IndexPath>& rows = *rowRun;

  // Rows that leave a deleted section or enter an inserted one are no moves.
  std::set<IndexPath> extraInsertions, extraDeletions;
  std::vector<std::pair<IndexPath, IndexPath>> keptMoves;
  for (const auto& [from, to] : rows.moves) {
    const bool fromDeleted = sections.deletions.contains(from.section);
    const bool toInserted = sections.insertions.contains(to.section);
    if (fromDeleted) extraInsertions.insert(to);
    if (toInserted) extraDeletions.insert(from);
    if (!fromDeleted && !toInserted) keptMoves.emplace_back(from, to);
  }

  CollectionDifference<IndexPath> items;
  // An inserted section brings its rows; a deleted one takes its rows with it.
  for (const std::set<IndexPath>* set :
       std::initializer_list<const std::set<IndexPath>*>{&rows.insertions, &extraInsertions})
    for (const IndexPath& path : *set)
      if (!sections.insertions.contains(path.section)) items.insertions.insert(path);
  for (const std::set<IndexPath>* set :
       std::initializer_list<const std::set<IndexPath>*>{&rows.deletions, &extraDeletions})
    for (const IndexPath& path : *set)
      if (!sections.deletions.contains(path.section)) items.deletions.insert(path);
  for (const IndexPath& path : items.deletions)
    for (const auto& move : sections.moves)
      if (move.first == path.section)
        cannotApply = true; // a table cannot delete a row inside a section it moves
  for (const auto& update : rows.updates)
    if (!sections.deletions.contains(update.first.section)) items.updates.push_back(update);

  // Drop the moves that insertions and deletions alone already explain.
  const auto countBelow = [](const std::set<qsizetype>& set, qsizetype bound, bool inclusive) {
    return static_cast<qsizetype>(
        std::distance(set.begin(), inclusive ? set.upper_bound(bound) : set.lower_bound(bound)));
  };
  const auto rowsBefore = [](const std::set<IndexPath>& set, qsizetype section, qsizetype item,
                             bool inclusive) {
    const auto first = set.lower_bound(IndexPath{section, std::numeric_limits<qsizetype>::min()});
    const auto last = inclusive ? set.upper_bound(IndexPath{section, item})
                                : set.lower_bound(IndexPath{section, item});
    return static_cast<qsizetype>(std::distance(first, last));
  };
  for (const auto& [from, to] : keptMoves) {
    const qsizetype section1 = from.section - countBelow(sections.deletions, from.section, false);
    const qsizetype section2 = section1 + countBelow(sections.insertions, section1, true);
    const qsizetype item1 = from.item - rowsBefore(items.deletions, from.section, from.item, false);
    const qsizetype item2 = item1 + rowsBefore(items.insertions, to.section, item1, true);
    if (!(IndexPath{section2, item2} == to)) items.moves.emplace_back(from, to);
  }

  Difference::ChangeKind kind = Difference::ChangeKind::hasChangeAndCanApply;
  if (cannotApply)
    kind = Difference::ChangeKind::hasChangeButCannotApply;
  else if (sections.isEmpty() && rows.isEmpty())
    kind = Difference::ChangeKind::noChange;
  return {sections, std::move(items), kind};
}

} // namespace zentact
