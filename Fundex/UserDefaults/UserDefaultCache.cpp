#include "Fundex/UserDefaults/UserDefaultCache.h"

#include "Fundex/UserDefaults/UserDefaultPublication.h"
#include "basis/notify/NotificationCenter.h"

namespace zentact {

namespace userdefaults_detail {
void postOutsideChange(const QString& key, const basis::KeyValueChange& change) {
  basis::Value::Dictionary info;
  info.insert(QStringLiteral("key"), basis::Value(key));
  info.insert(QStringLiteral("change"), change.dictionary());
  basis::DispatchQueue::main().async([userInfo = basis::Value(std::move(info))] {
    basis::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kUserDefaultChangedNotification), nullptr, userInfo);
  });
}
} // namespace userdefaults_detail

UserDefaultCache& UserDefaultCache::shared() {
  // Never destroyed: its value caches observe preference domains until the process ends.
  static auto* cache = new UserDefaultCache;
  return *cache;
}

UserDefaultCache::UserDefaultCache()
    : accessQueue_(QStringLiteral("com.quarnel.fundex.cache.accessQueue")) {}

std::shared_ptr<UserDefaultValueCacheBase> UserDefaultCache::entry(
    const UserDefaultCacheKey& slot) const {
  return accessQueue_.sync([&] { return store_.value(slot); });
}

void UserDefaultCache::store(const UserDefaultCacheKey& slot,
                             std::shared_ptr<UserDefaultValueCacheBase> cache) {
  // A replaced value cache is released here, outside the access queue: its
  // destruction waits for a running observation callback to finish.
  std::shared_ptr<UserDefaultValueCacheBase> replaced = accessQueue_.sync([&] {
    auto& entry = store_[slot];
    std::swap(entry, cache);
    return std::move(cache);
  });
}

void UserDefaultCache::runMarkedChanging(
    const std::vector<std::shared_ptr<UserDefaultValueCacheBase>>& caches,
    const std::function<void()>& updates) {
  for (const auto& cache : caches) cache->setChangingValue(true);
  // The marks come off also when the write throws (a programming error of the wrapper).
  struct Unmark {
    const std::vector<std::shared_ptr<UserDefaultValueCacheBase>>& caches;
    ~Unmark() {
      for (const auto& cache : caches) cache->setChangingValue(false);
    }
  } unmark{caches};
  updates();
}

} // namespace zentact
