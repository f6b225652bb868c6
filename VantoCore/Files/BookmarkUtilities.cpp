#include "VantoCore/Files/BookmarkUtilities.h"

#include "VantoCore/Logging/Logging.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/values/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <dirent.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace zentact {

namespace {

const QString kCocoaErrorDomain = QStringLiteral("NSCocoaErrorDomain");
// The platform's file error codes that bookmark creation and resolution report.
constexpr long long kFileNoSuchFileError = 4;
constexpr long long kFileReadUnknownError = 256;
constexpr long long kFileReadNoPermissionError = 257;
constexpr long long kFileReadCorruptFileError = 259;
constexpr long long kFileReadNoSuchFileError = 260;
constexpr long long kFileReadUnsupportedSchemeError = 262;

std::mutex expandedLock;
QSet<QString>& expandedPaths() {
  static QSet<QString> paths;
  return paths;
}

// A folder is in the set once, whether it is named with a trailing "/" or not.
QString expandedKey(const QString& path) {
  return path.size() > 1 && path.endsWith(u'/') ? path.chopped(1) : path;
}

basis::Error fileError(long long code, const QString& path, const QString& description) {
  basis::Value::Dictionary info{{QString::fromLatin1(basis::kLocalizedDescriptionKey), description},
                                {QString::fromLatin1(basis::kFilePathErrorKey), path}};
  return basis::Error(kCocoaErrorDomain, code, basis::Value(info));
}

struct Made {
  std::optional<QByteArray> data;
  basis::Error error;
};

// Bookmark data: the file's path and identity while it can be reached.
Made bookmarkData(const basis::Url& url) {
  if (!url.isFileUrl())
    return {std::nullopt,
            fileError(kFileReadUnsupportedSchemeError, url.absoluteString(), u"Not a file URL"_qs)};
  const QString path = url.filePath();
  struct stat info {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) {
    const int failure = path.isEmpty() ? ENOENT : errno;
    const long long code = failure == ENOENT || failure == ENOTDIR ? kFileReadNoSuchFileError
                           : failure == EACCES || failure == EPERM ? kFileReadNoPermissionError
                                                                   : kFileReadUnknownError;
    return {std::nullopt, fileError(code, path, QString::fromLocal8Bit(std::strerror(failure)))};
  }
  const basis::Value::Dictionary identity{{u"path"_qs, QFileInfo(path).absoluteFilePath()},
                                          {u"device"_qs, static_cast<long long>(info.st_dev)},
                                          {u"inode"_qs, static_cast<long long>(info.st_ino)}};
  return {basis::writePropertyList(identity, basis::PropertyListFormat::Binary), {}};
}

struct Resolution {
  std::optional<basis::Url> url;
  bool stale = false; // the path now holds another file
  std::optional<basis::Error> error;

  std::optional<basis::Url> usable() const { return stale || error ? std::nullopt : url; }
};

Resolution resolve(const QByteArray& data) {
  basis::Value recorded;
  try {
    recorded = basis::readPropertyList(data);
  } catch (const basis::Exception&) {
    return {std::nullopt, false,
            fileError(kFileReadCorruptFileError, {}, u"The bookmark data is damaged"_qs)};
  }
  const auto path = recorded["path"].toString();
  if (!path)
    return {std::nullopt, false,
            fileError(kFileReadCorruptFileError, {}, u"The bookmark data is damaged"_qs)};
  struct stat info {};
  if (::stat(QFile::encodeName(*path).constData(), &info) != 0)
    return {std::nullopt, false,
            fileError(kFileNoSuchFileError, *path, QString::fromLocal8Bit(std::strerror(errno)))};
  const bool same = recorded["device"] == basis::Value(static_cast<long long>(info.st_dev)) &&
                    recorded["inode"] == basis::Value(static_cast<long long>(info.st_ino));
  return {basis::Url::fromFilePath(*path, S_ISDIR(info.st_mode)), !same, std::nullopt};
}

basis::Value::Dictionary entries(const QString& key) {
  return basis::UserDefaults::standard()->dictionaryForKey(key).value_or(
      basis::Value::Dictionary{});
}

void store(const QString& key, const basis::Value::Dictionary& stored) {
  const auto defaults = basis::UserDefaults::standard();
  defaults->set(key, stored);
  defaults->synchronize();
}

QString describe(const std::optional<basis::Url>& url) {
  return url ? url->absoluteString() : u"(null)"_qs;
}

// Where the user keeps documents; files in it need no bookmark of their own.
QString documentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString expandingTilde(const QString& path) {
  if (path == u"~") return QDir::homePath();
  if (path.startsWith(u"~/")) return QDir::homePath() + path.mid(1);
  return path;
}

std::mutex interfaceLock;
std::shared_ptr<BookmarkUtilities::Interface>& boundInterface() {
  static std::shared_ptr<BookmarkUtilities::Interface> bound;
  return bound;
}

std::shared_ptr<BookmarkUtilities::Interface> currentInterface() {
  std::lock_guard<std::mutex> locker(interfaceLock);
  return boundInterface();
}

bool canList(const QString& folder) {
  DIR* listing = ::opendir(QFile::encodeName(folder).constData());
  if (!listing) return false;
  ::closedir(listing);
  return true;
}

} // namespace

bool BookmarkUtilities::addBookmarkForFileURL(const std::optional<basis::Url>& url,
                                              const QString& alternateKey,
                                              [[maybe_unused]] unsigned options, const QString& key,
                                              basis::Error* error) {
  // The creation options change nothing in the data here: with no sandbox, a
  // security-scoped bookmark carries no access that a plain one lacks.
  if (!url) return false;
  Made made = bookmarkData(*url);
  // A read that failed for no known reason (an interrupted or busy file system) may
  // pass the second time.
  if (!made.data && made.error.code() == kFileReadUnknownError) made = bookmarkData(*url);
  if (!made.data) {
    const QString documents = documentsFolder();
    if (!documents.isEmpty() && url->filePath().contains(documents)) {
      logDetailed([&] {
        return u"[Bookmark] addBookmarkForFileURL failed, but this is our contianer, should not be needed: "_qs +
               made.error.localizedDescription() + u", for url: "_qs + describe(url);
      });
      return true;
    }
    logDetailed([&] {
      return u"[Bookmark] addBookmarkForFileURL failed: "_qs + made.error.localizedDescription() +
             u", for url: "_qs + describe(url);
    });
    if (error) *error = basis::Error(made.error.domain(), made.error.code(), made.error.userInfo());
    return false;
  }
  logDetailed([&] { return u"[Bookmark] addBookmarkForFileURL added: "_qs + describe(url); });
  auto stored = entries(key);
  stored.insert(url->path(), *made.data);
  if (!alternateKey.isEmpty()) stored.insert(alternateKey, *made.data);
  store(key, stored);
  return true;
}

bool BookmarkUtilities::addSecureBookmark(const std::optional<basis::Url>& url,
                                          const QString& alternateKey, basis::Error* error) {
  logDetailed([&] { return u"[Bookmark] Add secure bookmark: "_qs + describe(url); });
  return addBookmarkForFileURL(url, alternateKey, kCreationWithSecurityScope, kSecureBookmarksKey,
                               error);
}

bool BookmarkUtilities::addNormalBookmark(const std::optional<basis::Url>& url,
                                          basis::Error* error) {
  logDetailed([&] { return u"[Bookmark] Add normal bookmark: "_qs + describe(url); });
  const bool added =
      addBookmarkForFileURL(url, {}, kCreationMinimalBookmark, kNormalBookmarksKey, error);
  // Plain bookmarks travel with the restorable state.
  if (const auto bound = added ? currentInterface() : nullptr) bound->restorableStateChanged();
  return added;
}

std::optional<basis::Url> BookmarkUtilities::getFileURLFromBookmarkPath(const QString& path,
                                                                        unsigned options,
                                                                        const QString& key) {
  const auto stored = entries(key);
  QString found = path;
  if (!stored.contains(found) && QFileInfo(path).isDir() && stored.contains(path + u'/')) {
    found = path + u'/';
    logDetailed([&] {
      return u"[Bookmark] Secure bookmark found with a trailing slash: "_qs + path + u'/';
    });
  }
  std::optional<QByteArray> data;
  std::optional<basis::Url> fallback;
  if (stored.contains(found)) {
    data = stored.value(found).toData();
  } else {
    logDetailed([&] {
      return u"[Bookmark] Secure bookmark not found, checking if we need one: "_qs + path;
    });
    if (path.isEmpty()) return std::nullopt;
    // Whatever kind was asked for: a file this application can reach is bookmarked
    // security-scoped, as access to it exists already.
    if (!addSecureBookmark(basis::Url::fromFilePath(path), {}, nullptr)) return std::nullopt;
    logDetailed([&] { return u"[Bookmark] Got one for free: "_qs + path; });
    fallback = basis::Url::fromFilePath(path);
    data = entries(key).value(path).toData();
    if (!data) return fallback;
  }
  std::optional<basis::Url> url = data ? resolve(*data).usable() : std::nullopt;
  if (!url) url = fallback;
  if (url) {
    if (options & kResolutionWithSecurityScope) noteURLExpandedFromSecureBookmark(*url);
    return url;
  }
  // A stale bookmark is dropped, not renewed: the file it named is gone.
  removeBookmarkWithPath(found, key);
  return std::nullopt;
}

std::optional<basis::Url> BookmarkUtilities::getSecureBookmark(const QString& path) {
  return getFileURLFromBookmarkPath(path, kResolutionWithSecurityScope, kSecureBookmarksKey);
}

std::optional<basis::Url> BookmarkUtilities::getNormalBookmark(const QString& path) {
  return getFileURLFromBookmarkPath(path, kResolutionWithoutUI, kNormalBookmarksKey);
}

void BookmarkUtilities::removeBookmarkWithPath(const QString& path, const QString& key) {
  auto stored = entries(key);
  stored.remove(path);
  store(key, stored);
  clearExpandedURLWithPath(path);
}

void BookmarkUtilities::removeSecureBookmark(const QString& path) {
  logDetailed([&] { return u"[Bookmark] Remove secure bookmark: "_qs + path; });
  removeBookmarkWithPath(path, kSecureBookmarksKey);
}

void BookmarkUtilities::removeNormalBookmark(const QString& path) {
  logDetailed([&] { return u"[Bookmark] Remove normal bookmark: "_qs + path; });
  removeBookmarkWithPath(path, kNormalBookmarksKey);
}

void BookmarkUtilities::removeSecureFileURLWithPath(const QString& path) {
  removeSecureBookmark(path);
  removeNormalBookmark(path);
}

std::optional<basis::Url> BookmarkUtilities::secureFileURLFromPath(
    const QString& path, bool createIfNecessaryIfFileExists) {
  const QString expanded = expandingTilde(path);
  if (auto url = getSecureBookmark(expanded)) return url;
  if (auto url = getNormalBookmark(expanded)) {
    logDetailed([&] {
      return u"[Bookmark] Found normal bookmark: "_qs + expanded + u" -> "_qs + describe(url);
    });
    return url;
  }
  if (!createIfNecessaryIfFileExists) return std::nullopt;
  const QFileInfo info(expanded);
  if (!info.exists()) {
    logDetailed([&] {
      return u"[Bookmark] file not found at path: "_qs + path + u", extended: "_qs + expanded;
    });
    return std::nullopt;
  }
  if (info.isDir()) {
    // A folder that can be listed is open to this application already.
    if (canList(expanded)) {
      logDetailed([&] {
        return u"[Bookmark] found directory? 1, readable? "_qs +
               QString::number(info.isReadable() ? 1 : 0) + u", will ask permission: "_qs + path +
               u", extended: "_qs + expanded;
      });
      return basis::Url::fromFilePath(expanded, true);
    }
  } else {
    logDetailed([&] {
      return u"[Bookmark] file found? 1, found directory? 0, readable? "_qs +
             QString::number(info.isReadable() ? 1 : 0) + u", will ask permission: "_qs + path +
             u", extended: "_qs + expanded;
    });
  }
  const auto url = askUserForSecureFileURLToPath(expanded);
  // The grant answers even when no bookmark can be kept (the failure is logged there).
  if (url) (void)addSecureBookmark(url, path, nullptr);
  return url;
}

std::optional<basis::Url> BookmarkUtilities::askUserForSecureFileURLToPath(const QString& path) {
  const auto bound = currentInterface();
  if (!bound) {
    logDetailed([&] { return u"[Bookmark] no interface to ask the user for: "_qs + path; });
    return std::nullopt;
  }
  return bound->askUserForSecureFileURLToPath(path);
}

void BookmarkUtilities::setInterface(std::shared_ptr<Interface> interface) {
  std::lock_guard<std::mutex> locker(interfaceLock);
  boundInterface() = std::move(interface);
}

bool BookmarkUtilities::saveSecureFileURL(const std::optional<basis::Url>& url,
                                          bool preferAppScoped) {
  if (preferAppScoped && addSecureBookmark(url, {}, nullptr)) return true;
  return addNormalBookmark(url, nullptr);
}

void BookmarkUtilities::cleanSecureFileURLsWithKey(const QString& key) {
  auto stored = entries(key);
  QStringList gone;
  for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
    if (!QFileInfo::exists(it.key())) gone << it.key();
  }
  if (gone.isEmpty()) return;
  for (const auto& path : gone) {
    clearExpandedURLWithPath(path);
    stored.remove(path);
  }
  store(key, stored);
}

void BookmarkUtilities::cleanSecureFileURLs() {
  cleanSecureFileURLsWithKey(kSecureBookmarksKey);
  cleanSecureFileURLsWithKey(kNormalBookmarksKey);
}

QList<basis::Url> BookmarkUtilities::resolvableNormalBookmarkURLs() {
  QList<basis::Url> urls;
  for (const auto& value : entries(kNormalBookmarksKey)) {
    const auto data = value.toData();
    if (const auto url = data ? resolve(*data).usable() : std::nullopt) urls.append(*url);
  }
  return urls;
}

std::optional<QByteArray> BookmarkUtilities::transportDataForSecureFileURL(const basis::Url& url) {
  return bookmarkData(url).data;
}

std::optional<basis::Url> BookmarkUtilities::secureFileURLFromTransportData(
    const std::optional<QByteArray>& data) {
  if (!data) return std::nullopt;
  const Resolution resolution = resolve(*data);
  if (resolution.error)
    logDetailed([&] {
      return u"[Bookmark] secure file from transport data failed: "_qs +
             resolution.error->localizedDescription();
    });
  return resolution.usable();
}

void BookmarkUtilities::noteURLExpandedFromSecureBookmark(const basis::Url& url) {
  std::lock_guard<std::mutex> locker(expandedLock);
  expandedPaths().insert(expandedKey(url.path()));
}

void BookmarkUtilities::clearExpandedURLWithPath(const QString& path) {
  std::lock_guard<std::mutex> locker(expandedLock);
  expandedPaths().remove(expandedKey(path));
}

bool BookmarkUtilities::isURLExpandedFromSecureBookmark(const basis::Url& url) {
  std::lock_guard<std::mutex> locker(expandedLock);
  return expandedPaths().contains(expandedKey(url.path()));
}

bool BookmarkUtilities::startAccessingSecureFileURL(const basis::Url& url) {
  if (!isURLExpandedFromSecureBookmark(url)) return true;
  return QFileInfo::exists(url.filePath());
}

// Nothing was taken when access started, so nothing is released.
void BookmarkUtilities::stopAccessingSecureFileURL(const basis::Url&) {}

} // namespace zentact
