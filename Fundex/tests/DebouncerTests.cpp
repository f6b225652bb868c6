#include "Fundex/DispatchQueue/Debouncer.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/Task.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace zentact;

namespace {

// Requests run their actions on the main queue of a test loop on the virtual clock.
class DebouncerTest : public ::testing::Test {
protected:
  basis::TestLoop loop;
  basis::DispatchQueue main = basis::DispatchQueue::main();
  std::vector<int> ran;
  std::function<void()> action(int n) {
    return [this, n] { ran.push_back(n); };
  }
  // Asynchronous actions record on the main queue, where the test reads.
  std::function<basis::Task<void>()> asyncAction(int n) {
    return [this, n]() -> basis::Task<void> {
      co_await basis::resumeOn(basis::DispatchQueue::main());
      ran.push_back(n);
    };
  }
};

TEST_F(DebouncerTest, BurstRunsOnlyTheLastActionAfterTheQuietInterval) {
  Debouncer debouncer(0.1);
  debouncer.debounce(main, action(1));
  loop.advance(0.01);
  debouncer.debounce(main, action(2));
  loop.advance(0.01);
  debouncer.debounce(main, action(3));
  EXPECT_EQ(debouncer.debounceCount(), 2);
  loop.advance(0.099);
  EXPECT_TRUE(ran.empty()) << "the interval counts from the last request";
  loop.advance(0.001);
  EXPECT_EQ(ran, std::vector<int>{3});
  loop.drain();
  EXPECT_EQ(debouncer.debounceCount(), 0) << "a completed run resets the count";

  debouncer.debounce(main, action(4));
  EXPECT_EQ(debouncer.debounceCount(), 1)
      << "the item that ran is still stored, so the next request counts";
  loop.advance(0.1);
  EXPECT_EQ(ran, (std::vector<int>{3, 4}));
}

TEST_F(DebouncerTest, OwnDelayAppliesToOneRequestOnly) {
  Debouncer debouncer(0.1);
  debouncer.debounce(main, 0.5, action(1));
  loop.advance(0.4);
  EXPECT_TRUE(ran.empty());
  loop.advance(0.1);
  EXPECT_EQ(ran, std::vector<int>{1});
  debouncer.debounce(main, action(2));
  loop.advance(0.1);
  EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "the next request without a delay uses the interval";

  debouncer.debounce(main, -1.0, action(3));
  loop.drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}))
      << "a negative delay runs as soon as the queue allows";
}

TEST_F(DebouncerTest, CancelWorkAndReset) {
  Debouncer debouncer(0.1);
  debouncer.cancelWork();
  EXPECT_EQ(debouncer.debounceCount(), 0) << "cancelling an idle debouncer counts nothing";
  debouncer.debounce(main, action(1));
  debouncer.cancelWork();
  EXPECT_EQ(debouncer.debounceCount(), 1);
  debouncer.cancelWork();
  EXPECT_EQ(debouncer.debounceCount(), 1) << "after cancelWork nothing is stored";
  loop.advance(1);
  EXPECT_TRUE(ran.empty());

  debouncer.debounce(main, action(2));
  debouncer.debounce(main, action(3));
  debouncer.reset();
  EXPECT_EQ(debouncer.debounceCount(), 0);
  loop.advance(1);
  EXPECT_TRUE(ran.empty());
}

TEST_F(DebouncerTest, DroppingTheDebouncerCancelsItsWaitingPlainRequestOnly) {
  auto debouncer = std::make_unique<Debouncer>(0.1);
  debouncer->debounce(main, action(1));
  debouncer->debounce(std::nullopt, asyncAction(2));
  loop.drain();
  debouncer.reset();
  loop.advance(1);
  EXPECT_EQ(ran, std::vector<int>{2})
      << "a waiting asynchronous request keeps what it needs and runs";
}

TEST_F(DebouncerTest, AsynchronousRequestsSupersedeEachOther) {
  Debouncer debouncer(0.1);
  debouncer.debounce(std::nullopt, asyncAction(1));
  loop.advance(0.05);
  debouncer.debounce(std::nullopt, asyncAction(2));
  loop.drain();
  EXPECT_EQ(debouncer.debounceCount(), 1) << "the second request superseded a stored task";
  loop.advance(0.099);
  EXPECT_TRUE(ran.empty());
  loop.advance(0.001);
  EXPECT_EQ(ran, std::vector<int>{2})
      << "the first task was cancelled; the second ran after its delay";
  EXPECT_EQ(debouncer.debounceCount(), 0);

  debouncer.debounce(0.5, asyncAction(3));
  loop.advance(0.4);
  EXPECT_EQ(ran, std::vector<int>{2}) << "its own delay";
  loop.advance(0.1);
  EXPECT_EQ(ran, (std::vector<int>{2, 3}));
}

TEST_F(DebouncerTest, TheTwoFamiliesAreIndependent) {
  Debouncer debouncer(0.1);
  debouncer.debounce(std::nullopt, asyncAction(1));
  debouncer.debounce(main, action(2));
  debouncer.cancelWork();
  loop.advance(0.1);
  EXPECT_EQ(ran, std::vector<int>{1}) << "cancelWork leaves the asynchronous request alone";

  ran.clear();
  debouncer.debounce(main, action(3));
  debouncer.debounce(std::nullopt, asyncAction(4));
  loop.advance(0.1);
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<int>{3, 4})) << "a plain and an asynchronous request both run";

  ran.clear();
  debouncer.debounce(main, action(5));
  debouncer.debounce(std::nullopt, asyncAction(6));
  loop.drain();
  debouncer.reset();
  EXPECT_EQ(debouncer.debounceCount(), 0);
  loop.advance(1);
  EXPECT_TRUE(ran.empty()) << "reset drops both";
}

TEST_F(DebouncerTest, TeardownFromItsOwnActionAndFromOtherQueuesNeverWaitsOnItself) {
  // The owner lets go inside the action, while the count reset is still to come.
  auto owned = std::make_shared<Debouncer>(0.1);
  owned->debounce(main, [&] {
    ran.push_back(1);
    owned.reset();
  });
  loop.advance(0.1);
  loop.drain();
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_EQ(owned, nullptr);

  // Many debouncers dropped on a worker queue just as their runs complete.
  basis::DispatchQueue worker(QStringLiteral("test.debouncer.worker"));
  std::atomic<int> runs{0};
  for (int i = 0; i < 50; ++i) {
    auto debouncer = std::make_shared<Debouncer>(0.0);
    debouncer->debounce(worker, [&runs] { ++runs; });
    worker.asyncAfter(0.0, [debouncer]() mutable { debouncer.reset(); });
  }
  loop.drain();
  EXPECT_EQ(runs.load(), 50);
}

} // namespace
