#include "Fundex/Diffable/DifferenceEngine.h"

#include <gtest/gtest.h>

#include <map>

using namespace zentact;

namespace {

// An element whose identity is `id`; its contents decide the verdict (a version with
// contents -1 cannot be compared).
struct Element {
  int id = 0;
  int contents = 0;
  int diffIdentity() const { return id; }
  ElementDifference elementDifference(const Element& old) const {
    if (contents == -1 || old.contents == -1) return ElementDifference::incomparable;
    return contents == old.contents ? ElementDifference::unchanged : ElementDifference::needsUpdate;
  }
};

using Path = IndexPath;
using IntTable = SimulatedTableView<qsizetype, Element>;
using PathTable = SimulatedTableView<IndexPath, Element>;

std::vector<int> ids(const auto& table) {
  std::vector<int> list;
  for (const auto& row : table.orderedItems()) list.push_back(row.value.id);
  return list;
}
template <class Table>
auto indexes(const Table& table) {
  std::vector<std::remove_cvref_t<decltype(table.orderedItems()[0].index)>> list;
  for (const auto& row : table.orderedItems()) list.push_back(row.index);
  return list;
}

IntTable intTable(int count) {
  std::vector<IntTable::Wrapped> rows;
  for (int i = 0; i < count; ++i) rows.push_back({i, {i, 0}});
  return IntTable(rows, std::nullopt);
}

TEST(SimulatedTableView, IntegerRowsDeleteAndInsert) {
  IntTable table = intTable(5);
  table.deleteIndexes({1, 3});
  EXPECT_EQ(ids(table), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(indexes(table), (std::vector<qsizetype>{0, 1, 2}));

  IntTable three = intTable(3); // A, B, C = 0, 1, 2
  three.insert({{1, {10, 0}}, {3, {11, 0}}});
  EXPECT_EQ(ids(three), (std::vector<int>{0, 10, 1, 11, 2}));
  EXPECT_EQ(indexes(three), (std::vector<qsizetype>{0, 1, 2, 3, 4}));

  IntTable two = intTable(2);
  two.insert({{0, {10, 0}}, {7, {11, 0}}});
  EXPECT_EQ(ids(two), (std::vector<int>{10, 0, 1, 11}));
  EXPECT_EQ(indexes(two), (std::vector<qsizetype>{0, 1, 2, 7}))
      << "a row beyond the last keeps the index it carries";
  EXPECT_EQ(two.index({0, {1, 0}}), 2) << "found by identity after its index changed";
  EXPECT_EQ(two.index({0, {99, 0}}), std::nullopt);

  EXPECT_THROW(IntTable({}, std::nullopt), basis::Exception);
  EXPECT_THROW(IntTable({{1, {1, 0}}, {1, {2, 0}}}, std::nullopt), basis::Exception);
}

TEST(SimulatedTableView, IndexPathInsertionAndMetaDelete) {
  PathTable table({{{0, 0}, {1, 0}}, {{0, 1}, {2, 0}}, {{1, 0}, {3, 0}}}, std::nullopt);
  table.insert({{{0, 1}, {10, 0}}, {{1, 0}, {11, 0}}});
  EXPECT_EQ(ids(table), (std::vector<int>{1, 10, 2, 11, 3}));
  EXPECT_EQ(indexes(table), (std::vector<Path>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}));

  // Sections 0, 1, 2; the mutator deletes section 1.
  MetaMutator mutator;
  mutator.sectionDifference.deletions = {1};
  PathTable meta(
      {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{1, 1}, {3, 0}}, {{2, 0}, {4, 0}}, {{2, 1}, {5, 0}}},
      mutator);
  meta.deleteIndexes({});
  EXPECT_FALSE(meta.hasHandledMetaDelete()) << "an empty deletion does not use up the meta delete";
  meta.deleteIndexes({{1, 0}, {1, 1}});
  EXPECT_TRUE(meta.hasHandledMetaDelete());
  EXPECT_EQ(indexes(meta), (std::vector<Path>{{0, 0}, {1, 0}, {1, 1}}))
      << "section 2 renumbers into section 1 from item 0";
  meta.insert({{{3, 0}, {6, 0}}});
  meta.deleteIndexes({{0, 0}});
  EXPECT_EQ(indexes(meta), (std::vector<Path>{{1, 0}, {1, 1}, {3, 0}}))
      << "later deletions do not apply the mutator again";

  MetaMutator deletes134;
  deletes134.sectionDifference.deletions = {1, 3, 4};
  EXPECT_EQ(DifferenceIndexTraits<IndexPath>::indexesReindexing(
                {{0, 0}, {0, 1}, {2, 0}, {2, 1}, {5, 0}}, &deletes134),
            (std::vector<Path>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}));
  EXPECT_EQ(DifferenceIndexTraits<IndexPath>::indexesReindexing(
                {{0, 0}, {0, 1}, {2, 0}, {2, 1}, {5, 0}}, nullptr),
            (std::vector<Path>{{0, 0}, {0, 1}, {2, 0}, {2, 1}, {5, 0}}));
  EXPECT_THROW(IndexPathBumper({2, 0}).bump({1, 0}), basis::Exception);
}

TEST(SimulatedTableView, FilteredMovesSkipRowsAlreadyInPlaceLargestImpactFirst) {
  // A, B, C, D, E becomes B, C, D, E, A: moving A (impact 4) first puts B to E in place.
  IntTable table = intTable(5);
  std::vector<std::pair<IntTable::Wrapped, IntTable::Wrapped>> candidates{
      {{0, {0, 0}}, {4, {0, 0}}}};
  for (int id = 1; id < 5; ++id) candidates.push_back({{id, {id, 0}}, {id - 1, {id, 0}}});
  EXPECT_EQ(table.filteredMoves(candidates),
            (std::vector<std::pair<qsizetype, qsizetype>>{{0, 4}}));
  EXPECT_EQ(ids(table), (std::vector<int>{1, 2, 3, 4, 0}));

  // Moves are recorded in decreasing impact: 0 -> 3 (3) before 4 -> 3 (1) on a fresh table.
  IntTable other = intTable(5);
  const auto moves = other.filteredMoves({{{4, {4, 0}}, {3, {4, 0}}}, {{0, {0, 0}}, {3, {0, 0}}}});
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.front(), (std::pair<qsizetype, qsizetype>{0, 3}));

  // Index paths: a row already at its target is skipped within its section, but a
  // cross-section candidate in the same situation is still recorded.
  PathTable paths({{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}, std::nullopt);
  EXPECT_TRUE(paths.filteredMoves({{{{0, 3}, {1, 0}}, {{0, 0}, {1, 0}}}}).empty());
  EXPECT_EQ(paths.filteredMoves({{{{0, 3}, {2, 0}}, {{1, 0}, {2, 0}}}}).size(), 1u);
}

struct Snapshot {
  std::vector<Element> sectionList;
  std::vector<std::vector<Element>> rows;
  const std::vector<Element>& sections() const { return sectionList; }
  const std::vector<Element>& items(qsizetype section) const {
    return rows[static_cast<size_t>(section)];
  }
};

// Sections by id; each section's rows by id, all with contents 0 unless listed in `contents`.
Snapshot snapshot(std::vector<std::pair<int, std::vector<int>>> layout,
                  std::map<int, int> contents = {}) {
  Snapshot s;
  for (const auto& [sectionId, rowIds] : layout) {
    s.sectionList.push_back({sectionId, 0});
    std::vector<Element> rows;
    for (int id : rowIds) rows.push_back({id, contents.contains(id) ? contents[id] : 0});
    s.rows.push_back(rows);
  }
  return s;
}

using Kind = Difference::ChangeKind;

TEST(DifferenceEngine, SnapshotDifferences) {
  const Snapshot base = snapshot({{100, {1, 2, 3}}, {200, {4, 5}}});
  {
    const Difference d = difference(base, base);
    EXPECT_TRUE(d.sectionChanges.isEmpty());
    EXPECT_TRUE(d.itemChanges.isEmpty());
    EXPECT_EQ(d.changeKind, Kind::noChange);
  }
  {
    const Difference d = difference(snapshot({{100, {1, 2, 3}}, {200, {4, 5}}}, {{2, 9}}), base);
    EXPECT_EQ(d.itemChanges.updates, (std::vector<std::pair<Path, Path>>{{{0, 1}, {0, 1}}}));
    EXPECT_TRUE(d.itemChanges.moves.empty());
    EXPECT_EQ(d.changeKind, Kind::hasChangeAndCanApply);
  }
  {
    const Difference d = difference(snapshot({{100, {9, 1, 2, 3}}, {200, {4, 5}}}), base);
    EXPECT_EQ(d.itemChanges.insertions, (std::set<Path>{{0, 0}}));
    EXPECT_TRUE(d.itemChanges.moves.empty()) << "rows shifted by an insertion are no moves";
  }
  {
    const Difference d = difference(snapshot({{100, {2, 1, 3}}, {200, {4, 5}}}), base);
    EXPECT_EQ(d.itemChanges.moves.size(), 1u) << "a swap is one move";
    EXPECT_TRUE(d.itemChanges.insertions.empty());
    EXPECT_TRUE(d.itemChanges.deletions.empty());
  }
  {
    const Difference d = difference(snapshot({{200, {4, 5}}}), base);
    EXPECT_EQ(d.sectionChanges.deletions, (std::set<qsizetype>{0}));
    EXPECT_TRUE(d.itemChanges.deletions.empty()) << "a deleted section takes its rows";
    EXPECT_TRUE(d.itemChanges.moves.empty());
  }
  {
    const Difference d = difference(snapshot({{50, {7}}, {100, {1, 2, 3}}, {200, {4, 5}}}), base);
    EXPECT_EQ(d.sectionChanges.insertions, (std::set<qsizetype>{0}));
    EXPECT_TRUE(d.itemChanges.insertions.empty()) << "an inserted section brings its rows";
    EXPECT_TRUE(d.itemChanges.moves.empty()) << "rows of later sections are not moves";
    EXPECT_EQ(d.changeKind, Kind::hasChangeAndCanApply);
  }
  {
    // Row 1 leaves deleted section 100 for the end of section 200.
    const Difference d =
        difference(snapshot({{200, {4, 5, 1}}}), snapshot({{100, {1}}, {200, {4, 5}}}));
    EXPECT_EQ(d.sectionChanges.deletions, (std::set<qsizetype>{0}));
    EXPECT_EQ(d.itemChanges.insertions, (std::set<Path>{{0, 2}})) << "an insertion at its new path";
    EXPECT_TRUE(d.itemChanges.moves.empty()) << "not a move";
  }
  {
    const Difference d = difference(snapshot({{100, {1, 2, 3}}, {200, {4, 5}}}, {{4, -1}}),
                                    snapshot({{100, {1, 2, 3}}, {200, {5, 4}}}));
    EXPECT_TRUE(d.itemChanges.updates.empty()) << "an incomparable row gives no update";
  }
}

TEST(DifferenceEngine, VerdictsSuppressionAndTheMoveCap) {
  const Snapshot base = snapshot({{100, {1, 2, 3}}, {200, {4, 5}}});
  {
    // Sections swap and a row of the moved section goes.
    const Difference d = difference(snapshot({{200, {4}}, {100, {1, 2, 3}}}), base);
    EXPECT_FALSE(d.sectionChanges.moves.empty());
    EXPECT_EQ(d.itemChanges.deletions, (std::set<Path>{{1, 1}}));
    EXPECT_EQ(d.changeKind, Kind::hasChangeButCannotApply) << "a deletion inside a moved section";
  }
  {
    const SuppressedMovePositions suppressed{{{0, 0}}, {}};
    const Difference d = difference(snapshot({{100, {2, 3, 1}}, {200, {4, 5}}}), base, suppressed);
    EXPECT_TRUE(d.itemChanges.deletions.contains(Path{0, 0}));
    EXPECT_TRUE(d.itemChanges.insertions.contains(Path{0, 2}));
    for (const auto& move : d.itemChanges.moves)
      EXPECT_NE(move.first, (Path{0, 0}))
          << "a move from a suppressed source is a deletion and an insertion";
  }
  // Reversing n rows yields n - 1 candidate moves (the middle row of an odd count stays).
  const auto reversed = [](int n) {
    std::vector<int> up, down;
    for (int i = 0; i < n; ++i) {
      up.push_back(i);
      down.push_back(n - 1 - i);
    }
    return std::pair{snapshot({{1, up}}), snapshot({{1, down}})};
  };
  {
    const auto [before, after] = reversed(301);
    const Difference d = difference(after, before);
    EXPECT_EQ(d.changeKind, Kind::hasChangeAndCanApply) << "300 candidates are still filtered";
    EXPECT_FALSE(d.itemChanges.moves.empty());
  }
  {
    const auto [before, after] = reversed(302);
    const Difference d = difference(after, before);
    EXPECT_EQ(d.changeKind, Kind::hasChangeButCannotApply) << "301 candidates give up";
    EXPECT_TRUE(d.itemChanges.isEmpty());
    EXPECT_TRUE(d.sectionChanges.isEmpty());
  }
  EXPECT_THROW(difference(snapshot({{1, {}}, {1, {}}}), base), basis::Exception)
      << "repeated section identifiers";
}

} // namespace
