#include "ZentactModel/Processing/IdenticalItemProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zentact;

namespace {

struct Container : ContainerRepresentable {
  explicit Container(QString path) : path(std::move(path)) {}
  QString containerPathUID() const override { return path; }
  bool isEnabled() const override { return true; }
  QString path;
};

// A copy of a card: identical to another copy of the same person (same link) from
// another place (another uid).
struct Item : IdenticalItemRepresentable, std::enable_shared_from_this<Item> {
  Item(QString uid, QString container, QString link, std::optional<QString> key)
      : uid(std::move(uid)),
        container(std::move(container)),
        link(std::move(link)),
        key(std::move(key)) {}
  QString identicalItemUID() const override { return uid; }
  QString identicalContainerPathUID() const override { return container; }
  std::shared_ptr<ContainerRepresentable> identicalItemContainer() const override {
    return std::make_shared<Container>(container);
  }
  std::int64_t identicalHashValue() const override { return qHash(link); }
  bool isIdenticalTo(const std::shared_ptr<IdenticalItemRepresentable>& other) const override {
    ++comparisons;
    auto o = std::dynamic_pointer_cast<Item>(other);
    return o && o.get() != this && o->uid != uid && o->link == link;
  }
  std::optional<QString> identicalItemGroupingKey() const override { return key; }
  bool isExcludedAsIdentical() const override { return excluded; }
  void setIsExcludedAsIdentical(bool e) override { excluded = e; }
  QList<std::shared_ptr<IdenticalItemRepresentable>> identicalItemObjects() const override {
    QList<std::shared_ptr<IdenticalItemRepresentable>> out;
    for (const auto& w : links)
      if (auto s = w.lock()) out.append(s);
    return out;
  }
  bool addIdenticalItem(const std::shared_ptr<IdenticalItemRepresentable>& item) override {
    auto typed = std::dynamic_pointer_cast<Item>(item);
    if (!typed || typed.get() == this) return false;
    for (const auto& w : links)
      if (w.lock() == typed) return false;
    links.append(typed);
    return true;
  }
  void clearIdenticalItems() override {
    auto old = std::exchange(links, {});
    for (const auto& w : old)
      if (auto other = w.lock())
        other->links.removeIf([this](const auto& x) { return x.lock().get() == this; });
  }
  bool hasIdenticalItems() const override { return !identicalItemObjects().isEmpty(); }
  bool linkedTo(const std::shared_ptr<Item>& other) const {
    return std::any_of(links.begin(), links.end(),
                       [&](const auto& w) { return w.lock() == other; });
  }

  QString uid, container, link;
  std::optional<QString> key;
  bool excluded = false;
  mutable int comparisons = 0;
  QList<std::weak_ptr<Item>> links;
};
using ItemPtr = std::shared_ptr<Item>;
using Processor = IdenticalItemProcessor<Item>;

ItemPtr item(const char* uid, const char* container, const char* link,
             std::optional<const char*> key = std::nullopt) {
  return std::make_shared<Item>(
      QString::fromLatin1(uid), QString::fromLatin1(container), QString::fromLatin1(link),
      key ? std::optional<QString>(QString::fromLatin1(*key)) : std::nullopt);
}

// Keeps the candidate of the smallest uid; none for an empty list.
Processor::SelectionHandler smallestUID() {
  return [](const QList<ItemPtr>& items, const Processor::VisibleContainers&) -> ItemPtr {
    if (items.isEmpty()) return nullptr;
    return *std::min_element(items.begin(), items.end(),
                             [](const ItemPtr& a, const ItemPtr& b) { return a->uid < b->uid; });
  };
}

QSet<QString> paths(std::initializer_list<const char*> names) {
  QSet<QString> out;
  for (auto n : names) out.insert(QString::fromLatin1(n));
  return out;
}

} // namespace

TEST(IdenticalItemProcessor, FullPassKeepsTheVisibleCopyAndLinksBothWays) {
  Processor p(QStringLiteral("rows"), smallestUID());
  auto a = item("A", "book1", "L");
  auto b = item("B", "book2", "L");
  auto other = item("C", "book1", "M");
  // B's book is the only visible one, so B stays although the handler prefers A.
  const auto excluded = p.processIdenticalItems({a, b, other}, paths({"book2"}));
  EXPECT_EQ(excluded, QList<ItemPtr>{a});
  EXPECT_TRUE(a->excluded);
  EXPECT_FALSE(b->excluded);
  EXPECT_TRUE(a->linkedTo(b) && b->linkedTo(a));
  EXPECT_EQ(p.allExcludedItems(), QList<ItemPtr>{a});

  // A new full pass releases what the previous one tracked.
  EXPECT_TRUE(p.processIdenticalItems({b}, std::nullopt).isEmpty());
  EXPECT_FALSE(a->excluded);
  EXPECT_TRUE(p.allExcludedItems().isEmpty());
}

TEST(IdenticalItemProcessor, SameContainerCopiesFollowTheFlag) {
  struct Row {
    bool allowSameContainer;
    std::optional<const char*> keyA, keyB;
    int excludedCount;
  };
  const Row rows[] = {
      {false, std::nullopt, std::nullopt, 0}, // one book, flag off: never identical
      {true, std::nullopt, std::nullopt, 1},  // flag on, both without key
      {true, "k", "k", 1},                    // flag on, equal keys
      {true, "k", "j", 0},                    // different keys are never compared
  };
  for (const auto& row : rows) {
    Processor p(QStringLiteral("rows"), smallestUID());
    p.setAllowSameContainerIdenticals(row.allowSameContainer);
    auto a = item("A", "book", "L", row.keyA);
    auto b = item("B", "book", "L", row.keyB);
    EXPECT_EQ(p.processIdenticalItems({a, b}, std::nullopt).size(), row.excludedCount);
    if (row.keyA && row.keyB && QString::fromLatin1(*row.keyA) != QString::fromLatin1(*row.keyB)) {
      EXPECT_EQ(a->comparisons + b->comparisons, 0);
    }
  }
}

TEST(IdenticalItemProcessor, LargerGroupsUseKeysAndTheHandlersChoice) {
  // Three copies, same key: one set; a handler that keeps nothing excludes all three.
  Processor none(QStringLiteral("rows"), [](const auto&, const auto&) { return ItemPtr(); });
  auto a = item("A", "b1", "L", "k"), b = item("B", "b2", "L", "k"), c = item("C", "b3", "L", "k");
  EXPECT_EQ(none.processIdenticalItems({a, b, c}, std::nullopt).size(), 3);

  // Keys A, A, B: the lone key is dropped by the prefilter and never asked.
  Processor p(QStringLiteral("rows"), smallestUID());
  auto x = item("X", "b1", "L", "A"), y = item("Y", "b2", "L", "A"), z = item("Z", "b3", "L", "B");
  EXPECT_EQ(p.processIdenticalItems({x, y, z}, std::nullopt), QList<ItemPtr>{y});
  EXPECT_EQ(z->comparisons, 0);
  EXPECT_FALSE(z->excluded);

  // The same object twice among three entries is counted once.
  Processor q(QStringLiteral("rows"), smallestUID());
  auto m = item("M", "b1", "L"), n = item("N", "b2", "L");
  EXPECT_EQ(q.processIdenticalItems({m, n, m}, std::nullopt), QList<ItemPtr>{n});
}

TEST(IdenticalItemProcessor, MixedKeysGroupSequentially) {
  // Keyed entries come first; a keyless copy joins the keyed group it is identical to.
  Processor p(QStringLiteral("rows"), smallestUID());
  auto keyed1 = item("A", "b1", "L", "k");
  auto keyed2 = item("B", "b2", "L", "k");
  auto keyless = item("C", "b3", "L");
  const auto excluded = p.processIdenticalItems({keyless, keyed2, keyed1}, std::nullopt);
  EXPECT_EQ(excluded.size(), 2);
  EXPECT_FALSE(keyed1->excluded);
  EXPECT_TRUE(keyed2->excluded && keyless->excluded);
}

TEST(IdenticalItemProcessor, TracksOnlyWhatItExcludedAndAdoptsMarks) {
  Processor p(QStringLiteral("rows"), smallestUID());
  auto marked = item("A", "b1", "L");
  marked->excluded = true; // marked by someone else, not tracked
  auto lone = item("B", "b2", "M");
  EXPECT_TRUE(p.processIdenticalItems({marked, lone}, std::nullopt).size() == 1);
  EXPECT_TRUE(p.allExcludedItems().isEmpty());

  p.updateTracking({lone});
  EXPECT_TRUE(p.allExcludedItems().isEmpty());
  p.updateTracking({marked, marked});
  EXPECT_EQ(p.allExcludedItems(), QList<ItemPtr>{marked});

  p.removeExcludedItemsInContainerPathUID(QStringLiteral("b1"));
  EXPECT_TRUE(p.allExcludedItems().isEmpty());
  EXPECT_TRUE(marked->excluded); // the mark stays for the next delta to judge
}

TEST(IdenticalItemProcessor, DeltaQuickAnswers) {
  Processor p(QStringLiteral("rows"), smallestUID());
  auto r = p.processDeltaChange({}, {}, {}, std::nullopt);
  EXPECT_TRUE(r.added.isEmpty() && r.removed.isEmpty());

  auto a = item("A", "b1", "L"), b = item("B", "b1", "M");
  r = p.processDeltaChange({a, b}, {}, {}, std::nullopt);
  EXPECT_EQ(r.added, (QList<ItemPtr>{a, b}));
  EXPECT_TRUE(r.removed.isEmpty());

  // Removing items of hash groups no current item shares.
  auto gone = item("G", "b2", "Z");
  r = p.processDeltaChange({}, {gone}, {a, b}, std::nullopt);
  EXPECT_TRUE(r.added.isEmpty());
  EXPECT_EQ(r.removed, QList<ItemPtr>{gone});
}

TEST(IdenticalItemProcessor, DeltaAddsASecondCopyAndRestoresAfterRemoval) {
  Processor p(QStringLiteral("rows"), smallestUID());
  auto b = item("B", "b2", "L");
  auto other = item("X", "b2", "Q");
  p.processIdenticalItems({b, other}, std::nullopt);

  // A preferred copy arrives: it is shown, and the old one hidden.
  auto a = item("A", "b1", "L");
  auto r = p.processDeltaChange({a}, {}, {b, other}, std::nullopt);
  EXPECT_EQ(r.added, QList<ItemPtr>{a});
  EXPECT_EQ(r.removed, QList<ItemPtr>{b});
  EXPECT_TRUE(b->excluded);
  EXPECT_EQ(p.allExcludedItems(), QList<ItemPtr>{b});

  // A less preferred copy arrives: it is hidden at once.
  auto c = item("C", "b3", "L");
  r = p.processDeltaChange({c}, {}, {a, other}, std::nullopt);
  EXPECT_TRUE(r.added.isEmpty());
  EXPECT_EQ(r.removed, QList<ItemPtr>{c});

  // The visible copy goes: one of the others comes back, first in the added list.
  r = p.processDeltaChange({}, {a}, {a, other}, std::nullopt);
  ASSERT_FALSE(r.added.isEmpty());
  EXPECT_EQ(r.added.first(), b);
  EXPECT_FALSE(b->excluded);
  EXPECT_TRUE(c->excluded);
  EXPECT_EQ(r.removed, QList<ItemPtr>{a});
}

TEST(IdenticalItemProcessor, DeltaUpdateOfACardIsInNeitherList) {
  Processor p(QStringLiteral("rows"), smallestUID());
  auto a = item("A", "b1", "L"), b = item("B", "b2", "L");
  p.processIdenticalItems({a, b}, std::nullopt);
  ASSERT_TRUE(b->excluded);

  // The visible card is replaced by a new object of the same card and book.
  auto a2 = item("A", "b1", "L");
  auto r = p.processDeltaChange({a2}, {a}, {a, b}, std::nullopt);
  EXPECT_TRUE(r.added.isEmpty());
  EXPECT_TRUE(r.removed.isEmpty());
  EXPECT_FALSE(a2->excluded);

  // A tracked excluded copy replaced by a new object: the old one is untracked, the new
  // one regrouped (and hidden again).
  auto b2 = item("B", "b2", "L");
  r = p.processDeltaChange({b2}, {}, {a2}, std::nullopt);
  EXPECT_TRUE(b2->excluded);
  EXPECT_EQ(p.allExcludedItems(), QList<ItemPtr>{b2});
  EXPECT_EQ(r.removed, QList<ItemPtr>{b2});
}

TEST(IdenticalItemProcessor, CoverageNameTracesComparisons) {
  Processor p(QStringLiteral("CoverageProcessor"), smallestUID());
  auto a = item("A", "b1", "L", "k"), b = item("B", "b2", "L", "k"), c = item("C", "b3", "L", "k");
  ::testing::internal::CaptureStdout();
  p.processIdenticalItems({a, b, c}, std::nullopt);
  const auto out = QString::fromStdString(::testing::internal::GetCapturedStdout());
  EXPECT_TRUE(out.contains(QStringLiteral("Comparing B (key: k) vs A (key: k): true\n")));

  Processor quiet(QStringLiteral("rows"), smallestUID());
  ::testing::internal::CaptureStdout();
  quiet.processIdenticalItems(
      {item("A", "b1", "L", "k"), item("B", "b2", "L", "k"), item("C", "b3", "L", "k")},
      std::nullopt);
  EXPECT_TRUE(::testing::internal::GetCapturedStdout().empty());
}
