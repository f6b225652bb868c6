// DBController: where the store and its support files live.

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/defaults/StateFolders.h"
#include "basis/values/Value.h"

#include <QDir>
#include <QFileInfo>

namespace zentact {

namespace {

std::mutex& resolverMutex() {
  static std::mutex mutex;
  return mutex;
}
std::function<QString()>& resolver() {
  static std::function<QString()> r = [] {
    return basis::applicationGroupContainerPath(kGroupContainerIdentifier);
  };
  return r;
}

// Creating support folders is best effort: a failure leaves the folder missing.
void createDirectoryIfMissing(const QString& path) {
  if (!QFileInfo::exists(path)) QDir().mkpath(path);
}

QString legacySupportFolder(const QString& appName, bool createIfNecessary) {
  QString base = basis::dataRoot() + QStringLiteral("/Application Support");
  if (basis::dataRoot().isEmpty()) base = QDir::tempPath();
  const QString folder = base + QLatin1Char('/') + appName;
  if (createIfNecessary) createDirectoryIfMissing(folder);
  return folder;
}

QString appGroupContainer(bool createIfNecessary) {
  QString path;
  {
    std::lock_guard lock(resolverMutex());
    path = resolver()();
  }
  if (path.isEmpty()) {
    basis::Value::Dictionary info;
    info.insert(QString::fromLatin1(basis::kLocalizedDescriptionKey),
                QStringLiteral("Zentact can't access its shared storage. Reinstalling Zentact "
                               "usually fixes this."));
    info.insert(QStringLiteral("appGroupIdentifier"), kGroupContainerIdentifier);
    throw basis::ErrorException(basis::Error(kDBOpenErrorDomain,
                                             int(DBOpenErrorCode::appGroupContainerUnavailable),
                                             basis::Value(info)));
  }
  if (createIfNecessary) createDirectoryIfMissing(path);
  return path;
}

QString join(const QString& folder, const QString& item) {
  return folder + QLatin1Char('/') + item;
}

const QString kStandByRoot = QStringLiteral("/dev/null/VantoModelUnavailable");

} // namespace

void DBController::setAppGroupContainerResolver(std::function<QString()> newResolver) {
  std::lock_guard lock(resolverMutex());
  resolver() = newResolver ? std::move(newResolver) : [] {
    return basis::applicationGroupContainerPath(kGroupContainerIdentifier);
  };
}

QString DBController::getContainerURLThrowing(DBStorageMode mode, const QString& appName,
                                              bool createIfNecessary) {
  if (mode == DBStorageMode::legacy || mode == DBStorageMode::unitTest)
    return legacySupportFolder(appName, createIfNecessary);
  return appGroupContainer(createIfNecessary);
}

QString DBController::getContainerURL(DBStorageMode mode, const QString& appName,
                                      bool createIfNecessary) {
  try {
    return getContainerURLThrowing(mode, appName, createIfNecessary);
  } catch (const basis::ErrorException& e) {
    logError([&] {
      return QStringLiteral("DBController could not resolve the container for ") + appName +
             QStringLiteral(": ") + e.error().localizedDescription();
    });
    return kStandByRoot;
  }
}

QString DBController::getSupportPathThrowing(SupportPathType type, DBStorageMode mode,
                                             const QString& appName, bool createIfNecessary) {
  QString databaseName = appName;
  if (mode == DBStorageMode::unitTest) databaseName = QStringLiteral("Test") + appName;
  if (mode == DBStorageMode::demo) databaseName = appName + QStringLiteral("Demo");
  const QString base = getContainerURLThrowing(mode, appName, createIfNecessary);
  const bool appGroup = mode == DBStorageMode::appGroup;
  const QString data = QStringLiteral("Data");
  switch (type) {
    case SupportPathType::database: {
      QString folder = base;
      if (mode != DBStorageMode::legacy) {
        folder = join(base, data);
        if (createIfNecessary) createDirectoryIfMissing(folder);
      }
      return join(folder, databaseName + QStringLiteral(".vsql"));
    }
    case SupportPathType::graphicsFolder:
    case SupportPathType::attachments: {
      const QString folder =
          join(appGroup ? join(base, data) : base, type == SupportPathType::attachments
                                                       ? QStringLiteral("Attachments")
                                                       : QStringLiteral("Graphics"));
      if (createIfNecessary) createDirectoryIfMissing(folder);
      return folder;
    }
    case SupportPathType::graphicsFile:
    case SupportPathType::tags:
    case SupportPathType::firedAlarms:
    case SupportPathType::snoozedAlarms:
    case SupportPathType::pendingHostDBChange: {
      const QString holder = appGroup ? join(base, data) : base;
      if (createIfNecessary) createDirectoryIfMissing(holder);
      QString file;
      switch (type) {
        case SupportPathType::graphicsFile:
          file = QStringLiteral("Graphics.plist");
          break;
        case SupportPathType::tags:
          file = QStringLiteral("Tags.plist");
          break;
        case SupportPathType::firedAlarms:
          file = QStringLiteral("FiredAlarms.json");
          break;
        case SupportPathType::snoozedAlarms:
          file = QStringLiteral("SnoozedAlarms.json");
          break;
        default:
          file = QStringLiteral("PendingHostDBChange.plist");
          break;
      }
      return join(holder, file);
    }
    case SupportPathType::widgets:
    case SupportPathType::logs:
    case SupportPathType::temp: {
      const QString folder = join(base, type == SupportPathType::widgets ? QStringLiteral("widgets")
                                        : type == SupportPathType::logs  ? QStringLiteral("Logs")
                                                                         : QStringLiteral("Temp"));
      if (createIfNecessary) createDirectoryIfMissing(folder);
      return folder;
    }
    case SupportPathType::weather:
      return join(base, QStringLiteral("Weather.data"));
    case SupportPathType::doviKitCapture: {
      const QString folder = join(base, QStringLiteral("DoviKit"));
      if (createIfNecessary) createDirectoryIfMissing(folder);
      return join(folder, QStringLiteral("DoviKitCapture.sqlite3"));
    }
  }
  throw basis::Exception(QStringLiteral("DBController: unknown support path type"));
}

QString DBController::getSupportPath(SupportPathType type, DBStorageMode mode,
                                     const QString& appName, bool createIfNecessary) {
  try {
    return getSupportPathThrowing(type, mode, appName, createIfNecessary);
  } catch (const basis::ErrorException& e) {
    logError([&] {
      return QStringLiteral("DBController could not resolve support storage for ") + appName +
             QStringLiteral(": ") + e.error().localizedDescription();
    });
    return join(kStandByRoot, QString::number(int(type)));
  }
}

std::optional<QString> DBController::resolveSupportPath(SupportPathType type, DBStorageMode mode,
                                                        const QString& appName,
                                                        bool createIfNecessary,
                                                        basis::Error* error) {
  try {
    return getSupportPathThrowing(type, mode, appName, createIfNecessary);
  } catch (const basis::ErrorException& e) {
    if (error) *error = e.error();
    return std::nullopt;
  }
}

bool DBController::doesDatabaseExist(DBStorageMode mode, const QString& appName,
                                     bool createIfNecessary) {
  return QFileInfo(getSupportPath(SupportPathType::database, mode, appName, createIfNecessary))
      .isFile();
}

bool DBController::requiresFatalStartupStop(const basis::Error& error) {
  return error.domain() == kDBOpenErrorDomain &&
         error.code() == int(DBOpenErrorCode::appGroupContainerUnavailable);
}

} // namespace zentact
