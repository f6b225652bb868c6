#pragma once
// UserDefaultsStoreIsolation: the one mapping through which every preference wrapper,
// value-cache slot and mirroring controller of the process finds its store. The
// standard store takes part as the suite name none, so a mapping can move it too.
//
// Stores and cache slotList are resolved when first used; a mapping installed after any
// resolution would leave the process on two sets of stores, so installation is
// refused once anything has been resolved (and the refusal is written to the system
// log, standard error). Install the mapping at the very start of main(), before any
// wrapper exists; no wrapper may be a static object built before main().
//
// Threads: any thread may resolve or install. The lock is held only to read or change
// the mapping and the count; the mapping itself runs outside it, so it may resolve
// names or take locks of its own.
// Ownership: the process-wide state lives until the process ends; separately made
// objects (tests) have their own.

#include "basis/defaults/UserDefaults.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zentact {

class UserDefaultsStoreIsolation {
public:
  // From a suite name (none: the standard store) to the one to use instead.
  using SuiteNameMapping = std::function<std::optional<QString>(const std::optional<QString>&)>;

  UserDefaultsStoreIsolation() = default;
  UserDefaultsStoreIsolation(const UserDefaultsStoreIsolation&) = delete;
  UserDefaultsStoreIsolation& operator=(const UserDefaultsStoreIsolation&) = delete;

  // The process's isolation, made on first use.
  static UserDefaultsStoreIsolation& shared();

  // The process-wide operations, on shared().
  static bool install(SuiteNameMapping suiteNameMapping) {
    return shared().installMapping(std::move(suiteNameMapping));
  }
  static std::optional<QString> resolvedSuiteName(const std::optional<QString>& suiteName) {
    return shared().resolve(suiteName);
  }
  static std::shared_ptr<basis::UserDefaults> userDefaults(
      const std::optional<QString>& suiteName) {
    return shared().defaults(suiteName);
  }
  static std::int64_t storesResolvedBeforeInstallation() { return shared().earlyResolutions(); }

  // Installs the mapping when none is installed and nothing was resolved yet; false
  // (and one system-log line) otherwise, keeping the earlier state.
  bool installMapping(SuiteNameMapping mapping);
  // The name to use for a suite (none: the standard store). Without a mapping the
  // name comes back unchanged and counts as a resolution made before installation.
  std::optional<QString> resolve(const std::optional<QString>& suiteName);
  // The store of the resolved name: the standard store for none, a new object for a
  // named suite, nullptr when basis refuses the name.
  std::shared_ptr<basis::UserDefaults> defaults(const std::optional<QString>& suiteName);
  // Resolutions made while no mapping was installed.
  std::int64_t earlyResolutions() const;

private:
  mutable std::mutex mutex_;
  std::shared_ptr<const SuiteNameMapping> mapping_;
  std::int64_t earlyResolutionCount_ = 0;
};

} // namespace zentact
