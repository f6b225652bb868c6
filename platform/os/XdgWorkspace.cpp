#include "os/XdgWorkspace.h"

#include "basis/time/Locale.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

namespace os {

namespace {

QString env(const char* name) {
  return QString::fromLocal8Bit(qgetenv(name));
}

QStringList envList(const char* name, const QStringList& fallback) {
  QStringList parts = env(name).split(u':', Qt::SkipEmptyParts);
  return parts.isEmpty() ? fallback : parts;
}

// The groups of a key file: group name -> ordered (key, value) pairs.
using KeyFile = QList<std::pair<QString, QList<std::pair<QString, QString>>>>;

KeyFile readKeyFile(const QString& path) {
  KeyFile groups;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return groups;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      groups.append({line.mid(1, line.size() - 2), {}});
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0 || groups.isEmpty()) continue;
    groups.last().second.append({line.first(equals).trimmed(), line.mid(equals + 1).trimmed()});
  }
  return groups;
}

std::optional<QString> valueIn(const KeyFile& file, const QString& group, const QString& key) {
  for (const auto& [name, entries] : file)
    if (name == group)
      for (const auto& [k, v] : entries)
        if (k == key) return v;
  return std::nullopt;
}

QStringList idList(const QString& value) {
  return value.split(u';', Qt::SkipEmptyParts);
}

// The string escapes of desktop-entry values.
QString unescapeValue(const QString& value) {
  QString out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == u'\\' && i + 1 < value.size()) {
      const QChar next = value[i + 1];
      const QChar replacement = next == u's'    ? QChar(u' ')
                                : next == u'n'  ? QChar(u'\n')
                                : next == u't'  ? QChar(u'\t')
                                : next == u'r'  ? QChar(u'\r')
                                : next == u'\\' ? QChar(u'\\')
                                                : QChar();
      if (replacement.isNull()) {
        out += value[i]; // not a string escape: the quoting rules of Exec read it
      } else {
        out += replacement;
        ++i;
      }
    } else {
      out += value[i];
    }
  }
  return out;
}

QString mimeTypeFor(const basis::Url& url) {
  return QStringLiteral("x-scheme-handler/") + url.scheme().value_or(QString()).toLower();
}

struct Entry {
  QString id;
  QString path;
};

QStringList applicationDirs(const XdgDirectories& dirs) {
  QStringList result{dirs.dataHome + QStringLiteral("/applications")};
  for (const QString& dir : dirs.dataDirs) result.append(dir + QStringLiteral("/applications"));
  return result;
}

bool isApplicationEntry(const KeyFile& file) {
  return valueIn(file, QStringLiteral("Desktop Entry"), QStringLiteral("Type")) ==
             QStringLiteral("Application") &&
         valueIn(file, QStringLiteral("Desktop Entry"), QStringLiteral("Hidden")) !=
             QStringLiteral("true");
}

// Installed application entries by file id, in directory order; a file id found first
// hides the later ones.
QList<Entry> installedEntries(const XdgDirectories& dirs) {
  QList<Entry> entries;
  QSet<QString> seen;
  for (const QString& root : applicationDirs(dirs)) {
    QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext()) found.append(it.next());
    found.sort();
    for (const QString& path : found) {
      QString id = QDir(root).relativeFilePath(path);
      id.replace(u'/', u'-');
      if (seen.contains(id)) continue;
      seen.insert(id);
      if (isApplicationEntry(readKeyFile(path))) entries.append({id, path});
    }
  }
  return entries;
}

std::optional<Entry> entryWithId(const QList<Entry>& entries, const QString& id) {
  for (const Entry& entry : entries)
    if (entry.id == id) return entry;
  return std::nullopt;
}

QStringList mimeappsFiles(const XdgDirectories& dirs) {
  QStringList files;
  const auto addFolder = [&](const QString& folder) {
    for (const QString& desktop : dirs.desktops)
      files.append(folder + u'/' + desktop + QStringLiteral("-mimeapps.list"));
    files.append(folder + QStringLiteral("/mimeapps.list"));
  };
  addFolder(dirs.configHome);
  for (const QString& dir : dirs.configDirs) addFolder(dir);
  addFolder(dirs.dataHome + QStringLiteral("/applications"));
  for (const QString& dir : dirs.dataDirs) addFolder(dir + QStringLiteral("/applications"));
  return files;
}

struct Associations {
  std::optional<Entry> defaultEntry;
  QList<Entry> handlers;
};

Associations associationsFor(const XdgDirectories& dirs, const QString& mimeType) {
  const QList<Entry> installed = installedEntries(dirs);
  Associations result;
  QSet<QString> removed;
  QList<Entry> added;
  QSet<QString> addedIds;
  for (const QString& path : mimeappsFiles(dirs)) {
    const KeyFile file = readKeyFile(path);
    if (!result.defaultEntry)
      if (const auto ids = valueIn(file, QStringLiteral("Default Applications"), mimeType))
        for (const QString& id : idList(*ids))
          if (!removed.contains(id))
            if (const auto entry = entryWithId(installed, id)) {
              result.defaultEntry = entry;
              break;
            }
    if (const auto ids = valueIn(file, QStringLiteral("Added Associations"), mimeType))
      for (const QString& id : idList(*ids))
        if (!removed.contains(id) && !addedIds.contains(id))
          if (const auto entry = entryWithId(installed, id)) {
            added.append(*entry);
            addedIds.insert(id);
          }
    if (const auto ids = valueIn(file, QStringLiteral("Removed Associations"), mimeType))
      for (const QString& id : idList(*ids)) removed.insert(id);
  }
  // The older defaults.list of the data dirs counts after every mimeapps.list.
  if (!result.defaultEntry)
    for (const QString& dir : dirs.dataDirs) {
      const KeyFile file = readKeyFile(dir + QStringLiteral("/applications/defaults.list"));
      if (const auto ids = valueIn(file, QStringLiteral("Default Applications"), mimeType))
        for (const QString& id : idList(*ids))
          if (const auto entry = entryWithId(installed, id); entry && !removed.contains(id)) {
            result.defaultEntry = entry;
            break;
          }
      if (result.defaultEntry) break;
    }
  QList<Entry> declared;
  for (const Entry& entry : installed) {
    if (removed.contains(entry.id) || addedIds.contains(entry.id)) continue;
    const auto types = valueIn(readKeyFile(entry.path), QStringLiteral("Desktop Entry"),
                               QStringLiteral("MimeType"));
    if (types && idList(*types).contains(mimeType)) declared.append(entry);
  }
  QSet<QString> listed;
  const auto add = [&](const Entry& entry) {
    if (!listed.contains(entry.id)) {
      listed.insert(entry.id);
      result.handlers.append(entry);
    }
  };
  if (result.defaultEntry) add(*result.defaultEntry);
  for (const Entry& entry : added) add(entry);
  for (const Entry& entry : declared) add(entry);
  // xdg-mime falls back to the most preferred handler when no default is set.
  if (!result.defaultEntry && !result.handlers.isEmpty())
    result.defaultEntry = result.handlers.first();
  return result;
}

QString bundleIdentifierOf(const QString& fileId) {
  return fileId.endsWith(QStringLiteral(".desktop")) ? fileId.chopped(8) : fileId;
}

QString programName(const QStringList& exec) {
  return exec.isEmpty() ? QString() : QFileInfo(exec.first()).fileName();
}

} // namespace

XdgDirectories XdgDirectories::fromEnvironment() {
  const QString home = QDir::homePath();
  XdgDirectories dirs;
  dirs.configHome =
      env("XDG_CONFIG_HOME").isEmpty() ? home + QStringLiteral("/.config") : env("XDG_CONFIG_HOME");
  dirs.configDirs = envList("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
  dirs.dataHome = env("XDG_DATA_HOME").isEmpty() ? home + QStringLiteral("/.local/share")
                                                 : env("XDG_DATA_HOME");
  dirs.dataDirs =
      envList("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
  for (const QString& desktop : env("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
    dirs.desktops.append(desktop.toLower());
  return dirs;
}

DetachedLauncher systemLauncher() {
  return [](const QStringList& arguments) {
    if (arguments.isEmpty()) return false;
    return QProcess::startDetached(arguments.first(), arguments.mid(1));
  };
}

QStringList splitExec(const QString& rawExec) {
  const QString exec = unescapeValue(rawExec);
  QStringList arguments;
  QString current;
  bool inQuotes = false;
  bool hasArgument = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (inQuotes) {
      if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1])) {
        current += exec[++i];
      } else if (c == u'"') {
        inQuotes = false;
      } else {
        current += c;
      }
    } else if (c == u'"') {
      inQuotes = true;
      hasArgument = true;
    } else if (c == u' ' || c == u'\t') {
      if (hasArgument || !current.isEmpty()) arguments.append(current);
      current.clear();
      hasArgument = false;
    } else {
      current += c;
    }
  }
  if (hasArgument || !current.isEmpty()) arguments.append(current);
  return arguments;
}

QList<QStringList> expandExec(const QStringList& exec, const QList<basis::Url>& urls) {
  bool perUrl = false;
  for (const QString& argument : exec)
    if (argument == QStringLiteral("%u") || argument == QStringLiteral("%f")) perUrl = true;
  const auto expandOnce = [&](const QList<basis::Url>& given) {
    QStringList out;
    for (const QString& argument : exec) {
      if (argument == QStringLiteral("%U") || argument == QStringLiteral("%u")) {
        for (const basis::Url& url : given) out.append(url.absoluteString());
      } else if (argument == QStringLiteral("%F") || argument == QStringLiteral("%f")) {
        for (const basis::Url& url : given)
          out.append(url.isFileUrl() ? url.path() : url.absoluteString());
      } else if (argument.size() == 2 && argument.startsWith(u'%')) {
        continue; // %i, %c, %k and deprecated codes carry nothing we pass
      } else {
        QString plain = argument;
        plain.replace(QStringLiteral("%%"), QStringLiteral("%"));
        out.append(plain);
      }
    }
    return out;
  };
  QList<QStringList> runs;
  if (perUrl && urls.size() > 1) {
    for (const basis::Url& url : urls) runs.append(expandOnce({url}));
  } else {
    runs.append(expandOnce(urls));
  }
  return runs;
}

XdgWorkspace::XdgWorkspace(XdgDirectories directories, DetachedLauncher launcher)
    : dirs_(std::move(directories)), launcher_(std::move(launcher)) {}

std::optional<QString> XdgWorkspace::urlForApplicationToOpen(const basis::Url& url) const {
  if (!url.scheme()) return std::nullopt;
  const auto entry = associationsFor(dirs_, mimeTypeFor(url)).defaultEntry;
  return entry ? std::optional<QString>(entry->path) : std::nullopt;
}

QStringList XdgWorkspace::urlsForApplicationsToOpen(const basis::Url& url) const {
  QStringList paths;
  if (!url.scheme()) return paths;
  for (const Entry& entry : associationsFor(dirs_, mimeTypeFor(url)).handlers)
    paths.append(entry.path);
  return paths;
}

std::optional<QString> XdgWorkspace::urlForApplication(const QString& bundleIdentifier) const {
  if (bundleIdentifier.isEmpty()) return std::nullopt;
  for (const Entry& entry : installedEntries(dirs_))
    if (bundleIdentifierOf(entry.id).compare(bundleIdentifier, Qt::CaseInsensitive) == 0)
      return entry.path;
  return std::nullopt;
}

std::optional<ApplicationInfo> XdgWorkspace::applicationInfo(const QString& location) const {
  const KeyFile file = readKeyFile(location);
  if (!isApplicationEntry(file)) return std::nullopt;
  const QString group = QStringLiteral("Desktop Entry");
  ApplicationInfo info;
  info.path = location;
  // The file id comes from the folder the entry was installed in; an entry outside the
  // application folders is known by its file name.
  info.bundleIdentifier = bundleIdentifierOf(QFileInfo(location).fileName());
  for (const QString& root : applicationDirs(dirs_)) {
    const QString prefix = QDir(root).absolutePath() + u'/';
    if (QFileInfo(location).absoluteFilePath().startsWith(prefix)) {
      QString id = QFileInfo(location).absoluteFilePath().mid(prefix.size());
      info.bundleIdentifier = bundleIdentifierOf(id.replace(u'/', u'-'));
      break;
    }
  }
  info.bundleName = unescapeValue(valueIn(file, group, QStringLiteral("Name")).value_or(QString()));
  const basis::Locale locale = basis::Locale::current();
  const QString language = locale.languageCode();
  const auto region = locale.regionCode();
  std::optional<QString> localized;
  if (region)
    localized = valueIn(file, group, QStringLiteral("Name[%1_%2]").arg(language, *region));
  if (!localized) localized = valueIn(file, group, QStringLiteral("Name[%1]").arg(language));
  info.displayName = localized ? unescapeValue(*localized) : info.bundleName;
  info.fileDisplayName = QFileInfo(location).completeBaseName();
  info.shortVersion = valueIn(file, group, QStringLiteral("X-Zentact-Version"));
  info.exec = splitExec(valueIn(file, group, QStringLiteral("Exec")).value_or(QString()));
  return info;
}

QList<RunningApplication> XdgWorkspace::runningApplications() const {
  QHash<QString, QString> byProgram;
  for (const Entry& entry : installedEntries(dirs_))
    if (const auto info = applicationInfo(entry.path)) {
      const QString program = programName(info->exec);
      if (!program.isEmpty() && !byProgram.contains(program))
        byProgram.insert(program, bundleIdentifierOf(entry.id));
    }
  QList<RunningApplication> running;
  QDir proc(dirs_.procRoot);
  QList<qint64> pids;
  for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const qint64 pid = name.toLongLong(&ok);
    if (ok) pids.append(pid);
  }
  std::sort(pids.begin(), pids.end());
  for (const qint64 pid : pids) {
    QFile cmdline(proc.filePath(QString::number(pid) + QStringLiteral("/cmdline")));
    if (!cmdline.open(QIODevice::ReadOnly)) continue;
    const QByteArray first = cmdline.readAll().split('\0').value(0);
    const QString program = QFileInfo(QString::fromLocal8Bit(first)).fileName();
    if (const auto it = byProgram.constFind(program); it != byProgram.constEnd())
      running.append({*it, pid, true});
  }
  return running;
}

bool XdgWorkspace::openURL(const basis::Url& url) {
  const auto application = urlForApplicationToOpen(url);
  return application && openURLs({url}, *application, true);
}

bool XdgWorkspace::openURLs(const QList<basis::Url>& urls, const QString& applicationLocation,
                            bool) {
  const auto info = applicationInfo(applicationLocation);
  if (!info || info->exec.isEmpty()) return false;
  bool started = true;
  for (const QStringList& arguments : expandExec(info->exec, urls))
    started = launcher_(arguments) && started;
  return started;
}

bool XdgWorkspace::launchApplication(const QString& bundleIdentifier) {
  const auto location = urlForApplication(bundleIdentifier);
  return location && openURLs({}, *location, true);
}

bool XdgWorkspace::activate(const QString& bundleIdentifier) {
  for (const RunningApplication& application : runningApplications())
    if (application.bundleIdentifier.compare(bundleIdentifier, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

} // namespace os
