#include "ZentactModel/Processing/ChangeProcessor.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/time/Clock.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace zentact;

namespace {

using Processor = ChangeProcessor<QString, QString>;

struct Recorder : ChangeProcessorDelegate<QString, QString> {
  struct Call {
    QStringList additions, deletions;
    bool isFullRefresh;
    double at;
  };
  basis::Task<void> processChanges(QList<QString> additions, QList<QString> deletions,
                                   bool isFullRefresh) override {
    {
      std::lock_guard lock(mutex);
      calls.append({additions, deletions, isFullRefresh, basis::Clock::current().monotonicNow()});
    }
    // A consumer that takes a while lets the test enqueue during its work.
    if (workSeconds > 0) co_await basis::sleepFor(workSeconds);
    std::lock_guard lock(mutex);
    ++finished;
  }
  QList<Call> snapshot() {
    std::lock_guard lock(mutex);
    return calls;
  }
  std::mutex mutex;
  QList<Call> calls;
  int finished = 0;
  double workSeconds = 0;
};

class ChangeProcessorTest : public ::testing::Test {
protected:
  std::shared_ptr<Processor> make(bool serialized, double interval = 1.0) {
    return Processor::make(QStringLiteral("test"), recorder, interval, serialized);
  }
  // Runs the task to its end from the test's (main) thread, which may not block on it.
  template <class T>
  static basis::Task<void> keep(basis::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    out->emplace(co_await std::move(task));
  }
  static basis::Task<void> keep(basis::Task<void> task, std::shared_ptr<std::optional<bool>> out) {
    co_await std::move(task);
    out->emplace(true);
  }
  template <class T>
  T run(basis::Task<T> task) {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    auto out = std::make_shared<std::optional<Stored>>();
    auto handle = basis::detach(keep(std::move(task), out));
    loop.runUntil([&] { return handle.isFinished(); }, 0);
    EXPECT_TRUE(out->has_value());
    if constexpr (!std::is_void_v<T>) return **out;
  }
  void enqueue(const std::shared_ptr<Processor>& p, QStringList adds, QStringList dels,
               bool full = false) {
    run(p->enqueueChanges(adds, dels, full));
  }
  double now() { return basis::Clock::current().monotonicNow(); }

  basis::TestLoop loop;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

} // namespace

TEST_F(ChangeProcessorTest, FirstDeliveryIsFullAndDeletionsCancelPendingAdditions) {
  auto p = make(false);
  enqueue(p, {"A"}, {});
  enqueue(p, {"B"}, {"A"});
  loop.advance(1.0);
  auto calls = recorder->snapshot();
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].additions, QStringList{"B"});
  EXPECT_EQ(calls[0].deletions, QStringList{"A"});
  EXPECT_TRUE(calls[0].isFullRefresh);

  // A deletion then an addition of one element delivers both; no longer a full refresh.
  enqueue(p, {}, {"C"});
  enqueue(p, {"C"}, {});
  loop.advance(1.0);
  calls = recorder->snapshot();
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[1].additions, QStringList{"C"});
  EXPECT_EQ(calls[1].deletions, QStringList{"C"});
  EXPECT_FALSE(calls[1].isFullRefresh);

  // A full refresh drops what was pending.
  enqueue(p, {"D"}, {});
  enqueue(p, {"E"}, {}, true);
  loop.advance(1.0);
  calls = recorder->snapshot();
  ASSERT_EQ(calls.size(), 3);
  EXPECT_EQ(calls[2].additions, QStringList{"E"});
  EXPECT_TRUE(calls[2].isFullRefresh);
}

TEST_F(ChangeProcessorTest, ABurstDeliversOnceAnIntervalAfterItsLastEnqueue) {
  auto p = make(false);
  const double start = now();
  enqueue(p, {"A"}, {});
  loop.advance(0.6);
  enqueue(p, {"B"}, {});
  loop.advance(0.6);
  enqueue(p, {"C"}, {});
  loop.advance(0.9);
  EXPECT_TRUE(recorder->snapshot().isEmpty());
  loop.advance(0.2);
  const auto calls = recorder->snapshot();
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].additions, (QStringList{"A", "B", "C"}));
  EXPECT_NEAR(calls[0].at - start, 2.2, 1e-6);
}

TEST_F(ChangeProcessorTest, SerializedDeliveryWaitsForTheDelegate) {
  recorder->workSeconds = 5;
  auto p = make(true);
  const double start = now();
  enqueue(p, {"A"}, {});
  loop.advance(1.5);
  ASSERT_EQ(recorder->snapshot().size(), 1);
  enqueue(p, {"B"}, {});
  loop.advance(2.0); // its task wakes while the delegate still works: nothing
  ASSERT_EQ(recorder->snapshot().size(), 1);
  loop.advance(3.0); // the delegate returned at 6.0; nothing before 7.0
  ASSERT_EQ(recorder->snapshot().size(), 1);
  loop.advance(0.5);
  const auto calls = recorder->snapshot();
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[1].additions, QStringList{"B"});
  EXPECT_NEAR(calls[1].at - start, 7.0, 1e-6);
}

TEST_F(ChangeProcessorTest, ClaimingProcessingAndUnprocessedChanges) {
  auto serialized = make(true);
  EXPECT_TRUE(run(serialized->claimProcessing()));
  EXPECT_FALSE(run(serialized->claimProcessing()));
  run(serialized->endProcessing());
  EXPECT_FALSE(run(serialized->processing()));
  loop.advance(5);
  EXPECT_TRUE(recorder->snapshot().isEmpty()); // nothing pending: no task armed

  enqueue(serialized, {}, {}, true);
  EXPECT_TRUE(run(serialized->hasUnprocessedChanges()));
  auto plain = make(false);
  enqueue(plain, {}, {}, true);
  EXPECT_FALSE(run(plain->hasUnprocessedChanges()));

  const auto snapshot = run(plain->takeChangeSnapshot());
  EXPECT_TRUE(snapshot.isFullRefresh);
  EXPECT_FALSE(run(plain->takeChangeSnapshot()).isFullRefresh);
}

TEST_F(ChangeProcessorTest, AReleasedDelegateDiscardsTheDelivery) {
  auto p = make(true);
  enqueue(p, {"A"}, {});
  recorder.reset();
  loop.advance(1.0);
  EXPECT_FALSE(run(p->processing()));
  EXPECT_FALSE(run(p->hasUnprocessedChanges()));
}

TEST_F(ChangeProcessorTest, CanonicallyEqualTextsAreOneElement) {
  auto p = make(false);
  enqueue(p, {QStringLiteral("Caf\u00e9")}, {});
  enqueue(p, {}, {QStringLiteral("Cafe\u0301")});
  loop.advance(1.0);
  const auto calls = recorder->snapshot();
  ASSERT_EQ(calls.size(), 1);
  EXPECT_TRUE(calls[0].additions.isEmpty());
}

TEST(ChangeProcessor, RefusesIntervalsItCannotSleep) {
  std::weak_ptr<Processor::Delegate> none;
  for (double bad : {-1.0, std::nan(""), double(INFINITY), 1e11})
    EXPECT_THROW(Processor::make(QStringLiteral("x"), none, bad, false), basis::InvalidArgument);
  EXPECT_NO_THROW(Processor::make(QStringLiteral("x"), none, 0, false));
}
