#include "basis/defaults/DefaultsDomain.h"

#include "basis/defaults/DefaultsWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace basis::detail {

namespace {
struct Registry {
  std::mutex mutex;
  QHash<QString, std::shared_ptr<DefaultsDomain>> domains; // by file path
};

Registry& registry() {
  static Registry r;
  return r;
}
} // namespace

std::shared_ptr<DefaultsDomain> DefaultsDomain::open(const QString& name, const QString& filePath,
                                                     PropertyListFormat format) {
  // The registry is made before the watcher, so the watcher (destroyed first at
  // exit) has stopped before any domain goes away.
  Registry& r = registry();
  DefaultsWatcher& watcher = DefaultsWatcher::shared();
  std::lock_guard lock(r.mutex);
  auto& slot = r.domains[filePath];
  if (!slot) {
    const QFileInfo info(filePath);
    QDir().mkpath(info.absolutePath());
    auto domain = std::make_shared<DefaultsDomain>(name, filePath, format);
    // Watch before the first read, so no change between the two is missed; read
    // before publishing, so no caller sees the domain empty.
    watcher.watch(info.absolutePath(), info.fileName(), domain);
    domain->synchronize();
    slot = std::move(domain);
  }
  return slot;
}

DefaultsDomain::DefaultsDomain(QString name, const QString& filePath, PropertyListFormat format)
    : name_(std::move(name)), file_(filePath, format) {}

Value DefaultsDomain::effectiveLocked(const QString& key,
                                      const Value::Dictionary& persistent) const {
  const auto it = persistent.constFind(key);
  if (it != persistent.constEnd()) return *it;
  return registered_.value(key);
}

Value DefaultsDomain::value(const QString& key) const {
  std::lock_guard lock(mutex_);
  return effectiveLocked(key, persistent_);
}

Value::Dictionary DefaultsDomain::effectiveValues() const {
  std::lock_guard lock(mutex_);
  // Entries of its own, as persistentValues() explains.
  Value::Dictionary all;
  for (auto it = registered_.constBegin(); it != registered_.constEnd(); ++it)
    all.insert(it.key(), it.value());
  for (auto it = persistent_.constBegin(); it != persistent_.constEnd(); ++it)
    all.insert(it.key(), it.value());
  return all;
}

Value::Dictionary DefaultsDomain::persistentValues() const {
  std::lock_guard lock(mutex_);
  // A map of its own, sharing no entries with persistent_: the domain changes its map
  // in place once no copy shares it, and that check (a relaxed read of the count) is
  // not ordered after another thread's last read of a copy it has just released.
  Value::Dictionary copy;
  for (auto it = persistent_.constBegin(); it != persistent_.constEnd(); ++it)
    copy.insert(it.key(), it.value());
  return copy;
}

void DefaultsDomain::set(const QString& key, const Value& value) {
  Changes changes;
  {
    std::lock_guard lock(mutex_);
    const Value before = effectiveLocked(key, persistent_);
    if (value.isNull())
      persistent_.remove(key);
    else
      persistent_.insert(key, value);
    pending_.insert(key);
    flushLocked(changes);
    changes.push_back(KeyValueChange{key, before, effectiveLocked(key, persistent_)});
  }
  notify(changes);
}

void DefaultsDomain::registerDefaults(const Value::Dictionary& defaults) {
  Changes changes;
  {
    std::lock_guard lock(mutex_);
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
      const Value before = effectiveLocked(it.key(), persistent_);
      registered_.insert(it.key(), it.value());
      const Value after = effectiveLocked(it.key(), persistent_);
      if (before != after) changes.push_back(KeyValueChange{it.key(), before, after});
    }
  }
  notify(changes);
}

bool DefaultsDomain::replacePersistentValues(const Value::Dictionary& values) {
  Changes changes;
  bool written;
  {
    std::lock_guard lock(mutex_);
    QSet<QString> keys(values.keyBegin(), values.keyEnd());
    for (auto it = persistent_.constBegin(); it != persistent_.constEnd(); ++it)
      keys.insert(it.key());
    for (const QString& key : keys) {
      const Value before = effectiveLocked(key, persistent_);
      const Value after = effectiveLocked(key, values);
      if (before != after) changes.push_back(KeyValueChange{key, before, after});
    }
    persistent_ = values;
    pending_.clear();
    replacePending_ = true;
    written = flushLocked(changes);
  }
  notify(changes);
  return written;
}

bool DefaultsDomain::synchronize() {
  Changes changes;
  bool ok = true;
  {
    std::lock_guard lock(mutex_);
    if (replacePending_ || !pending_.isEmpty()) {
      ok = flushLocked(changes);
    } else {
      const DefaultsFile::Contents disk = file_.read();
      if (disk.readable && disk.bytes != known_) {
        mergeLocked(disk.values, changes);
        known_ = disk.bytes;
      }
    }
  }
  notify(changes);
  return ok;
}

void DefaultsDomain::reloadFromDisk() {
  synchronize();
}

void DefaultsDomain::mergeLocked(const Value::Dictionary& disk, Changes& changes) {
  Value::Dictionary merged = disk;
  for (const QString& key : pending_) {
    const auto mine = persistent_.constFind(key);
    if (mine != persistent_.constEnd())
      merged.insert(key, *mine);
    else
      merged.remove(key);
  }
  QSet<QString> keys(disk.keyBegin(), disk.keyEnd());
  for (auto it = persistent_.constBegin(); it != persistent_.constEnd(); ++it)
    keys.insert(it.key());
  for (const QString& key : keys) {
    if (pending_.contains(key)) continue;
    const Value before = effectiveLocked(key, persistent_);
    const Value after = effectiveLocked(key, merged);
    if (before != after) changes.push_back(KeyValueChange{key, before, after});
  }
  persistent_ = std::move(merged);
}

bool DefaultsDomain::flushLocked(Changes& changes) {
  const DefaultsFile::Lock lock = file_.lock();
  if (!lock.held()) return false;
  if (!replacePending_) {
    const DefaultsFile::Contents disk = file_.read();
    // Another process wrote since this one last read: keep its keys. An unreadable
    // file is replaced by what this process holds, its last good state.
    if (disk.readable && disk.bytes != known_) mergeLocked(disk.values, changes);
  }
  std::optional<QByteArray> written = file_.write(persistent_);
  if (!written) return false;
  known_ = std::move(written);
  pending_.clear();
  replacePending_ = false;
  return true;
}

ObservationToken DefaultsDomain::observe(const QString& key, Handler handler) {
  return observers_.add(Observer{key, std::move(handler), nullptr});
}

ObservationToken DefaultsDomain::observeAll(BatchHandler handler) {
  return observers_.add(Observer{QString(), nullptr, std::move(handler)});
}

void DefaultsDomain::notify(const Changes& changes) {
  if (changes.empty()) return;
  const auto snapshot = observers_.snapshot();
  for (const KeyValueChange& change : changes) {
    for (const auto& node : *snapshot) {
      if (!node->observer.batch && node->observer.key == change.key)
        ObserverList<Observer>::callIfActive(*node, [&](Observer& o) { o.handler(change); });
    }
  }
  for (const auto& node : *snapshot) {
    if (node->observer.batch)
      ObserverList<Observer>::callIfActive(*node, [&](Observer& o) { o.batch(changes); });
  }
}

} // namespace basis::detail
