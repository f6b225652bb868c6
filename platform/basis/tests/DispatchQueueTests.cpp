#include "basis/dispatch/DispatchQueue.h"
#include "basis/dispatch/DispatchSemaphore.h"
#include "basis/dispatch/Locks.h"
#include "basis/dispatch/TestLoop.h"

#include "DispatchTestLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace basis;

using Log = DispatchTestLog;

TEST(DispatchQueue, SerialQueueRunsBlocksOneAtATimeInOrder) {
  TestLoop loop;
  DispatchQueue queue(QStringLiteral("test.serial"));
  std::vector<int> order; // touched only on the queue: no lock needed if serial
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 200; ++i) {
    queue.async([&, i] {
      if (inside.fetch_add(1) != 0) overlapped = true;
      order.push_back(i);
      inside.fetch_sub(1);
    });
  }
  loop.drain();
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  EXPECT_FALSE(overlapped);
}

TEST(DispatchQueue, SyncReturnsValuesRethrowsAndSeesEarlierAsyncWork) {
  DispatchQueue queue(QStringLiteral("test.sync"));
  int state = 0;
  for (int i = 0; i < 50; ++i) queue.async([&] { ++state; });
  EXPECT_EQ(queue.sync([&] { return state; }), 50);
  EXPECT_TRUE(queue.sync([&] { return queue.isCurrent(); }));
  EXPECT_FALSE(queue.isCurrent());
  EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("bad"); }), std::runtime_error);
  // The queue still works after a block threw through sync.
  queue.sync([&] { state = 7; });
  EXPECT_EQ(queue.sync([&] { return state; }), 7);
}

TEST(DispatchQueue, AsyncAfterFiresOnlyWhenTheVirtualClockReachesTheDeadline) {
  TestLoop loop;
  DispatchQueue queue(QStringLiteral("test.timers"));
  Log log;
  queue.asyncAfter(5, [&] { log.add("q5"); });
  DispatchQueue::main().asyncAfter(2, [&] { log.add("m2"); });
  queue.asyncAfter(1, [&] { log.add("q1"); });
  DispatchQueue::main().asyncAfter(0, [&] { log.add("m0"); });
  loop.drain();
  EXPECT_EQ(log.snapshot(), (std::vector<std::string>{"m0"}));
  loop.advance(4.999);
  EXPECT_EQ(log.snapshot(), (std::vector<std::string>{"m0", "q1", "m2"}));
  loop.advance(0.001);
  EXPECT_EQ(log.snapshot(), (std::vector<std::string>{"m0", "q1", "m2", "q5"}));
}

TEST(DispatchQueue, BlockingSleepEndsWhenTheVirtualClockPassesIt) {
  TestLoop loop;
  const double start = loop.clock().monotonicNow();
  std::atomic<bool> woke{false};
  double wokeAt = 0;
  std::thread sleeper([&] {
    sleepBlocking(3);
    wokeAt = loop.clock().monotonicNow();
    woke = true;
  });
  // Whenever the sleeper sets its timer, stepping the clock eventually passes it.
  while (!woke) {
    loop.clock().advance(0.5);
    std::this_thread::yield();
  }
  sleeper.join();
  EXPECT_GE(wokeAt - start, 3.0);
}

TEST(DispatchQueue, TimersSetByTimersWithinOneAdvanceFireAtTheirOwnDeadline) {
  TestLoop loop;
  DispatchQueue queue(QStringLiteral("test.chain"));
  std::vector<double> firedAt;
  const double start = loop.clock().monotonicNow();
  queue.asyncAfter(1, [&] {
    firedAt.push_back(loop.clock().monotonicNow() - start);
    queue.asyncAfter(2, [&] { firedAt.push_back(loop.clock().monotonicNow() - start); });
  });
  loop.advance(10);
  EXPECT_EQ(firedAt, (std::vector<double>{1, 3}));
}

TEST(DispatchQueue, CancelledWorkItemsNeverRun) {
  TestLoop loop;
  DispatchQueue queue(QStringLiteral("test.cancel"));
  std::atomic<int> ran{0};
  auto delayed = std::make_shared<DispatchWorkItem>([&] { ran += 1; });
  auto later = std::make_shared<DispatchWorkItem>([&] { ran += 10; });
  auto ranItem = std::make_shared<DispatchWorkItem>([&] { ran += 100; });
  queue.asyncAfter(1, delayed);
  queue.async(ranItem);
  loop.drain();
  // Hold the queue so `later` is queued behind a running block when cancelled.
  DispatchSemaphore gate;
  queue.async([&] { gate.wait(); });
  queue.async(later);
  later->cancel();
  delayed->cancel();
  gate.signal();
  loop.advance(5);
  EXPECT_EQ(ran.load(), 100);
  EXPECT_TRUE(later->isDone());
  later->wait(); // a cancelled item counts as done
  ranItem->cancel();
  EXPECT_TRUE(ranItem->isCancelled()); // reported, but it had already run
  int notified = 0;
  later->notify(DispatchQueue::main(), [&] { ++notified; });
  loop.drain();
  EXPECT_EQ(notified, 1);
}

TEST(DispatchQueue, WorkItemWaitAndNotifyFollowTheRun) {
  TestLoop loop;
  DispatchQueue queue(QStringLiteral("test.wait"));
  std::atomic<bool> ran{false};
  auto item = std::make_shared<DispatchWorkItem>([&] { ran = true; });
  int notified = 0;
  item->notify(DispatchQueue::main(), [&] { notified += ran ? 1 : 100; });
  queue.async(item);
  item->wait();
  EXPECT_TRUE(ran);
  loop.drain();
  EXPECT_EQ(notified, 1);
}

TEST(DispatchQueue, SpecificValuesAreFoundThroughTargetChains) {
  TestLoop loop;
  DispatchSpecificKey<int> key;
  DispatchSpecificKey<int> otherKey;
  DispatchQueue root(QStringLiteral("test.root"));
  DispatchQueue middle(QStringLiteral("test.middle"), root);
  DispatchQueue leaf(QStringLiteral("test.leaf"), middle);
  DispatchQueue unrelated(QStringLiteral("test.unrelated"));
  root.setSpecific(key, 1);
  middle.setSpecific(otherKey, 2);

  struct Seen {
    std::optional<int> key, other;
    bool rootCurrent = false, leafCurrent = false, unrelatedCurrent = false;
  };
  auto look = [&] {
    return Seen{DispatchQueue::getSpecific(key), DispatchQueue::getSpecific(otherKey),
                root.isCurrent(), leaf.isCurrent(), unrelated.isCurrent()};
  };
  const Seen inLeaf = leaf.sync(look);
  EXPECT_EQ(inLeaf.key, 1);   // inherited from the end of the chain
  EXPECT_EQ(inLeaf.other, 2); // from the middle
  EXPECT_TRUE(inLeaf.rootCurrent && inLeaf.leafCurrent);
  EXPECT_FALSE(inLeaf.unrelatedCurrent);
  const Seen inRoot = root.sync(look);
  EXPECT_EQ(inRoot.key, 1);
  EXPECT_EQ(inRoot.other, std::nullopt); // a target does not see its sources' values
  EXPECT_FALSE(inRoot.leafCurrent);
  EXPECT_EQ(unrelated.sync(look).key, std::nullopt);
  EXPECT_EQ(DispatchQueue::getSpecific(key), std::nullopt); // outside any queue
  EXPECT_EQ(leaf.specific(key), 1);

  leaf.setSpecific(key, 5); // nearer values win
  EXPECT_EQ(leaf.sync(look).key, 5);
  leaf.setSpecific(key, std::nullopt);
  EXPECT_EQ(leaf.sync(look).key, 1);
}

TEST(DispatchQueue, QueuesTargetingOneAnotherShareItsOrder) {
  TestLoop loop;
  DispatchQueue target(QStringLiteral("test.target"));
  DispatchQueue a(QStringLiteral("test.a"), target);
  DispatchQueue b(QStringLiteral("test.b"), target);
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  auto block = [&] {
    if (inside.fetch_add(1) != 0) overlapped = true;
    inside.fetch_sub(1);
  };
  for (int i = 0; i < 100; ++i) {
    a.async(block);
    b.async(block);
    target.async(block);
  }
  loop.drain();
  EXPECT_FALSE(overlapped);
}

TEST(DispatchQueue, ConcurrentQueueRunsReadsSideBySideAndBarriersAlone) {
  TestLoop loop;
  auto queue = DispatchQueue::concurrent(QStringLiteral("test.concurrent"));
  std::atomic<int> inside{0};
  int value = 0; // written only in barriers
  DispatchSemaphore gate, aInside;
  std::atomic<int> insideSeenByB{-1}, insideSeenByBarrier{-1}, valueSeenByD{-1};
  std::atomic<bool> barrierRan{false};
  queue.async([&] { // A: stays inside until the gate opens
    inside.fetch_add(1);
    aInside.signal();
    gate.wait();
    inside.fetch_sub(1);
  });
  queue.async([&] { // B: can only get here while A is still inside
    aInside.wait();
    insideSeenByB = inside.load();
  });
  queue.asyncBarrier([&] { // C: waits for A, runs alone
    insideSeenByBarrier = inside.load();
    value = 42;
    barrierRan = true;
  });
  queue.async([&] { valueSeenByD = value; }); // D: after the barrier
  loop.drain();
  EXPECT_EQ(insideSeenByB.load(), 1);
  EXPECT_FALSE(barrierRan.load());
  EXPECT_EQ(valueSeenByD.load(), -1);
  gate.signal();
  loop.drain();
  EXPECT_EQ(insideSeenByBarrier.load(), 0);
  EXPECT_EQ(valueSeenByD.load(), 42);

  // From one thread: a read given after a barrier write sees the write. (A fresh
  // queue: main may not wait on one whose blocks waited for main's signal.)
  auto state = DispatchQueue::concurrent(QStringLiteral("test.concurrent.state"));
  state.asyncBarrier([&] { value = 7; });
  EXPECT_EQ(state.sync([&] { return value; }), 7);
  state.syncBarrier([&] { value = 8; });
  EXPECT_EQ(state.sync([&] { return value; }), 8);
  EXPECT_FALSE(state.isSerial());
  EXPECT_TRUE(state.sync([&] { return state.isCurrent(); }));
}

TEST(DispatchQueue, MainQueueRunsOnTheLoopThreadAndQueuesTargetingItToo) {
  TestLoop loop;
  DispatchQueue onMain(QStringLiteral("test.onmain"), DispatchQueue::main());
  bool mainSeen = false, targetedSeen = false, workerSeen = true;
  DispatchQueue::main().async(
      [&] { mainSeen = DispatchQueue::isMainQueue() && DispatchQueue::isMainThread(); });
  onMain.async(
      [&] { targetedSeen = DispatchQueue::isMainQueue() && DispatchQueue::isMainThread(); });
  DispatchQueue(QStringLiteral("test.worker")).async([&] {
    workerSeen = DispatchQueue::isMainQueue();
  });
  loop.drain();
  EXPECT_TRUE(mainSeen);
  EXPECT_TRUE(targetedSeen);
  EXPECT_FALSE(workerSeen);
  EXPECT_TRUE(DispatchQueue::isMainThread());
}

TEST(DispatchQueue, EachTestLoopStartsWithAnEmptyMainQueue) {
  bool stale = false;
  DispatchQueue onMain(QStringLiteral("test.leftover"), DispatchQueue::main());
  {
    TestLoop first;
    onMain.async([&] { stale = true; });
    DispatchQueue::main().async([&] { stale = true; });
  }
  DispatchQueue::main().async([&] { stale = true; }); // no loop installed: it waits
  TestLoop second;
  bool ran = false, ranTargeted = false;
  DispatchQueue::main().async([&] { ran = true; });
  onMain.async([&] { ranTargeted = true; }); // a queue whose leftovers were dropped still works
  second.drain();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(ranTargeted);
  EXPECT_FALSE(stale);
}

TEST(DispatchQueue, WorkerSyncOntoMainRunsWhenTheLoopIsPumped) {
  TestLoop loop;
  DispatchQueue worker(QStringLiteral("test.tomain"));
  std::atomic<bool> done{false};
  worker.async([&] {
    const bool onMain = DispatchQueue::main().sync([] { return DispatchQueue::isMainThread(); });
    done = onMain;
  });
  EXPECT_TRUE(loop.runUntil([&] { return done.load(); }, 1));
}

TEST(DispatchQueue, RunUntilStopsAtThePredicateOrTheVirtualTimeout) {
  TestLoop loop;
  int ticks = 0;
  std::function<void()> tick = [&] {
    ++ticks;
    DispatchQueue::main().asyncAfter(1, tick);
  };
  DispatchQueue::main().asyncAfter(1, tick);
  const double start = loop.clock().monotonicNow();
  EXPECT_TRUE(loop.runUntil([&] { return ticks == 3; }, 100));
  EXPECT_DOUBLE_EQ(loop.clock().monotonicNow() - start, 3);
  EXPECT_FALSE(loop.runUntil([] { return false; }, 2.5));
  EXPECT_DOUBLE_EQ(loop.clock().monotonicNow() - start, 5.5);
  EXPECT_EQ(ticks, 5);
}

TEST(DispatchQueue, GlobalQueueAndConcurrentPerformRunEveryIndex) {
  TestLoop loop;
  std::vector<std::atomic<int>> hits(1000);
  DispatchQueue::concurrentPerform(hits.size(), [&](std::size_t i) { hits[i].fetch_add(1); });
  for (auto& h : hits) EXPECT_EQ(h.load(), 1);
  std::atomic<int> globalRuns{0};
  for (int i = 0; i < 100; ++i) DispatchQueue::global().async([&] { globalRuns.fetch_add(1); });
  loop.drain();
  EXPECT_EQ(globalRuns.load(), 100);
  EXPECT_FALSE(DispatchQueue::global().isSerial());
}

TEST(DispatchQueue, ManyWorkersBlockedInSyncDoNotStarveThePool) {
  // More queues than cores each wait on a second queue: the pool stands in for the
  // blocked workers, so every wait ends.
  TestLoop loop;
  std::vector<DispatchQueue> waiters, targets;
  std::atomic<int> done{0};
  for (int i = 0; i < 64; ++i) {
    waiters.emplace_back(QStringLiteral("test.waiter"));
    targets.emplace_back(QStringLiteral("test.waited"));
  }
  DispatchSemaphore release;
  for (int i = 0; i < 64; ++i) {
    targets[i].async([&] { release.wait(); });
    waiters[i].async([&, i] {
      targets[i].sync([] {});
      done.fetch_add(1);
    });
  }
  for (int i = 0; i < 64; ++i) release.signal();
  loop.drain();
  EXPECT_EQ(done.load(), 64);
}

TEST(DispatchQueue, LocksAndOnce) {
  RecursiveLock recursive;
  const int value =
      synchronized(recursive, [&] { return synchronized(recursive, [] { return 4; }); });
  EXPECT_EQ(value, 4);
  OnceFlag flag;
  std::atomic<int> calls{0};
  DispatchQueue::concurrentPerform(
      32, [&](std::size_t) { callOnce(flag, [&] { calls.fetch_add(1); }); });
  EXPECT_EQ(calls.load(), 1);
}

using DispatchQueueDeathTest = ::testing::Test;

TEST_F(DispatchQueueDeathTest, SyncOntoTheCurrentQueueOrItsTargetAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        DispatchQueue queue(QStringLiteral("test.self"));
        queue.sync([&] { queue.sync([] {}); });
      },
      "sync onto queue \"test.self\" from code already running on \"test.self\"");
  EXPECT_DEATH(
      {
        DispatchQueue target(QStringLiteral("test.outer"));
        DispatchQueue inner(QStringLiteral("test.inner"), target);
        target.sync([&] { inner.sync([] {}); });
      },
      "sync onto queue \"test.inner\" from code already running on \"test.outer\"");
  EXPECT_DEATH(
      {
        TestLoop loop;
        DispatchQueue::main().sync([] {});
      },
      "sync onto queue \"main\"");
}

TEST_F(DispatchQueueDeathTest, AWaitThatClosesACycleAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The main thread waits on a state queue, which is allowed; once that queue's work
  // also waits on main, the two waits could meet, and the first such wait aborts even
  // though these two never overlap.
  EXPECT_DEATH(
      {
        TestLoop loop;
        DispatchQueue state(QStringLiteral("test.state"));
        state.sync([] {});
        std::atomic<bool> done{false};
        state.async([&] {
          DispatchQueue::main().sync([] {});
          done = true;
        });
        loop.runUntil([&] { return done.load(); }, 1);
      },
      "closes a wait cycle");
}
