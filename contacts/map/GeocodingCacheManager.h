#pragma once
// The geocoding cache: outcomes remembered between runs, keyed by an address's
// `identifier`. It keeps no address text, only the outcome, so a cached entry is applied
// to an address the caller supplies again.
//
// DefaultGeocodingCacheManager keeps them as one JSON array (UTF-8, a data value) in a
// user-defaults domain under kGeocodingCacheKey: objects with "identifier", "title",
// "latitude", "longitude", "geocodingAttempted" and, when present, "errorMessage" and
// "lastAttemptedAt" (seconds since 2001-01-01 UTC); (0, 0) for an address without
// coordinates. An unreadable value reads as empty (and is logged); the next save
// replaces it.
//
// Threads: each operation runs on the global queue, off the caller's queue, and the
// awaiting task resumes on its own executor. The manager keeps no state; a save is a
// read-modify-write of one value, so callers do not overlap saves. Nothing throws.

#include "map/GeocodableAddress.h"

#include "basis/tasks/Task.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace basis {
class UserDefaults;
}

namespace zentact {

inline const QString kGeocodingCacheKey = QStringLiteral("com.quarnel.geocodingCache");

class GeocodingCacheManager {
public:
  virtual ~GeocodingCacheManager() = default;
  // The stored outcomes of those identifiers, in stored order; each with a new id, no
  // address, and coordinates present (also (0, 0)).
  virtual basis::Task<QList<GeocodableAddress>> cachedAddresses(QStringList identifiers) = 0;
  // Stores every given address (a later one with the same identifier wins).
  virtual basis::Task<void> cacheAddresses(QList<GeocodableAddress> addresses) = 0;
  virtual basis::Task<void> clearCache() = 0;
};

class DefaultGeocodingCacheManager final : public GeocodingCacheManager {
public:
  DefaultGeocodingCacheManager(std::shared_ptr<basis::UserDefaults> userDefaults,
                               QString cacheKey = kGeocodingCacheKey);

  basis::Task<QList<GeocodableAddress>> cachedAddresses(QStringList identifiers) override;
  basis::Task<void> cacheAddresses(QList<GeocodableAddress> addresses) override;
  basis::Task<void> clearCache() override;

  // The synchronous work of each operation (what the tasks run on the global queue).
  QList<GeocodableAddress> readCachedAddresses(const QStringList& identifiers) const;
  void writeAddresses(const QList<GeocodableAddress>& addresses) const;
  void removeCache() const;

private:
  std::shared_ptr<basis::UserDefaults> userDefaults_;
  QString cacheKey_;
};

} // namespace zentact
