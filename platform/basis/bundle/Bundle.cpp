#include "basis/bundle/Bundle.h"

#include "basis/bundle/StringsFile.h"
#include "basis/time/Locale.h"
#include "basis/values/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>

#ifndef ZENTACT_VERSION
#error "ZENTACT_VERSION (the project version) must be defined by the build"
#endif

namespace basis {

struct Bundle::State {
  QString path;
  QString resources;
  bool isMain = false;

  std::once_flag infoOnce;
  Value info;

  std::mutex mutex;                                            // guards tables
  QMap<QString, std::optional<QMap<QString, QString>>> tables; // "<loc>/<table>"
};

namespace {

const QString kDefaultTable = QStringLiteral("Localizable");

// A name that stays inside its folder: not empty, no "/" , not "." or "..".
bool isPlainName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
         name != QLatin1String("..");
}

// A relative folder path inside the bundle (empty allowed): no absolute path, no "..".
bool isInnerPath(const QString& path) {
  if (path.startsWith(QLatin1Char('/'))) return false;
  for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    if (part == QLatin1String("..")) return false;
  return true;
}

QString joined(const QString& folder, const QString& sub) {
  return sub.isEmpty() ? folder : folder + QLatin1Char('/') + sub;
}

// "pt_BR.UTF-8" -> "pt-BR"; "C" and "POSIX" -> "en".
QString languageTag(QString text) {
  text = text.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
  text.replace(QLatin1Char('_'), QLatin1Char('-'));
  if (text == QLatin1String("C") || text == QLatin1String("POSIX")) return QStringLiteral("en");
  return text;
}

QString languageOf(const QString& tag) {
  return languageTag(tag).section(QLatin1Char('-'), 0, 0);
}

Value readInfo(const QString& bundlePath, const QString& resourcePath) {
  for (const QString& folder : {bundlePath, resourcePath}) {
    QFile file(folder + QLatin1String("/Info.plist"));
    if (!file.open(QIODevice::ReadOnly)) continue;
    try {
      Value info = readPropertyList(file.readAll());
      if (info.isDictionary()) return info;
    } catch (const PropertyListException&) {
      // A damaged Info.plist reads as none: the bundle keeps working with its defaults.
    }
  }
  return Value(Value::Dictionary());
}

} // namespace

std::optional<Bundle> Bundle::fromPath(const QString& path) {
  const QFileInfo info(path);
  if (!info.isDir()) return std::nullopt;
  auto state = std::make_shared<State>();
  state->path = info.absoluteFilePath();
  const QString resources = state->path + QLatin1String("/Resources");
  state->resources = QFileInfo(resources).isDir() ? resources : state->path;
  return Bundle(std::move(state));
}

const Bundle& Bundle::main() {
  static const Bundle bundle = [] {
    QString root = qEnvironmentVariable("ZENTACT_BUNDLE_ROOT");
    if (root.isEmpty()) {
      const QFileInfo program(QStringLiteral("/proc/self/exe"));
      root = QFileInfo(program.canonicalFilePath()).dir().absolutePath() + QLatin1String("/..");
    }
    auto found = fromPath(QDir::cleanPath(root));
    if (!found) found = fromPath(QDir::currentPath());
    found->state_->isMain = true;
    return *found;
  }();
  return bundle;
}

std::optional<Bundle> Bundle::forCodeAddress(const void* address) {
  Dl_info info{};
  if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return std::nullopt;
  return fromPath(QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath());
}

std::optional<Bundle> Bundle::moduleBundle(const QString& bundleName, const void* codeAddress) {
  if (!isPlainName(bundleName)) return std::nullopt;
  QStringList candidates{main().resourcePath()};
  if (const auto code = forCodeAddress(codeAddress)) candidates.append(code->resourcePath());
  candidates.append(main().bundlePath());
  for (const QString& folder : candidates)
    if (auto bundle = fromPath(folder + QLatin1Char('/') + bundleName)) return bundle;
  return std::nullopt;
}

QString Bundle::bundlePath() const {
  return state_->path;
}
QString Bundle::resourcePath() const {
  return state_->resources;
}

const Value& Bundle::infoDictionary() const {
  std::call_once(state_->infoOnce, [state = state_.get()] {
    state->info = readInfo(state->path, state->resources);
    if (!state->isMain) return;
    const std::pair<const char*, const char*> identity[] = {
        {"CFBundleIdentifier", "com.ostrel.zentact"},
        {"CFBundleName", "Zentact"},
        {"CFBundleShortVersionString", ZENTACT_VERSION},
        {"CFBundleVersion", ZENTACT_VERSION},
    };
    for (const auto& [key, value] : identity)
      if (!state->info.contains(QString::fromUtf8(key)))
        state->info.insert(QString::fromUtf8(key), Value(value));
  });
  return state_->info;
}

Value Bundle::objectForInfoDictionaryKey(const QString& key) const {
  return infoDictionary()[key];
}

std::optional<QString> Bundle::bundleIdentifier() const {
  return infoDictionary()[QStringLiteral("CFBundleIdentifier")].toString();
}

std::optional<QString> Bundle::pathForResource(const QString& name, const QString& type,
                                               const QString& subdirectory,
                                               const QString& localization) const {
  QString extension = type.startsWith(QLatin1Char('.')) ? type.mid(1) : type;
  if (!isPlainName(name) || (!extension.isEmpty() && !isPlainName(extension)) ||
      !isInnerPath(subdirectory) || (!localization.isEmpty() && !isPlainName(localization)))
    return std::nullopt;
  const QString file = extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
  QStringList folders;
  if (localization.isEmpty()) {
    folders.append(joined(state_->resources, subdirectory));
    for (const QString& preferred : preferredLocalizations())
      folders.append(
          joined(state_->resources + QLatin1Char('/') + preferred + QLatin1String(".lproj"),
                 subdirectory));
  } else {
    folders.append(
        joined(state_->resources + QLatin1Char('/') + localization + QLatin1String(".lproj"),
               subdirectory));
  }
  for (const QString& folder : folders) {
    const QString candidate = folder + QLatin1Char('/') + file;
    if (QFileInfo::exists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<Url> Bundle::urlForResource(const QString& name, const QString& type,
                                          const QString& subdirectory,
                                          const QString& localization) const {
  const auto path = pathForResource(name, type, subdirectory, localization);
  if (!path) return std::nullopt;
  return Url::fromFilePath(*path);
}

QStringList Bundle::localizations() const {
  QStringList names =
      QDir(state_->resources).entryList({QStringLiteral("*.lproj")}, QDir::Dirs, QDir::Name);
  for (QString& name : names) name.chop(6);
  return names;
}

QStringList Bundle::preferredLocalizations() const {
  return preferredLocalizations(localizations(), Locale::preferredLanguages());
}

QStringList Bundle::preferredLocalizations(const QStringList& available,
                                           const QStringList& preferredLanguages) {
  for (const QString& preferred : preferredLanguages) {
    const QString tag = languageTag(preferred);
    const QString language = languageOf(tag);
    for (const QString& candidate : available)
      if (languageTag(candidate).compare(tag, Qt::CaseInsensitive) == 0) return {candidate};
    for (const QString& candidate : available)
      if (languageTag(candidate).compare(language, Qt::CaseInsensitive) == 0) return {candidate};
    for (const QString& candidate : available)
      if (languageOf(candidate).compare(language, Qt::CaseInsensitive) == 0) return {candidate};
  }
  for (const char* fallback : {"en", "Base"})
    if (available.contains(QLatin1String(fallback))) return {QString::fromLatin1(fallback)};
  return {};
}

std::optional<QMap<QString, QString>> Bundle::stringsTable(const QString& table,
                                                           const QString& localization) const {
  const QString name = table.isEmpty() ? kDefaultTable : table;
  if (!isPlainName(name) || !isPlainName(localization)) return std::nullopt;
  const QString cacheKey = localization + QLatin1Char('/') + name;
  std::lock_guard lock(state_->mutex);
  if (const auto cached = state_->tables.constFind(cacheKey); cached != state_->tables.cend())
    return *cached;
  std::optional<QMap<QString, QString>> parsed;
  QFile file(state_->resources + QLatin1Char('/') + localization + QLatin1String(".lproj/") + name +
             QLatin1String(".strings"));
  if (file.open(QIODevice::ReadOnly)) parsed = parseStringsFile(file.readAll());
  state_->tables.insert(cacheKey, parsed);
  return parsed;
}

QString Bundle::localizedString(const QString& key, const QString& value,
                                const QString& table) const {
  QStringList chain = preferredLocalizations();
  chain << QStringLiteral("Base") << QStringLiteral("en");
  chain.removeDuplicates();
  for (const QString& localization : chain) {
    const auto strings = stringsTable(table, localization);
    if (!strings) continue;
    if (const auto found = strings->constFind(key); found != strings->cend()) return *found;
  }
  return value.isEmpty() ? key : value;
}

} // namespace basis
