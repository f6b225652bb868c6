#include "Fundex/UserDefaults/UserDefault.h"

#include "Fundex/UserDefaults/UbiquitousController.h"

namespace zentact {

std::shared_ptr<basis::UserDefaults> effectiveUserDefaults(
    const std::optional<QString>& suiteName) {
  auto defaults = UserDefaultsStoreIsolation::userDefaults(suiteName);
  return defaults ? defaults : basis::UserDefaults::standard();
}

namespace userdefaults_detail {

QString cacheSuiteName(const std::optional<QString>& suiteName) {
  return UserDefaultsStoreIsolation::resolvedSuiteName(suiteName).value_or(
      QStringLiteral("standard"));
}

std::shared_ptr<UbiquitousController> registerForICloud(
    const QString& key, const std::optional<QString>& suiteName,
    const std::optional<QString>& copyToSuiteName) {
  if (!UbiquitousController::canUseICloudKeyValueStore()) return nullptr;
  auto controller = UbiquitousController::controller(suiteName, true);
  if (copyToSuiteName) controller->mirrorCloudImports(key, *copyToSuiteName);
  controller->startObserving({key});
  return controller;
}

void throwMissingReader() {
  throw UserDefaultInconsistencyException(
      QStringLiteral("readFromNullableHashable must also be set. Programmer error."));
}

void throwNoStoredForm(const QString& key) {
  throw UserDefaultInconsistencyException(
      QStringLiteral("The preference '") + key +
      QStringLiteral("' has no stored form: storeAsHashable must be set."));
}

LookedUpSuites::LookedUpSuites(QString key_, std::optional<QString> suiteName_,
                               std::optional<QString> copyToSuiteName_)
    : key(std::move(key_)),
      suiteName(std::move(suiteName_)),
      copyToSuiteName(std::move(copyToSuiteName_)),
      cacheKey{cacheSuiteName(suiteName), key} {}

std::shared_ptr<basis::UserDefaults> LookedUpSuites::copyStore() const {
  return copyToSuiteName ? UserDefaultsStoreIsolation::userDefaults(copyToSuiteName) : nullptr;
}

std::optional<UserDefaultCacheKey> LookedUpSuites::copySlot() const {
  if (!copyToSuiteName) return std::nullopt;
  return UserDefaultCacheKey{cacheSuiteName(copyToSuiteName), key};
}

std::vector<UserDefaultCacheKey> LookedUpSuites::internalWriteCacheKeys() const {
  std::vector<UserDefaultCacheKey> slotList{cacheKey};
  if (auto copy = copySlot()) slotList.push_back(std::move(*copy));
  return slotList;
}

} // namespace userdefaults_detail

} // namespace zentact
