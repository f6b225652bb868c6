#include "Fundex/Collections/AsyncSequenceExtensions.h"
#include "Fundex/DispatchQueue/SignalStream.h"
#include "Fundex/Network/RetryNetworkRequest.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/TaskHandle.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

struct StatusError : basis::Exception, HTTPStatusCodeError {
  explicit StatusError(int status)
      : basis::Exception(QStringLiteral("status %1").arg(status)), status(status) {}
  int httpStatusCode() const override { return status; }
  int status;
};

struct PlainError : basis::Exception {
  PlainError() : basis::Exception(QStringLiteral("plain")) {}
};

bool gatewayStatus(const HTTPStatusCodeError& e) {
  return e.httpStatusCode() >= 502 && e.httpStatusCode() <= 504;
}

// Runs a request whose attempts fail with the given errors (0 = success) and records
// when each attempt started.
class RetryTest : public ::testing::Test {
protected:
  basis::TestLoop loop;
  std::vector<double> attemptTimes;
  std::optional<int> result;
  QString failure;
  std::function<bool(const HTTPStatusCodeError&)> retryOn = gatewayStatus;

  void run(int times, double delay, std::vector<std::function<void()>> attempts,
           double timeout = 100) {
    const double start = loop.clock().monotonicNow();
    auto operation = [this, start, attempts]() -> basis::Task<int> {
      attemptTimes.push_back(loop.clock().monotonicNow() - start);
      const size_t k = attemptTimes.size() - 1;
      if (k < attempts.size() && attempts[k]) attempts[k]();
      co_return static_cast<int>(k + 1);
    };
    handle = basis::detach(
        [](RetryTest* self, int times, double delay,
           std::function<basis::Task<int>()> operation) -> basis::Task<void> {
          try {
            self->result =
                co_await retryNetworkRequest<int>(times, delay, self->retryOn, operation);
          } catch (const basis::Exception& e) {
            self->failure = e.message();
          }
        }(this, times, delay, operation),
        basis::DispatchQueue::main());
    loop.runUntil([&] { return handle->isFinished(); }, timeout);
  }
  std::optional<basis::TaskHandle<void>> handle;
};

std::function<void()> failWith(int status) {
  return [status] { throw StatusError(status); };
}

TEST_F(RetryTest, RetriesAcceptedStatusesWithGrowingWaits) {
  run(3, 1.0, {failWith(503), failWith(502)});
  EXPECT_EQ(result, 3);
  EXPECT_EQ(attemptTimes, (std::vector<double>{0, 0, 1}))
      << "the second attempt follows at once, the third 1 s later";

  attemptTimes.clear();
  result.reset();
  run(5, 1.0, {failWith(503), failWith(503), failWith(503), failWith(503), failWith(504)});
  EXPECT_EQ(attemptTimes, (std::vector<double>{0, 0, 1, 3, 6}));
  EXPECT_EQ(failure, "status 504") << "the last attempt's own error";
}

TEST_F(RetryTest, OtherErrorsPassOnAtOnce) {
  const struct {
    int times;
    std::function<void()> first;
    const char* error;
    const char* proves;
  } rows[] = {
      {1, failWith(503), "status 503", "one attempt: its error passes on even when accepted"},
      {3, [] { throw PlainError(); }, "plain", "an error without a status is never retried"},
      {3, failWith(404), "status 404", "a status the predicate rejects"},
  };
  for (const auto& row : rows) {
    attemptTimes.clear();
    failure.clear();
    run(row.times, 1.0, {row.first});
    EXPECT_EQ(attemptTimes.size(), 1u) << row.proves;
    EXPECT_EQ(failure, row.error) << row.proves;
  }
  run(0, 1.0, {});
  EXPECT_FALSE(failure.isEmpty()) << "no attempts at all is refused";

  int asked = 0;
  retryOn = [&](const HTTPStatusCodeError& e) { return ++asked, gatewayStatus(e); };
  attemptTimes.clear();
  run(2, 1.0, {failWith(503), failWith(502)});
  EXPECT_EQ(asked, 2) << "the predicate is asked before the attempt count ends the loop";
}

TEST_F(RetryTest, CancellationDuringAWaitEndsTheLoop) {
  run(3, 1.0, {failWith(503), failWith(503)}, 0.5);
  ASSERT_FALSE(handle->isFinished()) << "waiting 1 s before the third attempt";
  handle->cancel();
  loop.runUntil([&] { return handle->isFinished(); }, 1);
  EXPECT_EQ(attemptTimes.size(), 2u);
  EXPECT_FALSE(result);
  EXPECT_FALSE(failure.isEmpty()) << "the cancellation error passes on";
}

TEST(AsyncSequences, MapForEachAndArraySequence) {
  basis::TestLoop loop;
  std::vector<int> seen;
  std::vector<QString> mapped;
  bool threw = false;
  std::optional<int> afterEnd = 0, fromEmpty = 0;
  auto body = [&]() -> basis::Task<void> {
    // Named inputs: GCC 12 cannot keep a braced list alive across a co_await.
    const std::vector<int> oneTwoThree{1, 2, 3}, fourFive{4, 5}, sixToEight{6, 7, 8},
        nineToEleven{9, 10, 11};
    mapped = co_await asyncMap(
        oneTwoThree, [](int n) -> basis::Task<QString> { co_return QString::number(n * 10); });
    co_await asyncForEach(fourFive, [&](int n) -> basis::Task<void> {
      seen.push_back(n);
      co_return;
    });
    try {
      co_await asyncForEach(sixToEight, [&](int n) -> basis::Task<void> {
        if (n == 7) throw PlainError();
        seen.push_back(n);
        co_return;
      });
    } catch (const PlainError&) {
      threw = true;
    }
    AsyncArraySequence<int> sequence(nineToEleven);
    while (auto element = co_await sequence.next()) seen.push_back(*element);
    afterEnd = co_await sequence.next();
    AsyncArraySequence<int> empty(std::vector<int>{});
    fromEmpty = co_await empty.makeAsyncIterator().next();
  };
  auto handle = basis::detach(body(), basis::DispatchQueue::main());
  ASSERT_TRUE(loop.runUntil([&] { return handle.isFinished(); }, 1));
  EXPECT_EQ(mapped, (std::vector<QString>{"10", "20", "30"}));
  EXPECT_EQ(seen, (std::vector<int>{4, 5, 6, 9, 10, 11})) << "the first error ends the walk";
  EXPECT_TRUE(threw);
  EXPECT_EQ(afterEnd, std::nullopt) << "none again after the end";
  EXPECT_EQ(fromEmpty, std::nullopt);
}

TEST(SignalStream, BuffersFromCreationAndUnsubscribesWhenTheStreamEnds) {
  basis::TestLoop loop;
  basis::Signal<int> signal;
  std::vector<int> received;
  std::optional<basis::TaskHandle<void>> consumer;
  {
    auto values = stream(signal);
    EXPECT_TRUE(signal.hasSubscribers()) << "making the stream subscribes";
    signal.send(1); // before iteration starts
    signal.send(2);
    consumer = basis::detach(
        [](basis::AsyncStream<int> values, std::vector<int>* received) -> basis::Task<void> {
          while (auto value = co_await values.next()) received->push_back(*value);
        }(std::move(values), &received),
        basis::DispatchQueue::main());
  }
  loop.drain();
  signal.send(3);
  loop.drain();
  EXPECT_EQ(received, (std::vector<int>{1, 2, 3}));
  consumer->cancel();
  loop.drain();
  EXPECT_TRUE(consumer->isFinished());
  EXPECT_FALSE(signal.hasSubscribers()) << "the stream's end ends the subscription";
}

} // namespace
