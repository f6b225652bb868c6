#pragma once
// Running tasks to their end on the test loop, and a recording delegate.

#include "map/BatchGeocoder.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/TaskHandle.h"

#include <gtest/gtest.h>

#include <exception>

namespace zentact::testing {

template <class T>
struct TaskOutcome {
  std::optional<T> value;
  std::exception_ptr error;
  bool finished = false;
};

// Starts the task on the main queue and pumps (moving the virtual clock) until it ends.
template <class T>
TaskOutcome<T> runTask(basis::TestLoop& loop, basis::Task<T> task, double virtualSeconds = 3600) {
  TaskOutcome<T> outcome;
  auto runner = [](basis::Task<T> t, TaskOutcome<T>* out) -> basis::Task<void> {
    try {
      out->value.emplace(co_await std::move(t));
    } catch (...) {
      out->error = std::current_exception();
    }
    out->finished = true;
  };
  basis::detach(runner(std::move(task), &outcome), basis::DispatchQueue::main());
  EXPECT_TRUE(loop.runUntil([&] { return outcome.finished; }, virtualSeconds))
      << "the task never ended";
  return outcome;
}

inline void runVoid(basis::TestLoop& loop, basis::Task<void> task) {
  bool finished = false;
  auto runner = [](basis::Task<void> t, bool* done) -> basis::Task<void> {
    co_await std::move(t);
    *done = true;
  };
  basis::detach(runner(std::move(task), &finished), basis::DispatchQueue::main());
  EXPECT_TRUE(loop.runUntil([&] { return finished; }, 3600));
}

// Every call as one line: "progress 3/10", "batch 10", "pause 2", "finish", "fail <text>".
class RecordingDelegate final : public BatchGeocoderDelegate {
public:
  QStringList calls;
  QList<double> progress;
  void batchGeocoderDidCompleteBatch(BatchGeocoder&,
                                     const QList<GeocodableAddress>& batch) override {
    calls << QStringLiteral("batch %1").arg(batch.size());
  }
  void batchGeocoderDidProcess(BatchGeocoder&, int completed, int total, double fraction) override {
    calls << QStringLiteral("progress %1/%2").arg(completed).arg(total);
    progress << fraction;
  }
  void batchGeocoderDidFinish(BatchGeocoder&) override { calls << QStringLiteral("finish"); }
  void batchGeocoderDidPauseForRateLimit(BatchGeocoder&, double delay) override {
    calls << QStringLiteral("pause %1").arg(delay);
  }
  void batchGeocoderDidFail(BatchGeocoder&, const basis::Error& error) override {
    calls << QStringLiteral("fail ") + error.localizedDescription();
  }
  int count(const QString& prefix) const {
    int n = 0;
    for (const QString& call : calls) n += call.startsWith(prefix) ? 1 : 0;
    return n;
  }
};

// A cache in memory that counts its reads and writes.
class MemoryCache final : public GeocodingCacheManager {
public:
  QList<GeocodableAddress> stored;
  int reads = 0;
  int writes = 0;
  basis::Task<QList<GeocodableAddress>> cachedAddresses(QStringList identifiers) override {
    ++reads;
    QList<GeocodableAddress> found;
    for (const auto& address : stored)
      if (identifiers.contains(address.identifier())) found.append(address);
    co_return found;
  }
  basis::Task<void> cacheAddresses(QList<GeocodableAddress> addresses) override {
    ++writes;
    stored = addresses;
    co_return;
  }
  basis::Task<void> clearCache() override {
    stored.clear();
    co_return;
  }
};

inline GeocodableAddress addressWithText(const QString& identifier, const QString& text) {
  return GeocodableAddress(basis::Uuid::random(), identifier, std::nullopt, text, identifier,
                           std::nullopt, false, std::nullopt, std::nullopt);
}

} // namespace zentact::testing
