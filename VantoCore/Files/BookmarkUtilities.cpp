#include "VantoCore/Files/BookmarkUtilities.h"

#include "VantoCore/Logging/Logging.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/values/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <sys/stat.h>

namespace zentact {

namespace {

QMutex expandedLock;
QSet<QString>& expandedPaths() {
  static QSet<QString> paths;
  return paths;
}

std::optional<basis::Value::Dictionary> identity(const QString& path) {
  struct stat info {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return basis::Value::Dictionary{{QStringLiteral("path"), QFileInfo(path).absoluteFilePath()},
                                  {QStringLiteral("device"), static_cast<long long>(info.st_dev)},
                                  {QStringLiteral("inode"), static_cast<long long>(info.st_ino)}};
}

std::optional<QByteArray> bookmarkData(const QString& path) {
  const auto found = identity(path);
  if (!found) return std::nullopt;
  return basis::writePropertyList(*found, basis::PropertyListFormat::Binary);
}

// The path the data names while that file is still the same one.
std::optional<QString> resolve(const QByteArray& data) {
  basis::Value recorded;
  try {
    recorded = basis::readPropertyList(data);
  } catch (...) {
    return std::nullopt;
  }
  const auto path = recorded["path"].toString();
  if (!path) return std::nullopt;
  const auto now = identity(*path);
  if (!now || basis::Value(*now) != recorded) return std::nullopt;
  return *path;
}

basis::Value::Dictionary entries(const QString& key) {
  return basis::UserDefaults::standard()->dictionaryForKey(key).value_or(basis::Value::Dictionary{});
}

} // namespace

bool BookmarkUtilities::addBookmark(const QString& path, const QString& alternateKey, const QString& key) {
  const auto data = bookmarkData(path);
  if (!data) {
    logDetailed([&] { return u"[Bookmark] addBookmarkForFileURL failed: no such file, for url: "_qs + path; });
    return false;
  }
  logDetailed([&] { return u"[Bookmark] addBookmarkForFileURL added: "_qs + path; });
  auto stored = entries(key);
  stored.insert(path, *data);
  if (!alternateKey.isEmpty()) stored.insert(alternateKey, *data);
  basis::UserDefaults::standard()->set(key, stored);
  return true;
}

std::optional<QString> BookmarkUtilities::getBookmark(const QString& path, const QString& key) {
  const auto stored = entries(key);
  QString found = path;
  if (!stored.contains(found) && QFileInfo(path).isDir() && stored.contains(path + u'/')) {
    found = path + u'/';
    logDetailed([&] { return u"[Bookmark] Secure bookmark found with a trailing slash: "_qs + found; });
  }
  if (!stored.contains(found)) return std::nullopt;
  const auto data = stored.value(found).toData();
  const auto resolved = data ? resolve(*data) : std::nullopt;
  if (!resolved) {
    removeBookmark(found, key);
    return std::nullopt;
  }
  if (key == kSecureBookmarksKey) {
    QMutexLocker locker(&expandedLock);
    expandedPaths().insert(*resolved);
  }
  return resolved;
}

void BookmarkUtilities::removeBookmark(const QString& path, const QString& key) {
  auto stored = entries(key);
  stored.remove(path);
  basis::UserDefaults::standard()->set(key, stored);
  clearExpanded(path);
}

void BookmarkUtilities::cleanBookmarks(const QString& key) {
  auto stored = entries(key);
  QStringList gone;
  for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
    if (!QFileInfo::exists(it.key())) gone << it.key();
  }
  if (gone.isEmpty()) return;
  for (const auto& path : gone) {
    clearExpanded(path);
    stored.remove(path);
  }
  basis::UserDefaults::standard()->set(key, stored);
}

std::optional<QByteArray> BookmarkUtilities::transportData(const QString& path) { return bookmarkData(path); }

std::optional<QString> BookmarkUtilities::pathFromTransportData(const QByteArray& data) {
  const auto path = resolve(data);
  if (!path) logDetailed("[Bookmark] secure file from transport data failed: stale or unreadable");
  return path;
}

bool BookmarkUtilities::isExpandedFromSecureBookmark(const QString& path) {
  QMutexLocker locker(&expandedLock);
  return expandedPaths().contains(path);
}

void BookmarkUtilities::clearExpanded(const QString& path) {
  QMutexLocker locker(&expandedLock);
  expandedPaths().remove(path);
}

bool BookmarkUtilities::startAccessing(const QString& path) {
  if (!isExpandedFromSecureBookmark(path)) return true;
  return QFileInfo::exists(path);
}

void BookmarkUtilities::stopAccessing(const QString&) {}

} // namespace zentact
