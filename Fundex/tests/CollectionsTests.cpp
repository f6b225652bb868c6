#include "Fundex/Arrays/ArrayExtensions.h"
#include "Fundex/Collections/CollectionExtensions.h"
#include "Fundex/Collections/DictionaryValues.h"
#include "Fundex/Collections/HashTable.h"
#include "Fundex/Collections/WeakCollection.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <string>
#include <vector>

using namespace zentact;

namespace {

using Ints = std::vector<int>;

TEST(ArrayExtensions, SwapPrependAndRemove) {
  Ints a{1, 2, 3};
  prepend(a, 0);
  EXPECT_EQ(a, (Ints{0, 1, 2, 3}));
  const struct {
    qsizetype from, to;
    Ints expected;
    const char* proves;
  } swaps[] = {
      {0, 3, {3, 1, 2, 0}, "swaps two valid positions"},
      {-1, 2, {0, 1, 2, 3}, "a negative position does nothing"},
      {1, 4, {0, 1, 2, 3}, "a position of count does nothing"},
      {2, 2, {0, 1, 2, 3}, "equal positions do nothing"},
  };
  for (const auto& row : swaps) {
    Ints b{0, 1, 2, 3};
    safeSwap(b, row.from, row.to);
    EXPECT_EQ(b, row.expected) << row.proves;
  }

  QStringList names{"a", "b", "a", "c"};
  EXPECT_EQ(removeAll(names, QStringLiteral("a")), QStringList({"b", "c"}));
  Ints c{1, 2, 3, 2, 4};
  EXPECT_EQ(removeAll(c, Ints{}), (Ints{1, 2, 3, 2, 4}))
      << "an empty argument array changes nothing";
  EXPECT_EQ(removeAll(c, Ints{2, 4}), (Ints{1, 3}));
}

TEST(ArrayExtensions, DuplicatesAndOrderingByReference) {
  Ints a{3, 1, 3, 2, 1};
  EXPECT_EQ(withoutDuplicates(a), (Ints{3, 1, 2}));
  EXPECT_EQ(a, (Ints{3, 1, 3, 2, 1})) << "withoutDuplicates leaves the receiver alone";
  EXPECT_EQ(removeDuplicates(a), (Ints{3, 1, 2}));
  EXPECT_EQ(a, (Ints{3, 1, 2}));

  struct Item {
    QString key;
    int n;
    bool operator==(const Item&) const = default;
  };
  // A key type with equality only (no hash) takes the quadratic path.
  struct EqualityOnly {
    int bucket;
    bool operator==(const EqualityOnly&) const = default;
  };
  const std::vector<Item> items{{"a", 1}, {"b", 2}, {"a", 3}, {"c", 4}, {"b", 5}};
  const auto byKey = withoutDuplicates(items, [](const Item& item) { return item.key; });
  const auto byParity =
      withoutDuplicates(items, [](const Item& item) { return EqualityOnly{item.n % 2}; });
  EXPECT_EQ(byKey, (std::vector<Item>{{"a", 1}, {"b", 2}, {"c", 4}}))
      << "first element of each key stays";
  EXPECT_EQ(byParity, (std::vector<Item>{{"a", 1}, {"b", 2}}));

  const std::vector<Item> unsorted{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
  auto keysSortedLike = [&](const QStringList& like) {
    QStringList keys;
    for (const auto& item : sortedLike(unsorted, like, [](const Item& item) { return item.key; }))
      keys.append(item.key);
    return keys;
  };
  EXPECT_EQ(keysSortedLike({"c", "a"}), QStringList({"c", "a", "b", "d"}))
      << "listed keys first in reference order, others keep input order";
  EXPECT_EQ(keysSortedLike({"c", "a", "c"}), QStringList({"a", "c", "b", "d"}))
      << "a repeated key counts at its last position";
}

TEST(CollectionExtensions, QueriesAndChunking) {
  EXPECT_FALSE(isContentEqual(Ints{}));
  EXPECT_TRUE(isContentEqual(Ints{7, 7, 7}));
  EXPECT_FALSE(isContentEqual(Ints{7, 8}));
  EXPECT_TRUE(containsAtLeast(Ints{1, 2}, 2));
  EXPECT_FALSE(containsAtLeast(Ints{1, 2}, 3));
  EXPECT_EQ(safeAt(Ints{1, 2}, 1), 2);
  EXPECT_EQ(safeAt(Ints{1, 2}, 2), std::nullopt);
  EXPECT_EQ(safeAt(Ints{1, 2}, -1), std::nullopt);

  const Ints five{1, 2, 3, 4, 5};
  EXPECT_EQ(group(five, 2), (std::vector<Ints>{{1, 2}, {3, 4}, {5}}));
  EXPECT_EQ(group(five, 0), std::nullopt);
  EXPECT_EQ(group(Ints{}, 2), std::nullopt);

  int calls = 0;
  forEachSlice(five, 0, [&](const auto&) { ++calls; });
  forEachSlice(five, -3, [&](const auto&) { ++calls; });
  EXPECT_EQ(calls, 0) << "a size of 0 or less never calls the body";
  std::vector<Ints> slices;
  EXPECT_THROW(forEachSlice(five, 2,
                            [&](const Ints& slice) {
                              slices.push_back(slice);
                              if (slices.size() == 2) throw std::runtime_error("stop");
                            }),
               std::runtime_error);
  EXPECT_EQ(slices.size(), 2u) << "an error of the body ends the loop";

  EXPECT_EQ(indicesWhere(five, [](int n) { return n % 2 == 0; }), (std::vector<qsizetype>{1, 3}));
  EXPECT_EQ(indicesWhere(five, [](int n) { return n > 9; }), std::nullopt)
      << "no match gives none, not an empty array";

  const auto counts = histogram(QStringList{"a", "b", "a"});
  EXPECT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts.at("a"), 2);
  EXPECT_EQ(counts.at("b"), 1);
}

TEST(CollectionExtensions, ForEachInParallelVisitsEveryElementOnce) {
  std::vector<std::atomic<int>> visits(1000);
  std::vector<int> positions(1000);
  for (int i = 0; i < 1000; ++i) positions[static_cast<size_t>(i)] = i;
  forEachInParallel(positions, [&](int position) { ++visits[static_cast<size_t>(position)]; });
  for (const auto& count : visits) ASSERT_EQ(count.load(), 1);
  std::vector<int> none;
  forEachInParallel(none, [](int) { FAIL(); });
}

TEST(CollectionExtensions, OptionSetElementsAreSinglePass) {
  auto elements = optionSetElements(std::uint8_t{10});
  std::vector<unsigned> first;
  for (auto member : elements) first.push_back(member);
  EXPECT_EQ(first, (std::vector<unsigned>{2, 8}));
  std::vector<unsigned> again;
  for (auto member : elements) again.push_back(member);
  EXPECT_TRUE(again.empty()) << "the same sequence traversed again gives nothing";

  std::vector<unsigned> top;
  for (auto member : optionSetElements(std::uint8_t{0x81})) top.push_back(member);
  EXPECT_EQ(top, (std::vector<unsigned>{1, 0x80})) << "the highest bit is found";

  enum Flag { A = 1, B = 2, C = 4 };
  std::vector<Flag> flags;
  for (Flag f : optionSetElements(QFlags<Flag>(A) | C)) flags.push_back(f);
  EXPECT_EQ(flags, (std::vector<Flag>{A, C}));
}

TEST(DictionaryValues, TypedReadsFallBackToTheDefault) {
  const basis::Value::Dictionary d{
      {"yes", true}, {"two", 2.7}, {"five", "5"}, {"zero", 0}, {"big", 1e30}};
  EXPECT_TRUE(boolValue(d, "yes", false));
  EXPECT_TRUE(boolValue(d, "two", false)) << "a number is a boolean";
  EXPECT_FALSE(boolValue(d, "zero", true));
  EXPECT_TRUE(boolValue(d, "five", true)) << "text is another kind: the default";
  EXPECT_TRUE(boolValue(d, "missing", true));
  EXPECT_EQ(intValue(d, "two", -1), 2) << "a fraction is dropped";
  EXPECT_EQ(intValue(d, "five", -1), -1) << "the digit 5 as text gives the default";
  EXPECT_EQ(intValue(d, "yes", -1), 1);
  EXPECT_EQ(intValue(d, "big", -1), -1) << "a number no integer can hold gives the default";
  EXPECT_EQ(stringValue(d, "five", "x"), "5");
  EXPECT_EQ(stringValue(d, "two", "x"), "x");
}

// A key with a chosen hash, to place pairs in known buckets.
struct Keyed {
  int id;
  std::int64_t hash;
  bool operator==(const Keyed& other) const { return id == other.id; }
  QString description() const { return QStringLiteral("k%1").arg(id); }
};
struct KeyedHash {
  size_t operator()(const Keyed& key) const { return static_cast<size_t>(key.hash); }
};

TEST(HashTable, ChainsKeepInsertionOrderAndDescribeThemselves) {
  HashTable<QString, int> one(1);
  EXPECT_TRUE(one.isEmpty());
  EXPECT_EQ(one.description(), "");
  one.updateValue(1, "b");
  one.updateValue(2, "a");
  one.updateValue(3, "c");
  EXPECT_EQ(one.description(), "b = 1, a = 2, c = 3")
      << "one bucket lists pairs in the order added";
  EXPECT_EQ(one.updateValue(20, "a"), 2) << "an update returns the old value";
  EXPECT_EQ(one.count(), 3);
  EXPECT_EQ(one.description(), "b = 1, a = 20, c = 3") << "and keeps the pair's place";
  one.set("missing", std::nullopt);
  EXPECT_EQ(one.count(), 3) << "writing none for a missing key changes nothing";
  one.set("b", std::nullopt);
  EXPECT_EQ(one.value("b"), std::nullopt);
  EXPECT_EQ(one.removeValue("c"), 3);
  EXPECT_EQ(one.removeValue("c"), std::nullopt);
  EXPECT_EQ(one.count(), 1);

  HashTable<QString, int> three(3);
  three.updateValue(1, "x");
  three.removeAll();
  EXPECT_EQ(three.debugDescription(), "bucket 0: \nbucket 1: \nbucket 2: \n");

  HashTable<Keyed, QString, KeyedHash> four(4);
  four.updateValue("neg", Keyed{1, -7});
  four.updateValue("pos", Keyed{2, 5});
  EXPECT_EQ(four.debugDescription(),
            "bucket 0: \nbucket 1: k2 = pos\nbucket 2: \nbucket 3: k1 = neg\n")
      << "a hash of -7 lands in bucket |-7 % 4| = 3";
  EXPECT_EQ(four.value(Keyed{1, -7}), "neg");

  HashTable<QString, int> copy = one;
  copy.updateValue(9, "z");
  EXPECT_EQ(one.count(), 1) << "copies are independent";
}

TEST(HashTable, CapacityBelowOneIsRefused) {
  EXPECT_THROW((HashTable<int, int>(0)), basis::Exception);
  EXPECT_THROW((HashTable<int, int>(-2)), basis::Exception);
}

struct Node {
  QString name;
};

TEST(WeakCollection, ReadsOnlyLiveObjectsAndDropsEmptyBoxesAtWrites) {
  WeakCollection<Node> tracked;
  EXPECT_TRUE(tracked.wrappedValue().empty());
  auto a = std::make_shared<Node>(Node{"a"});
  auto b = std::make_shared<Node>(Node{"b"});
  auto c = std::make_shared<Node>(Node{"c"});
  tracked.setWrappedValue({a, b, c});
  b.reset();
  auto names = [&] {
    QStringList list;
    for (const auto& node : tracked.wrappedValue()) list.append(node->name);
    return list;
  };
  EXPECT_EQ(names(), QStringList({"a", "c"}));
  EXPECT_EQ(tracked.storageSize(), 3u) << "reading leaves the empty box";
  auto d = std::make_shared<Node>(Node{"d"});
  tracked.modify([&](auto& nodes) { nodes.push_back(d); });
  EXPECT_EQ(names(), QStringList({"a", "c", "d"}));
  EXPECT_EQ(tracked.storageSize(), 3u) << "an in-place change writes back without the empty box";
  EXPECT_EQ(a.use_count(), 1) << "the collection keeps nothing alive";

  tracked.setWrappedValue({a, a});
  EXPECT_EQ(names(), QStringList({"a", "a"}));
  tracked.setWrappedValue({});
  EXPECT_EQ(tracked.storageSize(), 0u);

  auto shared = std::make_shared<StructWrapper<int>>(1);
  auto holder = shared;
  holder->value = 5;
  EXPECT_EQ(shared->value, 5);
}

} // namespace
