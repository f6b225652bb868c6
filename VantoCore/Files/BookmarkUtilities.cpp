#include "VantoCore/Files/BookmarkUtilities.h"

#include "Fundex/String/StringConversions.h"
#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Utilities/ApplicationInformation.h"
#include "basis/bundle/Bundle.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/values/PropertyList.h"
#include "ui/application/Application.h"
#include "ui/panels/OpenPanel.h"
#include "ui/restoration/RestorationCoder.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <dirent.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>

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

QMutex expandedLock;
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

QString standardized(const QString& path) {
  return path.isEmpty() ? path : QDir::cleanPath(expandingTilde(path));
}

// "/a/b" -> "/a", "/a" -> "/", "a" -> "".
QString deletingLastPathComponent(const QString& path) {
  QString trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith(u'/')) trimmed.chop(1);
  const auto slash = trimmed.lastIndexOf(u'/');
  if (slash < 0) return {};
  return slash == 0 ? u"/"_qs : trimmed.left(slash);
}

QString lastPathComponent(const QString& path) {
  QString trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith(u'/')) trimmed.chop(1);
  return trimmed == u"/" ? trimmed : trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

// The pattern with each "%@" replaced by the next argument, in one pass (an argument
// holding "%@" stays as it is).
QString withArguments(const QString& pattern, const QStringList& arguments) {
  QString text;
  qsizetype next = 0;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u'@' &&
        next < arguments.size()) {
      text += arguments[next++];
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

QString localized(const char* english) {
  return strings::localized(QString::fromUtf8(english));
}

// An agent application has no window of its own in front: its panel would open behind
// the application the user works in.
void activateIfAgent() {
  if (!basis::Bundle::main().objectForInfoDictionaryKey(u"LSUIElement"_qs).isNull())
    ui::activateApplication();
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
  if (added) ui::invalidateRestorableState();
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
  if (url) addSecureBookmark(url, path, nullptr);
  return url;
}

std::optional<basis::Url> BookmarkUtilities::askUserForSecureFileURLToPath(const QString& path) {
  const QString requested = standardized(path);
  const QFileInfo info(requested);
  const bool exists = info.exists();
  // A missing item is created in its folder.
  const QString working = exists ? requested : standardized(deletingLastPathComponent(requested));
  const bool isDirectory = exists ? info.isDir() : true;
  // Each missing folder gets its own question, the outermost first.
  if (!QFileInfo::exists(working) && working.size() > 1 && !askUserForSecureFileURLToPath(working))
    return std::nullopt;

  const QString app = appName();
  QString title, message, folder;
  if (isDirectory) {
    logDetailed([&] { return u"[Bookmark] askUsedForSecurePath, is directory: "_qs + path; });
    title = withArguments(localized("%@: Folder Access Required"), {app});
    folder = working;
    message =
        exists ? withArguments(
                     localized("%@ cannot access this information without your permission.\n"
                               "\"Read-only\" access is required to the folder \"%@\" where this "
                               "information resides.\n\nPlease click the Allow button to proceed."),
                     {app, lastPathComponent(folder)})
               : withArguments(
                     localized("%@ requires permission to create \"%@\" in the folder \"%@\".\n"
                               "Please click the Allow button."),
                     {app, lastPathComponent(requested), lastPathComponent(folder)});
  } else {
    logDetailed([&] { return u"[Bookmark] askUsedForSecurePath, is file: "_qs + path; });
    title = withArguments(localized("%@: File Access Required"), {app});
    folder = deletingLastPathComponent(working);
    message = withArguments(localized("%@ requires permission to access \"%@\".\n"
                                      "Please select the file below and click the Allow button."),
                            {app, lastPathComponent(requested)});
  }
  if (folder.isEmpty()) {
    logDetailed([&] {
      return u"[Bookmark] askUsedForSecurePath, ignoring, invalid empty folder path: "_qs + path;
    });
    return std::nullopt;
  }

  BookmarkUtilities delegate;
  delegate.path = working;
  const auto foundDifferent = [&](const std::optional<basis::Url>& url) {
    logDetailed([&] {
      return u"[Bookmark] askUsedForSecurePath, found different for path: "_qs + path + u" -> "_qs +
             describe(url);
    });
  };
  try {
    if (exists) {
      ui::OpenPanel panel;
      panel.setTitle(title);
      panel.setMessage(message);
      panel.setPrompt(localized("Allow"));
      panel.setAllowsMultipleSelection(false);
      panel.setShowsHiddenFiles(false);
      panel.setDirectoryUrl(basis::Url::fromFilePath(folder, true));
      panel.setCanChooseDirectories(isDirectory);
      panel.setCanChooseFiles(!isDirectory);
      if (!isDirectory) panel.setAllowedFileExtensions({QFileInfo(requested).suffix()});
      panel.setDelegate(&delegate);
      activateIfAgent();
      if (panel.runModal() != ui::kModalResponseOK) return std::nullopt;
      foundDifferent(panel.url());
      return panel.url();
    }
    ui::SavePanel panel;
    panel.setTitle(title);
    panel.setMessage(message);
    panel.setPrompt(localized("Allow"));
    panel.setShowsHiddenFiles(false);
    panel.setDirectoryUrl(basis::Url::fromFilePath(folder, true));
    panel.setNameFieldStringValue(lastPathComponent(requested));
    panel.setDelegate(&delegate);
    activateIfAgent();
    if (panel.runModal() != ui::kModalResponseOK) return std::nullopt;
    const auto chosen = panel.url();
    if (chosen && standardized(chosen->filePath()) == requested) {
      QDir().mkpath(requested);
      if (!QFileInfo(requested).isDir()) return std::nullopt;
      return chosen;
    }
    foundDifferent(chosen);
    return chosen;
  } catch (const basis::Exception& failure) {
    logInfo([&] { return u"askUserForSecureFileURLToPath error: "_qs + failure.message(); });
    return std::nullopt;
  }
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

void BookmarkUtilities::willEncodeRestorableState(ui::RestorationEncoder& coder) {
  QList<basis::Url> urls;
  for (const auto& value : entries(kNormalBookmarksKey)) {
    const auto data = value.toData();
    if (const auto url = data ? resolve(*data).usable() : std::nullopt) urls.append(*url);
  }
  if (!urls.isEmpty()) coder.encodeUrls(kNormalBookmarksKey, urls);
}

void BookmarkUtilities::didDecodeRestorableState(ui::RestorationDecoder& coder) {
  if (!coder.containsValue(kNormalBookmarksKey)) return;
  try {
    coder.decodeUrls(kNormalBookmarksKey);
  } catch (const basis::ArchiveException& failure) {
    logDetailed(
        [&] { return u"[Bookmark] restorable bookmarks unreadable: "_qs + failure.message(); });
  }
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
  QMutexLocker locker(&expandedLock);
  expandedPaths().insert(expandedKey(url.path()));
}

void BookmarkUtilities::clearExpandedURLWithPath(const QString& path) {
  QMutexLocker locker(&expandedLock);
  expandedPaths().remove(expandedKey(path));
}

bool BookmarkUtilities::isURLExpandedFromSecureBookmark(const basis::Url& url) {
  QMutexLocker locker(&expandedLock);
  return expandedPaths().contains(expandedKey(url.path()));
}

bool BookmarkUtilities::startAccessingSecureFileURL(const basis::Url& url) {
  if (!isURLExpandedFromSecureBookmark(url)) return true;
  return QFileInfo::exists(url.filePath());
}

// Nothing was taken when access started, so nothing is released.
void BookmarkUtilities::stopAccessingSecureFileURL(const basis::Url&) {}

bool BookmarkUtilities::panelShouldEnableUrl(const basis::Url& url) const {
  return url.isFileUrl() && url.path().compare(path, Qt::CaseInsensitive) == 0;
}

} // namespace zentact
