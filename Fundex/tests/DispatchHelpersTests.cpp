#include "Fundex/Arrays/ArrayExtensions.h"
#include "Fundex/DispatchQueue/DispatchHelpers.h"

#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(RateLimiter, RunsAtMostOncePerDelay) {
  basis::TestLoop loop;
  const basis::DispatchQueue main = basis::DispatchQueue::main();
  std::vector<double> runs;
  const double start = loop.clock().monotonicNow();
  auto elapsed = [&] { return loop.clock().monotonicNow() - start; };
  auto limited = debounce(main, 1.0, [&] { runs.push_back(elapsed()); });

  limited();
  loop.advance(0.5);
  EXPECT_TRUE(runs.empty()) << "the first window starts at creation";
  loop.advance(0.5);
  EXPECT_EQ(runs, std::vector<double>{1.0});

  loop.advance(5); // a quiet spell longer than the delay
  runs.clear();
  limited();
  loop.drain();
  ASSERT_EQ(runs.size(), 1u) << "after a quiet spell a call runs at once";
  loop.advance(0.1);
  limited();
  loop.advance(0.1);
  limited();
  loop.advance(2);
  ASSERT_EQ(runs.size(), 2u) << "calls within the window run once, when it ends";
  EXPECT_DOUBLE_EQ(runs[1] - runs[0], 1.0);
}

TEST(CallStack, IsAnArrayOfQuotedFrames) {
  const QString stack = getCallStack();
  EXPECT_TRUE(stack.startsWith(QStringLiteral("[\""))) << stack.toStdString();
  EXPECT_TRUE(stack.endsWith(QStringLiteral("\"]")));
  EXPECT_TRUE(stack.contains(QStringLiteral("\", \"")));
}

TEST(ArrayMoves, MoveAndMoveObject) {
  const QStringList letters{"a", "b", "c", "d", "e"};
  const struct {
    qsizetype from, to;
    QStringList expected;
    const char* proves;
  } moves[] = {
      {3, 1, {"a", "d", "b", "c", "e"}, "towards the front the element ends at `to`"},
      {1, 0, {"b", "a", "c", "d", "e"}, "neighbours swap"},
      {1, 2, {"a", "c", "b", "d", "e"}, "one place towards the end swaps"},
      {0, 3, {"b", "c", "a", "d", "e"}, "further towards the end lands in front of `to`"},
      {2, 5, letters, "a position of count changes nothing"},
      {2, 2, letters, "equal positions change nothing"},
      {-1, 2, letters, "a negative position changes nothing"},
  };
  for (const auto& row : moves) {
    QStringList list = letters;
    move(list, row.from, row.to);
    EXPECT_EQ(list, row.expected) << row.proves;
  }

  const QStringList abc{"a", "b", "c"};
  const struct {
    qsizetype from, to;
    QStringList expected;
  } objectMoves[] = {
      {0, 2, {"b", "a", "c"}},
      {0, 3, {"b", "c", "a"}},
      {0, 1, abc},
      {2, 0, {"c", "a", "b"}},
      {3, 0, abc},
      {0, -1, abc},
  };
  for (const auto& row : objectMoves) {
    QStringList list = abc;
    moveObject(list, row.from, row.to);
    EXPECT_EQ(list, row.expected) << row.from << " -> " << row.to;
  }

  QStringList names{QString::fromUtf8("caf\u00e9")};
  addIfNotPresent(names, QString::fromUtf8("cafe\u0301"));
  EXPECT_EQ(names.size(), 1) << "a canonically equivalent text counts as present";
  addIfNotPresent(names, "tea");
  addIfNotNil(names, std::nullopt);
  addIfNotNil(names, QStringLiteral("milk"));
  EXPECT_EQ(names.size(), 3);
}

} // namespace
