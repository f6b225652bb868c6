// DBController: SQL run on the store file itself (VACUUM, ANALYZE) and the modes of the
// store's files.

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/values/Value.h"

#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zentact {

namespace {

basis::ErrorException sqliteError(long long code, const QString& message) {
  return basis::ErrorException(basis::Error::withDescription(kSQLiteErrorDomain, code, message));
}

} // namespace

void DBController::executeSQL(const QString& sql, const QString& databasePath) {
  logDetailed([&] { return QStringLiteral("DBController: running command: ") + sql; });
  sqlite3* db = nullptr;
  // Read-write, never creating: maintenance of a store that is not there must not make an
  // empty file that the open would then take for an existing database.
  const int opened = sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db,
                                     SQLITE_OPEN_READWRITE, nullptr);
  if (opened != SQLITE_OK) {
    const int code = db ? sqlite3_errcode(db) : opened;
    const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(opened));
    sqlite3_close(db);
    throw sqliteError(code, QStringLiteral("Unable to open database: ") + message);
  }
  char* errorMessage = nullptr;
  const int result = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &errorMessage);
  if (result != SQLITE_OK) {
    // Every failure is reported, also one for which SQLite gives no message.
    const QString message = QString::fromUtf8(errorMessage ? errorMessage : sqlite3_errstr(result));
    sqlite3_free(errorMessage);
    sqlite3_close(db);
    throw sqliteError(3,
                      QStringLiteral("Failed to execute ") + sql + QStringLiteral(": ") + message);
  }
  sqlite3_close(db);
}

void DBController::executeSQLOnOpenStore(const QString& sql) {
  if (!dbAppName_) throw sqliteError(0, QStringLiteral("Database not open"));
  executeSQL(sql,
             getSupportPathThrowing(SupportPathType::database, dbStorageMode_, *dbAppName_, true));
}

void DBController::analyzeDatabase() {
  executeSQLOnOpenStore(QStringLiteral("ANALYZE;"));
}

void DBController::vacuumDatabase() {
  executeSQLOnOpenStore(QStringLiteral("VACUUM;"));
  executeSQLOnOpenStore(QStringLiteral("ANALYZE;"));
}

namespace {

// Clears the immutable flag of a file or folder (Linux's chattr +i), best effort. The flag
// is read without opening the item: closing any descriptor of a database file drops the
// POSIX locks that this process's SQLite connections hold on it, so an item is opened only
// in the rare case that the flag is actually set.
bool clearImmutable(const QString& path, bool* changed) {
  struct statx sx;
  if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS,
              &sx) != 0)
    return true;
  if (!(sx.stx_attributes_mask & STATX_ATTR_IMMUTABLE) ||
      !(sx.stx_attributes & STATX_ATTR_IMMUTABLE))
    return true;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags &= ~FS_IMMUTABLE_FL;
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (ok) *changed = true;
  }
  ::close(fd);
  return ok;
}

void normalizePermissions(const QString& path, mode_t requiredMode, bool isDirectory) {
  struct stat st;
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return;
  bool changed = false;
  const QString kind = isDirectory ? QStringLiteral("directory") : QStringLiteral("file");
  if (!clearImmutable(path, &changed)) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    logWarn([&] {
      return QStringLiteral("DBController: failed to clear immutable flag for SQLite path ") +
             path + QStringLiteral(": ") + reason;
    });
  }
  // The owner alone reads and writes a person's contacts: the mode is set, not only
  // widened.
  if ((st.st_mode & 07777) != requiredMode) {
    if (::chmod(QFile::encodeName(path).constData(), requiredMode) == 0) {
      changed = true;
    } else {
      const QString reason = QString::fromLocal8Bit(std::strerror(errno));
      logWarn([&] {
        return QStringLiteral("DBController: failed to update SQLite ") + kind +
               QStringLiteral(" permissions for ") + path + QStringLiteral(": ") + reason;
      });
    }
  }
  if (changed) {
    logWarn([&] {
      return QStringLiteral("DBController: normalized SQLite ") + kind +
             QStringLiteral(" permissions for ") + path;
    });
  }
}

// A folder that others share (sticky, like /tmp) or that another user owns is not the
// store's own folder: it is left as it is.
bool isOwnPrivateFolderCandidate(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && !(st.st_mode & S_ISVTX) && st.st_uid == ::geteuid();
}

} // namespace

void DBController::normalizeSQLiteFilePermissions(const QString& databasePath) {
  const QString folder = QFileInfo(databasePath).absolutePath();
  if (isOwnPrivateFolderCandidate(folder)) normalizePermissions(folder, 0700, true);
  for (const QString& path : {databasePath, databasePath + QStringLiteral("-wal"),
                              databasePath + QStringLiteral("-shm")}) {
    if (QFileInfo::exists(path)) normalizePermissions(path, 0600, false);
  }
}

} // namespace zentact
