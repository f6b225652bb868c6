#pragma once
// Internal to the store: what the parts of PersistentStore (opening and reading, schema
// and versions, saves, history, store files) share.

#include "basis/values/Value.h"
#include "store/PersistentStore.h"
#include "store/sql/Sqlite.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace store::sql {

inline const QString kMetadataTable = QStringLiteral("Z_METADATA");
// Saves that insert at least this many rows refresh the planner's statistics.
inline constexpr qsizetype kAnalyzeAfterInserts = 5000;

inline QString sqlType(AttributeType t) {
  switch (t) {
    case AttributeType::String:
    case AttributeType::Uuid:
      return QStringLiteral("TEXT");
    case AttributeType::Double:
    case AttributeType::Date:
      return QStringLiteral("REAL");
    case AttributeType::Binary:
      return QStringLiteral("BLOB");
    default:
      return QStringLiteral("INTEGER");
  }
}

inline basis::Value readValue(const Statement& st, int column, AttributeType type) {
  if (st.isNull(column)) {
    return basis::Value();
  }
  switch (type) {
    case AttributeType::String:
    case AttributeType::Uuid:
      return basis::Value(st.columnText(column));
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
      return basis::Value(st.columnInt(column));
    case AttributeType::Double:
      return basis::Value(st.columnDouble(column));
    case AttributeType::Bool:
      return basis::Value(st.columnInt(column) != 0);
    case AttributeType::Date:
      return basis::Value(basis::Date(st.columnDouble(column)));
    case AttributeType::Binary:
      return basis::Value(st.columnBlob(column));
  }
  return basis::Value();
}

// Makes the file with mode 0600 before SQLite sees it: SQLite gives its WAL and
// shared-memory files the mode of the database file.
inline void createPrivateFile(const QString& path) {
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
  }
}

inline basis::Value storeKeys(const QString& uuid, const basis::Value& stored) {
  basis::Value out = stored.isDictionary() ? stored : basis::Value(basis::Value::Dictionary());
  out.insert(QString::fromLatin1(kStoreUUIDKey), uuid);
  out.insert(QString::fromLatin1(kStoreTypeKey), QStringLiteral("SQLite"));
  return out;
}

// The callers' metadata entries with the store's own kept from `current`, as stored
// (without the UUID and type, which have their own places).
inline basis::Value callersMetadataWithStoreKeys(const basis::Value& metadata,
                                                 const basis::Value& current) {
  basis::Value out = metadata.isDictionary() ? metadata : basis::Value(basis::Value::Dictionary());
  for (const char* key : {kModelVersionHashKey, kModelVersionKey, kModelNameKey, kStoreSchemaKey}) {
    if (!current[key].isNull()) {
      out.insert(QString::fromLatin1(key), current[key]);
    } else {
      out.remove(QString::fromLatin1(key));
    }
  }
  out.remove(QString::fromLatin1(kStoreUUIDKey));
  out.remove(QString::fromLatin1(kStoreTypeKey));
  return out;
}

struct Transaction {
  explicit Transaction(Connection& db) : db_(db) { db_.exec(QStringLiteral("BEGIN IMMEDIATE")); }
  ~Transaction() {
    if (!done_) {
      try {
        db_.exec(QStringLiteral("ROLLBACK"));
      } catch (const SqliteException&) {
        // The transaction is already gone (SQLite rolls back on some errors itself).
      }
    }
  }
  void commit() {
    db_.exec(QStringLiteral("COMMIT"));
    done_ = true;
  }
  Connection& db_;
  bool done_ = false;
};

} // namespace store::sql
