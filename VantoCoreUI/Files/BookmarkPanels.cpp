#include "VantoCoreUI/Files/BookmarkPanels.h"

#include "Fundex/String/StringConversions.h"
#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Utilities/ApplicationInformation.h"
#include "basis/bundle/Bundle.h"
#include "ui/application/Application.h"
#include "ui/panels/OpenPanel.h"
#include "ui/restoration/RestorationCoder.h"

#include <QDir>
#include <QFileInfo>

namespace zentact {

namespace {

QString standardized(const QString& path) {
  if (path.isEmpty()) return path;
  QString expanded = path;
  if (path == u"~" || path.startsWith(u"~/")) expanded = QDir::homePath() + path.mid(1);
  return QDir::cleanPath(expanded);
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

} // namespace

void BookmarkPanels::install() {
  BookmarkUtilities::setInterface(std::make_shared<BookmarkPanels>());
}

std::optional<basis::Url> BookmarkPanels::askUserForSecureFileURLToPath(const QString& path) {
  const QString requested = standardized(path);
  const QFileInfo info(requested);
  const bool exists = info.exists();
  // A missing item is created in its folder.
  const QString working =
      exists ? requested : standardized(strings::deletingLastPathComponent(requested));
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
        exists
            ? withArguments(
                  localized("%@ cannot access this information without your permission.\n"
                            "\"Read-only\" access is required to the folder \"%@\" where this "
                            "information resides.\n\nPlease click the Allow button to proceed."),
                  {app, strings::lastPathComponent(folder)})
            : withArguments(
                  localized("%@ requires permission to create \"%@\" in the folder \"%@\".\n"
                            "Please click the Allow button."),
                  {app, strings::lastPathComponent(requested), strings::lastPathComponent(folder)});
  } else {
    logDetailed([&] { return u"[Bookmark] askUsedForSecurePath, is file: "_qs + path; });
    title = withArguments(localized("%@: File Access Required"), {app});
    folder = strings::deletingLastPathComponent(working);
    message = withArguments(localized("%@ requires permission to access \"%@\".\n"
                                      "Please select the file below and click the Allow button."),
                            {app, strings::lastPathComponent(requested)});
  }
  if (folder.isEmpty()) {
    logDetailed([&] {
      return u"[Bookmark] askUsedForSecurePath, ignoring, invalid empty folder path: "_qs + path;
    });
    return std::nullopt;
  }

  BookmarkPanelDelegate delegate;
  delegate.path = working;
  const auto foundDifferent = [&](const std::optional<basis::Url>& url) {
    logDetailed([&] {
      return u"[Bookmark] askUsedForSecurePath, found different for path: "_qs + path + u" -> "_qs +
             (url ? url->absoluteString() : u"(null)"_qs);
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
    panel.setNameFieldStringValue(strings::lastPathComponent(requested));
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

void BookmarkPanels::restorableStateChanged() {
  ui::invalidateRestorableState();
}

void BookmarkPanels::willEncodeRestorableState(ui::RestorationEncoder& coder) {
  const QList<basis::Url> urls = BookmarkUtilities::resolvableNormalBookmarkURLs();
  if (!urls.isEmpty()) coder.encodeUrls(BookmarkUtilities::kNormalBookmarksKey, urls);
}

void BookmarkPanels::didDecodeRestorableState(ui::RestorationDecoder& coder) {
  if (!coder.containsValue(BookmarkUtilities::kNormalBookmarksKey)) return;
  try {
    coder.decodeUrls(BookmarkUtilities::kNormalBookmarksKey);
  } catch (const basis::ArchiveException& failure) {
    logDetailed(
        [&] { return u"[Bookmark] restorable bookmarks unreadable: "_qs + failure.message(); });
  }
}

bool BookmarkPanelDelegate::panelShouldEnableUrl(const basis::Url& url) const {
  return url.isFileUrl() && url.path().compare(path, Qt::CaseInsensitive) == 0;
}

} // namespace zentact
