#pragma once
// store::RemoteChangeWatcher: notices commits made to a store file by other connections
// and other processes, and announces them.
//
// It keeps its own read connection and compares SQLite's PRAGMA data_version, which
// changes whenever another connection commits, every `intervalSeconds` (on the basis
// clock, so tests drive it with TestLoop::advance). On a change it posts
// kRemoteChangeNotification on the default notification centre with the store as sender
// and userInfo { "storeUUID": the store's UUID, "historyToken": the current token's data }.
// A context merges by fetching history after its last token (PersistentStore::history).
//
// Thread-safety: any thread; checks run on the watcher's own serial queue and check()
// may be called from any thread. Owns its connection and queue; stops when destroyed.

#include "store/PersistentStore.h"

#include <memory>

namespace store {

inline constexpr const char* kRemoteChangeNotification =
    "NSPersistentStoreRemoteChangeNotification";

class RemoteChangeWatcher {
public:
  // Throws StoreException when the store file cannot be opened for reading.
  RemoteChangeWatcher(PersistentStorePtr store, double intervalSeconds = 1.0);
  ~RemoteChangeWatcher();
  RemoteChangeWatcher(const RemoteChangeWatcher&) = delete;
  RemoteChangeWatcher& operator=(const RemoteChangeWatcher&) = delete;

  // Compares now; true (and the notification posted) when something was committed since
  // the last comparison.
  bool check();

private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

} // namespace store
