#pragma once
// Internal to UserDefaults: the file of one preferences domain, an XML property list
// whose top level is a dictionary.
//
// Several processes share a domain file. Writers take an exclusive flock on a lock
// file beside it ("<file>.lock"; the data file itself cannot carry the lock because
// every write replaces its inode), read the current file, merge, and replace the file
// atomically: a temporary file in the same folder, flushed to disk, renamed over the
// old one. Readers never see a half-written file and need no lock.
//
// Thread-safety: the object is immutable; its functions may run on any thread. Two
// threads of one process that both take lock() exclude each other like two processes.

#include "basis/values/PropertyList.h"
#include "basis/values/Value.h"

#include <QString>
#include <optional>

namespace basis::detail {

class DefaultsFile {
public:
  // Preference files are XML; the cloud store's file is binary, whose dates keep their
  // fractions of a second (its change stamps are compared at that precision).
  explicit DefaultsFile(QString path, PropertyListFormat format = PropertyListFormat::Xml);
  const QString& path() const { return path_; }

  struct Contents {
    Value::Dictionary values;
    // The file's bytes: what tells one version from another. Inode, size and
    // modification time do not: a replaced file may reuse a freed inode within the
    // same timestamp tick.
    QByteArray bytes;
    // False when the file exists but is not a property-list dictionary (or cannot be
    // read); values is then empty and must not replace what the caller knows.
    bool readable = true;
  };
  // A missing file reads as an empty, readable dictionary with no bytes.
  Contents read() const;

  // The cross-process write lock, held while the object lives.
  class Lock {
  public:
    explicit Lock(int fd) : fd_(fd) {}
    Lock(Lock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock();
    bool held() const { return fd_ >= 0; }

  private:
    int fd_;
  };
  // Blocks until the lock is free; held() is false when the lock file cannot be made.
  Lock lock() const;

  // Replaces the file with the dictionary (mode 0600). Returns the bytes written, or
  // none when it could not be written (the old file is then untouched).
  std::optional<QByteArray> write(const Value::Dictionary& values) const;

private:
  QString path_;
  PropertyListFormat format_;
};

} // namespace basis::detail
