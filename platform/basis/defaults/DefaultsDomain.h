#pragma once
// Internal to UserDefaults: the shared state of one preferences domain in this
// process. Every UserDefaults object of a domain talks to the one DefaultsDomain of
// that name, which lives until the process ends (so registered defaults and
// observers are shared by all objects of the domain, however short-lived).
//
// Values: the persistent values (the domain file, merged with this process's
// writes) over the registered defaults (never stored). Every write goes to disk at
// once: under the domain file's lock, the file is re-read (and merged when its bytes
// are not the version this process holds), this process's changed keys are laid over
// it, and the result replaces the file; so no process drops keys that another wrote. A write that cannot
// reach the disk stays in memory and is retried by the next write or synchronize().
//
// Observers of a key get every change of its effective value, with the value before
// and after: for writes in this process on the writing thread before the write
// returns (also when the value stays the same, as a write is a change event); for
// changes found in the file (another process wrote it) on the thread that found
// them: the basis file-watcher thread, or the thread of a write or synchronize() that
// merged the file first. Observers are called with no lock of the domain held.
// Observers of every key (observeAll) get the same changes, one call per batch (a
// write with what it merged, a re-read of the file), after the per-key observers.
//
// Thread-safety: every member may be called from any thread. One mutex guards the
// values and serialises this process's file writes.

#include "basis/defaults/DefaultsFile.h"
#include "basis/notify/KeyValueChange.h"
#include "basis/notify/ObserverList.h"

#include <QSet>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace basis::detail {

class DefaultsDomain {
public:
  using Handler = std::function<void(const KeyValueChange&)>;
  using BatchHandler = std::function<void(const std::vector<KeyValueChange>&)>;

  // The domain of that name, opened on first use. The name must already be checked
  // (a plain file name). Its file is filePath, written in `format`.
  static std::shared_ptr<DefaultsDomain> open(const QString& name, const QString& filePath,
                                              PropertyListFormat format = PropertyListFormat::Xml);

  DefaultsDomain(QString name, const QString& filePath,
                 PropertyListFormat format = PropertyListFormat::Xml);
  const QString& name() const { return name_; }

  Value value(const QString& key) const;
  // Registered defaults overlaid with the persistent values.
  Value::Dictionary effectiveValues() const;
  Value::Dictionary persistentValues() const;

  // A null value removes the key.
  void set(const QString& key, const Value& value);
  void registerDefaults(const Value::Dictionary& defaults);
  // Replaces every persistent value (an empty dictionary removes them all), whatever
  // other processes wrote meanwhile.
  bool replacePersistentValues(const Value::Dictionary& values);
  // Writes what is not on disk yet, then takes in changes other processes made.
  // False when a write failed.
  bool synchronize();
  // Takes in the file when another process has replaced it (the watcher calls this).
  void reloadFromDisk();

  [[nodiscard]] ObservationToken observe(const QString& key, Handler handler);
  [[nodiscard]] ObservationToken observeAll(BatchHandler handler);

private:
  struct Observer {
    QString key;
    Handler handler;    // one key
    BatchHandler batch; // every key, when set
  };
  using Changes = std::vector<KeyValueChange>;

  Value effectiveLocked(const QString& key, const Value::Dictionary& persistent) const;
  // Lays this process's pending keys over `disk` and makes it the persistent values,
  // recording each effective change of the other keys.
  void mergeLocked(const Value::Dictionary& disk, Changes& changes);
  // Writes the pending changes under the file lock; false when they stay pending.
  bool flushLocked(Changes& changes);
  void notify(const Changes& changes);

  const QString name_;
  const DefaultsFile file_;
  mutable std::mutex mutex_;
  Value::Dictionary persistent_;
  Value::Dictionary registered_;
  QSet<QString> pending_;           // keys written here and not yet on disk
  bool replacePending_ = false;     // the whole domain was replaced and is not yet on disk
  std::optional<QByteArray> known_; // the file version persistent_ holds; none: unknown
  ObserverList<Observer> observers_;
};

} // namespace basis::detail
