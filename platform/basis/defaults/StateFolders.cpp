#include "basis/defaults/StateFolders.h"

#include <QDir>
#include <cstdlib>

namespace basis {

namespace {
QString environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? QString::fromLocal8Bit(value) : QString();
}

// An XDG base folder: the variable when it holds an absolute path (the XDG rules
// ignore relative ones), else the fallback under the home folder.
QString xdgFolder(const char* variable, const char* fallbackUnderHome) {
  const QString set = environment(variable);
  if (!set.isEmpty() && QDir::isAbsolutePath(set)) return set;
  return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome);
}
} // namespace

QString configurationRoot() {
  const QString home = environment("ZENTACT_HOME");
  if (!home.isEmpty()) return home;
  return xdgFolder("XDG_CONFIG_HOME", ".config") + QStringLiteral("/zentact");
}

QString dataRoot() {
  const QString home = environment("ZENTACT_HOME");
  if (!home.isEmpty()) return home;
  return xdgFolder("XDG_DATA_HOME", ".local/share") + QStringLiteral("/zentact");
}

QString temporaryFolder() {
  return dataRoot() + QStringLiteral("/tmp");
}

QString preferencesFolder() {
  return configurationRoot() + QStringLiteral("/Preferences");
}

QString applicationGroupContainerPath(const QString& groupIdentifier) {
  if (!isPlainFileName(groupIdentifier)) return QString();
  return dataRoot() + QStringLiteral("/Group Containers/") + groupIdentifier;
}

bool isPlainFileName(const QString& name) {
  if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return false;
  for (const QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0) return false;
  }
  return name.toUtf8().size() <= 200;
}

} // namespace basis
