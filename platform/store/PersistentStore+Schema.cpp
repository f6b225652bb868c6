// The store's tables and the model versions they follow, its metadata and statistics.

#include "store/PersistentStore.h"

#include "basis/data/Uuid.h"
#include "basis/values/PropertyList.h"
#include "store/sql/Schema.h"
#include "store/sql/StoreSupport.h"

namespace store {

using sql::callersMetadataWithStoreKeys;
using sql::Connection;
using sql::kMetadataTable;
using sql::sqlType;
using sql::Statement;
using sql::storeKeys;
using sql::Transaction;

void PersistentStore::readIdentity(const Options& options) {
  Statement check =
      db_->prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?"));
  check.bindText(1, kMetadataTable);
  check.step();
  const bool exists = check.columnInt(0) > 0;
  if (!exists) {
    Transaction tx(*db_);
    identifier_ = basis::Uuid::random().toString();
    schema_ = std::make_unique<sql::Schema>(sql::Schema::fresh(*model_));
    createSchema();
    basis::Value::Dictionary meta;
    meta.insert(QString::fromLatin1(kModelVersionHashKey), model_->versionHash());
    meta.insert(QString::fromLatin1(kModelVersionKey), model_->version());
    meta.insert(QString::fromLatin1(kModelNameKey), model_->name());
    meta.insert(QString::fromLatin1(kStoreSchemaKey), schema_->toValue());
    Statement st = db_->prepare(
        QStringLiteral("INSERT INTO Z_METADATA (Z_VERSION, Z_UUID, Z_PLIST) VALUES (1, ?, ?)"));
    st.bindText(1, identifier_);
    st.bind(2, basis::writePropertyList(basis::Value(meta), basis::PropertyListFormat::Binary));
    st.run();
    tx.commit();
    return;
  }
  basis::Value meta = metadata();
  identifier_ = meta[kStoreUUIDKey].toString().value_or(QString());
  const QString hash = meta[kModelVersionHashKey].toString().value_or(QString());
  const basis::Value recorded = meta[kStoreSchemaKey];
  auto refuse = [&](const QString& why) {
    basis::Error error = makeError(StoreErrorCondition::IncompatibleModel, why);
    error.userInfo().insert(QString::fromLatin1(basis::kFilePathErrorKey), path_);
    throw StoreException(error);
  };
  if (hash == model_->versionHash()) {
    schema_ = std::make_unique<sql::Schema>(
        recorded.isNull() ? sql::Schema::fresh(*model_) : sql::Schema::infer(*model_, recorded));
    if (recorded.isNull()) {
      // A file from before layouts were recorded: its layout is the model's own.
      Transaction tx(*db_);
      meta.insert(QString::fromLatin1(kStoreSchemaKey), schema_->toValue());
      writeStoredMetadata(meta);
      tx.commit();
    }
    return;
  }
  if (options.failIfModelVersionDiffers) {
    refuse(QStringLiteral(
        "The model used to open the store is incompatible with the one used to create it."));
  }
  if (recorded.isNull()) {
    refuse(QStringLiteral("The store does not record its layout, so it cannot be migrated."));
  }
  // Inferred before anything is written: a refusal leaves the file as it was.
  try {
    schema_ = std::make_unique<sql::Schema>(sql::Schema::infer(*model_, recorded));
  } catch (const StoreException& e) {
    refuse(e.error().localizedDescription());
  }
  Transaction tx(*db_);
  createSchema();
  meta.insert(QString::fromLatin1(kModelVersionHashKey), model_->versionHash());
  meta.insert(QString::fromLatin1(kModelVersionKey), model_->version());
  meta.insert(QString::fromLatin1(kStoreSchemaKey), schema_->toValue());
  writeStoredMetadata(meta);
  tx.commit();
}

void PersistentStore::writeStoredMetadata(basis::Value meta) {
  meta.remove(QString::fromLatin1(kStoreUUIDKey));
  meta.remove(QString::fromLatin1(kStoreTypeKey));
  Statement st =
      db_->prepare(QStringLiteral("UPDATE Z_METADATA SET Z_PLIST = ? WHERE Z_VERSION = 1"));
  st.bind(1, basis::writePropertyList(meta, basis::PropertyListFormat::Binary));
  st.run();
}

void PersistentStore::createSchema() {
  Connection& db = *db_;
  const sql::Schema& schema = *schema_;
  db.exec(
      QStringLiteral("CREATE TABLE IF NOT EXISTS Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID "
                     "TEXT, Z_PLIST BLOB)"));
  db.exec(
      QStringLiteral("CREATE TABLE IF NOT EXISTS Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME "
                     "TEXT, Z_MAX INTEGER)"));
  db.exec(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS Z_HISTORYTRANSACTION (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, "
      "ZTIMESTAMP REAL, ZAUTHOR TEXT, ZCONTEXTNAME TEXT)"));
  db.exec(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS Z_HISTORYCHANGE (Z_PK INTEGER PRIMARY KEY, ZTRANSACTION INTEGER, "
      "ZCHANGETYPE INTEGER, ZENTITY TEXT, ZENTITYPK INTEGER, ZCOLUMNS TEXT)"));
  db.exec(QStringLiteral(
      "CREATE INDEX IF NOT EXISTS Z_HISTORYCHANGE_ZTRANSACTION ON Z_HISTORYCHANGE (ZTRANSACTION)"));
  // The last transaction deleted by pruning: tokens at or before it have expired.
  db.exec(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS Z_HISTORYPRUNED (Z_ID INTEGER PRIMARY KEY, Z_MAX INTEGER)"));
  for (const EntityDescription* root : model_->rootEntities()) {
    const QString& table = root->tableName();
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Z_PK INTEGER PRIMARY KEY, Z_ENT "
                           "INTEGER, Z_OPT INTEGER)")
                .arg(table));
    QStringList existing;
    Statement info = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (info.step()) {
      existing.append(info.columnText(1));
    }
    // The entity column tells sub-entities apart; in a table of one entity it is the same
    // in every row, and an index on it would only slow down every insert.
    QStringList indexed;
    if (!root->subentities().isEmpty()) {
      indexed.append(QStringLiteral("Z_ENT"));
    }
    for (const EntityDescription* member : root->selfAndDescendants()) {
      for (const AttributeDescription& a : member->attributes()) {
        const QString& column = schema.column(member, a);
        if (!existing.contains(column)) {
          db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                      .arg(table, column, sqlType(a.type)));
          existing.append(column);
        }
        if (a.indexed && !indexed.contains(column)) {
          indexed.append(column);
        }
      }
      for (const RelationshipDescription& r : member->relationships()) {
        if (r.toMany) {
          if (r.isManyToMany() && schema.joinOwner(member, r)) {
            const QString& join = schema.joinTable(member, r);
            db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Z_SRC INTEGER, Z_DST INTEGER, "
                                   "UNIQUE (Z_SRC, Z_DST))")
                        .arg(join));
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_Z_DST ON %1 (Z_DST)").arg(join));
          }
          continue;
        }
        const QString& column = schema.column(member, r);
        if (!existing.contains(column)) {
          db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER").arg(table, column));
          existing.append(column);
        }
        if (!indexed.contains(column)) {
          indexed.append(column);
        }
      }
    }
    for (const QString& column : indexed) {
      db.exec(
          QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2_INDEX ON %1 (%2)").arg(table, column));
    }
    Statement key = db.prepare(QStringLiteral(
        "INSERT OR IGNORE INTO Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_MAX) VALUES (?, ?, 0)"));
    key.bindInt(1, schema.number(root));
    key.bindText(2, root->name());
    key.run();
  }
  // Rows that exist already take the defaults of the attributes a new version adds.
  for (const sql::Schema::Addition& a : schema.additions()) {
    QStringList numbers;
    for (int n : a.entityNumbers) {
      numbers.append(QString::number(n));
    }
    Statement fill = db.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Z_ENT IN (%3)")
                                    .arg(a.table, a.column, numbers.join(QLatin1Char(','))));
    fill.bind(1, a.fill);
    fill.run();
  }
}

void PersistentStore::buildLayouts() {
  const sql::Schema& schema = *schema_;
  for (const auto& e : model_->entities()) {
    const EntityDescription* root = e->rootEntity();
    if (layouts_.contains(root)) {
      continue;
    }
    Layout layout;
    for (const EntityDescription* member : root->selfAndDescendants()) {
      std::vector<int> attrs, ones(member->relationships().size(), -1);
      for (const AttributeDescription& a : member->attributes()) {
        const QString& column = schema.column(member, a);
        if (!layout.columns.contains(column)) {
          layout.columns.append(column);
        }
        attrs.push_back(3 + int(layout.columns.indexOf(column)));
      }
      for (const RelationshipDescription& r : member->relationships()) {
        if (!r.toMany) {
          const QString& column = schema.column(member, r);
          if (!layout.columns.contains(column)) {
            layout.columns.append(column);
          }
          ones[r.index] = 3 + int(layout.columns.indexOf(column));
        }
      }
      layout.attributeAt.insert(member, attrs);
      layout.toOneAt.insert(member, ones);
    }
    layout.select = QStringLiteral("Z_PK, Z_ENT, Z_OPT");
    for (const QString& c : layout.columns) {
      layout.select += QStringLiteral(", ") + c;
    }
    layouts_.insert(root, layout);
  }
}

basis::Value PersistentStore::metadata() const {
  std::lock_guard lock(mutex_);
  return metadataLocked();
}

basis::Value PersistentStore::metadataLocked() const {
  try {
    Statement& st =
        db_->cached(QStringLiteral("SELECT Z_UUID, Z_PLIST FROM Z_METADATA WHERE Z_VERSION = 1"));
    if (!st.step()) {
      throw StoreException(makeError(StoreErrorCondition::OperationFailed,
                                     QStringLiteral("the store has no metadata")));
    }
    const QString uuid = st.columnText(0);
    basis::Value stored = basis::readPropertyList(st.columnBlob(1));
    st.reset();
    return storeKeys(uuid, stored);
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::OperationFailed,
            QStringLiteral("cannot read the store metadata"));
  }
}

void PersistentStore::setMetadata(const basis::Value& metadata) {
  std::lock_guard lock(mutex_);
  try {
    basis::Value current = metadataLocked();
    const basis::Value out = callersMetadataWithStoreKeys(metadata, current);
    Statement& st =
        db_->cached(QStringLiteral("UPDATE Z_METADATA SET Z_PLIST = ? WHERE Z_VERSION = 1"));
    st.bind(1, basis::writePropertyList(out, basis::PropertyListFormat::Binary));
    st.run();
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::OperationFailed,
            QStringLiteral("cannot write the store metadata"));
  }
}

void PersistentStore::migrateStore(const QString& from, const QString& to, ModelPtr model) {
  basis::Error error;
  if (!destroyStore(to, &error)) {
    throw StoreException(error);
  }
  replaceStore(to, from);
  Options options;
  options.failIfModelVersionDiffers = false;
  try {
    open(to, std::move(model), options);
  } catch (const StoreException&) {
    // The migration's error is the one to report; a copy that cannot be removed now is
    // replaced by the next attempt.
    (void)destroyStore(to);
    throw;
  }
}

void PersistentStore::analyze() {
  std::lock_guard lock(mutex_);
  analyzeLocked();
}

void PersistentStore::analyzeLocked() {
  try {
    db_->exec(QStringLiteral("PRAGMA analysis_limit=1000"));
    db_->exec(QStringLiteral("ANALYZE"));
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::OperationFailed, QStringLiteral("cannot analyze the store"));
  }
}

} // namespace store
