#pragma once
// The preference value cache: one process-wide registry (UserDefaultCache::shared())
// of per-key value caches, so that a wrapper made with cacheValues reads its value
// from memory. Each value cache observes its key in its store and forgets its value as
// soon as the key changes by any means other than a wrapper's own write (a wrapper
// without cacheValues, the bare store, another process), and then posts
// "userDefaultChanged" on the main queue with the key and the change dictionary. A
// wrapper's own write is told apart by marking the value caches of the slotList it writes
// as changing while the write runs (performInternalWrite): the store reports a write
// to its observers on the writing thread before the write returns.
//
// A slot (UserDefaultCacheKey) is a resolved suite name ("standard" for the standard
// store) and a key. It holds at most one value cache, of one value type; a fill with
// another type replaces it (the old one stops observing).
//
// Threads: any thread. The registry is serialised by its serial queue
// "com.quarnel.fundex.cache.accessQueue", each value cache by its own serial queue
// "com.quarnel.fundex.defaultvaluecache"; no code holds one of these while entering the
// other. Observation callbacks run on whichever thread changed the store.
// Ownership: the registry owns the value caches and lives until the process ends.

#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/KeyValueChange.h"
#include "basis/notify/ObservationToken.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zentact {

struct UserDefaultCacheKey {
  // The resolved suite name, "standard" for the standard store.
  QString suiteName;
  QString key;
  bool operator==(const UserDefaultCacheKey&) const = default;
};

inline size_t qHash(const UserDefaultCacheKey& slot, size_t seed = 0) {
  return qHashMulti(seed, slot.suiteName, slot.key);
}

// What the registry and internal writes need of a value cache of any type.
class UserDefaultValueCacheBase {
public:
  virtual ~UserDefaultValueCacheBase() = default;
  virtual void setChangingValue(bool changing) = 0;
};

namespace userdefaults_detail {
// Posts "userDefaultChanged" for an outside change, from a block on the main queue.
void postOutsideChange(const QString& key, const basis::KeyValueChange& change);
} // namespace userdefaults_detail

template <class T>
class UserDefaultValueCache final : public UserDefaultValueCacheBase {
public:
  // Starts observing `key` in `userDefaults`, holding no value.
  UserDefaultValueCache(std::shared_ptr<basis::UserDefaults> userDefaults, QString key)
      : queue_(QStringLiteral("com.quarnel.fundex.defaultvaluecache")),
        observingKey_(std::move(key)),
        userDefaults_(std::move(userDefaults)) {
    token_ = userDefaults_->observe(
        observingKey_, [this](const basis::KeyValueChange& change) { observeValue(change); });
  }
  // Ends the observation first: a callback still running elsewhere finishes before
  // any field goes away.
  ~UserDefaultValueCache() override { token_.cancel(); }

  // {hasCachedValue, value}, read together.
  std::pair<bool, std::optional<T>> state() const {
    return queue_.sync([this] { return std::make_pair(hasCachedValue_, value_); });
  }
  // Makes the cache current with `value`.
  void fill(const std::optional<T>& value) {
    queue_.sync([&] {
      isChangingValue_ = true;
      value_ = value;
      hasCachedValue_ = true;
      isChangingValue_ = false;
    });
  }
  void setChangingValue(bool changing) override {
    queue_.sync([&] { isChangingValue_ = changing; });
  }

private:
  void observeValue(const basis::KeyValueChange& change) {
    if (change.key != observingKey_) return;
    const bool outside = queue_.sync([this] {
      if (isChangingValue_) return false;
      value_.reset();
      hasCachedValue_ = false;
      return true;
    });
    if (outside) userdefaults_detail::postOutsideChange(observingKey_, change);
  }

  basis::DispatchQueue queue_;
  const QString observingKey_;
  const std::shared_ptr<basis::UserDefaults> userDefaults_;
  std::optional<T> value_;
  bool hasCachedValue_ = false;
  bool isChangingValue_ = false;
  basis::ObservationToken token_;
};

class UserDefaultCache {
public:
  static UserDefaultCache& shared();

  // The slot's value cache when it holds values of type T, else nullptr.
  template <class T>
  std::shared_ptr<UserDefaultValueCache<T>> cachedValue(const UserDefaultCacheKey& slot) const {
    return std::dynamic_pointer_cast<UserDefaultValueCache<T>>(entry(slot));
  }
  // The cached value when the slot holds a current value cache of type T; none
  // otherwise (also when the cached value itself is none).
  template <class T>
  std::optional<T> value(const UserDefaultCacheKey& slot) const {
    const auto cache = cachedValue<T>(slot);
    if (!cache) return std::nullopt;
    auto [has, value] = cache->state();
    return has ? value : std::nullopt;
  }
  // Fills the slot, making a value cache that observes `observingKey` in
  // `userDefaults` when it holds none of type T (replacing one of another type).
  template <class T>
  void setValue(const std::optional<T>& value, const UserDefaultCacheKey& slot,
                const QString& observingKey,
                const std::shared_ptr<basis::UserDefaults>& userDefaults) {
    auto cache = cachedValue<T>(slot);
    if (!cache) cache = std::make_shared<UserDefaultValueCache<T>>(userDefaults, observingKey);
    cache->fill(value);
    store(slot, std::move(cache));
  }
  // Fills the slot only when it already holds a value cache of type T.
  template <class T>
  void setValueForExistingCache(const std::optional<T>& value, const UserDefaultCacheKey& slot) {
    if (const auto cache = cachedValue<T>(slot)) cache->fill(value);
  }
  // Runs `updates` (a wrapper's store writes) with the value caches of type T of the
  // slotList marked as changing, so their observation ignores these writes.
  template <class T>
  void performInternalWrite(const std::vector<UserDefaultCacheKey>& slotList,
                            const std::function<void()>& updates) {
    std::vector<std::shared_ptr<UserDefaultValueCacheBase>> caches;
    for (const UserDefaultCacheKey& slot : slotList)
      if (auto cache = cachedValue<T>(slot)) caches.push_back(std::move(cache));
    runMarkedChanging(caches, updates);
  }

private:
  UserDefaultCache();
  std::shared_ptr<UserDefaultValueCacheBase> entry(const UserDefaultCacheKey& slot) const;
  void store(const UserDefaultCacheKey& slot, std::shared_ptr<UserDefaultValueCacheBase> cache);
  static void runMarkedChanging(
      const std::vector<std::shared_ptr<UserDefaultValueCacheBase>>& caches,
      const std::function<void()>& updates);

  basis::DispatchQueue accessQueue_;
  QHash<UserDefaultCacheKey, std::shared_ptr<UserDefaultValueCacheBase>>
      store_; // only on accessQueue_
};

} // namespace zentact
