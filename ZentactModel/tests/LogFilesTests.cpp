#include "ZentactModel/Shared/Utilities/LogFiles.h"

#include "VantoCore/Logging/LogHub.h"
#include "VantoCore/Logging/Logging.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zentact {
namespace {

void touch(const QString& folder, const QString& name) {
  QFile file(QDir(folder).filePath(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(LogFiles, NamesAndNumbers) {
  QTemporaryDir dir;
  LogFileManager manager(dir.path(), QString());
  EXPECT_TRUE(manager.isLogFile(QStringLiteral("log-00000A.log")));
  EXPECT_FALSE(manager.isLogFile(QStringLiteral("log-00000a.log")));
  EXPECT_FALSE(manager.isLogFile(QStringLiteral("log-0000G0.log")));
  EXPECT_FALSE(manager.isLogFile(QStringLiteral("log-123.log")));
  EXPECT_EQ(manager.generateShortUUIDUsingPrefix(QString()), QStringLiteral("000000"));

  touch(dir.path(), QStringLiteral("log-000003.log"));
  touch(dir.path(), QStringLiteral("log-000007.log"));
  touch(dir.path(), QStringLiteral("log-00009x.log"));
  EXPECT_EQ(manager.generateShortUUIDUsingPrefix(QString()), QStringLiteral("000008"));
  EXPECT_TRUE(manager.createNewLogFile().endsWith(QStringLiteral("/log-000008.log")));

  // Past the last number, numbering starts again from the small ones.
  touch(dir.path(), QStringLiteral("log-999999.log"));
  EXPECT_EQ(manager.generateShortUUIDUsingPrefix(QString()), QStringLiteral("000009"));

  QTemporaryDir prefixed;
  LogFileManager withPrefix(prefixed.path(), QStringLiteral("tool-"));
  touch(prefixed.path(), QStringLiteral("log-000005.log"));
  touch(prefixed.path(), QStringLiteral("log-tool-000002.log"));
  EXPECT_FALSE(withPrefix.isLogFile(QStringLiteral("log-000005.log")));
  EXPECT_EQ(withPrefix.generateShortUUIDUsingPrefix(QStringLiteral("tool-")),
            QStringLiteral("000003"));
}

TEST(LogFiles, KeepsTheNewestFilesOnly) {
  QTemporaryDir dir;
  LogFileManager manager(dir.path(), QString(), 3);
  for (int i = 0; i < 5; ++i) manager.createNewLogFile();
  EXPECT_EQ(manager.logFileNames(),
            (QStringList{QStringLiteral("log-000002.log"), QStringLiteral("log-000003.log"),
                         QStringLiteral("log-000004.log")}));
}

TEST(LogFiles, LoggerRollsOverAtTheMaximumSize) {
  QTemporaryDir dir;
  FileLogger logger(LogFileManager(dir.path(), QString()));
  logger.setMaximumFileSize(100);
  LogRecord record;
  record.flag = LogFlag::info;
  record.text = QString(60, QLatin1Char('x'));
  for (int i = 0; i < 3; ++i) logger.write(record);
  logger.flush();
  EXPECT_EQ(logger.manager().logFileNames().size(), 2);
}

TEST(LogFiles, LinesCarryTimeThreadAndLevel) {
  LogRecord record;
  record.text = QStringLiteral("hello");
  record.flag = LogFlag::info;
  // The separator goes before whichever line the process formats first.
  const QString first = LogFileFormatter::formatLogMessage(record);
  const QString later = LogFileFormatter::formatLogMessage(record);
  EXPECT_FALSE(later.startsWith(QLatin1Char('-')));
  EXPECT_TRUE(later.endsWith(QStringLiteral(" B -1- hello"))) << later.toStdString();
  EXPECT_EQ(later.indexOf(QLatin1Char(' ')), 10);
  if (first.startsWith(QLatin1Char('-')))
    EXPECT_TRUE(first.startsWith(QStringLiteral("-----------------------\n\n")));

  record.onMainThread = true;
  const struct {
    LogFlag flag;
    const char* digit;
  } digits[] = {{LogFlag::error, "-0-"},
                {LogFlag::warning, "-0-"},
                {LogFlag::debug, "-2-"},
                {LogFlag::verbose, "-3-"}};
  for (const auto& d : digits) {
    record.flag = d.flag;
    EXPECT_TRUE(LogFileFormatter::formatLogMessage(record).contains(QStringLiteral(" M ") +
                                                                    QLatin1String(d.digit)));
  }
  EXPECT_EQ(ConsoleLogFormatter::formatLogMessage(record), QStringLiteral("M hello"));
}

TEST(LogFiles, LevelsAndTheirMasks) {
  const auto defaults = basis::UserDefaults::suite(QStringLiteral("zentact-logfiles-test"));
  ASSERT_TRUE(defaults);
  defaults->removeObject(QStringLiteral("logLevel"));
  setLogLevelDefaults(defaults);

  EXPECT_EQ(currentLogLevel(), 2);
  EXPECT_EQ(getLogLevel(), QStringLiteral("Log Level: Detailed"));
  const struct {
    std::int64_t level;
    std::uint32_t mask;
  } masks[] = {{-2, 0}, {-1, 1}, {0, 3}, {1, 7}, {2, 15}, {3, 31}, {4, 63}, {7, 15}, {-5, 15}};
  for (const auto& m : masks) EXPECT_EQ(logMaskForLevel(m.level), m.mask) << m.level;

  defaults->set(QStringLiteral("logLevel"), std::int64_t{7});
  updateLogLevel();
  EXPECT_EQ(modelLogLevel(), 15u);
  EXPECT_EQ(currentLogLevel(), 4);
  EXPECT_EQ(getLogLevel(), QStringLiteral("Log Level: Low Level"));
  defaults->set(QStringLiteral("logLevel"), std::int64_t{-5});
  EXPECT_EQ(getLogLevel(), QStringLiteral("Log Level: Error"));

  setLogLevel(9);
  EXPECT_EQ(defaults->integerForKey(QStringLiteral("logLevel")), 4);
  EXPECT_EQ(modelLogLevel(), 63u);
  setLogLevel(-9);
  EXPECT_EQ(defaults->integerForKey(QStringLiteral("logLevel")), -2);
  EXPECT_EQ(getLogLevel(), QStringLiteral("Log Level: Off"));
  EXPECT_EQ(modelLogLevel(), 0u);

  setLogLevel(2);
  defaults->removeObject(QStringLiteral("logLevel"));
  setLogLevelDefaults(nullptr);
  setDefaultLogLevel(kLogMaskInitial);
}

} // namespace
} // namespace zentact
