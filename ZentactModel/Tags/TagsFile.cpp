#include "TagsFile.h"

#include "TagManager.h"

#include "basis/values/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zentact::tagsfile {

namespace {

bool coordinate(const QString& path, int operation, const std::function<void()>& accessor) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) return false;
  const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
  const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return false;
    }
  }
  accessor();
  ::close(fd); // closing the descriptor releases the lock
  return true;
}

} // namespace

std::optional<TagHistory> read(const QString& path) {
  QFile file(path);
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  basis::Value root;
  try {
    root = basis::readPropertyList(bytes);
  } catch (const basis::Exception&) {
    return std::nullopt;
  }
  const auto* dictionary = root.dictionaryIf();
  if (!dictionary) return std::nullopt;
  TagHistory history;
  for (auto it = dictionary->cbegin(); it != dictionary->cend(); ++it)
    if (const auto* record = it.value().dictionaryIf()) history.insert(it.key(), *record);
  return history;
}

basis::Value::Dictionary serialize(const TagHistory& history) {
  basis::Value::Dictionary out;
  for (auto it = history.cbegin(); it != history.cend(); ++it) out.insert(it.key(), it.value());
  return out;
}

bool write(const TagHistory& history, const QString& path) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QByteArray bytes;
  try {
    bytes = basis::writePropertyList(basis::Value(serialize(history)),
                                     basis::PropertyListFormat::Binary);
  } catch (const basis::Exception&) {
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool coordinateReading(const QString& path, const std::function<void()>& accessor) {
  return coordinate(path, LOCK_SH, accessor);
}

bool coordinateWriting(const QString& path, const std::function<void()>& accessor) {
  return coordinate(path, LOCK_EX, accessor);
}

TagHistory merged(const TagHistory& base, const TagHistory& local, const TagHistory& disk) {
  TagHistory result = disk;
  for (auto it = base.cbegin(); it != base.cend(); ++it)
    if (!local.contains(it.key())) result.remove(it.key());
  for (auto it = local.cbegin(); it != local.cend(); ++it) {
    const QString& name = it.key();
    const TagRecord& mine = it.value();
    const auto theirs = result.constFind(name);
    if (!base.contains(name)) {
      if (theirs == result.cend() ||
          TagManager::lastModifiedValue(mine) >= TagManager::lastModifiedValue(*theirs))
        result.insert(name, mine);
    } else if (mine != base.value(name)) {
      if (theirs == result.cend() ||
          !(TagManager::lastModifiedValue(*theirs) > TagManager::lastModifiedValue(mine)))
        result.insert(name, mine);
    }
  }
  return result;
}

} // namespace zentact::tagsfile
