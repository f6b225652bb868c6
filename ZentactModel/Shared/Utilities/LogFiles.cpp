#include "LogFiles.h"

#include "ZentactModel/Store/DBController.h"

#include "VantoCore/Logging/LogHub.h"
#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Utilities/ApplicationInformation.h"

#include <QDir>
#include <QFileInfo>

#include <execinfo.h>
#include <algorithm>
#include <atomic>
#include <ctime>

namespace zentact {

namespace {

const QString kLogLevelKey = QStringLiteral("logLevel");
const QString kFirstLineSeparator = QStringLiteral("-----------------------\n\n");
constexpr int kNumberLength = 6;
constexpr std::int64_t kLastNumber = 999998;
constexpr std::int64_t kWrapNumberLimit = 10;

struct LoggingState {
  std::mutex mutex;
  std::shared_ptr<basis::UserDefaults> defaults;
  QString prefix;
  std::optional<QString> folder;
  std::shared_ptr<FileLogger> fileLogger;
  bool fileLoggerRegistered = false;
};

LoggingState& state() {
  static LoggingState loggingState;
  return loggingState;
}

std::atomic<std::uint32_t> g_modelLogLevel{kLogMaskInitial};
std::atomic<std::uint64_t> g_formattedLines{0};

std::shared_ptr<basis::UserDefaults> levelDefaults() {
  std::lock_guard lock(state().mutex);
  if (!state().defaults) state().defaults = basis::UserDefaults::standard();
  return state().defaults;
}

std::int64_t storedLogLevel() {
  const auto defaults = levelDefaults();
  const basis::Value value = defaults->objectForKey(kLogLevelKey);
  return value.isNull() ? kDefaultLogLevel : defaults->integerForKey(kLogLevelKey);
}

// The number the six characters after "log-" and the prefix begin with.
std::int64_t leadingNumber(QStringView digits) {
  std::int64_t value = 0;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

QString callStackText() {
  void* frames[128];
  const int count = backtrace(frames, 128);
  char** symbols = backtrace_symbols(frames, count);
  QStringList lines;
  for (int i = 0; i < count && symbols; ++i) lines << QString::fromLocal8Bit(symbols[i]);
  std::free(symbols);
  return lines.join(QLatin1Char('\n'));
}

QChar levelDigit(LogFlag flag) {
  switch (flag) {
    case LogFlag::error:
    case LogFlag::warning:
      return QLatin1Char('0');
    case LogFlag::info:
      return QLatin1Char('1');
    case LogFlag::debug:
      return QLatin1Char('2');
    case LogFlag::verbose:
      return QLatin1Char('3');
  }
  return QLatin1Char('?');
}

QChar threadLetter(const LogRecord& record) {
  return record.onMainThread ? QLatin1Char('M') : QLatin1Char('B');
}

} // namespace

LogFileManager::LogFileManager(QString folder, QString prefix, int maximumNumberOfLogFiles)
    : folder_(std::move(folder)),
      prefix_(std::move(prefix)),
      maximumNumberOfLogFiles_(maximumNumberOfLogFiles) {}

QString LogFileManager::logsDirectory() {
  return DBController::getSupportPath(SupportPathType::logs, DBStorageMode::appGroup, appName(),
                                      true);
}

bool LogFileManager::isLogFile(const QString& fileName) const {
  const QString head = QStringLiteral("log-") + prefix_;
  if (!fileName.startsWith(head) || fileName.size() < head.size() + kNumberLength) return false;
  for (QChar c : QStringView(fileName).sliced(head.size(), kNumberLength)) {
    const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                     (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    if (!hex) return false;
  }
  return true;
}

QStringList LogFileManager::logFileNames() const {
  QStringList names;
  for (const QString& name : QDir(folder_).entryList(QDir::Files))
    if (isLogFile(name)) names << name;
  const qsizetype numberStart = 4 + prefix_.size();
  std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
    return leadingNumber(QStringView(a).sliced(numberStart, kNumberLength)) <
           leadingNumber(QStringView(b).sliced(numberStart, kNumberLength));
  });
  return names;
}

QString LogFileManager::generateShortUUIDUsingPrefix(const QString& prefix) const {
  const QString head = QStringLiteral("log-") + prefix;
  std::int64_t highest = -1;
  std::int64_t highestSmall = -1;
  for (const QString& name : QDir(folder_).entryList(QDir::Files)) {
    if (!isLogFile(name) || !name.startsWith(head)) continue;
    const std::int64_t number = leadingNumber(QStringView(name).sliced(head.size(), kNumberLength));
    highest = std::max(highest, number);
    if (number <= kWrapNumberLimit) highestSmall = std::max(highestSmall, number);
  }
  const std::int64_t next =
      highest < 0 ? 0 : (highest <= kLastNumber ? highest + 1 : highestSmall + 1);
  return QStringLiteral("%1").arg(next, kNumberLength, 10, QLatin1Char('0'));
}

QString LogFileManager::createNewLogFile() {
  QDir().mkpath(folder_);
  const QString numberText = generateShortUUIDUsingPrefix(prefix_);
  // A number whose file exists although it does not count (past the wrap) is skipped.
  for (std::int64_t number = numberText.toLongLong();; ++number) {
    const QString path = QDir(folder_).filePath(
        QStringLiteral("log-%1%2.log")
            .arg(prefix_, QStringLiteral("%1").arg(number, kNumberLength, 10, QLatin1Char('0'))));
    if (QFileInfo::exists(path)) continue;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.close();
    deleteOldLogFiles();
    return path;
  }
}

void LogFileManager::deleteOldLogFiles() {
  QStringList names = logFileNames();
  while (names.size() > maximumNumberOfLogFiles_)
    QFile::remove(QDir(folder_).filePath(names.takeFirst()));
}

FileLogger::FileLogger(LogFileManager manager) : manager_(std::move(manager)) {}

void FileLogger::write(const LogRecord& record) {
  const QByteArray line = (LogFileFormatter::formatLogMessage(record) + QLatin1Char('\n')).toUtf8();
  std::lock_guard lock(mutex_);
  if (file_ && file_->size() >= maximumFileSize_) file_.reset();
  if (!file_) {
    file_ = std::make_unique<QFile>(manager_.createNewLogFile());
    if (!file_->open(QIODevice::Append)) {
      file_.reset();
      return;
    }
  }
  file_->write(line);
}

void FileLogger::flush() {
  std::lock_guard lock(mutex_);
  if (file_) file_->flush();
}

void FileLogger::setMaximumFileSize(qint64 bytes) {
  std::lock_guard lock(mutex_);
  maximumFileSize_ = bytes;
}

QString LogFileFormatter::formatLogMessage(const LogRecord& record) {
  const std::time_t seconds = static_cast<std::time_t>(record.time.unixTime());
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const QString line = QStringLiteral("%1 %2 -%3- %4")
                           .arg(QString::fromLatin1(stamp), threadLetter(record),
                                levelDigit(record.flag), record.text);
  return g_formattedLines.fetch_add(1) == 0 ? kFirstLineSeparator + line : line;
}

QString ConsoleLogFormatter::formatLogMessage(const LogRecord& record) {
  return QString(threadLetter(record)) + QLatin1Char(' ') + record.text;
}

std::uint32_t logMaskForLevel(std::int64_t level) {
  if (level < -2 || level > 4) level = kDefaultLogLevel;
  return level == -2 ? 0u : (1u << (level + 2)) - 1u;
}

void setLogLevelDefaults(std::shared_ptr<basis::UserDefaults> defaults) {
  std::lock_guard lock(state().mutex);
  state().defaults = std::move(defaults);
}

void initLogging() {
  {
    std::lock_guard lock(state().mutex);
    LogFileManager manager(LogFileManager::logsDirectory(), state().prefix);
    state().folder = manager.folder();
    state().fileLogger = std::make_shared<FileLogger>(std::move(manager));
  }
  updateLogLevel();
}

void initLoggingWithPrefix(const std::optional<QString>& prefix) {
  setLogFilePrefix(prefix);
  initLogging();
}

void setLogFilePrefix(const std::optional<QString>& prefix) {
  std::lock_guard lock(state().mutex);
  state().prefix = prefix.value_or(QString());
}

void setLogLevel(std::int64_t level) {
  levelDefaults()->set(kLogLevelKey, std::clamp<std::int64_t>(level, -2, 4));
  updateLogLevel();
}

void updateLogLevel() {
  const std::int64_t level = storedLogLevel();
  const std::uint32_t mask = logMaskForLevel(level);
  g_modelLogLevel = mask;
  setDefaultLogLevel(mask);
  std::lock_guard lock(state().mutex);
  const auto& logger = state().fileLogger;
  if (!logger) return;
  logger->setMaximumFileSize(kLogFileMaximumSize);
  const bool off = level == -2;
  if (off && state().fileLoggerRegistered) {
    LogHub::shared().removeSink(logger);
    state().fileLoggerRegistered = false;
  } else if (!off && !state().fileLoggerRegistered) {
    LogHub::shared().addSink(logger);
    state().fileLoggerRegistered = true;
  }
}

std::int64_t currentLogLevel() {
  return std::min<std::int64_t>(storedLogLevel(), 4);
}

QString getLogLevel() {
  static const char* const kLabels[] = {"Off",      "Error",   "Warn",     "Info",
                                        "Detailed", "Verbose", "Low Level"};
  std::int64_t level = currentLogLevel();
  if (level < -2) level = -1;
  return QStringLiteral("Log Level: ") + QLatin1String(kLabels[level + 2]);
}

std::uint32_t modelLogLevel() {
  return g_modelLogLevel;
}

void logFlush() {
  LogHub::shared().flush();
}

std::optional<QString> logFolder() {
  std::lock_guard lock(state().mutex);
  return state().folder;
}

void logBeep() {
  if (g_modelLogLevel & kLogMaskDetailed)
    logDetailed([] { return QStringLiteral("LogBeep - %1").arg(callStackText()); });
}

void logCallStack() {
  if (g_modelLogLevel & kLogMaskError)
    logError([] { return QStringLiteral("LogCallStack - %1").arg(callStackText()); });
}

} // namespace zentact
