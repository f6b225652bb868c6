#include "ZentactModel/Shared/Utilities/ModelLog.h"

#include <mutex>

namespace zentact {

namespace {
std::mutex& logMutex() {
  static std::mutex mutex;
  return mutex;
}
Logwell& installedLog() {
  static Logwell log = Logwell::ignoring();
  return log;
}
} // namespace

Logwell modelLog() {
  std::lock_guard lock(logMutex());
  return installedLog();
}

void setModelLog(Logwell log) {
  std::lock_guard lock(logMutex());
  installedLog() = std::move(log);
}

} // namespace zentact
