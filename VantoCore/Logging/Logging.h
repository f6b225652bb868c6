#pragma once
// The leveled logging functions of the system.
//
// Six functions, one per level of detail, each gated by one bit of the process-wide
// mask defaultDebugLevel():
//
//   bit   function        record flag
//   0x01  logError        error
//   0x02  logWarn         warning
//   0x04  logInfo         info
//   0x08  logDetailed     debug
//   0x10  logVerbose      verbose
//   0x20  logLowLevel     verbose  (low-level differs from verbose only by its bit)
//
// The message is passed unevaluated, as a callable returning the text (or a string
// literal), and is called at most once, only when its bit is set: a level that is
// off costs one load of the mask and builds nothing. The ZLOG_* macros take a plain
// expression and defer it the same way:
//
//   ZLOG_INFO(QStringLiteral("[Bookmark] resolved %1").arg(name));
//   zentact::logWarn([&] { return describe(state); });
//
// The text goes to the log hub exactly as built: callers put their component prefix
// in it. Secrets (passwords, tokens) and card contents never go into error, warning,
// info or detailed messages; at most into verbose or low-level ones, which are off
// unless the user turns them on.
//
// Threads: any thread may log and change the mask. The functions take no lock and
// never wait for a sink: the hub writes on its own thread. A change of the mask
// applies to every later call on every thread.

#include "Logwell/LogMessage.h"
#include "VantoCore/Logging/LogRecord.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

namespace zentact {

namespace logging_detail {
extern std::atomic<std::uint32_t> g_defaultDebugLevel;
}

// Mask bits of defaultDebugLevel().
inline constexpr std::uint32_t kLogMaskError = 0x01;
inline constexpr std::uint32_t kLogMaskWarn = 0x02;
inline constexpr std::uint32_t kLogMaskInfo = 0x04;
inline constexpr std::uint32_t kLogMaskDetailed = 0x08;
inline constexpr std::uint32_t kLogMaskVerbose = 0x10;
inline constexpr std::uint32_t kLogMaskLowLevel = 0x20;
// The mask of a process that never sets one: error, warning, info and detailed.
inline constexpr std::uint32_t kLogMaskInitial = 0x0F;

// The process-wide mask; read and written directly. Bits above 0x20 mean nothing.
inline std::atomic<std::uint32_t>& defaultDebugLevel() {
  return logging_detail::g_defaultDebugLevel;
}

// What the application's log-level setting calls (with 0, 1, 3, 7, 15, 31 or 63).
void setDefaultLogLevel(std::uint32_t mask);

// True when the flag shares a bit with the mask.
bool isLogFlagEnabled(std::uint32_t flag);

namespace logging_detail {
inline bool maskAdmits(std::uint32_t bit) {
  return (g_defaultDebugLevel.load(std::memory_order_relaxed) & bit) != 0;
}

// Hands a record to the shared hub; returns at once.
void submit(QString text, LogFlag flag, std::int64_t context = 0,
            std::optional<QString> tag = std::nullopt);

template <LogMessage M>
void leveled(std::uint32_t bit, LogFlag flag, M&& message) {
  if (!maskAdmits(bit)) return;
  submit(buildLogMessage(std::forward<M>(message)), flag);
}
} // namespace logging_detail

template <LogMessage M>
void logError(M&& m) {
  logging_detail::leveled(kLogMaskError, LogFlag::error, std::forward<M>(m));
}
template <LogMessage M>
void logWarn(M&& m) {
  logging_detail::leveled(kLogMaskWarn, LogFlag::warning, std::forward<M>(m));
}
template <LogMessage M>
void logInfo(M&& m) {
  logging_detail::leveled(kLogMaskInfo, LogFlag::info, std::forward<M>(m));
}
template <LogMessage M>
void logDetailed(M&& m) {
  logging_detail::leveled(kLogMaskDetailed, LogFlag::debug, std::forward<M>(m));
}
template <LogMessage M>
void logVerbose(M&& m) {
  logging_detail::leveled(kLogMaskVerbose, LogFlag::verbose, std::forward<M>(m));
}
template <LogMessage M>
void logLowLevel(M&& m) {
  logging_detail::leveled(kLogMaskLowLevel, LogFlag::verbose, std::forward<M>(m));
}

// The general form: logs only when `level` and `flag` share a bit (the process mask
// is not consulted). Flags 1, 2, 4 and 8 are recorded as given; any other value is
// recorded as verbose.
template <LogMessage M>
void logMessage(M&& message, std::uint32_t level, std::uint32_t flag, std::int64_t context = 0,
                std::optional<QString> tag = std::nullopt) {
  if ((level & flag) == 0) return;
  const LogFlag recorded = (flag == 1 || flag == 2 || flag == 4 || flag == 8)
                               ? static_cast<LogFlag>(flag)
                               : LogFlag::verbose;
  logging_detail::submit(buildLogMessage(std::forward<M>(message)), recorded, context,
                         std::move(tag));
}

// The last path component of a source file path without its extension.
QString CurrentFileName(QStringView file);

} // namespace zentact

#define ZLOG_ERROR(...) ::zentact::logError([&]() -> QString { return (__VA_ARGS__); })
#define ZLOG_WARN(...) ::zentact::logWarn([&]() -> QString { return (__VA_ARGS__); })
#define ZLOG_INFO(...) ::zentact::logInfo([&]() -> QString { return (__VA_ARGS__); })
#define ZLOG_DETAILED(...) ::zentact::logDetailed([&]() -> QString { return (__VA_ARGS__); })
#define ZLOG_VERBOSE(...) ::zentact::logVerbose([&]() -> QString { return (__VA_ARGS__); })
#define ZLOG_LOWLEVEL(...) ::zentact::logLowLevel([&]() -> QString { return (__VA_ARGS__); })
