// DBController: bringing a database over from the old per-application folder into the
// application-group container. The legacy files are copied, never moved or deleted.

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/tasks/CheckedContinuation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace zentact {

namespace {

QString fileURL(const QString& path) {
  return QUrl::fromLocalFile(path).toString();
}

basis::ErrorException fileError(const QString& what, const QString& path) {
  basis::Value::Dictionary info;
  info.insert(QString::fromLatin1(basis::kLocalizedDescriptionKey),
              what + QStringLiteral(" ") + path);
  info.insert(QString::fromLatin1(basis::kFilePathErrorKey), path);
  return basis::ErrorException(
      basis::Error(QStringLiteral("NSCocoaErrorDomain"), 512, basis::Value(info)));
}

QString legacyDatabasePath(const QString& appName) {
  return DBController::getSupportPath(SupportPathType::database, DBStorageMode::legacy, appName,
                                      false);
}

QString withExtension(const QString& path, const QString& extension) {
  const QFileInfo info(path);
  return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + extension;
}

struct CopyItem {
  QString source;
  QString destination;
};

QList<CopyItem> legacyItems(const QString& appName, const QString& databasePath) {
  const QString legacy = legacyDatabasePath(appName);
  const QString destinationFolder = QFileInfo(databasePath).path();
  QList<CopyItem> items;
  for (const QString& source :
       {legacy, withExtension(legacy, QStringLiteral("vsql-wal")),
        withExtension(legacy, QStringLiteral("vsql-shm")),
        DBController::getSupportPath(SupportPathType::attachments, DBStorageMode::legacy, appName,
                                     false)})
    items.append({source, destinationFolder + QLatin1Char('/') + QFileInfo(source).fileName()});
  return items;
}

QString copyingFolderLine(const CopyItem& item) {
  return QStringLiteral("DBController: copying folder ") + fileURL(item.source) +
         QStringLiteral(" to ") + fileURL(item.destination) + QStringLiteral(" ...");
}

QString copyingFileLine(const CopyItem& item) {
  return QStringLiteral("DBController: copying file ") + fileURL(item.source) +
         QStringLiteral(" to ") + fileURL(item.destination) + QStringLiteral(" ...");
}

// Copies one item; true when a plain file was copied. Throws on a file-system failure.
bool copyItem(const CopyItem& item) {
  const QFileInfo info(item.source);
  if (info.isDir()) {
    logDetailed([&] { return copyingFolderLine(item); });
    if (QFileInfo::exists(item.destination))
      logDetailed("DBController: Destination folder exists, merging contents...");
    DBController::mergeFolder(item.source, item.destination);
    return false;
  }
  logDetailed([&] { return copyingFileLine(item); });
  if (QFileInfo::exists(item.destination)) {
    logDetailed("DBController: Destination file exists, removing first...");
    if (!QFile::remove(item.destination))
      throw fileError(QStringLiteral("Could not remove"), item.destination);
  }
  if (!QFile::copy(item.source, item.destination))
    throw fileError(QStringLiteral("Could not copy to"), item.destination);
  return true;
}

} // namespace

bool DBController::needsLegacyDBMigration(const QString& appName) {
  return needsLegacyDBMigration(
      appName, getSupportPath(SupportPathType::database, DBStorageMode::appGroup, appName, false));
}

bool DBController::needsLegacyDBMigration(const QString& appName, const QString& databasePath) {
  if (QFileInfo(databasePath).isFile()) return false;
  return QFileInfo(legacyDatabasePath(appName)).isFile();
}

void DBController::mergeFolder(const QString& source, const QString& destination) {
  if (!QFileInfo::exists(destination) && !QDir().mkpath(destination))
    throw fileError(QStringLiteral("Could not create"), destination);
  const QFileInfoList entries = QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    const QString target = destination + QLatin1Char('/') + entry.fileName();
    if (entry.isDir()) {
      mergeFolder(entry.filePath(), target);
      continue;
    }
    if (QFileInfo::exists(target)) {
      logDetailed([&] {
        return QStringLiteral("DBController: Replacing existing file: ") + fileURL(target);
      });
      if (!QFile::remove(target)) throw fileError(QStringLiteral("Could not remove"), target);
    }
    logDetailed([&] {
      return QStringLiteral("DBController: Copying file: ") + fileURL(entry.filePath()) +
             QStringLiteral(" to ") + fileURL(target);
    });
    if (!QFile::copy(entry.filePath(), target))
      throw fileError(QStringLiteral("Could not copy to"), target);
  }
}

basis::Task<void> DBController::migrateFromLegacyLocation(
    QString appName, QString databasePath, std::shared_ptr<MigrationProgress> progress) {
  if (QFileInfo(databasePath).isFile()) co_return;
  if (!QFileInfo(legacyDatabasePath(appName)).isFile()) co_return;
  logDetailed("DBController: migrating from legacy location ...");
  if (progress) progress->showStatus(QString::fromUtf8("Preparing database migration..."));
  const QList<CopyItem> items = legacyItems(appName, databasePath);
  const int n = int(items.size());
  int copiedFileCount = 0;
  for (int i = 0; i < n; ++i) {
    reportItemProgress(progress, i, n);
    const CopyItem& item = items[i];
    if (!QFileInfo::exists(item.source)) {
      logDetailed([&] {
        return QString::fromUtf8("DBController: Source does not exist, skipping: ") +
               fileURL(item.source);
      });
      continue;
    }
    bool copiedFile = false;
    try {
      copiedFile = copyItem(item);
    } catch (const basis::ErrorException& e) {
      const QString reason = e.error().localizedDescription();
      logError([&] {
        return QString::fromUtf8("DBController: Failed to copy ") + fileURL(item.source) +
               QString::fromUtf8(" to ") + fileURL(item.destination) + QString::fromUtf8(": ") +
               reason;
      });
    }
    if (copiedFile) {
      ++copiedFileCount;
      co_await yieldMainQueue();
    }
  }
  reportItemProgress(progress, n, n);
  logDetailed([&] {
    return QString::fromUtf8("DBController: Legacy migration completed. Copied ") +
           QString::number(copiedFileCount) + QString::fromUtf8(" items.");
  });
}

} // namespace zentact
