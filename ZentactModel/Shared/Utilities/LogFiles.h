#pragma once
// The application's log files and log level: a sink of the log hub that writes
// "log-<prefix><number>.log" files of at most 8 MiB in the Logs support folder, keeping
// the newest 12, and the level setting (-2 off ... 4 low level) that decides which
// kinds of message are recorded.
//
// Lines read "YYYY-MM-DD HH:MM:SS M|B -d- text" (local time, main or background thread,
// level digit); the first line a process formats is preceded by a separator.
//
// The level lives in the "logLevel" preference (default 2) of the defaults set by
// setLogLevelDefaults() (the standard defaults unless set). initLogging() runs once at
// launch; the level functions may be called from any thread.

#include "VantoCore/Logging/LogRecord.h"
#include "VantoCore/Logging/LogSink.h"

#include "basis/defaults/UserDefaults.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace zentact {

inline constexpr qint64 kLogFileMaximumSize = 8388608;
inline constexpr int kMaximumLogFiles = 12;
inline constexpr int kDefaultLogLevel = 2;

// Names and creates the log files of one folder.
class LogFileManager {
public:
  LogFileManager(QString folder, QString prefix, int maximumNumberOfLogFiles = kMaximumLogFiles);

  // The Logs support folder of the running application, created when missing.
  static QString logsDirectory();

  const QString& folder() const { return folder_; }
  // "log-" + prefix + six characters of 0-9 and A-F.
  bool isLogFile(const QString& fileName) const;
  // Six decimal digits: one past the highest number in use, or, once 999999 is
  // taken, one past the highest number up to 10.
  QString generateShortUUIDUsingPrefix(const QString& prefix) const;
  // Creates the next empty log file and deletes the oldest beyond the maximum.
  QString createNewLogFile();
  // Log file names, oldest number first.
  QStringList logFileNames() const;

private:
  void deleteOldLogFiles();

  QString folder_;
  QString prefix_;
  int maximumNumberOfLogFiles_;
};

// Writes the hub's records into the manager's files, starting a new file once the
// current one has reached the maximum size.
class FileLogger final : public LogSink {
public:
  explicit FileLogger(LogFileManager manager);

  void write(const LogRecord& record) override;
  void flush() override;
  void setMaximumFileSize(qint64 bytes);
  const LogFileManager& manager() const { return manager_; }

private:
  std::mutex mutex_;
  LogFileManager manager_;
  qint64 maximumFileSize_ = kLogFileMaximumSize;
  std::unique_ptr<QFile> file_;
};

namespace LogFileFormatter {
// The line of one record; the process's first formatted line gets the separator.
QString formatLogMessage(const LogRecord& record);
} // namespace LogFileFormatter

namespace ConsoleLogFormatter {
// "M text" or "B text".
QString formatLogMessage(const LogRecord& record);
} // namespace ConsoleLogFormatter

// The mask of message kinds of a level (-2 .. 4); levels outside give the level 2 mask.
std::uint32_t logMaskForLevel(std::int64_t level);

void setLogLevelDefaults(std::shared_ptr<basis::UserDefaults> defaults);
void initLogging();
void initLoggingWithPrefix(const std::optional<QString>& prefix);
void setLogFilePrefix(const std::optional<QString>& prefix);
// Clamped to -2 .. 4, stored, applied.
void setLogLevel(std::int64_t level);
void updateLogLevel();
// The stored level, capped at 4.
std::int64_t currentLogLevel();
// "Log Level: Detailed" and the like.
QString getLogLevel();
// The mask the model's own log statements test.
std::uint32_t modelLogLevel();
void logFlush();
std::optional<QString> logFolder();
// Records the call stack when detailed messages are on.
void logBeep();
void logCallStack();

} // namespace zentact
