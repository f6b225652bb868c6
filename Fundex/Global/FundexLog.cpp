#include "Fundex/Global/FundexLog.h"

#include <mutex>

namespace zentact {

namespace {
std::mutex logLock;
Logwell& current() {
  static Logwell log = Logwell::printing();
  return log;
}
} // namespace

Logwell fundexLog() {
  std::lock_guard<std::mutex> locker(logLock);
  return current();
}

void setFundexLog(Logwell log) {
  std::lock_guard<std::mutex> locker(logLock);
  current() = std::move(log);
}

} // namespace zentact
