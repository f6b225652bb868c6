#pragma once
// One message on its way from a logging call to the sinks of the log hub.
// A plain value: made on the logging thread, read on the hub's writer thread.

#include "basis/time/Date.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace zentact {

// The five kinds of message the log hub knows. The six leveled functions map onto
// them; low-level messages travel as verbose ones (only the mask bit tells them apart).
enum class LogFlag : std::uint32_t {
  error = 1,
  warning = 2,
  info = 4,
  debug = 8,
  verbose = 16,
};

// A hub level that admits every flag.
inline constexpr std::uint32_t kLogLevelAll = 0xFFFFFFFFu;

struct LogRecord {
  // The message exactly as the caller built it (component prefix included).
  QString text;
  std::uint32_t level = kLogLevelAll;
  LogFlag flag = LogFlag::verbose;
  std::int64_t context = 0;
  QString file;
  QString function;
  unsigned line = 0;
  std::optional<QString> tag;
  // Stamped by the hub when the record is submitted, on the installed basis::Clock.
  basis::Date time;
  // Stamped by the hub: whether the record was submitted on the main thread.
  bool onMainThread = false;
};

} // namespace zentact
