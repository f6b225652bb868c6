#include "Fundex/UserDefaults/UserDefaultPublication.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/KeyValueChange.h"
#include "basis/notify/NotificationCenter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace zentact {

namespace {
std::atomic<bool> g_publishes{false};
std::atomic<bool> g_configured{false};
} // namespace

bool UserDefaultConfiguration::publishesOwnChanges() {
  return g_publishes.load(std::memory_order_acquire);
}

void UserDefaultConfiguration::setPublishesOwnChanges(bool publishes) {
  if (g_configured.exchange(true)) {
    std::fprintf(stderr, "UserDefaultConfiguration.publishesOwnChanges can only be set once.\n");
    std::abort();
  }
  g_publishes.store(publishes, std::memory_order_release);
}

void postWrapperOwnedChange(const QString& key, const basis::Value& oldValue,
                            const basis::Value& newValue) {
  basis::Value::Dictionary change;
  change.insert(QString::fromLatin1(basis::kKeyValueChangeOldKey), oldValue);
  change.insert(QString::fromLatin1(basis::kKeyValueChangeNewKey), newValue);
  basis::Value::Dictionary info;
  info.insert(QStringLiteral("key"), basis::Value(key));
  info.insert(QStringLiteral("change"), basis::Value(std::move(change)));
  auto post = [userInfo = basis::Value(std::move(info))] {
    basis::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kUserDefaultChangedNotification), nullptr, userInfo);
  };
  if (basis::DispatchQueue::isMainThread())
    post();
  else
    basis::DispatchQueue::main().async(std::move(post));
}

} // namespace zentact
