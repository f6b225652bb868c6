#include "basis/dispatch/DispatchSemaphore.h"
#include "basis/dispatch/OperationQueue.h"
#include "basis/dispatch/TestLoop.h"

#include "DispatchTestLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using namespace basis;

using Log = DispatchTestLog;

TEST(OperationQueue, DependenciesAcrossQueuesDecideTheOrder) {
  TestLoop loop;
  OperationQueue first(QStringLiteral("first")), second(QStringLiteral("second"));
  Log log;
  auto fetch = BlockOperation::make([&] { log.add("fetch"); });
  auto parse = BlockOperation::make([&] { log.add("parse"); });
  auto save = BlockOperation::make([&] { log.add("save"); });
  save->addDependency(parse);
  parse->addDependency(fetch);
  EXPECT_FALSE(save->isReady());
  second.addOperation(save);
  first.addOperation(parse);
  first.setSuspended(true);
  first.addOperation(fetch);
  loop.drain();
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(first.operationCount(), 2u);
  EXPECT_EQ(second.operationCount(), 1u);
  first.setSuspended(false);
  second.waitUntilAllOperationsAreFinished();
  first.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"fetch", "parse", "save"}));
  EXPECT_EQ(first.operationCount() + second.operationCount(), 0u);
  EXPECT_TRUE(save->isFinished() && !save->isExecuting());
}

TEST(OperationQueue, MaxConcurrencyCapsHowManyRunAtOnce) {
  TestLoop loop;
  struct Row {
    const char* proves;
    int max;
    int expectedPeak;
  };
  for (const Row& row :
       {Row{"one at a time is a serial queue", 1, 1}, Row{"a cap of three is kept", 3, 3}}) {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(row.max);
    std::atomic<int> inside{0}, peak{0};
    std::vector<int> order;
    std::mutex orderMutex;
    DispatchSemaphore gate(0);
    for (int i = 0; i < 12; ++i) {
      queue.addOperation([&, i] {
        const int now = inside.fetch_add(1) + 1;
        for (int seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {}
        // Hold until the main thread lets go, so the cap is reached if it is not kept.
        if (i < row.max) gate.wait();
        {
          std::lock_guard lock(orderMutex);
          order.push_back(i);
        }
        inside.fetch_sub(1);
      });
    }
    loop.drain();
    EXPECT_EQ(peak.load(), row.expectedPeak) << row.proves;
    for (int i = 0; i < row.max; ++i) gate.signal();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(peak.load(), row.expectedPeak) << row.proves;
    if (row.max == 1) {
      std::vector<int> expected;
      for (int i = 0; i < 12; ++i) expected.push_back(i);
      EXPECT_EQ(order, expected) << row.proves;
    }
  }
}

TEST(OperationQueue, CancelledOperationsSkipTheirWorkButFinish) {
  TestLoop loop;
  OperationQueue queue;
  queue.setSuspended(true);
  Log log;
  auto blocker = BlockOperation::make([&] { log.add("blocker"); });
  auto waiting = BlockOperation::make([&] { log.add("waiting"); });
  waiting->addDependency(blocker); // never added to a queue: only cancel frees `waiting`
  waiting->setCompletionBlock([&] { log.add("waiting completed"); });
  auto other = BlockOperation::make([&] { log.add("other"); });
  queue.addOperation(waiting);
  queue.addOperation(other);
  EXPECT_EQ(queue.operationCount(), 2u);
  waiting->cancel();
  queue.cancelAllOperations();
  queue.setSuspended(false);
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"waiting completed"}));
  EXPECT_TRUE(waiting->isCancelled() && waiting->isFinished());
  EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(OperationQueue, MainOperationQueueRunsOnTheMainThreadInOrder) {
  TestLoop loop;
  std::vector<int> order;
  bool allMain = true;
  for (int i = 0; i < 5; ++i) {
    OperationQueue::main().addOperation([&, i] {
      allMain = allMain && DispatchQueue::isMainThread();
      order.push_back(i);
    });
  }
  loop.drain();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(allMain);
  EXPECT_EQ(OperationQueue::main().operationCount(), 0u);
}

TEST(OperationQueue, BlockOperationRunsEveryBlock) {
  std::atomic<int> sum{0};
  auto op = BlockOperation::make([&] { sum += 1; });
  op->addExecutionBlock([&] { sum += 10; });
  op->addExecutionBlock([&] { sum += 100; });
  op->start(); // in no queue: runs here
  EXPECT_EQ(sum.load(), 111);
  EXPECT_TRUE(op->isFinished());
}
