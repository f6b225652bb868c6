#include "VantoCore/Logging/LogHub.h"
#include "VantoCore/Logging/Logging.h"

#include "basis/time/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace zentact;

namespace {

LogRecord recordWithText(const char* text) {
  LogRecord record;
  record.text = QString::fromLatin1(text);
  return record;
}

// Routes the shared hub into a memory sink and restores the process mask after each test.
class LoggingTest : public ::testing::Test {
protected:
  void SetUp() override {
    savedMask_ = defaultDebugLevel().load();
    LogHub::shared().addSink(sink_);
  }
  void TearDown() override {
    LogHub::shared().flush();
    LogHub::shared().removeSink(sink_);
    setDefaultLogLevel(savedMask_);
  }
  QList<LogRecord> written() {
    LogHub::shared().flush();
    return sink_->records();
  }
  // Calls all six functions with messages that count their own evaluation.
  void logAllSix() {
    logError([&] {
      ++evaluated_[0];
      return QStringLiteral("error");
    });
    logWarn([&] {
      ++evaluated_[1];
      return QStringLiteral("warn");
    });
    logInfo([&] {
      ++evaluated_[2];
      return QStringLiteral("info");
    });
    logDetailed([&] {
      ++evaluated_[3];
      return QStringLiteral("detailed");
    });
    logVerbose([&] {
      ++evaluated_[4];
      return QStringLiteral("verbose");
    });
    logLowLevel([&] {
      ++evaluated_[5];
      return QStringLiteral("lowlevel");
    });
  }

  std::shared_ptr<MemoryLogSink> sink_ = std::make_shared<MemoryLogSink>();
  std::uint32_t savedMask_ = 0;
  int evaluated_[6] = {};
};

TEST_F(LoggingTest, MaskDecidesWhichLevelsLogAndWhichMessagesAreEvaluated) {
  EXPECT_EQ(defaultDebugLevel().load(), kLogMaskInitial)
      << "a process that never sets a mask logs at 15";

  struct Row {
    std::uint32_t mask;
    QList<QString> logged;
    const char* proves;
  };
  const Row rows[] = {
      {15, {"error", "warn", "info", "detailed"}, "initial mask: verbose and low-level are off"},
      {0, {}, "mask 0 logs nothing"},
      {0x20, {"lowlevel"}, "low-level alone, without verbose"},
      {63, {"error", "warn", "info", "detailed", "verbose", "lowlevel"}, "everything"},
      {0x40 | 0x01, {"error"}, "bits above 0x20 mean nothing"},
  };
  for (const Row& row : rows) {
    sink_->clear();
    std::fill(std::begin(evaluated_), std::end(evaluated_), 0);
    setDefaultLogLevel(row.mask);
    logAllSix();
    QList<QString> texts;
    for (const LogRecord& record : written()) texts.append(record.text);
    EXPECT_EQ(texts, row.logged) << row.proves;
    const char* names[] = {"error", "warn", "info", "detailed", "verbose", "lowlevel"};
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(evaluated_[i], row.logged.contains(QString::fromLatin1(names[i])) ? 1 : 0)
          << row.proves << ": " << names[i] << " evaluated once when on, never when off";
  }
}

TEST_F(LoggingTest, RecordsCarryTheFlagOfTheirLevelAndTheTextUnchanged) {
  basis::ScopedTestClock clock(basis::Date(1234.5));
  setDefaultLogLevel(63);
  logAllSix();
  const QList<LogRecord> records = written();
  ASSERT_EQ(records.size(), 6);
  const LogFlag flags[] = {LogFlag::error, LogFlag::warning, LogFlag::info,
                           LogFlag::debug, LogFlag::verbose, LogFlag::verbose};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(records[i].flag, flags[i]) << records[i].text.toStdString();
    EXPECT_EQ(records[i].level, kLogLevelAll);
    EXPECT_EQ(records[i].context, 0);
    EXPECT_TRUE(records[i].file.isEmpty());
    EXPECT_EQ(records[i].line, 0u);
    EXPECT_FALSE(records[i].tag.has_value());
    EXPECT_EQ(records[i].time, basis::Date(1234.5)) << "stamped on the installed clock";
  }
  // Verbose and low-level cannot be told apart past the mask.
  EXPECT_EQ(records[4].flag, records[5].flag);
}

TEST_F(LoggingTest, MacrosAndLiteralsDeferTheirMessage) {
  setDefaultLogLevel(kLogMaskError);
  int built = 0;
  auto expensive = [&] {
    ++built;
    return QStringLiteral("[Bookmark] state");
  };
  ZLOG_ERROR(expensive() + QStringLiteral(" ok"));
  ZLOG_INFO(expensive());
  logError("keyChain: literal");
  EXPECT_EQ(built, 1);
  EXPECT_EQ(written().size(), 2);
  EXPECT_EQ(sink_->texts(), QList<QString>({"[Bookmark] state ok", "keyChain: literal"}));
}

TEST_F(LoggingTest, FlagTestsAndTheGeneralForm) {
  setDefaultLogLevel(kLogMaskInitial);
  EXPECT_TRUE(isLogFlagEnabled(8));
  EXPECT_FALSE(isLogFlagEnabled(16));

  setDefaultLogLevel(0);
  int evaluated = 0;
  logMessage(
      [&] {
        ++evaluated;
        return QStringLiteral("three");
      },
      0xFF, 3, 7, QStringLiteral("tag"));
  logMessage(
      [&] {
        ++evaluated;
        return QStringLiteral("two");
      },
      0xFF, 2);
  logMessage(
      [&] {
        ++evaluated;
        return QStringLiteral("skipped");
      },
      0x01, 2);
  EXPECT_EQ(evaluated, 2) << "the general form tests its own level, not the mask";
  const QList<LogRecord> records = written();
  ASSERT_EQ(records.size(), 2);
  EXPECT_EQ(records[0].flag, LogFlag::verbose) << "flag 3 is recorded as verbose";
  EXPECT_EQ(records[0].context, 7);
  EXPECT_EQ(records[0].tag, QStringLiteral("tag"));
  EXPECT_EQ(records[1].flag, LogFlag::warning);
}

TEST_F(LoggingTest, FlushWritesEverythingSubmittedFromAnyThreadAndFlushesSinks) {
  setDefaultLogLevel(kLogMaskInfo);
  const int flushesBefore = sink_->flushCount();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 250; ++i) logInfo([&] { return QStringLiteral("%1-%2").arg(t).arg(i); });
    });
  for (auto& thread : threads) thread.join();
  LogHub::shared().flush();
  const QList<QString> texts = sink_->texts();
  ASSERT_EQ(texts.size(), 1000);
  // Each thread's lines keep their order.
  for (int t = 0; t < 4; ++t) {
    int next = 0;
    for (const QString& text : texts) {
      if (text.startsWith(QString::number(t) + u'-')) {
        EXPECT_EQ(text, QStringLiteral("%1-%2").arg(t).arg(next++));
      }
    }
    EXPECT_EQ(next, 250);
  }
  EXPECT_GT(sink_->flushCount(), flushesBefore);
}

TEST(LogHubTest, RemovedSinksGetNothingMoreAndDestructionWritesWhatIsQueued) {
  auto kept = std::make_shared<MemoryLogSink>();
  auto removed = std::make_shared<MemoryLogSink>();
  {
    LogHub hub;
    hub.addSink(kept);
    hub.addSink(removed);
    hub.submit(recordWithText("one"));
    hub.flush();
    hub.removeSink(removed);
    for (int i = 0; i < 100; ++i) hub.submit(recordWithText("more"));
  }
  EXPECT_EQ(removed->texts(), QList<QString>({"one"}));
  EXPECT_EQ(kept->texts().size(), 101);
}

TEST(LoggingNames, CurrentFileName) {
  const struct {
    const char* path;
    const char* name;
  } rows[] = {
      {"/src/VantoCore/Logging/Logging.cpp", "Logging"},
      {"ContactsWC+Menu.cpp", "ContactsWC+Menu"},
      {"/a/b/archive.tar.gz", "archive.tar"},
      {"/a/b/Makefile", "Makefile"},
      {"/a/b/.hidden", ".hidden"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(CurrentFileName(QString::fromLatin1(row.path)), QString::fromLatin1(row.name))
        << row.path;
}

} // namespace
