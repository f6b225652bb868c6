#include "Fundex/Diffable/CollectionChanges.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace zentact;

namespace {

using Chars = std::vector<char>;
using Diff = CollectionChanges<char>;
using Change = Diff::Change;

Chars chars(const char* text) {
  return Chars(text, text + std::strlen(text));
}

TEST(CollectionChanges, DifferencesOfSmallSequences) {
  const struct {
    const char* from;
    const char* to;
    std::vector<Change> expected;
    const char* proves;
  } rows[] = {
      {"", "", {}, "two empty collections"},
      {"abc", "ac", {Change::remove(1, 'b')}, "one removal"},
      {"", "xy", {Change::insert(0, 'x'), Change::insert(1, 'y')}, "insertions only"},
      {"ab",
       "ba",
       {Change::remove(0, 'a'), Change::insert(1, 'a')},
       "a swap is one removal and one insertion"},
  };
  for (const auto& row : rows) {
    const Diff diff = changes(chars(row.to), chars(row.from));
    EXPECT_EQ(diff, *Diff::make(row.expected)) << row.proves;
    EXPECT_EQ(applying(chars(row.from), diff), chars(row.to)) << row.proves;
  }
  const Diff swap = changes(chars("ba"), chars("ab")).inferringMoves();
  EXPECT_EQ(swap.removals()[0].associatedWith, 1);
  EXPECT_EQ(swap.insertions()[0].associatedWith, 0);

  const Diff custom =
      changes(chars("ABC"), chars("abc"), [](char o, char n) { return std::toupper(o) == n; });
  EXPECT_TRUE(custom.isEmpty()) << "the predicate decides equivalence";
}

TEST(CollectionChanges, ValidationAndIterationOrder) {
  const auto diff = Diff::make(
      std::vector<Change>{Change::insert(0, 'x'), Change::remove(1, 'a'), Change::remove(3, 'b')});
  ASSERT_TRUE(diff);
  ASSERT_EQ(diff->size(), 3);
  EXPECT_EQ((*diff)[0], Change::remove(3, 'b'))
      << "removals from the highest offset down, then insertions";
  EXPECT_EQ((*diff)[1], Change::remove(1, 'a'));
  EXPECT_EQ((*diff)[2], Change::insert(0, 'x'));

  const struct {
    std::vector<Change> list;
    const char* proves;
  } rejected[] = {
      {{Change::remove(1, 'a'), Change::remove(1, 'b')}, "two removals at one offset"},
      {{Change::insert(-1, 'a')}, "a negative offset"},
      {{Change::remove(0, 'a', 5)}, "an association not returned by an insertion at 5"},
      {{Change::remove(0, 'a', 1), Change::insert(1, 'a', 0), Change::insert(2, 'a', 0)},
       "two insertions associated with one removal"},
      {{Change::remove(0, 'a', -1)}, "a negative association"},
  };
  for (const auto& row : rejected) EXPECT_FALSE(Diff::make(row.list)) << row.proves;
  EXPECT_TRUE(Diff::make(std::vector<Change>{Change::insert(1, 'a', 0), Change::remove(0, 'a', 1)}))
      << "a proper move";
  EXPECT_TRUE(Diff().isEmpty());
  EXPECT_EQ(applying(chars("abc"), Diff()), chars("abc"));
}

TEST(CollectionChanges, ApplyInverseAndMovesRoundTrip) {
  // Random edits, compared with the applied result both ways.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    Chars a, b;
    for (int i = 0, n = static_cast<int>(random() % 12); i < n; ++i)
      a.push_back(static_cast<char>('a' + random() % 4));
    for (int i = 0, n = static_cast<int>(random() % 12); i < n; ++i)
      b.push_back(static_cast<char>('a' + random() % 4));
    const Diff diff = changes(b, a);
    ASSERT_EQ(applying(a, diff), b);
    ASSERT_EQ(applying(b, diff.inverse()), a);
    ASSERT_EQ(diff.inverse().inverse(), diff);
    ASSERT_EQ(applying(a, diff.inferringMoves()), b);
    ASSERT_EQ(qHash(diff), qHash(*Diff::make(diff.elements())));
  }
  EXPECT_EQ(applying(chars("ab"), *Diff::make(std::vector<Change>{Change::remove(2, 'c')})),
            std::nullopt)
      << "a removal at the end of the source does not fit";
  EXPECT_EQ(applying(chars("a"), changes(chars("a"), chars("abc"))), std::nullopt);

  const Diff twice = *Diff::make(
      std::vector<Change>{Change::remove(0, 'a'), Change::remove(2, 'a'), Change::insert(1, 'a')});
  for (const auto& c : twice.inferringMoves().elements())
    EXPECT_FALSE(c.associatedWith) << "an element removed twice gains no association";
}

TEST(CollectionChanges, EncodedForm) {
  using Strings = CollectionChanges<QString>;
  const auto diff = *Strings::make(std::vector<Strings::Change>{
      Strings::Change::insert(0, "x"),
      Strings::Change::remove(1, "m", 2),
      Strings::Change::insert(2, "m", 1),
  });
  const QByteArray bytes = basis::encodeJsonBytes(diff);
  EXPECT_EQ(bytes.toStdString(),
            R"({"insertions":[{"isRemove":false,"offset":0,"element":"x","associatedOffset":null},)"
            R"({"isRemove":false,"offset":2,"element":"m","associatedOffset":1}],)"
            R"("removals":[{"isRemove":true,"offset":1,"element":"m","associatedOffset":2}]})");
  EXPECT_EQ(basis::decodeJsonBytes<Strings>(bytes), diff);
  try {
    basis::decodeJsonBytes<Strings>(
        R"({"insertions":[{"offset":0,"element":"x","isRemove":false}],"removals":[]})");
    FAIL() << "a missing associatedOffset key is an error";
  } catch (const basis::CodingException& e) {
    EXPECT_EQ(e.path(), "insertions[0].associatedOffset");
  }
}

} // namespace

namespace {

// Myers' greedy difference over its whole trace, written straight from the algorithm,
// as the reference the kept-rows walk must agree with change for change.
Diff wholeTraceDifference(const Chars& old, const Chars& neu) {
  const std::int64_t n = static_cast<std::int64_t>(old.size());
  const std::int64_t m = static_cast<std::int64_t>(neu.size());
  const auto slot = [](std::int64_t k) { return static_cast<size_t>(k <= 0 ? -k : k - 1); };
  std::vector<std::vector<std::int64_t>> trace;
  std::vector<std::int64_t> previous{0, 0};
  bool done = false;
  for (std::int64_t d = 0; d <= n + m && !done; ++d) {
    trace.push_back(previous);
    std::vector<std::int64_t> row(static_cast<size_t>(d + 1));
    for (std::int64_t k = -d; k <= d; k += 2) {
      std::int64_t x;
      if (k == -d) {
        x = previous[slot(k + 1)];
      } else {
        const std::int64_t km = previous[slot(k - 1)];
        x = (k != d && km < previous[slot(k + 1)]) ? previous[slot(k + 1)] : km + 1;
      }
      std::int64_t y = x - k;
      while (x < n && y < m && old[size_t(x)] == neu[size_t(y)]) ++x, ++y;
      row[slot(k)] = x;
      if (x >= n && y >= m) {
        done = true;
        break;
      }
    }
    previous = std::move(row);
  }
  std::vector<Change> list;
  std::int64_t x = n, y = m;
  for (std::int64_t d = static_cast<std::int64_t>(trace.size()) - 1; d >= 1; --d) {
    const auto& v = trace[size_t(d)];
    const std::int64_t k = x - y;
    const std::int64_t prevK =
        (k == -d || (k != d && v[slot(k - 1)] < v[slot(k + 1)])) ? k + 1 : k - 1;
    const std::int64_t prevX = v[slot(prevK)];
    const std::int64_t prevY = prevX - prevK;
    while (x > prevX && y > prevY) --x, --y;
    if (y != prevY)
      list.push_back(Change::insert(prevY, neu[size_t(prevY)]));
    else
      list.push_back(Change::remove(prevX, old[size_t(prevX)]));
    x = prevX;
    y = prevY;
  }
  return *Diff::make(list);
}

// Few letters make many equally short scripts, so the walk's tie-breaking shows; lengths
// up to 90 give differences deep enough to cross several kept rows.
TEST(CollectionChanges, KeptRowsWalkChoosesWhatTheWholeTraceChooses) {
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    const int alphabet = 2 + static_cast<int>(random() % 4);
    const int longest = round < 1500 ? 12 : 90;
    Chars a, b;
    for (int i = 0, n = static_cast<int>(random() % longest); i < n; ++i)
      a.push_back(static_cast<char>('a' + random() % alphabet));
    for (int i = 0, n = static_cast<int>(random() % longest); i < n; ++i)
      b.push_back(static_cast<char>('a' + random() % alphabet));
    ASSERT_EQ(changes(b, a), wholeTraceDifference(a, b))
        << std::string(a.begin(), a.end()) << " -> " << std::string(b.begin(), b.end());
  }
}

// The whole trace of a difference of D changes holds about D^2 / 2 integers: for a few
// thousand changes hundreds of megabytes, and out of memory for a list filled with
// 100,000 rows. The walk keeps O(D^1.5) of them, and a fill holds none.
TEST(CollectionChanges, MemoryOfTheTraceGrowsSlowerThanTheSquareOfTheChanges) {
  std::vector<int> before, after;
  // No common prefix and no common element: 3,000 removals and 3,000 insertions.
  for (int i = 0; i < 3000; ++i) before.push_back(i);
  for (int i = 0; i < 3000; ++i) after.push_back(10000 + i);
  collection_changes_detail::MyersStatistics statistics;
  const auto replaced = collection_changes_detail::myers(
      before, after, [](int a, int b) { return a == b; }, &statistics);
  EXPECT_EQ(replaced.removals().size(), 3000u);
  EXPECT_EQ(replaced.insertions().size(), 3000u);
  const double d = 6000;
  EXPECT_GT(statistics.peakTraceIntegers, 0u);
  EXPECT_LT(static_cast<double>(statistics.peakTraceIntegers), 4 * d * std::sqrt(d));
  EXPECT_LT(static_cast<double>(statistics.peakTraceIntegers), d * d / 20);

  // Filling an empty list (and emptying a full one) is forced and keeps no trace.
  std::vector<int> fill(100000);
  for (int i = 0; i < 100000; ++i) fill[size_t(i)] = i;
  const auto filled = collection_changes_detail::myers(
      std::vector<int>(), fill, [](int a, int b) { return a == b; }, &statistics);
  EXPECT_EQ(filled.insertions().size(), 100000u);
  EXPECT_EQ(statistics.peakTraceIntegers, 0u);
  EXPECT_EQ(changes(std::vector<int>{1, 2, 3}, std::vector<int>{1, 2, 3, 4, 5}).removals().size(),
            2u);
}

} // namespace
