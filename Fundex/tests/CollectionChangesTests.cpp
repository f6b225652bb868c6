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
