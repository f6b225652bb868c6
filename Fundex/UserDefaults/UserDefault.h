#pragma once
// UserDefault and UserDefaultNullable: typed access to one preference key. A
// preferences class holds one wrapper per key and reads and writes it from any thread.
// Beside the bare store a wrapper gives: a default value for a missing or unreadable
// key, the lenient scalar reading of UserDefaultValue.h, an optional second suite that
// receives a copy of every write, an optional value cache (UserDefaultCache.h), an
// alternate-value callback applied to every read, optional converters for values that
// are not property-list values, publication of its own writes
// (UserDefaultPublication.h) and registration of the key for iCloud mirroring
// (UbiquitousController.h).
//
// UserDefault fixes its stores when it is made; UserDefaultNullable (and the
// enumeration wrappers) look them up again at every read that misses the cache and
// at every write, through the suite-name isolation (UserDefaultsStoreIsolation.h).
// Make wrappers inside main() or later, never as static objects built before it: the
// isolation must be installed before the first resolution.
//
// Threads: any thread; no lock of the wrapper's own (the store, the cache and the
// isolation serialise themselves). A write publishes at once when made on the main
// thread, else from a block on the main queue.
// Ownership: a wrapper owns its callbacks and shares stores, cache and controller;
// copies share them too.

#include "Fundex/UserDefaults/UserDefaultCache.h"
#include "Fundex/UserDefaults/UserDefaultPublication.h"
#include "Fundex/UserDefaults/UserDefaultValue.h"
#include "Fundex/UserDefaults/UserDefaultsStoreIsolation.h"
#include "basis/core/Error.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentact {

class UbiquitousController;

// The programming error of a wrapper given storeAsHashable without
// readFromNullableHashable (NSInternalInconsistencyException).
class UserDefaultInconsistencyException : public basis::Exception {
public:
  using basis::Exception::Exception;
};

namespace userdefaults_detail {

// The suite part of a cache slot: the resolved name, or "standard".
QString cacheSuiteName(const std::optional<QString>& suiteName);
// The registration for iCloud mirroring shared by every wrapper: when the process may
// use the cloud store, the controller of the suite (name as the caller gave it), with
// the copy-to suite registered for imports and the key observed; else nullptr.
std::shared_ptr<UbiquitousController> registerForICloud(
    const QString& key, const std::optional<QString>& suiteName,
    const std::optional<QString>& copyToSuiteName);
[[noreturn]] void throwMissingReader();
// A write of a value type that has no stored form and no storeAsHashable.
[[noreturn]] void throwNoStoredForm(const QString& key);

} // namespace userdefaults_detail

// How a wrapper is made, beside its key and default value.
template <class T>
struct UserDefaultOptions {
  // None: the standard store.
  std::optional<QString> suiteName = {};
  // A second suite that receives a copy of every write.
  std::optional<QString> copyToSuiteName = {};
  // Reads go through the value cache.
  bool cacheValues = false;
  // Applied to every value read, after the cache.
  std::function<T(const T&)> alternateValueCallback = {};
  // To and from a stored form, for values that are not property-list values; the
  // reader is required whenever the writer is given. The reader gets a null Value
  // when nothing is stored.
  std::function<basis::Value(const T&)> storeAsHashable = {};
  std::function<T(const basis::Value&)> readFromNullableHashable = {};
  // Mirror the key to the iCloud key-value store.
  bool iCloud = false;
};

namespace userdefaults_detail {
// The stored form of a value as publication reports it: the converter's, else the
// property-list value (a type without either has none).
template <class T>
basis::Value storedForm(const UserDefaultOptions<T>& options, const T& value) {
  if (options.storeAsHashable) return options.storeAsHashable(value);
  if constexpr (UserDefaultStorable<T>)
    return userDefaultStoredValue(value);
  else
    return basis::Value();
}
} // namespace userdefaults_detail

template <class T>
class UserDefault {
public:
  UserDefault(QString key, T defaultValue, UserDefaultOptions<T> options = {})
      : key_(std::move(key)), defaultValue_(std::move(defaultValue)), options_(std::move(options)) {
    cacheKey_ = {userdefaults_detail::cacheSuiteName(options_.suiteName), key_};
    if (options_.copyToSuiteName)
      copyToCacheKey_ =
          UserDefaultCacheKey{userdefaults_detail::cacheSuiteName(options_.copyToSuiteName), key_};
    userDefaults_ = UserDefaultsStoreIsolation::userDefaults(options_.suiteName);
    if (!userDefaults_) userDefaults_ = basis::UserDefaults::standard();
    if (options_.copyToSuiteName)
      copyToDefaults_ = UserDefaultsStoreIsolation::userDefaults(options_.copyToSuiteName);
    if (options_.iCloud)
      ubiquitousController_ = userdefaults_detail::registerForICloud(key_, options_.suiteName,
                                                                     options_.copyToSuiteName);
  }

  T wrappedValue() const {
    if (options_.cacheValues) {
      if (const auto cache = UserDefaultCache::shared().cachedValue<T>(cacheKey_)) {
        auto [has, value] = cache->state();
        if (has) return alternate(value ? *value : defaultValue_);
      }
    }
    const basis::Value object = userDefaults_->objectForKey(key_);
    T value = defaultValue_;
    if (options_.storeAsHashable) {
      if (!options_.readFromNullableHashable) userdefaults_detail::throwMissingReader();
      value = options_.readFromNullableHashable(object);
    } else if constexpr (UserDefaultStorable<T>) {
      if (auto read = typedUserDefaultScalarValue<T>(object)) value = std::move(*read);
    }
    updateCache(value);
    return alternate(value);
  }

  void setWrappedValue(const T& newValue) {
    const T oldValue = wrappedValue();
    const auto write = [&] {
      if (options_.storeAsHashable) {
        if (!options_.readFromNullableHashable) userdefaults_detail::throwMissingReader();
        const basis::Value stored = options_.storeAsHashable(newValue);
        userDefaults_->set(key_, stored);
        if (copyToDefaults_) copyToDefaults_->set(key_, stored);
      } else if constexpr (UserDefaultStorable<T>) {
        // Unchanged in both suites: no write, so no observation fires either.
        const bool mainDiffers = differs(*userDefaults_, newValue);
        const bool copyDiffers = copyToDefaults_ && differs(*copyToDefaults_, newValue);
        if (newValue == oldValue && !mainDiffers && !copyDiffers) return;
        const basis::Value stored = userDefaultStoredValue(newValue);
        userDefaults_->set(key_, stored);
        if (copyToDefaults_) copyToDefaults_->set(key_, stored);
      } else {
        userdefaults_detail::throwNoStoredForm(key_);
      }
    };
    if (options_.cacheValues)
      UserDefaultCache::shared().performInternalWrite<T>(internalWriteCacheKeys(), write);
    else
      write();
    updateCache(newValue);
    publishWrapperOwnedChange(key_, oldValue, newValue, [this](const T& v) {
      return userdefaults_detail::storedForm(options_, v);
    });
  }

  // Reads, lets `change` modify the value, and writes the result.
  template <class F>
  void modify(F&& change) {
    T value = wrappedValue();
    std::forward<F>(change)(value);
    setWrappedValue(value);
  }

  const QString& key() const { return key_; }
  const UserDefaultCacheKey& cacheKey() const { return cacheKey_; }
  // The controller the key was registered with for iCloud mirroring; nullptr when not.
  const std::shared_ptr<UbiquitousController>& ubiquitousController() const {
    return ubiquitousController_;
  }

private:
  T alternate(const T& value) const {
    return options_.alternateValueCallback ? options_.alternateValueCallback(value) : value;
  }

  bool differs(const basis::UserDefaults& defaults, const T& value) const {
    const auto stored = userDefaultExactValue<T>(defaults.objectForKey(key_));
    return !stored || !(*stored == value);
  }

  void updateCache(const T& value) const {
    if (!options_.cacheValues) return;
    UserDefaultCache::shared().setValue<T>(value, cacheKey_, key_, userDefaults_);
    if (copyToCacheKey_ && copyToDefaults_)
      UserDefaultCache::shared().setValueForExistingCache<T>(value, *copyToCacheKey_);
  }

  std::vector<UserDefaultCacheKey> internalWriteCacheKeys() const {
    std::vector<UserDefaultCacheKey> slotList{cacheKey_};
    if (copyToCacheKey_) slotList.push_back(*copyToCacheKey_);
    return slotList;
  }

  QString key_;
  T defaultValue_;
  UserDefaultOptions<T> options_;
  UserDefaultCacheKey cacheKey_;
  std::optional<UserDefaultCacheKey> copyToCacheKey_;
  std::shared_ptr<basis::UserDefaults> userDefaults_;
  std::shared_ptr<basis::UserDefaults> copyToDefaults_;
  std::shared_ptr<UbiquitousController> ubiquitousController_;
};

// The store of a suite through the isolation, the standard store when it cannot be
// made (the main suite of UserDefaultNullable and the enumeration wrappers).
std::shared_ptr<basis::UserDefaults> effectiveUserDefaults(const std::optional<QString>& suiteName);

namespace userdefaults_detail {

// The key, suites and cache slotList of a wrapper that looks its stores up at every use
// (UserDefaultNullable and the enumeration wrappers).
struct LookedUpSuites {
  LookedUpSuites(QString key, std::optional<QString> suiteName,
                 std::optional<QString> copyToSuiteName);

  // The store of the main suite, looked up now.
  std::shared_ptr<basis::UserDefaults> store() const { return effectiveUserDefaults(suiteName); }
  // The store of the copy suite, looked up now; nullptr without one (or when refused).
  std::shared_ptr<basis::UserDefaults> copyStore() const;
  // The slot of the key in the copy suite, whenever a copy suite is named.
  std::optional<UserDefaultCacheKey> copySlot() const;
  // The slotList a write touches: the main one, then the copy one.
  std::vector<UserDefaultCacheKey> internalWriteCacheKeys() const;

  // Fills the main slot, then the copy slot when a store can be made for it and some
  // wrapper of that suite already made its value cache.
  template <class V>
  void updateCache(const std::optional<V>& value) const {
    UserDefaultCache::shared().setValue<V>(value, cacheKey, key, store());
    if (copyToSuiteName && copyStore())
      UserDefaultCache::shared().setValueForExistingCache<V>(value, *copySlot());
  }

  QString key;
  std::optional<QString> suiteName = {};
  std::optional<QString> copyToSuiteName = {};
  UserDefaultCacheKey cacheKey;
};

} // namespace userdefaults_detail

template <class T>
class UserDefaultNullable {
public:
  UserDefaultNullable(QString key, std::optional<T> defaultValue = std::nullopt,
                      UserDefaultOptions<T> options = {})
      : suites_(std::move(key), options.suiteName, options.copyToSuiteName),
        defaultValue_(std::move(defaultValue)),
        options_(std::move(options)) {
    if (options_.iCloud)
      ubiquitousController_ = userdefaults_detail::registerForICloud(
          suites_.key, options_.suiteName, options_.copyToSuiteName);
  }

  std::optional<T> wrappedValue() const {
    if (options_.cacheValues) {
      if (const auto cache = UserDefaultCache::shared().cachedValue<T>(suites_.cacheKey)) {
        auto [has, value] = cache->state();
        if (has) return alternate(value ? value : defaultValue_);
      }
    }
    const basis::Value object = suites_.store()->objectForKey(suites_.key);
    std::optional<T> value;
    if (options_.storeAsHashable) {
      if (!options_.readFromNullableHashable) userdefaults_detail::throwMissingReader();
      value = options_.readFromNullableHashable(object);
    } else {
      if constexpr (UserDefaultStorable<T>) value = typedUserDefaultScalarValue<T>(object);
      if (!value) value = defaultValue_;
    }
    if (options_.cacheValues) suites_.updateCache(value);
    return alternate(value);
  }

  void setWrappedValue(const std::optional<T>& newValue) {
    const std::optional<T> oldValue = wrappedValue();
    const auto store = suites_.store();
    const auto copyStore = suites_.copyStore();
    const auto write = [&] {
      basis::Value stored; // null: remove the key
      if (newValue) {
        if (options_.storeAsHashable) {
          if (!options_.readFromNullableHashable) userdefaults_detail::throwMissingReader();
          stored = options_.storeAsHashable(*newValue);
        } else if constexpr (UserDefaultStorable<T>) {
          stored = userDefaultStoredValue(*newValue);
        } else {
          userdefaults_detail::throwNoStoredForm(suites_.key);
        }
      }
      store->set(suites_.key, stored);
      if (copyStore) copyStore->set(suites_.key, stored);
    };
    if (options_.cacheValues) {
      UserDefaultCache::shared().performInternalWrite<T>(suites_.internalWriteCacheKeys(), write);
      suites_.updateCache(newValue);
    } else {
      write();
    }
    publishNullableWrapperOwnedChange(suites_.key, oldValue, newValue, [this](const T& v) {
      return userdefaults_detail::storedForm(options_, v);
    });
  }

  template <class F>
  void modify(F&& change) {
    std::optional<T> value = wrappedValue();
    std::forward<F>(change)(value);
    setWrappedValue(value);
  }

  const QString& key() const { return suites_.key; }
  const UserDefaultCacheKey& cacheKey() const { return suites_.cacheKey; }
  const std::shared_ptr<UbiquitousController>& ubiquitousController() const {
    return ubiquitousController_;
  }

private:
  std::optional<T> alternate(const std::optional<T>& value) const {
    if (value && options_.alternateValueCallback) return options_.alternateValueCallback(*value);
    return value;
  }

  userdefaults_detail::LookedUpSuites suites_;
  std::optional<T> defaultValue_;
  UserDefaultOptions<T> options_;
  std::shared_ptr<UbiquitousController> ubiquitousController_;
};

} // namespace zentact
