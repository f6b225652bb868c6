#include "VantoCore/Logging/LogHub.h"
#include "VantoCore/Logging/LogSink.h"
#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Utilities/AccurateMemoryMonitor.h"

#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

constexpr std::int64_t MB = 1048576;

MemoryInfo footprint(std::int64_t bytes) {
  return MemoryInfo(bytes, bytes, bytes * 2, bytes);
}

class MemoryMonitorTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = defaultDebugLevel().load();
    setDefaultLogLevel(0x3F);
    LogHub::shared().addSink(sink_);
  }
  void TearDown() override {
    LogHub::shared().flush();
    LogHub::shared().removeSink(sink_);
    setDefaultLogLevel(saved_);
  }
  QList<QString> lines() {
    LogHub::shared().flush();
    QList<QString> texts = sink_->texts();
    sink_->clear();
    return texts;
  }
  std::shared_ptr<MemoryLogSink> sink_ = std::make_shared<MemoryLogSink>();
  std::uint32_t saved_ = 0;
  basis::TestLoop loop_;
};

} // namespace

TEST_F(MemoryMonitorTest, MeasuresThisProcess) {
  const auto info = AccurateMemoryMonitor::getCurrentMemoryInfo();
  ASSERT_TRUE(info);
  EXPECT_GT(info->residentSize(), 0);
  EXPECT_GE(info->virtualSize(), info->residentSize());
  EXPECT_TRUE(getAccurateMemoryUsage().startsWith(u"Memory usage: [footprint: "));
  EXPECT_EQ(footprint(3 * MB + MB / 2).description(), u"Memory: 3.5 MB (peak: 3.5 MB)");
}

TEST_F(MemoryMonitorTest, PeriodicCheckLogsChangesAboveTenMegabytes) {
  AccurateMemoryMonitor monitor;
  monitor.checkMemory(footprint(10 * MB));
  EXPECT_TRUE(lines().isEmpty()); // exactly 10 MB since 0 is not logged
  monitor.checkMemory(footprint(10 * MB + 1));
  EXPECT_EQ(lines(), QList<QString>{u"Memory usage: changed 10.0 MB (+10.0MB)"_qs});
  monitor.checkMemory(footprint(600 * MB));
  EXPECT_EQ(lines().size(), 2); // the change and the high-usage line

  // the timer measures this process; it must stop when asked
  monitor.startMonitoringWithInterval(5);
  loop_.advance(5);
  monitor.stopMonitoring();
  lines();
  loop_.advance(20);
  EXPECT_TRUE(lines().isEmpty());
}

TEST_F(MemoryMonitorTest, CheckpointsComparisonsAndReport) {
  AccurateMemoryMonitor monitor;
  monitor.checkpoint(u"start"_qs, footprint(100 * MB));
  EXPECT_EQ(lines(), QList<QString>{u"Memory usage: checkpoint 'start': 100.0 MB"_qs});
  EXPECT_TRUE(monitor.generateLeakReport().endsWith(u"1. start - 100.0MB\n")); // no overall section

  loop_.advance(2);
  monitor.checkpoint(u"lower"_qs, footprint(94 * MB));
  const auto down = lines();
  ASSERT_EQ(down.size(), 2);
  EXPECT_TRUE(down[1].startsWith(u"Memory usage: "_qs + QString::fromUcs4(U"\U0001F4C9") +
                                 u" Memory decreased by 6.0MB since 'start' (2.0s ago)"_qs));
  monitor.checkpoint(u"higher"_qs, footprint(100 * MB));
  EXPECT_TRUE(lines()[1].startsWith(u"Memory usage: \u26A0\uFE0F Memory increased by 6.0MB"_qs));

  EXPECT_EQ(monitor.compareWithLastCheckpoint(footprint(250 * MB)),
            u"Since 'higher' (0.0s ago): +150.0MB (now: 250.0 MB)");
  EXPECT_EQ(lines().size(), 1); // changes above 100 MB are logged too

  const QString report = monitor.generateLeakReport();
  EXPECT_TRUE(report.contains(u"2. lower - 94.0MB\n   Change: -6.0MB over 2.0s (-3.00MB/s)\n"));
  EXPECT_TRUE(
      report.contains(u"\nOverall:\nTotal change: +0.0MB over 2.0s\nAverage rate: 0.00MB/s\n"));
  EXPECT_FALSE(report.contains(u"Potential memory leak"));
  monitor.reset();
  EXPECT_EQ(monitor.compareWithLastCheckpoint(footprint(MB)), std::nullopt);
}
