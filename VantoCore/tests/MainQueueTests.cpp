#include "VantoCore/Utilities/MiscCategories+MainQueue.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zentact;

TEST(MainQueue, InlineAndLater) {
  basis::TestLoop loop;
  bool ran = false;
  runAsyncOnMainQueueWithoutDeadlocking([&] { ran = true; });
  EXPECT_TRUE(ran); // on the main thread: before it returns

  ran = false;
  runAsyncOnMainQueue([&] { ran = true; });
  EXPECT_FALSE(ran); // always later
  loop.drain();
  EXPECT_TRUE(ran);

  ran = false;
  runAsyncOnMainQueueWithDelay(2.0f, [&] { ran = true; });
  loop.advance(1.9);
  EXPECT_FALSE(ran);
  loop.advance(0.2);
  EXPECT_TRUE(ran);

  ran = false;
  runAsyncOnMainQueueWithArtificialDelay([&] { ran = true; });
  loop.advance(0.011);
  EXPECT_TRUE(ran);
}

TEST(MainQueue, FromAnotherQueueReachesMain) {
  basis::TestLoop loop;
  std::atomic<bool> onMain{false};
  std::atomic<bool> done{false};
  basis::DispatchQueue(u"test.mainqueue"_qs).async([&] {
    runAsyncOnMainQueueWithoutDeadlocking([&] {
      onMain = isMainQueue();
      done = true;
    });
  });
  ASSERT_TRUE(loop.pumpUntil([&] { return done.load(); }, 10));
  EXPECT_TRUE(onMain);
}

TEST(MainQueue, SleepOrLoopBrieflyKeepsTheMainQueueFlowing) {
  basis::TestLoop loop;
  const double start = loop.clock().monotonicNow();
  bool posted = false;
  bool timed = false;
  runAsyncOnMainQueue([&] { posted = true; });
  runAsyncOnMainQueueWithDelay(0.0005f, [&] { timed = true; });
  sleepOrLoopBriefly();
  EXPECT_TRUE(posted);
  EXPECT_TRUE(timed) << "a millisecond of the loop's clock passed";
  EXPECT_NEAR(loop.clock().monotonicNow() - start, 0.001, 1e-6);

  // Off the main thread it only pauses; the main queue is not run from there.
  std::atomic<bool> done{false};
  bool ranEarly = false;
  runAsyncOnMainQueue([&] { ranEarly = !done; });
  std::thread sleeper([&] {
    sleepOrLoopBriefly();
    done = true;
  });
  // The pause is on the loop's clock: it ends once that clock has moved a millisecond.
  while (!done) {
    loop.clock().advance(0.0005);
    std::this_thread::yield();
  }
  sleeper.join();
  loop.drain();
  EXPECT_FALSE(ranEarly);
}
