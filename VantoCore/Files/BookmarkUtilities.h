#pragma once
// BookmarkUtilities: file bookmarks kept in the standard user defaults, so that files and
// folders the user chose once are found again across launches; asking the user for a
// file or folder when no bookmark exists yet; and the set of paths resolved from
// security-scoped bookmarks, whose access is started and stopped around use.
//
// Asking the user needs a display: the interface half (VantoCoreUI's BookmarkPanels)
// binds an Interface at launch that shows the panels and keeps the restorable state.
// Without one (the command line, the mail extension) asking answers none.
//
// Defaults: "secureBookmarks" (security-scoped) and "normalBookmarks" (plain), each a
// dictionary from a key to bookmark data. The key is the file's path; the same data may
// also stand under an alternate key (the path as a caller wrote it); a folder may be
// stored under its path with a trailing "/".
//
// What a bookmark is here: no sandbox stands between this application and the user's
// files, so every file it can reach is open to it. Bookmark data records the file's path
// and identity (device and inode); it resolves while that same file is still at that
// path, and is stale once the file was replaced. Creating one fails when the file cannot
// be reached. The two kinds differ only in their dictionary and in that resolving a
// security-scoped one enters the path in the expanded set. Starting access to such a URL
// checks that the file is still reachable; stopping it releases nothing, as nothing was
// taken. There are no file packages here: every folder is a folder.
//
// Texts the user reads are looked up in the main bundle's localisations with the English
// text as key. Log lines start with "[Bookmark] ".
//
// Threads: class-level operations, any thread, except that asking the user (and so
// secureFileURLFromPath with its flag set) shows a modal panel and must run on the main
// thread; elsewhere, and in a process without an application object, no panel can be
// shown and asking answers none. The expanded set and the bound interface are guarded by
// a lock; the defaults are read and written without one of their own.

#include "basis/core/Error.h"
#include "basis/url/Url.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zentact {

class BookmarkUtilities {
public:
  // What the bookmarks need of the interface.
  class Interface {
  public:
    virtual ~Interface() = default;
    // Shows the panels for the path (see askUserForSecureFileURLToPath).
    virtual std::optional<basis::Url> askUserForSecureFileURLToPath(const QString& path) = 0;
    // A plain bookmark was added: the restorable state that carries them changed.
    virtual void restorableStateChanged() = 0;
  };
  // Binds the interface (none unbinds it); the application does so at launch.
  static void setInterface(std::shared_ptr<Interface> interface);

  static inline const QString kSecureBookmarksKey = QStringLiteral("secureBookmarks");
  static inline const QString kNormalBookmarksKey = QStringLiteral("normalBookmarks");

  // The platform's URL bookmark option bits.
  enum BookmarkOption : unsigned {
    kCreationNone = 0,
    kResolutionWithoutUI = 256,
    kCreationMinimalBookmark = 512,
    kResolutionWithSecurityScope = 1024,
    kCreationWithSecurityScope = 2048,
  };

  // A usable URL for the path (a leading "~" expanded): from a security-scoped
  // bookmark, else a plain one; else, with the flag set, for an existing path, the path
  // itself when it is a folder that can be listed, or what the user grants through a
  // panel (then bookmarked, with `path` as alternate key). None otherwise.
  static std::optional<basis::Url> secureFileURLFromPath(const QString& path,
                                                         bool createIfNecessaryIfFileExists);
  // True for URLs that did not come from a security-scoped bookmark; else whether the
  // file is still reachable.
  static bool startAccessingSecureFileURL(const basis::Url& url);
  // Balances startAccessingSecureFileURL on the same URL.
  static void stopAccessingSecureFileURL(const basis::Url& url);
  // A security-scoped bookmark when preferred and possible, else a plain one.
  static bool saveSecureFileURL(const std::optional<basis::Url>& url, bool preferAppScoped);
  // Removes the path's entries of both kinds.
  static void removeSecureFileURLWithPath(const QString& path);
  // Drops the entries of both kinds whose key is no existing file.
  static void cleanSecureFileURLs();

  // The URLs of the plain bookmarks that still resolve, for the restorable state.
  static QList<basis::Url> resolvableNormalBookmarkURLs();

  // Bookmark data (no options) for passing a file on; none when it cannot be made.
  static std::optional<QByteArray> transportDataForSecureFileURL(const basis::Url& url);
  // None for no data, a stale bookmark or one that does not resolve.
  static std::optional<basis::Url> secureFileURLFromTransportData(
      const std::optional<QByteArray>& data);

  // The resolved URL of one kind, see getFileURLFromBookmarkPath.
  static std::optional<basis::Url> getSecureBookmark(const QString& path);
  static std::optional<basis::Url> getNormalBookmark(const QString& path);
  [[nodiscard]] static bool addSecureBookmark(const std::optional<basis::Url>& url,
                                              const QString& alternateKey, basis::Error* error);
  // Also tells the interface that the restorable state changed.
  [[nodiscard]] static bool addNormalBookmark(const std::optional<basis::Url>& url,
                                              basis::Error* error);
  static void removeSecureBookmark(const QString& path);
  static void removeNormalBookmark(const QString& path);

  // Asks the user, through the bound interface's open panel for an existing item or save
  // panel for one to be created (each missing folder above it asked for first, outermost
  // first), and answers the URL granted; none when cancelled, when no panel can be
  // shown, or when no interface is bound.
  static std::optional<basis::Url> askUserForSecureFileURLToPath(const QString& path);

  // The expanded set: paths resolved from security-scoped bookmarks.
  static void noteURLExpandedFromSecureBookmark(const basis::Url& url);
  static void clearExpandedURLWithPath(const QString& path);
  static bool isURLExpandedFromSecureBookmark(const basis::Url& url);

  // Stores a bookmark under the URL's path and the alternate key (when not empty).
  // False, with the failure in `error` (may be null), when none can be made; true
  // without storing anything when the URL lies in the user's documents folder.
  [[nodiscard]] static bool addBookmarkForFileURL(const std::optional<basis::Url>& url,
                                                  const QString& alternateKey, unsigned options,
                                                  const QString& key, basis::Error* error);
  static void removeBookmarkWithPath(const QString& path, const QString& key);
  // The URL the entry for the path resolves to. A path without entry gains a
  // security-scoped bookmark when one can be made, and is then answered (as its plain
  // file URL when the key asked for holds no entry still). An entry that no longer
  // resolves is removed: none.
  static std::optional<basis::Url> getFileURLFromBookmarkPath(const QString& path, unsigned options,
                                                              const QString& key);
  static void cleanSecureFileURLsWithKey(const QString& key);
};

} // namespace zentact
