#include "DefaultsAndFiles.h"

#include "ValueEquality.h"

#include "Fundex/Font/FontStringForm.h"
#include "VantoCore/Utilities/MiscCategories+Collections.h"
#include "basis/bundle/Bundle.h"
#include "basis/defaults/StateFolders.h"
#include "basis/values/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <pwd.h>
#include <unistd.h>
#include <memory>

namespace zentact {

namespace DefaultsHelpers {

namespace {
std::unique_ptr<QHash<QString, CachedDefault>> g_cache;

void forget(const QString& key) {
  if (g_cache) g_cache->remove(key);
}
} // namespace

void setupDefaults(const std::optional<basis::Value::Dictionary>& extra) {
  basis::Value::Dictionary registered;
  if (const auto path = basis::Bundle::main().pathForResource(QStringLiteral("UserDefaults"),
                                                              QStringLiteral("plist"))) {
    QFile file(*path);
    if (file.open(QIODevice::ReadOnly)) {
      try {
        const basis::Value value = basis::readPropertyList(file.readAll());
        if (const auto* dictionary = value.dictionaryIf()) registered = *dictionary;
      } catch (const basis::Exception&) {
        // A damaged resource registers nothing of its own; the given entries still apply.
      }
    }
  }
  if (extra)
    for (auto it = extra->begin(); it != extra->end(); ++it)
      registered.insert(it.key(), it.value());
  basis::UserDefaults::standard()->registerDefaults(registered);
  g_cache = std::make_unique<QHash<QString, CachedDefault>>();
}

QHash<QString, CachedDefault>* cache() {
  return g_cache.get();
}

basis::Value::Dictionary defaultsForKeys(const basis::UserDefaults& defaults,
                                         const QStringList& keys) {
  basis::Value::Dictionary values;
  for (const QString& key : keys) {
    const basis::Value value = defaults.objectForKey(key);
    values.insert(key, value.isNull() ? basis::Value(kNilDefault) : value);
  }
  return values;
}

void setDefaultsForKeys(basis::UserDefaults& defaults, const basis::Value::Dictionary& values,
                        const QStringList& keys) {
  for (const QString& key : keys) forget(key);
  for (const QString& key : keys) {
    if (!values.contains(key)) continue;
    basis::Value value = values.value(key);
    if (const QString* text = value.stringIf(); text && *text == kNilDefault) value = {};
    if (valuesEqual(value, defaults.objectForKey(key))) continue;
    if (value.isNull())
      defaults.removeObject(key);
    else
      defaults.set(key, value);
  }
}

void resetDefaultsForKeys(basis::UserDefaults& defaults, const std::optional<QStringList>& keys) {
  if (!keys) return;
  for (const QString& key : *keys) {
    forget(key);
    defaults.removeObject(key);
  }
}

std::optional<QStringList> arrayRepresentationOfSortDescriptors(
    const QList<predicate::SortDescriptor>& descriptors) {
  if (descriptors.isEmpty()) return std::nullopt;
  QStringList texts;
  for (const predicate::SortDescriptor& descriptor : descriptors) {
    const bool standard = descriptor.comparison() == predicate::SortDescriptor::Comparison::Compare;
    if (descriptor.ascending() && standard) {
      texts << descriptor.keyPath();
      continue;
    }
    QString text = descriptor.keyPath() +
                   (descriptor.ascending() ? QStringLiteral(" 1") : QStringLiteral(" 0"));
    if (!standard) text += QLatin1Char(' ') + descriptor.selectorName();
    texts << text;
  }
  return texts;
}

void setSortDescriptorsForKey(basis::UserDefaults& defaults,
                              const std::optional<QList<predicate::SortDescriptor>>& descriptors,
                              const QString& key) {
  if (g_cache) {
    if (descriptors)
      g_cache->insert(key, *descriptors);
    else
      g_cache->remove(key);
  }
  const auto texts =
      descriptors ? arrayRepresentationOfSortDescriptors(*descriptors) : std::nullopt;
  if (!texts) {
    defaults.removeObject(key);
    return;
  }
  basis::Value::Array array;
  for (const QString& text : *texts) array.append(text);
  defaults.set(key, array);
}

QFont fontForKey(const basis::UserDefaults& defaults, const QString& key) {
  if (g_cache) {
    if (const auto cached = g_cache->constFind(key); cached != g_cache->constEnd()) {
      if (const QFont* font = std::get_if<QFont>(&*cached)) return *font;
    }
  }
  const QFont font = fonts::fontWithStringRepresentation(defaults.stringForKey(key));
  if (g_cache) g_cache->insert(key, font);
  return font;
}

void setFontForKey(basis::UserDefaults& defaults, const std::optional<QFont>& font,
                   const QString& key) {
  if (g_cache) {
    if (font)
      g_cache->insert(key, *font);
    else
      g_cache->remove(key);
  }
  const QString text = font ? fonts::stringRepresentation(*font) : QString();
  if (text.isEmpty())
    defaults.removeObject(key);
  else
    defaults.set(key, text);
}

} // namespace DefaultsHelpers

namespace FileNameHelpers {

std::optional<QString> mimeTypeForFileName(const QString& fileName) {
  const QString extension = QFileInfo(fileName).suffix();
  if (extension.compare(QLatin1String("emoji"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("image/emoji");
  const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(fileName);
  if (types.isEmpty()) return QStringLiteral("text/plain");
  const QString name = types.front().name();
  if (name.isEmpty()) return std::nullopt;
  return name;
}

bool isImageFileType(const QString& fileName) {
  return mimeTypeForFileName(fileName).value_or(QString()).startsWith(QLatin1String("image"));
}

bool isICSFileType(const QString& fileName) {
  return mimeTypeForFileName(fileName) == QStringLiteral("text/calendar");
}

bool isVCFFileType(const QString& fileName) {
  const QString type = mimeTypeForFileName(fileName).value_or(QString());
  return type == QLatin1String("text/vcard") || type == QLatin1String("text/x-vcard") ||
         type.startsWith(QLatin1String("text/directory"));
}

std::optional<QString> uniqueFileNameInFolder(const QString& fileName, const QString& folder,
                                              const std::optional<QStringList>& usedFileNames) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const bool hasExtension = dot > 0;
  const QString base = hasExtension ? fileName.left(dot) : fileName;
  const QString extension = hasExtension ? fileName.mid(dot) : QString();
  const QStringList used = usedFileNames.value_or(QStringList());
  for (int i = 0; i < 1000; ++i) {
    const QString candidate =
        (i == 0 ? base : QStringLiteral("%1-%2").arg(base).arg(i)) + extension;
    if (caseInsensitiveContainsString(used, candidate)) continue;
    if (QFileInfo::exists(QDir(folder).filePath(candidate))) continue;
    return candidate;
  }
  return std::nullopt;
}

std::optional<QString> uniqueTemporaryPath(const QString& path) {
  const QString folder = basis::temporaryFolder();
  if (!QDir().mkpath(folder)) return std::nullopt;
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const auto name = uniqueFileNameInFolder(QFileInfo(path).fileName(), folder, std::nullopt);
  if (!name) return std::nullopt;
  return QDir(folder).filePath(*name);
}

} // namespace FileNameHelpers

std::optional<QStringList> searchPathForDirectoriesInDomainsOutsideSandbox(int directory,
                                                                           unsigned domainMask) {
  QString relative;
  switch (directory) {
    case 1:
      relative = QStringLiteral("Applications");
      break;
    case 5:
      relative = QStringLiteral("Library");
      break;
    case 9:
      relative = QStringLiteral("Documents");
      break;
    case 13:
      relative = QStringLiteral("Library/Caches");
      break;
    case 14:
      relative = QStringLiteral("Library/Application Support");
      break;
    case 1000:
      relative = QStringLiteral("Library/Calendars");
      break;
    case 1001:
      relative = QStringLiteral("Library/Application Support/AddressBook/Sources");
      break;
    default:
      return std::nullopt;
  }
  QStringList paths;
  if (domainMask & kUserDomainMask) {
    // The user database, not $HOME, which a sandbox may point elsewhere.
    const passwd* user = getpwuid(getuid());
    const QString home =
        user && user->pw_dir ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath();
    paths << QDir(home).filePath(relative);
  }
  if (domainMask & kLocalDomainMask) paths << QStringLiteral("/") + relative;
  if (domainMask & kSystemDomainMask) paths << QStringLiteral("/System/") + relative;
  return paths;
}

int youngestFirst(const QString& name1, const QString& name2, const QString& folder) {
  const auto times = [&](const QString& name) {
    const QFileInfo info(QDir(folder).filePath(name));
    const auto orReference = [](const QDateTime& time) {
      return time.isValid() ? time : QDateTime::fromSecsSinceEpoch(978307200, Qt::UTC);
    };
    return std::pair{orReference(info.birthTime()), orReference(info.lastModified())};
  };
  const auto [created1, modified1] = times(name1);
  const auto [created2, modified2] = times(name2);
  if (created1 != created2) return created1 > created2 ? -1 : 1;
  if (modified1 != modified2) return modified1 > modified2 ? -1 : 1;
  return 0;
}

} // namespace zentact
