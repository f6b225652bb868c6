#include "store/RemoteChangeWatcher.h"

#include "basis/dispatch/DispatchQueue.h"
#include "basis/notify/NotificationCenter.h"
#include "store/sql/Sqlite.h"

#include <mutex>

namespace store {

struct RemoteChangeWatcher::Impl : std::enable_shared_from_this<Impl> {
  PersistentStorePtr store;
  double interval = 1.0;
  basis::DispatchQueue queue{QStringLiteral("store.remote-change")};
  std::mutex mutex;
  std::unique_ptr<sql::Connection> db;
  long long lastVersion = -1;
  bool stopped = false;

  long long dataVersion() {
    sql::Statement& st = db->cached(QStringLiteral("PRAGMA data_version"));
    st.step();
    const long long v = st.columnInt(0);
    st.reset();
    return v;
  }

  bool check() {
    long long version = 0;
    {
      std::lock_guard lock(mutex);
      if (stopped) {
        return false;
      }
      try {
        version = dataVersion();
      } catch (const sql::SqliteException&) {
        // Busy or gone for a moment: the next check tries again.
        return false;
      }
      if (version == lastVersion) {
        return false;
      }
      lastVersion = version;
    }
    basis::Value::Dictionary info;
    info.insert(QStringLiteral("storeUUID"), store->identifier());
    try {
      info.insert(QStringLiteral("historyToken"), store->currentHistoryToken().data());
    } catch (const StoreException&) {
      // The announcement still goes out; the receiver reads history itself.
    }
    basis::NotificationCenter::defaultCenter().post(QString::fromLatin1(kRemoteChangeNotification),
                                                    store.get(), basis::Value(std::move(info)));
    return true;
  }

  void schedule() {
    std::weak_ptr<Impl> weak = weak_from_this();
    queue.asyncAfter(interval, [weak] {
      if (std::shared_ptr<Impl> self = weak.lock()) {
        self->check();
        self->schedule();
      }
    });
  }
};

RemoteChangeWatcher::RemoteChangeWatcher(PersistentStorePtr store, double intervalSeconds)
    : impl_(std::make_shared<Impl>()) {
  impl_->store = std::move(store);
  impl_->interval = intervalSeconds;
  try {
    impl_->db = std::make_unique<sql::Connection>(impl_->store->path(),
                                                  sql::Connection::Mode::ReadOnly, 100);
    impl_->lastVersion = impl_->dataVersion();
  } catch (const sql::SqliteException& e) {
    throw StoreException(
        makeSqliteError(e.code(), QStringLiteral("cannot watch the store: %1").arg(e.message()),
                        StoreErrorCondition::OperationFailed));
  }
  impl_->schedule();
}

RemoteChangeWatcher::~RemoteChangeWatcher() {
  std::lock_guard lock(impl_->mutex);
  impl_->stopped = true;
}

bool RemoteChangeWatcher::check() {
  return impl_->check();
}

} // namespace store
