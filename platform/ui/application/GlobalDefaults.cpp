#include "ui/application/GlobalDefaults.h"

#include "basis/defaults/StateFolders.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/values/PropertyList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>

#include <mutex>
#include <optional>

namespace ui {

namespace {

// The parsed file and the modification time it was read at.
struct GlobalDomainCache {
  std::mutex mutex;
  QString path;
  QDateTime modified;
  qint64 size = -1;
  basis::Value values;
};

basis::Value globalDomainValue(const QString& key) {
  static GlobalDomainCache cache;
  const QString path = globalDomainPath();
  const QFileInfo info(path);
  std::lock_guard lock(cache.mutex);
  if (!info.exists()) return basis::Value();
  if (cache.path != path || cache.modified != info.lastModified() || cache.size != info.size()) {
    cache.path = path;
    cache.modified = info.lastModified();
    cache.size = info.size();
    cache.values = basis::Value();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      try {
        cache.values = basis::readPropertyList(file.readAll());
      } catch (const std::exception&) {
        // An unreadable global domain holds no keys, as a missing one.
      }
    }
  }
  return cache.values[key];
}

} // namespace

QString globalDomainPath() {
  return basis::preferencesFolder() + QStringLiteral("/NSGlobalDomain.plist");
}

basis::Value globalDefault(const QString& key) {
  basis::Value own = basis::UserDefaults::standard()->objectForKey(key);
  if (!own.isNull()) return own;
  return globalDomainValue(key);
}

bool globalBool(const QString& key) {
  const basis::Value v = globalDefault(key);
  if (const auto b = v.toBool()) return *b;
  if (const auto d = v.toDouble()) return *d != 0;
  if (const auto s = v.toString()) {
    const QString t = s->toLower();
    return t == QLatin1String("true") || t == QLatin1String("yes") || s->toLongLong() != 0;
  }
  return false;
}

double globalDouble(const QString& key, double fallback) {
  const basis::Value v = globalDefault(key);
  if (const auto d = v.toDouble()) return *d;
  if (const auto s = v.toString()) {
    bool ok = false;
    const double d = s->toDouble(&ok);
    if (ok) return d;
  }
  return fallback;
}

QString globalString(const QString& key) {
  return globalDefault(key).toString().value_or(QString());
}

AccessibilityDisplayOptions AccessibilityDisplayOptions::current() {
  AccessibilityDisplayOptions o;
  o.reduceMotion = globalBool(QStringLiteral("reduceMotion"));
  o.increaseContrast = globalBool(QStringLiteral("increaseContrast"));
  o.reduceTransparency = globalBool(QStringLiteral("reduceTransparency"));
  o.differentiateWithoutColor = globalBool(QStringLiteral("differentiateWithoutColor"));
  o.invertColors = globalBool(QStringLiteral("whiteOnBlack"));
  // 2 or 3: every control gets the keyboard focus ("AppleKeyboardUIMode").
  o.fullKeyboardAccess =
      (static_cast<int>(globalDouble(QStringLiteral("AppleKeyboardUIMode"), 0)) & 2) != 0;
  return o;
}

void checkAccessibilityDisplayOptions() {
  static std::mutex mutex;
  static std::optional<AccessibilityDisplayOptions> last;
  const AccessibilityDisplayOptions now = AccessibilityDisplayOptions::current();
  {
    std::lock_guard lock(mutex);
    const bool changed = last && *last != now;
    last = now;
    if (!changed) return;
  }
  basis::NotificationCenter::defaultCenter().post(
      QLatin1String(kAccessibilityDisplayOptionsDidChangeNotification));
}

void watchAccessibilityDisplayOptions() {
  static QPointer<QFileSystemWatcher> watcher;
  if (watcher || !QCoreApplication::instance()) return;
  checkAccessibilityDisplayOptions();
  const QString folder = QFileInfo(globalDomainPath()).absolutePath();
  QDir().mkpath(folder);
  // The folder, not the files: defaults are written by renaming a new file into place.
  watcher = new QFileSystemWatcher(QStringList{folder}, QCoreApplication::instance());
  QObject::connect(watcher, &QFileSystemWatcher::directoryChanged,
                   [](const QString&) { checkAccessibilityDisplayOptions(); });
}

} // namespace ui
