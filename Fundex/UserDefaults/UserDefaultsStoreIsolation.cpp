#include "Fundex/UserDefaults/UserDefaultsStoreIsolation.h"

#include "basis/values/NumberText.h"

#include <cstdio>

namespace zentact {

namespace {
// The platform's system log: standard error, one line, not the application's log.
void systemLog(const QString& message) {
  std::fprintf(stderr, "%s\n", message.toUtf8().constData());
  std::fflush(stderr);
}
} // namespace

UserDefaultsStoreIsolation& UserDefaultsStoreIsolation::shared() {
  static UserDefaultsStoreIsolation isolation;
  return isolation;
}

bool UserDefaultsStoreIsolation::installMapping(SuiteNameMapping mapping) {
  std::int64_t count;
  {
    std::lock_guard lock(mutex_);
    if (mapping_) {
      count = -1;
    } else if (earlyResolutionCount_ == 0) {
      mapping_ = std::make_shared<const SuiteNameMapping>(std::move(mapping));
      return true;
    } else {
      count = earlyResolutionCount_;
    }
  }
  if (count < 0)
    systemLog(
        QStringLiteral("UserDefaults isolation was already installed. Keeping the first mapping."));
  else
    systemLog(QStringLiteral("UserDefaults isolation was installed after ") +
              QString::fromLatin1(basis::integerText(count)) +
              QStringLiteral(" store resolutions. Keeping the existing stores."));
  return false;
}

std::optional<QString> UserDefaultsStoreIsolation::resolve(
    const std::optional<QString>& suiteName) {
  std::shared_ptr<const SuiteNameMapping> mapping;
  {
    std::lock_guard lock(mutex_);
    if (!mapping_) {
      ++earlyResolutionCount_;
      return suiteName;
    }
    mapping = mapping_;
  }
  return (*mapping)(suiteName);
}

std::shared_ptr<basis::UserDefaults> UserDefaultsStoreIsolation::defaults(
    const std::optional<QString>& suiteName) {
  const std::optional<QString> resolved = resolve(suiteName);
  if (!resolved) return basis::UserDefaults::standard();
  return basis::UserDefaults::suite(*resolved);
}

std::int64_t UserDefaultsStoreIsolation::earlyResolutions() const {
  std::lock_guard lock(mutex_);
  return earlyResolutionCount_;
}

} // namespace zentact
