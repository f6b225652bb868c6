#include "basis/dispatch/TestLoop.h"
#include "basis/notify/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using basis::ObservationToken;
using basis::Signal;

namespace {
// A one-shot flag that threads wait on (no sleeping, no polling).
class Latch {
public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return open_; });
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};
} // namespace

TEST(Signal, DeliversToCurrentSubscribersInOrderUntilTheirTokensEnd) {
  Signal<int> signal;
  std::vector<std::pair<char, int>> seen;
  auto a = signal.subscribe([&](const int& v) { seen.push_back({'a', v}); });
  std::optional<ObservationToken> b = signal.subscribe([&](const int& v) {
    seen.push_back({'b', v});
  });
  signal.send(1);
  b.reset();
  signal.send(2);
  ObservationToken moved = std::move(a); // moving keeps the subscription
  EXPECT_FALSE(a.isActive());
  signal.send(3);
  moved = signal.subscribe([&](const int& v) {
    seen.push_back({'c', v});
  }); // replacing a token ends its observation
  signal.send(4);
  moved.cancel();
  signal.send(5);
  EXPECT_EQ(seen,
            (std::vector<std::pair<char, int>>{{'a', 1}, {'b', 1}, {'a', 2}, {'a', 3}, {'c', 4}}));
  EXPECT_FALSE(signal.hasSubscribers());
}

TEST(Signal, SubscribersChangedDuringASendTakeEffectFromTheNextSend) {
  Signal<int> signal;
  std::vector<int> late;
  std::vector<int> selfEnding;
  ObservationToken lateToken;
  ObservationToken selfToken;
  selfToken = signal.subscribe([&](const int& v) {
    selfEnding.push_back(v);
    selfToken.cancel(); // ending its own subscription from inside the call
  });
  auto adder = signal.subscribe([&](const int&) {
    if (!lateToken.isActive())
      lateToken = signal.subscribe([&](const int& v) { late.push_back(v); });
  });
  signal.send(1);
  signal.send(2);
  EXPECT_EQ(selfEnding, std::vector<int>{1});
  EXPECT_EQ(late, std::vector<int>{2}); // added during the first send: not given that one
}

TEST(Signal, EndingASubscriptionWaitsForItsCallOnAnotherThread) {
  // The subscriber writes into state that the owner frees as soon as the token is
  // gone: if cancel() returned while the call still ran, the write would be a use
  // after free (caught by the sanitizer builds) and `finished` would read false.
  Signal<int> signal;
  auto state = std::make_unique<std::atomic<bool>>(false);
  Latch entered, cancelling;
  ObservationToken token = signal.subscribe([&, raw = state.get()](const int&) {
    entered.open();
    cancelling.wait();
    raw->store(true);
  });
  std::thread sender([&] { signal.send(7); });
  entered.wait();
  std::thread owner([&] {
    cancelling.open();
    token.cancel();
    EXPECT_TRUE(state->load());
    state.reset();
  });
  owner.join();
  sender.join();
  int after = 0;
  auto counter = signal.subscribe([&](const int&) { ++after; });
  std::thread again([&] { signal.send(8); }); // the ended subscriber is not called again
  again.join();
  EXPECT_EQ(after, 1);
}

TEST(Signal, ManyThreadsSendSubscribeAndUnsubscribeAtOnce) {
  Signal<int> signal;
  std::atomic<int> total{0};
  auto steady = signal.subscribe([&](const int& v) { total += v; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        auto transient = signal.subscribe([](const int&) {});
        signal.send(1);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(total.load(), 2000);
}

TEST(Signal, SubscribersOnTheMainQueueGetValuesInOrderWhenTheLoopRuns) {
  basis::TestLoop loop;
  Signal<QString> signal;
  std::vector<QString> received;
  auto token = signal.subscribe(basis::DispatchQueue::main(), [&](const QString& v) {
    EXPECT_TRUE(basis::DispatchQueue::isMainThread());
    received.push_back(v);
  });
  std::thread([&] {
    QString value = QStringLiteral("a");
    signal.send(value);
    value = QStringLiteral("b"); // the queued delivery holds its own copy
    signal.send(value);
  }).join();
  EXPECT_TRUE(received.empty());
  loop.drain();
  EXPECT_EQ(received, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
  signal.send(QStringLiteral("c"));
  token.cancel();
  loop.drain();
  EXPECT_EQ(received.size(), 2u);
}
