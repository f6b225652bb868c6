// Differences of a 10,000-row list with 1% of its rows changed, as an animated list
// meets them: Myers' ordered difference, the section-aware snapshot difference, and a
// plain longest-common-subsequence table as the baseline (quadratic time; it computes
// only the length with two rows of the table, so it is a lower bound for an LCS
// that would also produce the edit script).

#include "Fundex/Diffable/CollectionChanges.h"
#include "Fundex/Diffable/DifferenceEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kSections = 10;

// 1% of the rows changed: a third deleted, a third inserted, a third edited in place.
struct Lists {
  std::vector<int> before, after;
  std::vector<int> edited;
};

Lists makeLists() {
  std::mt19937 random(2026);
  Lists lists;
  for (int i = 0; i < kRows; ++i) lists.before.push_back(i);
  lists.after = lists.before;
  const int changes = kRows / 100;
  for (int c = 0; c < changes / 3; ++c)
    lists.after.erase(lists.after.begin() + static_cast<long>(random() % lists.after.size()));
  for (int c = 0; c < changes / 3; ++c)
    lists.after.insert(lists.after.begin() + static_cast<long>(random() % lists.after.size()),
                       kRows + c);
  for (int c = 0; c < changes - 2 * (changes / 3); ++c)
    lists.edited.push_back(lists.after[random() % lists.after.size()]);
  return lists;
}

const Lists& lists() {
  static const Lists made = makeLists();
  return made;
}

void BM_MyersChanges(benchmark::State& state) {
  const Lists& l = lists();
  for (auto _ : state) benchmark::DoNotOptimize(zentact::changes(l.after, l.before));
}
BENCHMARK(BM_MyersChanges)->Unit(benchmark::kMillisecond);

// Large differences: a list of 100,000 rows filled from empty, and lists whose rows are
// all replaced (D = 2 × rows). The counters give the trace integers held at most beside
// the D^2 / 2 that keeping the whole trace would hold.
void BM_MyersFill(benchmark::State& state) {
  std::vector<int> rows(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
  const std::vector<int> empty;
  zentact::collection_changes_detail::MyersStatistics statistics;
  for (auto _ : state)
    benchmark::DoNotOptimize(zentact::collection_changes_detail::myers(
        empty, rows, [](int a, int b) { return a == b; }, &statistics));
  state.counters["trace_integers"] = static_cast<double>(statistics.peakTraceIntegers);
}
BENCHMARK(BM_MyersFill)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MyersAllReplaced(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<int> before, after;
  for (int i = 0; i < count; ++i) before.push_back(i);
  for (int i = 0; i < count; ++i) after.push_back(count + i);
  zentact::collection_changes_detail::MyersStatistics statistics;
  for (auto _ : state)
    benchmark::DoNotOptimize(zentact::collection_changes_detail::myers(
        before, after, [](int a, int b) { return a == b; }, &statistics));
  const double d = 2.0 * count;
  state.counters["trace_integers"] = static_cast<double>(statistics.peakTraceIntegers);
  state.counters["whole_trace_integers"] = d * d / 2;
}
BENCHMARK(BM_MyersAllReplaced)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlainLcsBaseline(benchmark::State& state) {
  const Lists& l = lists();
  std::vector<int> previous(l.after.size() + 1), current(l.after.size() + 1);
  for (auto _ : state) {
    std::fill(previous.begin(), previous.end(), 0);
    for (size_t i = 1; i <= l.before.size(); ++i) {
      for (size_t j = 1; j <= l.after.size(); ++j)
        current[j] = l.before[i - 1] == l.after[j - 1] ? previous[j - 1] + 1
                                                       : std::max(previous[j], current[j - 1]);
      std::swap(previous, current);
    }
    benchmark::DoNotOptimize(previous.back());
  }
}
BENCHMARK(BM_PlainLcsBaseline)->Unit(benchmark::kMillisecond);

struct Row {
  int id = 0;
  int contents = 0;
  int diffIdentity() const { return id; }
  zentact::ElementDifference elementDifference(const Row& old) const {
    return contents == old.contents ? zentact::ElementDifference::unchanged
                                    : zentact::ElementDifference::needsUpdate;
  }
};

struct Snapshot {
  std::vector<Row> sectionList;
  std::vector<std::vector<Row>> rows;
  const std::vector<Row>& sections() const { return sectionList; }
  const std::vector<Row>& items(qsizetype section) const {
    return rows[static_cast<size_t>(section)];
  }
};

// Rows keep their section across snapshots: an original row belongs to section
// id / (kRows / kSections); an inserted row joins the section of the row before it.
Snapshot snapshotOf(const std::vector<int>& ids, const std::vector<int>& edited) {
  Snapshot snapshot;
  for (int s = 0; s < kSections; ++s) snapshot.sectionList.push_back({s, 0});
  snapshot.rows.resize(kSections);
  size_t section = 0;
  for (int id : ids) {
    if (id < kRows) section = static_cast<size_t>(id / (kRows / kSections));
    snapshot.rows[section].push_back(
        {id, std::find(edited.begin(), edited.end(), id) != edited.end() ? 1 : 0});
  }
  return snapshot;
}

void BM_SnapshotDifference(benchmark::State& state) {
  const Lists& l = lists();
  const Snapshot before = snapshotOf(l.before, {});
  const Snapshot after = snapshotOf(l.after, l.edited);
  for (auto _ : state) benchmark::DoNotOptimize(zentact::difference(after, before));
}
BENCHMARK(BM_SnapshotDifference)->Unit(benchmark::kMillisecond);

} // namespace
