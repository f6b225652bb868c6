#pragma once
// RecordCaches: the two in-memory caches that records keep beside their stored values.
// The value cache holds decoded forms of stored attributes under the attribute's key;
// the custom cache holds derived values (trimmed titles, effective access, tag lists,
// values that depend on an account's sync data). Neither is ever stored.
//
// Invalidation is the owner's: a change of a key drops that key from the value cache and
// empties the custom cache (keyChanged), turning into a fault empties both (clearCache).
//
// Used only on the queue of the owning record's context; nothing is locked.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <any>

namespace zentact {

class RemoteServiceMO;

class RecordCaches {
public:
  using Cache = QHash<QString, std::any>;

  virtual ~RecordCaches() = default;

  // An empty value removes the entry.
  std::any cachedValueForKey(const QString& key) const { return valueCache_.value(key); }
  void setCachedValue(std::any value, const QString& key);
  std::any customCachedValueForKey(const QString& key) const {
    return customValueCache_.value(key);
  }
  void setCustomCachedValue(std::any value, const QString& key);

  // The entry as a T, or nullptr when absent or of another type.
  template <class T>
  const T* cached(const QString& key) const {
    const auto it = valueCache_.constFind(key);
    return it == valueCache_.cend() ? nullptr : std::any_cast<T>(&*it);
  }
  template <class T>
  const T* customCached(const QString& key) const {
    const auto it = customValueCache_.constFind(key);
    return it == customValueCache_.cend() ? nullptr : std::any_cast<T>(&*it);
  }

  void clearCache();
  void clearCustomCache() { customValueCache_.clear(); }

  const Cache& valueCache() const { return valueCache_; }
  const Cache& customValueCache() const { return customValueCache_; }
  void setValueCache(Cache cache) { valueCache_ = std::move(cache); }
  void setCustomValueCache(Cache cache) { customValueCache_ = std::move(cache); }
  Cache dumpValueCache() const { return valueCache_; }
  Cache dumpCustomValueCache() const { return customValueCache_; }

  // A custom-cache value that stays valid only while the account's sync data is
  // unchanged: the account's snapshot marker is kept beside it and compared at reading.
  std::any syncDataDependentCustomCachedValueForKey(const QString& key,
                                                    const RemoteServiceMO* service);
  void setSyncDataDependentCustomCachedValue(std::any value, const QString& key,
                                             const RemoteServiceMO* service);
  static QString syncDataSnapshotCacheKeyFor(const QString& key) {
    return key + QStringLiteral("_syncDataSnapshot");
  }
  // Empty for no account or while no task manager is installed.
  static QByteArray syncDataSnapshotMarkerFor(const RemoteServiceMO* service);

protected:
  // The change rule: the key's decoded value and every derived value go.
  void keyChanged(const QString& key) {
    valueCache_.remove(key);
    clearCustomCache();
  }

private:
  Cache valueCache_;
  Cache customValueCache_;
};

} // namespace zentact
