#include "Fundex/Global/Synchronized.h"
#include "Fundex/String/StringRandom.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <atomic>
#include <thread>
#include <vector>

using namespace zentact::strings;

TEST(StringRandom, RandomAndPlaceholderText) {
  EXPECT_EQ(randomString(0), u"");
  EXPECT_EQ(randomString(-1), u"");
  const QString a = randomString(32);
  EXPECT_EQ(a.size(), 32);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{32}$")).match(a).hasMatch());
  EXPECT_NE(a, randomString(32));

  EXPECT_EQ(loremIpsum(5), u"Lorem");
  EXPECT_EQ(loremIpsum(0), u"");
  EXPECT_EQ(loremIpsum(-3), u"");
  EXPECT_EQ(loremIpsum(445).size(), 445);
  EXPECT_EQ(loremIpsum(1000), loremIpsum(445));
  EXPECT_TRUE(loremIpsum(445).endsWith(u"id est laborum."));
}

TEST(Synchronized, ExcludesOtherThreadsAndIsRecursive) {
  int object = 0;
  int counter = 0;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        zentact::synchronized(&object, [&] {
          if (++inside > 1) overlapped = true;
          zentact::synchronized(&object, [&] { ++counter; }); // the same object again: no deadlock
          --inside;
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(counter, 2000);
}
