// Store files handled while closed: metadata, removal, replacement.

#include "store/PersistentStore.h"

#include "basis/values/PropertyList.h"
#include "store/sql/StoreSupport.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace store {

using sql::callersMetadataWithStoreKeys;
using sql::Connection;
using sql::createPrivateFile;
using sql::SqliteException;
using sql::Statement;
using sql::storeKeys;

basis::Value PersistentStore::metadataForStore(const QString& path) {
  if (!QFileInfo::exists(path)) {
    basis::Error error =
        makeError(StoreErrorCondition::OperationFailed, QStringLiteral("no store at %1").arg(path));
    error.userInfo().insert(QString::fromLatin1(basis::kFilePathErrorKey), path);
    throw StoreException(error);
  }
  try {
    Connection db(path, Connection::Mode::ReadOnly, 100);
    Statement st =
        db.prepare(QStringLiteral("SELECT Z_UUID, Z_PLIST FROM Z_METADATA WHERE Z_VERSION = 1"));
    if (!st.step()) {
      throw StoreException(makeError(StoreErrorCondition::OperationFailed,
                                     QStringLiteral("%1 has no metadata").arg(path)));
    }
    return storeKeys(st.columnText(0), basis::readPropertyList(st.columnBlob(1)));
  } catch (const SqliteException& e) {
    basis::Error error = makeSqliteError(
        e.code(), QStringLiteral("cannot read the metadata of %1: %2").arg(path, e.message()),
        StoreErrorCondition::OperationFailed);
    error.userInfo().insert(QString::fromLatin1(basis::kFilePathErrorKey), path);
    throw StoreException(error);
  } catch (const StoreException&) {
    throw;
  } catch (const basis::Exception& e) {
    throw StoreException(
        makeError(StoreErrorCondition::Corrupt,
                  QStringLiteral("%1: unreadable metadata: %2").arg(path, e.message())));
  }
}

void PersistentStore::setMetadataForStore(const QString& path, const basis::Value& metadata) {
  const basis::Value current = metadataForStore(path);
  const basis::Value out = callersMetadataWithStoreKeys(metadata, current);
  try {
    Connection db(path, Connection::Mode::ReadWrite, 100);
    Statement st =
        db.prepare(QStringLiteral("UPDATE Z_METADATA SET Z_PLIST = ? WHERE Z_VERSION = 1"));
    st.bind(1, basis::writePropertyList(out, basis::PropertyListFormat::Binary));
    st.run();
  } catch (const SqliteException& e) {
    throw StoreException(makeSqliteError(
        e.code(), QStringLiteral("cannot write the metadata of %1: %2").arg(path, e.message()),
        StoreErrorCondition::OperationFailed));
  }
}

bool PersistentStore::destroyStore(const QString& path, basis::Error* error) {
  for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
    if (QFileInfo::exists(file) && !QFile::remove(file)) {
      if (error) {
        *error = makeError(StoreErrorCondition::OperationFailed,
                           QStringLiteral("cannot remove %1").arg(file));
        error->userInfo().insert(QString::fromLatin1(basis::kFilePathErrorKey), file);
      }
      return false;
    }
  }
  return true;
}

void PersistentStore::replaceStore(const QString& destination, const QString& source) {
  if (!QFileInfo::exists(source)) {
    throw StoreException(makeError(StoreErrorCondition::OperationFailed,
                                   QStringLiteral("no store at %1").arg(source)));
  }
  try {
    Connection from(source, Connection::Mode::ReadOnly, 1000);
    // The source must be a store, not just any database.
    from.prepare(QStringLiteral("SELECT Z_UUID FROM Z_METADATA WHERE Z_VERSION = 1")).run();
    if (!QFileInfo::exists(destination)) {
      createPrivateFile(destination);
    }
    Connection to(destination, Connection::Mode::ReadWrite, 1000);
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup) {
      to.fail(sqlite3_errcode(to.handle()), QStringLiteral("backup"));
    }
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
      throw SqliteException(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    }
    to.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
  } catch (const SqliteException& e) {
    basis::Error error = makeSqliteError(
        e.code(),
        QStringLiteral("cannot replace %1 with %2: %3").arg(destination, source, e.message()),
        StoreErrorCondition::OperationFailed);
    error.userInfo().insert(QString::fromLatin1(basis::kFilePathErrorKey), destination);
    throw StoreException(error);
  }
}

} // namespace store
