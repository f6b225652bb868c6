#pragma once
// basis::UbiquitousKeyValueStore: the cloud key-value store that mirrors chosen
// preferences between machines, as a file-backed store in a folder of its own. Every
// process whose store points at the same folder behaves as another machine on the
// same account: its writes reach the others, and each process hears of the others'
// changes through the did-change-externally notification.
//
// The folder is $ZENTACT_CLOUD_HOME when set, else "<data root>/Cloud" (see
// StateFolders.h); the store is the binary property list "com.ostrel.zentact.plist" in
// it (binary: dates keep their fractions of a second), written atomically under a lock and merged with what other processes wrote, like a
// preferences domain (see UserDefaults.h). A write reaches the file before it
// returns; synchronize() takes in what others wrote now (the file watcher also takes
// it in as soon as the file is replaced).
//
// Changes made by another process are posted on the default notification center as
// kDidChangeExternallyNotification, with this store as sender and the user information
// {kChangeReasonKey: kServerChange, kChangedKeysKey: [changed keys]}, synchronously on
// the thread that found them (the basis file-watcher thread, or one of this store's
// writes or synchronize() that merged the file first). This process's own writes are
// never announced.
//
// Thread-safety: every member may be called from any thread.

#include "basis/notify/ObservationToken.h"
#include "basis/values/Value.h"

#include <QString>
#include <memory>

namespace basis {

namespace detail {
class DefaultsDomain;
}

class UbiquitousKeyValueStore {
public:
  static constexpr const char* kDidChangeExternallyNotification =
      "NSUbiquitousKeyValueStoreDidChangeExternallyNotification";
  static constexpr const char* kChangeReasonKey = "NSUbiquitousKeyValueStoreChangeReasonKey";
  static constexpr const char* kChangedKeysKey = "NSUbiquitousKeyValueStoreChangedKeysKey";
  // Change reasons.
  static constexpr long long kServerChange = 0;
  static constexpr long long kInitialSyncChange = 1;
  static constexpr long long kQuotaViolationChange = 2;
  static constexpr long long kAccountChange = 3;

  // $ZENTACT_CLOUD_HOME, else "<data root>/Cloud"; read at every call.
  static QString cloudFolder();
  // Whether a cloud account is present: the cloud folder exists or can be made.
  static bool hasUbiquityIdentity();
  // The store of this process, opened on the cloud folder at the first call; the same
  // object on every call.
  static std::shared_ptr<UbiquitousKeyValueStore> defaultStore();

  // A store on the file at `filePath` (used by defaultStore()).
  explicit UbiquitousKeyValueStore(const QString& filePath);
  ~UbiquitousKeyValueStore();
  UbiquitousKeyValueStore(const UbiquitousKeyValueStore&) = delete;
  UbiquitousKeyValueStore& operator=(const UbiquitousKeyValueStore&) = delete;

  // Null when absent.
  Value objectForKey(const QString& key) const;
  // Null removes the key. A value the file cannot hold throws PropertyListException.
  void set(const QString& key, const Value& value);
  void removeObject(const QString& key);
  Value::Dictionary dictionaryRepresentation() const;
  // Writes what an earlier failure kept in memory and takes in other processes'
  // changes; false when the file could not be written.
  bool synchronize();

private:
  std::shared_ptr<detail::DefaultsDomain> domain_;
  ObservationToken token_;
};

} // namespace basis
