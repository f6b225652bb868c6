#include "VantoCore/Logging/Logging.h"

#include "VantoCore/Logging/LogHub.h"

namespace zentact {

namespace logging_detail {
// Constant-initialised, so the initial mask is in place before any code runs and a
// mask set early is never overwritten by a later initialisation.
std::atomic<std::uint32_t> g_defaultDebugLevel{kLogMaskInitial};

void submit(QString text, LogFlag flag, std::int64_t context, std::optional<QString> tag) {
  LogRecord record;
  record.text = std::move(text);
  record.flag = flag;
  record.context = context;
  record.tag = std::move(tag);
  LogHub::shared().submit(std::move(record));
}
} // namespace logging_detail

void setDefaultLogLevel(std::uint32_t mask) {
  logging_detail::g_defaultDebugLevel.store(mask, std::memory_order_relaxed);
}

bool isLogFlagEnabled(std::uint32_t flag) {
  return logging_detail::maskAdmits(flag);
}

QString CurrentFileName(QStringView file) {
  const qsizetype slash = file.lastIndexOf(u'/');
  QStringView name = slash < 0 ? file : file.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot > 0) name = name.left(dot);
  return name.toString();
}

} // namespace zentact
