#pragma once
// File bookmarks kept in the standard user defaults ("secureBookmarks" and
// "normalBookmarks", dictionaries from a path to bookmark data), so that files and
// folders chosen once are found again across launches, and the set of paths resolved
// from security-scoped bookmarks whose access is started and stopped around use.
// Bookmark data records the file's path and identity (device and inode): a bookmark whose
// file was replaced or removed is stale and is dropped on lookup. Class-level; any
// thread (the expanded set is guarded by a lock; the defaults have their own).

#include <QByteArray>
#include <QString>

#include <optional>

namespace zentact {

class BookmarkUtilities {
public:
  static inline const QString kSecureBookmarksKey = QStringLiteral("secureBookmarks");
  static inline const QString kNormalBookmarksKey = QStringLiteral("normalBookmarks");

  // Stores a bookmark for the existing file under its path and, when not empty, the
  // alternate key; false when the file cannot be bookmarked.
  static bool addBookmark(const QString& path, const QString& alternateKey, const QString& key);
  // The path the bookmark stored under path resolves to (a directory is also found under
  // its path with a trailing "/"); none, and the entry removed, when it is stale.
  static std::optional<QString> getBookmark(const QString& path, const QString& key);
  static void removeBookmark(const QString& path, const QString& key);
  // Drops entries of the key whose key is no existing file.
  static void cleanBookmarks(const QString& key);

  // Bookmark data for passing a file to another process, and back; none when stale.
  static std::optional<QByteArray> transportData(const QString& path);
  static std::optional<QString> pathFromTransportData(const QByteArray& data);

  static bool isExpandedFromSecureBookmark(const QString& path);
  static void clearExpanded(const QString& path);
  // True for paths not resolved from a security-scoped bookmark; else whether the file
  // is still reachable.
  static bool startAccessing(const QString& path);
  // Balances startAccessing; file access here holds nothing that must be released.
  static void stopAccessing(const QString& path);
};

} // namespace zentact
