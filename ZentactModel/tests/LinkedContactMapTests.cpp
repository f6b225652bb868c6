#include "ZentactModel/Shared/Utilities/LinkedContactMap.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace zentact {
namespace {

struct Card {
  QString uid;
  int tag = 0;
};

TEST(LinkedContactMap, ContactsSortByUidInCodeOrder) {
  QList<Card> cards{{QStringLiteral("b"), 1},
                    {QStringLiteral("a"), 2},
                    {QStringLiteral("B"), 3},
                    {QStringLiteral("a"), 4}};
  sortLinkedContactsByUID(cards, [](const Card& card) { return card.uid; });
  QList<int> order;
  for (const Card& card : cards) order << card.tag;
  EXPECT_EQ(order, (QList<int>{3, 2, 4, 1}));
}

TEST(LinkedContactMap, OneMapForAllThreads) {
  std::thread other(
      [] { withLinkedContactMap([](LinkedContactMap& map) { map[QStringLiteral("other")]; }); });
  withLinkedContactMap([](LinkedContactMap& map) { map[QStringLiteral("main")]; });
  other.join();
  const bool both = withLinkedContactMap([](LinkedContactMap& map) {
    const bool found =
        map.contains(QStringLiteral("main")) && map.contains(QStringLiteral("other"));
    map.remove(QStringLiteral("main"));
    map.remove(QStringLiteral("other"));
    return found;
  });
  EXPECT_TRUE(both);

  std::set<int> collected{7};
  addSetToCollection(QSet<int>{1, 2}, collected);
  EXPECT_EQ(collected, (std::set<int>{1, 2, 7}));
}

} // namespace
} // namespace zentact
