#include "basis/defaults/DefaultsFile.h"

#include "basis/values/PropertyList.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <cerrno>

namespace basis::detail {

namespace {
bool writeAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}
} // namespace

DefaultsFile::DefaultsFile(QString path, PropertyListFormat format)
    : path_(std::move(path)), format_(format) {}

DefaultsFile::Contents DefaultsFile::read() const {
  Contents contents;
  const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    contents.readable = (errno == ENOENT);
    return contents;
  }
  QByteArray& bytes = contents.bytes;
  bool ok = true;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buffer, n);
  }
  ::close(fd);
  if (ok && bytes.isEmpty()) return contents; // an empty file holds no preferences
  Value decoded;
  if (ok) {
    try {
      decoded = readPropertyList(bytes);
    } catch (const PropertyListException&) {}
  }
  if (!decoded.isDictionary()) {
    contents.readable = false;
    return contents;
  }
  contents.values = *decoded.dictionaryIf();
  return contents;
}

DefaultsFile::Lock::~Lock() {
  if (fd_ >= 0) ::close(fd_); // closing the descriptor releases the flock
}

DefaultsFile::Lock DefaultsFile::lock() const {
  const QByteArray lockPath = QFile::encodeName(path_ + QStringLiteral(".lock"));
  const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Lock(-1);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return Lock(-1);
    }
  }
  return Lock(fd);
}

std::optional<QByteArray> DefaultsFile::write(const Value::Dictionary& values) const {
  QByteArray bytes;
  try {
    bytes = writePropertyList(Value(values), format_);
  } catch (const PropertyListException&) {
    return std::nullopt; // callers check values before they take them in
  }
  QByteArray tempPath = QFile::encodeName(path_ + QStringLiteral(".XXXXXX"));
  const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // fsync before rename: after a crash the name points at the old file or the
  // complete new one, never at an empty one.
  const bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(tempPath.constData(), QFile::encodeName(path_).constData()) != 0) {
    ::unlink(tempPath.constData());
    return std::nullopt;
  }
  return bytes;
}

} // namespace basis::detail
