#include "ZentactModel/Shared/Utilities/ModelLog.h"

#include <mutex>

namespace zentact {

namespace {
std::mutex& logMutex() {
  static std::mutex mutex;
  return mutex;
}
// Never destroyed: work finishing on another thread while the process exits (a download
// reporting back) still logs after static destructors have run.
Logwell& installedLog() {
  static auto* log = new Logwell(Logwell::ignoring());
  return *log;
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
