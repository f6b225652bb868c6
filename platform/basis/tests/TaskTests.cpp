#include "basis/dispatch/DispatchQueue.h"
#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/AsyncStream.h"
#include "basis/tasks/CheckedContinuation.h"
#include "basis/tasks/Task.h"
#include "basis/tasks/TaskHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

using namespace basis;

namespace {
Task<int> answer() {
  co_return 42;
}

Task<int> failing() {
  throw std::runtime_error("boom");
  co_return 0;
}

Task<int> sumOfTwo() {
  const int a = co_await answer();
  int b = 0;
  try {
    b = co_await failing();
  } catch (const std::runtime_error&) {
    b = 1;
  }
  co_return a + b;
}
} // namespace

TEST(Task, ValuesAndExceptionsTravelThroughAwaitsOnTheExecutor) {
  TestLoop loop;
  DispatchQueue queue(QStringLiteral("test.task.exec"));
  auto handle = detach(
      [](DispatchQueue queue) -> Task<int> {
        const bool onQueue = queue.isCurrent();
        const int sum = co_await sumOfTwo();
        co_return onQueue&& queue.isCurrent() ? sum : -1;
      }(queue),
      queue);
  ASSERT_TRUE(loop.runUntil([&] { return handle.isFinished(); }, 1));
  auto waiter =
      detach([](TaskHandle<int> h) -> Task<int> { co_return co_await h.value(); }(handle));
  ASSERT_TRUE(loop.runUntil([&] { return waiter.isFinished(); }, 1));
  // Results are read on a worker, as synchronous bridging code would.
  auto thrower = detach(failing());
  std::atomic<int> fromWorker{0};
  std::atomic<bool> threw{false};
  DispatchQueue(QStringLiteral("test.task.reader")).async([&] {
    try {
      thrower.wait();
    } catch (const std::runtime_error&) {
      threw = true;
    }
    fromWorker = waiter.wait();
  });
  ASSERT_TRUE(loop.runUntil([&] { return fromWorker.load() != 0; }, 1));
  EXPECT_EQ(fromWorker.load(), 43);
  EXPECT_TRUE(threw.load());
}

TEST(Task, SleepWaitsOnTheVirtualClockAndCancellationEndsItEarly) {
  TestLoop loop;
  std::vector<std::string> log; // main queue only
  auto sleeper = [&](std::string name, double seconds) -> Task<void> {
    try {
      co_await sleepFor(seconds);
      log.push_back(name + " woke");
    } catch (const CancellationError&) {
      log.push_back(name + " cancelled");
    }
  };
  auto five = detach(sleeper("five", 5), DispatchQueue::main());
  auto three = detach(sleeper("three", 3), DispatchQueue::main());
  auto zero = detach(sleeper("zero", 0), DispatchQueue::main());
  loop.advance(2.9);
  EXPECT_EQ(log, (std::vector<std::string>{"zero woke"}));
  five.cancel();
  loop.drain(); // no clock movement needed: the cancelled sleep ends at once
  EXPECT_EQ(log, (std::vector<std::string>{"zero woke", "five cancelled"}));
  loop.advance(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"zero woke", "five cancelled", "three woke"}));
  EXPECT_TRUE(five.isCancelled() && five.isFinished() && three.isFinished() && zero.isFinished());

  // checkCancellation() and isCancelled() see the same request.
  std::vector<std::string> checks;
  auto checker = [&]() -> Task<void> {
    checks.push_back(co_await isCancelled() ? "cancelled" : "running");
    try {
      co_await sleepFor(1);
    } catch (const CancellationError&) {}
    checks.push_back(co_await isCancelled() ? "cancelled" : "running");
    try {
      co_await checkCancellation();
      checks.push_back("passed");
    } catch (const CancellationError&) {
      checks.push_back("threw");
    }
  };
  auto checked = detach(checker(), DispatchQueue::main());
  loop.drain();
  checked.cancel();
  loop.drain();
  EXPECT_EQ(checks, (std::vector<std::string>{"running", "cancelled", "threw"}));

  // A task cancelled before it sleeps does not sleep at all.
  auto late = detach(sleeper("late", 1), DispatchQueue::main());
  late.cancel();
  loop.drain();
  EXPECT_EQ(log.back(), "late cancelled");
}

TEST(Task, ResumeOnMovesTheTaskAndAnAwaiterReturnsToItsOwnExecutor) {
  TestLoop loop;
  DispatchQueue other(QStringLiteral("test.task.other"));
  std::vector<std::string> where; // written by one task at a time, read after it ends
  auto here = [&](const char* step) {
    where.push_back(std::string(step) + (DispatchQueue::isMainQueue() ? "@main"
                                         : other.isCurrent()          ? "@other"
                                                                      : "@?"));
  };
  auto child = [&]() -> Task<void> {
    here("child");
    co_await resumeOn(other);
    here("child");
  };
  auto parentBody = [&]() -> Task<void> {
    here("parent");
    co_await child();
    here("parent");
  };
  auto parent = detach(parentBody(), DispatchQueue::main());
  ASSERT_TRUE(loop.runUntil([&] { return parent.isFinished(); }, 1));
  EXPECT_EQ(where,
            (std::vector<std::string>{"parent@main", "child@main", "child@other", "parent@main"}));
}

TEST(Task, CheckedContinuationBridgesACallbackFromAnotherThread) {
  TestLoop loop;
  DispatchQueue service(QStringLiteral("test.task.service"));
  auto body = [&]() -> Task<std::string> {
    const int status = co_await withCheckedContinuation<int>(
        [&](CheckedContinuation<int> c) { service.asyncAfter(1, [c] { c.resume(7); }); });
    std::string failure;
    try {
      co_await withCheckedContinuation<void>([&](CheckedContinuation<void> c) {
        service.async(
            [c] { c.resumeThrowing(std::make_exception_ptr(std::runtime_error("denied"))); });
      });
    } catch (const std::runtime_error& e) {
      failure = e.what();
    }
    co_return std::to_string(status) + " " + failure +
        (DispatchQueue::isMainQueue() ? " main" : "");
  };
  auto task = detach(body(), DispatchQueue::main());
  std::string result;
  auto readBody = [&]() -> Task<void> { result = co_await task.value(); };
  auto reader = detach(readBody(), DispatchQueue::main());
  EXPECT_FALSE(loop.runUntil([&] { return reader.isFinished(); }, 0.5));
  ASSERT_TRUE(loop.runUntil([&] { return reader.isFinished(); }, 1));
  EXPECT_EQ(result, "7 denied main");
}

// The start closure is moved out of the awaiter and lives until it returns, even when
// the task resumes (and frees the awaiter) on another thread meanwhile; what it hands
// to the callback by value lives until the callback is gone. The closures are named
// first (see CheckedContinuation.h on GCC 12); under ASan this catches an early free.
TEST(Task, CheckedContinuationKeepsTheStartClosureAndItsCapturesAlive) {
  TestLoop loop;
  DispatchQueue service(QStringLiteral("test.task.lifetime"));
  auto shared = std::make_shared<std::string>("kept");
  std::atomic<long> countWhileSuspended{0};
  std::string seenLater;
  auto body = [&]() -> Task<std::string> {
    // Resumed later, from another queue: the callback holds its own copy.
    auto resumeLater = [shared, &service, &seenLater](CheckedContinuation<void> c) {
      service.asyncAfter(1, [c, shared, &seenLater] {
        seenLater = *shared;
        c.resume();
      });
    };
    co_await withCheckedContinuation<void>(std::move(resumeLater));
    // Resumed at once from a worker while the closure still runs and reads its capture.
    const auto start = [shared, &countWhileSuspended](CheckedContinuation<std::size_t> c) {
      DispatchQueue::global().async([c, size = shared->size()] { c.resume(size); });
      countWhileSuspended = shared.use_count();
      EXPECT_EQ(*shared, "kept");
    };
    const std::size_t size =
        co_await withCheckedContinuation<std::size_t>(start); // copied, `start` stays
    co_return seenLater + " " + std::to_string(size);
  };
  auto task = detach(body(), DispatchQueue::main());
  std::string result;
  auto readBody = [&]() -> Task<void> { result = co_await task.value(); };
  auto reader = detach(readBody(), DispatchQueue::main());
  ASSERT_TRUE(loop.runUntil([&] { return reader.isFinished(); }, 2));
  EXPECT_EQ(result, "kept 4");
  // Ours, the named `start`, and the copy being run.
  EXPECT_GE(countWhileSuspended.load(), 3);
  EXPECT_EQ(shared.use_count(), 1) << "every closure and callback copy released its capture";
}

TEST(Task, AsyncStreamDeliversBufferedValuesThenItsEnd) {
  TestLoop loop;
  struct Row {
    const char* proves;
    bool failAtEnd;
    std::vector<std::string> expected;
  };
  const std::vector<Row> rows = {
      {"a normal finish ends after the buffered values", false, {"1", "2", "3", "end"}},
      {"an error finish throws after the buffered values", true, {"1", "2", "3", "error: broken"}},
  };
  for (const auto& row : rows) {
    auto [stream, producer] = AsyncStream<int>::make();
    std::vector<StreamTermination> terminations;
    producer.onTermination([&](StreamTermination how) { terminations.push_back(how); });
    producer.yield(1); // before anyone waits
    std::vector<std::string> seen;
    auto consume = [&seen](AsyncStream<int> s) -> Task<void> {
      try {
        while (auto value = co_await s.next()) seen.push_back(std::to_string(*value));
        seen.push_back("end");
      } catch (const std::runtime_error& e) {
        seen.push_back(std::string("error: ") + e.what());
      }
    };
    auto consumer = detach(consume(std::move(stream)), DispatchQueue::main());
    loop.drain();
    DispatchQueue worker(QStringLiteral("test.stream.producer"));
    worker.async([p = producer, fail = row.failAtEnd] {
      p.yield(2);
      p.yield(3);
      if (fail) {
        p.finish(std::make_exception_ptr(std::runtime_error("broken")));
      } else {
        p.finish();
      }
      p.yield(4); // after the end: dropped
    });
    ASSERT_TRUE(loop.runUntil([&] { return consumer.isFinished(); }, 1)) << row.proves;
    EXPECT_EQ(seen, row.expected) << row.proves;
    EXPECT_EQ(terminations, std::vector<StreamTermination>{StreamTermination::Finished})
        << row.proves;
  }
}

TEST(Task, CancellingTheConsumerOrDroppingTheStreamCancelsIt) {
  TestLoop loop;
  auto [stream, producer] = AsyncStream<int>::make();
  std::vector<StreamTermination> terminations;
  producer.onTermination([&](StreamTermination how) { terminations.push_back(how); });
  bool ended = false;
  auto consume = [&ended](AsyncStream<int> s) -> Task<void> {
    while (co_await s.next()) {}
    ended = true;
  };
  auto consumer = detach(consume(std::move(stream)), DispatchQueue::main());
  loop.drain();
  consumer.cancel();
  loop.drain();
  EXPECT_TRUE(ended);
  EXPECT_EQ(terminations, std::vector<StreamTermination>{StreamTermination::Cancelled});
  EXPECT_FALSE(producer.yield(1));

  auto [dropped, droppedProducer] = AsyncStream<int>::make();
  bool cancelled = false;
  droppedProducer.onTermination(
      [&](StreamTermination how) { cancelled = how == StreamTermination::Cancelled; });
  { auto gone = std::move(dropped); }
  EXPECT_TRUE(cancelled);
}

TEST(Task, BlockOnRunsATaskForAWorkerThread) {
  TestLoop loop;
  std::atomic<int> result{0};
  DispatchQueue worker(QStringLiteral("test.task.bridge"));
  worker.async([&] {
    result = blockOn([]() -> Task<int> {
      co_await sleepFor(2);
      co_return 5;
    }());
  });
  loop.advance(1.9);
  EXPECT_EQ(result.load(), 0);
  loop.advance(0.1);
  EXPECT_EQ(result.load(), 5);
}

using TaskDeathTest = ::testing::Test;

TEST_F(TaskDeathTest, MisusedContinuationsAndMainThreadBlockingAbort) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TestLoop loop;
        auto task = detach(
            []() -> Task<void> {
              co_await withCheckedContinuation<void>([](CheckedContinuation<void> c) {
                c.resume();
                c.resume();
              });
            }(),
            DispatchQueue::main());
        loop.drain();
      },
      "resumed more than once");
  EXPECT_DEATH(
      {
        TestLoop loop;
        blockOn(answer());
      },
      "blocking the main thread on a task");
}
