#include "store/PersistentStore.h"

#include "basis/data/Uuid.h"
#include "basis/values/PropertyList.h"
#include "store/sql/Schema.h"
#include "store/sql/Sqlite.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace store {

using sql::Connection;
using sql::SqliteException;
using sql::Statement;

namespace {

const QString kMetadataTable = QStringLiteral("Z_METADATA");
constexpr qsizetype kAnalyzeAfterInserts = 5000;

QString sqlType(AttributeType t) {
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

basis::Value readValue(const Statement& st, int column, AttributeType type) {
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
void createPrivateFile(const QString& path) {
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
  }
}

basis::Value storeKeys(const QString& uuid, const basis::Value& stored) {
  basis::Value out = stored.isDictionary() ? stored : basis::Value(basis::Value::Dictionary());
  out.insert(QString::fromLatin1(kStoreUUIDKey), uuid);
  out.insert(QString::fromLatin1(kStoreTypeKey), QStringLiteral("SQLite"));
  return out;
}

// The callers' metadata entries with the store's own kept from `current`, as stored
// (without the UUID and type, which have their own places).
basis::Value callersMetadataWithStoreKeys(const basis::Value& metadata,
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

} // namespace

PersistentStore::PersistentStore(QString path, ModelPtr model)
    : path_(std::move(path)), model_(std::move(model)) {}

PersistentStore::~PersistentStore() = default;

void PersistentStore::rethrow(const std::exception& e, StoreErrorCondition fallback,
                              const QString& what) const {
  if (auto* s = dynamic_cast<const SqliteException*>(&e)) {
    basis::Error error =
        makeSqliteError(s->code(), what + QStringLiteral(": ") + s->message(), fallback);
    error.userInfo().insert(QString::fromLatin1(basis::kFilePathErrorKey), path_);
    throw StoreException(error);
  }
  if (auto* s = dynamic_cast<const StoreException*>(&e)) {
    throw *s;
  }
  throw StoreException(
      makeError(fallback, what + QStringLiteral(": ") + QString::fromUtf8(e.what())));
}

PersistentStorePtr PersistentStore::open(const QString& path, ModelPtr model, Options options) {
  PersistentStorePtr store(new PersistentStore(path, std::move(model)));
  try {
    if (!QFileInfo::exists(path)) {
      createPrivateFile(path);
    }
    store->db_ =
        std::make_unique<Connection>(path, Connection::Mode::ReadWrite, options.busyTimeoutMs);
    store->db_->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // WAL with NORMAL: a crash (of the process or the machine) never corrupts the file;
    // a power cut may lose the last commits, never half of one.
    store->db_->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    store->readIdentity(options);
    store->buildLayouts();
    Statement stats = store->db_->prepare(
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"));
    stats.step();
    if (stats.columnInt(0) == 0) {
      store->analyze();
    }
  } catch (const std::exception& e) {
    store->rethrow(e, StoreErrorCondition::OperationFailed,
                   QStringLiteral("cannot open the store at %1").arg(path));
  }
  return store;
}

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

const PersistentStore::Layout& PersistentStore::layout(const EntityDescription* entity) const {
  return *layouts_.find(entity->rootEntity());
}

std::optional<ObjectID> PersistentStore::objectIDForURI(const QString& uri) const {
  std::optional<ObjectID> id = ObjectID::fromURI(uri, *model_);
  if (id && !id->isTemporaryID() && id->storeIdentifier() != identifier_) {
    return std::nullopt;
  }
  return id;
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

ObjectSnapshot PersistentStore::readRow(const Statement& st) const {
  const EntityDescription* entity = schema_->entity(int(st.columnInt(1)));
  if (!entity) {
    throw StoreException(
        makeError(StoreErrorCondition::Corrupt, QStringLiteral("a row names an unknown entity")));
  }
  const Layout& l = layout(entity);
  ObjectSnapshot s;
  s.id = ObjectID::permanent(entity, identifier_, st.columnInt(0));
  s.version = st.columnInt(2);
  const std::vector<int>& at = *l.attributeAt.find(entity);
  s.attributes.reserve(at.size());
  for (const AttributeDescription& a : entity->attributes()) {
    s.attributes.push_back(readValue(st, at[a.index], a.type));
  }
  const std::vector<int>& ones = *l.toOneAt.find(entity);
  s.toOne.resize(entity->relationships().size());
  for (const RelationshipDescription& r : entity->relationships()) {
    if (!r.toMany && !st.isNull(ones[r.index])) {
      // The destination's exact entity is read when it loads; its root is enough here.
      s.toOne[r.index] =
          ObjectID::permanent(r.destination, identifier_, st.columnInt(ones[r.index]));
    }
  }
  return s;
}

std::optional<ObjectSnapshot> PersistentStore::loadRow(const ObjectID& id) const {
  std::lock_guard lock(mutex_);
  try {
    const Layout& l = layout(id.entity());
    Statement& st = db_->cached(
        QStringLiteral("SELECT %1 FROM %2 WHERE Z_PK = ?").arg(l.select, id.entity()->tableName()));
    st.bindInt(1, id.primaryKey());
    if (!st.step()) {
      return std::nullopt;
    }
    ObjectSnapshot s = readRow(st);
    st.reset();
    return s;
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::OperationFailed, QStringLiteral("cannot read a row"));
  }
}

QList<ObjectID> PersistentStore::loadToMany(const ObjectID& source,
                                            const RelationshipDescription& r) const {
  std::lock_guard lock(mutex_);
  try {
    const EntityDescription* dest = r.destination;
    QString text;
    if (r.isForeignKeyToMany()) {
      text = QStringLiteral("SELECT Z_PK, Z_ENT FROM %1 WHERE %2 = ? ORDER BY Z_PK")
                 .arg(dest->tableName(), schema_->column(r.inverse->entity, *r.inverse));
    } else {
      text = QStringLiteral(
                 "SELECT d.Z_PK, d.Z_ENT FROM %1 j JOIN %2 d ON d.Z_PK = j.%3 WHERE j.%4 = ? ORDER "
                 "BY j.rowid")
                 .arg(schema_->joinTable(r.entity, r), dest->tableName(),
                      schema_->otherJoinColumn(r.entity, r), schema_->joinColumn(r.entity, r));
    }
    Statement& st = db_->cached(text);
    st.bindInt(1, source.primaryKey());
    QList<ObjectID> out;
    while (st.step()) {
      const EntityDescription* e = schema_->entity(int(st.columnInt(1)));
      if (e && e->isKindOf(dest)) {
        out.append(ObjectID::permanent(e, identifier_, st.columnInt(0)));
      }
    }
    return out;
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::OperationFailed, QStringLiteral("cannot read a relationship"));
  }
}

QList<QPair<long long, ObjectSnapshot>> PersistentStore::loadRelated(
    const RelationshipDescription& r, const QList<long long>& keys) const {
  std::lock_guard lock(mutex_);
  try {
    const EntityDescription* dest = r.destination;
    const Layout& l = layout(dest);
    const int keyColumn = int(l.columns.size()) + 3;
    const QString list = QStringLiteral("(SELECT value FROM json_each(?))");
    QString text;
    if (!r.toMany) {
      text = QStringLiteral("SELECT %1, Z_PK FROM %2 WHERE Z_PK IN %3")
                 .arg(l.select, dest->tableName(), list);
    } else if (r.isForeignKeyToMany()) {
      const QString& fk = schema_->column(r.inverse->entity, *r.inverse);
      text = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IN %4 ORDER BY Z_PK")
                 .arg(l.select, fk, dest->tableName(), list);
    } else {
      const QString mine = schema_->joinColumn(r.entity, r);
      text = QStringLiteral(
                 "SELECT %1, j.%2 FROM %3 j JOIN %4 ON %4.Z_PK = j.%5 WHERE j.%2 IN %6 "
                 "ORDER BY j.rowid")
                 .arg(l.select, mine, schema_->joinTable(r.entity, r), dest->tableName(),
                      schema_->otherJoinColumn(r.entity, r), list);
    }
    QStringList numbers;
    numbers.reserve(keys.size());
    for (long long k : keys) {
      numbers.append(QString::number(k));
    }
    Statement& st = db_->cached(text);
    st.bindText(1, QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']'));
    QList<QPair<long long, ObjectSnapshot>> out;
    while (st.step()) {
      const EntityDescription* e = schema_->entity(int(st.columnInt(1)));
      if (e && e->isKindOf(dest)) {
        out.append({st.columnInt(keyColumn), readRow(st)});
      }
    }
    return out;
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::OperationFailed, QStringLiteral("cannot read a relationship"));
  }
}

QList<ObjectSnapshot> PersistentStore::fetchRows(const QList<const EntityDescription*>& entities,
                                                 const QString& where,
                                                 const basis::Value::Array& bindings,
                                                 const QString& orderBy, long long limit,
                                                 long long offset) const {
  std::lock_guard lock(mutex_);
  try {
    const EntityDescription* root = entities.front()->rootEntity();
    QString text = QStringLiteral("SELECT %1 FROM %2 WHERE Z_ENT IN (%3)")
                       .arg(layout(root).select, root->tableName(), schema_->numberList(entities));
    if (!where.isEmpty()) {
      text += QStringLiteral(" AND (") + where + QLatin1Char(')');
    }
    if (!orderBy.isEmpty()) {
      text += QStringLiteral(" ORDER BY ") + orderBy;
    }
    if (limit >= 0 || offset > 0) {
      text += QStringLiteral(" LIMIT ? OFFSET ?");
    }
    Statement& st = db_->cached(text);
    int i = 1;
    for (const basis::Value& v : bindings) {
      st.bind(i++, v);
    }
    if (limit >= 0 || offset > 0) {
      st.bindInt(i++, limit);
      st.bindInt(i++, offset);
    }
    QList<ObjectSnapshot> out;
    while (st.step()) {
      out.append(readRow(st));
    }
    return out;
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::OperationFailed, QStringLiteral("cannot fetch"));
  }
}

long long PersistentStore::countRows(const QList<const EntityDescription*>& entities,
                                     const QString& where,
                                     const basis::Value::Array& bindings) const {
  std::lock_guard lock(mutex_);
  try {
    const EntityDescription* root = entities.front()->rootEntity();
    QString text = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Z_ENT IN (%2)")
                       .arg(root->tableName(), schema_->numberList(entities));
    if (!where.isEmpty()) {
      text += QStringLiteral(" AND (") + where + QLatin1Char(')');
    }
    Statement& st = db_->cached(text);
    int i = 1;
    for (const basis::Value& v : bindings) {
      st.bind(i++, v);
    }
    st.step();
    const long long n = st.columnInt(0);
    st.reset();
    return n;
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::OperationFailed, QStringLiteral("cannot count"));
  }
}

QList<long long> PersistentStore::allocateKeys(const EntityDescription* root, int count) {
  std::lock_guard lock(mutex_);
  return allocateKeysLocked(root, count);
}

QList<long long> PersistentStore::allocateKeysLocked(const EntityDescription* root, int count) {
  try {
    const bool outer = sqlite3_get_autocommit(db_->handle()) != 0;
    std::optional<Transaction> tx;
    if (outer) {
      tx.emplace(*db_);
    }
    Statement& st = db_->cached(QStringLiteral(
        "UPDATE Z_PRIMARYKEY SET Z_MAX = Z_MAX + ? WHERE Z_ENT = ? RETURNING Z_MAX"));
    st.bindInt(1, count);
    st.bindInt(2, schema_->number(root));
    if (!st.step()) {
      throw StoreException(makeError(StoreErrorCondition::OperationFailed,
                                     QStringLiteral("no key counter for %1").arg(root->name())));
    }
    const long long last = st.columnInt(0);
    st.reset();
    if (tx) {
      tx->commit();
    }
    QList<long long> keys;
    keys.reserve(count);
    for (long long k = last - count + 1; k <= last; ++k) {
      keys.append(k);
    }
    return keys;
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::OperationFailed, QStringLiteral("cannot give out keys"));
  }
}

const ObjectID& PersistentStore::IdMap::idOf(const ManagedObject* object) const {
  if (!indexed_) {
    index_.reserve(inserted_.size());
    for (qsizetype i = 0; i < inserted_.size(); ++i) {
      if (!ids_[i].isNull()) {
        index_.insert(inserted_[i].get(), i);
      }
    }
    indexed_ = true;
  }
  auto it = index_.constFind(object);
  return it != index_.cend() ? ids_[*it] : object->objectID();
}

ObjectSnapshot PersistentStore::resolvedSnapshot(const ManagedObject& object,
                                                 const IdMap& ids) const {
  ObjectSnapshot s;
  s.id = ids.idOf(&object);
  s.version = object.rowVersion();
  s.attributes = object.values_;
  s.toOne.resize(object.relationships_.size());
  for (const RelationshipDescription& r : object.entity().relationships()) {
    const ManagedObjectPtr& one = object.relationships_[r.index].one;
    if (!r.toMany && one) {
      s.toOne[r.index] = ids.idOf(one.get());
    }
  }
  return s;
}

Statement& PersistentStore::rowStatement(const EntityDescription* e, bool insert) {
  QHash<const EntityDescription*, Statement*>& cache =
      insert ? insertStatements_ : updateStatements_;
  if (auto it = cache.find(e); it != cache.end()) {
    // Every parameter is bound anew for each row.
    (*it)->rewind();
    return **it;
  }
  QStringList columns;
  for (const AttributeDescription& a : e->attributes()) {
    columns.append(schema_->column(e, a));
  }
  for (const RelationshipDescription& r : e->relationships()) {
    if (!r.toMany) {
      columns.append(schema_->column(e, r));
    }
  }
  QString text;
  if (insert) {
    text = QStringLiteral("INSERT INTO %1 (Z_PK, Z_ENT, Z_OPT").arg(e->tableName());
    for (const QString& c : columns) {
      text += QStringLiteral(", ") + c;
    }
    text += QStringLiteral(") VALUES (?1, ?2, ?3");
    for (int i = 0; i < columns.size(); ++i) {
      text += QStringLiteral(", ?") + QString::number(i + 4);
    }
    text += QLatin1Char(')');
  } else {
    text = QStringLiteral("UPDATE %1 SET Z_ENT = ?2, Z_OPT = ?3").arg(e->tableName());
    for (int i = 0; i < columns.size(); ++i) {
      text += QStringLiteral(", %1 = ?%2").arg(columns[i]).arg(i + 4);
    }
    text += QStringLiteral(" WHERE Z_PK = ?1");
  }
  Statement& st = db_->cached(text);
  cache.insert(e, &st);
  return st;
}

namespace {

// Binds and runs a row statement: the key, entity and version, then the attributes and
// the to-one keys in the order rowStatement() lists their columns. `toOneKey(r)` gives
// the key the relationship points at, 0 for none.
template <typename ToOneKey>
void bindRowAndRun(Statement& st, const ObjectID& id, int entityNumber, long long version,
                   const std::vector<basis::Value>& attributes, ToOneKey toOneKey) {
  const EntityDescription* e = id.entity();
  st.bindInt(1, id.primaryKey());
  st.bindInt(2, entityNumber);
  st.bindInt(3, version);
  int i = 4;
  for (const AttributeDescription& a : e->attributes()) {
    st.bind(i++, attributes[a.index]);
  }
  for (const RelationshipDescription& r : e->relationships()) {
    if (!r.toMany) {
      if (const long long key = toOneKey(r)) {
        st.bindInt(i++, key);
      } else {
        st.bindNull(i++);
      }
    }
  }
  st.run();
}

} // namespace

void PersistentStore::writeRow(const ObjectSnapshot& row, bool insert) {
  bindRowAndRun(rowStatement(row.id.entity(), insert), row.id, schema_->number(row.id.entity()),
                row.version, row.attributes, [&](const RelationshipDescription& r) {
                  return row.toOne[r.index] ? row.toOne[r.index]->primaryKey() : 0;
                });
}

void PersistentStore::insertRow(const ManagedObject& object, const ObjectID& id, const IdMap& ids) {
  bindRowAndRun(rowStatement(id.entity(), true), id, schema_->number(id.entity()), 1,
                object.values_, [&](const RelationshipDescription& r) -> long long {
                  const ManagedObject* one = object.relationships_[r.index].one.get();
                  return one ? ids.idOf(one).primaryKey() : 0;
                });
}

void PersistentStore::writeJoins(const ManagedObject& object, const IdMap& ids, bool inserted) {
  const EntityDescription* e = &object.entity();
  for (const RelationshipDescription& r : e->relationships()) {
    if (!r.isManyToMany() || !schema_->joinOwner(e, r) ||
        (!inserted && !object.isRelationshipChanged(r.index))) {
      continue;
    }
    const ManagedObject::RelationshipSlot& slot = object.relationships_[std::size_t(r.index)];
    if (!slot.loaded) {
      continue;
    }
    const QString& table = schema_->joinTable(e, r);
    const long long key = ids.idOf(&object).primaryKey();
    // Links change one by one, so that links another context added or removed meanwhile
    // stay as it left them.
    Statement& remove =
        db_->cached(QStringLiteral("DELETE FROM %1 WHERE Z_SRC = ? AND Z_DST = ?").arg(table));
    for (const ManagedObjectPtr& o : slot.removed) {
      remove.rewind();
      remove.bindInt(1, key);
      remove.bindInt(2, ids.idOf(o.get()).primaryKey());
      remove.run();
    }
    Statement& add = db_->cached(
        QStringLiteral("INSERT OR IGNORE INTO %1 (Z_SRC, Z_DST) VALUES (?, ?)").arg(table));
    for (const ManagedObjectPtr& o : inserted ? slot.many : slot.added) {
      add.rewind();
      add.bindInt(1, key);
      add.bindInt(2, ids.idOf(o.get()).primaryKey());
      add.run();
    }
  }
}

void PersistentStore::deleteJoins(const ObjectID& id) {
  const EntityDescription* e = id.entity();
  for (const RelationshipDescription& r : e->relationships()) {
    if (!r.isManyToMany()) {
      continue;
    }
    Statement& st = db_->cached(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                    .arg(schema_->joinTable(e, r), schema_->joinColumn(e, r)));
    st.bindInt(1, id.primaryKey());
    st.run();
  }
}

long long PersistentStore::appendHistory(const QString& author, const QString& contextName,
                                         const QList<ChangeRecord>& changes) {
  Statement& tx = db_->cached(QStringLiteral(
      "INSERT INTO Z_HISTORYTRANSACTION (ZTIMESTAMP, ZAUTHOR, ZCONTEXTNAME) VALUES (?, ?, ?)"));
  tx.bind(1, basis::Value(basis::Date::now()));
  tx.bind(2, author.isNull() ? basis::Value() : basis::Value(author));
  tx.bind(3, contextName.isNull() ? basis::Value() : basis::Value(contextName));
  tx.run();
  const long long number = db_->lastInsertRowId();
  Statement& st = db_->cached(QStringLiteral(
      "INSERT INTO Z_HISTORYCHANGE (ZTRANSACTION, ZCHANGETYPE, ZENTITY, ZENTITYPK, ZCOLUMNS) "
      "VALUES (?, ?, ?, ?, ?)"));
  for (const ChangeRecord& c : changes) {
    st.rewind();
    st.bindInt(1, number);
    st.bindInt(2, int(c.type));
    st.bindText(3, c.entity->name());
    st.bindInt(4, c.primaryKey);
    if (c.keys.isEmpty()) {
      st.bindNull(5);
    } else {
      st.bindText(5, c.keys.join(QLatin1Char(',')));
    }
    st.run();
  }
  return number;
}

PersistentStore::SaveResult PersistentStore::save(const SaveRequest& request) {
  std::lock_guard lock(mutex_);
  SaveResult result;
  try {
    std::optional<Transaction> tx;
    try {
      tx.emplace(*db_);
    } catch (const SqliteException& e) {
      throw StoreException(makeSqliteError(e.code(),
                                           QStringLiteral("the store is busy: %1").arg(e.message()),
                                           StoreErrorCondition::SaveFailed));
    }
    QList<ObjectID>& permanent = result.permanentIDs;
    permanent.resize(request.inserted.size());
    result.versions.reserve(request.updated.size());
    QHash<const EntityDescription*, QList<qsizetype>> needKeys;
    for (qsizetype i = 0; i < request.inserted.size(); ++i) {
      const ManagedObject& o = *request.inserted[i];
      if (o.objectID().isTemporaryID()) {
        needKeys[o.entity().rootEntity()].append(i);
      }
    }
    for (auto it = needKeys.begin(); it != needKeys.end(); ++it) {
      const QList<long long> keys = allocateKeysLocked(it.key(), int(it->size()));
      for (qsizetype k = 0; k < it->size(); ++k) {
        const qsizetype i = (*it)[k];
        permanent[i] = ObjectID::permanent(&request.inserted[i]->entity(), identifier_, keys[k]);
      }
    }
    const IdMap ids(request.inserted, permanent);
    QList<ChangeRecord> history;
    history.reserve(request.inserted.size() + request.updated.size() + request.deleted.size());
    auto change = [&](HistoryChange::Type type, const ObjectID& id, QStringList keys = {}) {
      history.append({type, id.entity(), id.primaryKey(), std::move(keys)});
    };
    for (qsizetype i = 0; i < request.inserted.size(); ++i) {
      const ManagedObjectPtr& o = request.inserted[i];
      const ObjectID& id = permanent[i].isNull() ? o->objectID() : permanent[i];
      insertRow(*o, id, ids);
      writeJoins(*o, ids, true);
      change(HistoryChange::Type::Insert, id);
    }
    QStringList conflicts;
    for (const ManagedObjectPtr& o : request.updated) {
      ObjectSnapshot row = resolvedSnapshot(*o, ids);
      QStringList keys = o->changedValues().keys();
      std::optional<ObjectSnapshot> stored;
      {
        const Layout& l = layout(o->objectID().entity());
        Statement& st = db_->cached(QStringLiteral("SELECT %1 FROM %2 WHERE Z_PK = ?")
                                        .arg(l.select, row.id.entity()->tableName()));
        st.bindInt(1, row.id.primaryKey());
        if (st.step()) {
          stored = readRow(st);
        }
        st.reset();
      }
      if (stored && stored->version == o->rowVersion()) {
        row.version = stored->version + 1;
        writeRow(row, false);
        result.versions.insert(o.get(), row.version);
        change(HistoryChange::Type::Update, row.id, keys);
        writeJoins(*o, ids, false);
        continue;
      }
      // Someone else saved (or deleted) the row since this object read it.
      MergeResolution m = resolveMerge(request.policy, stored, row, *o);
      switch (m.action) {
        case MergeResolution::Action::Conflict:
          conflicts.append(row.id.uriRepresentation());
          continue;
        case MergeResolution::Action::Drop:
          result.vanished.append(o.get());
          continue;
        case MergeResolution::Action::Reinsert:
          writeRow(m.row, true);
          result.versions.insert(o.get(), 1);
          change(HistoryChange::Type::Insert, row.id);
          writeJoins(*o, ids, true);
          continue;
        case MergeResolution::Action::Write:
          writeRow(m.row, false);
          writeJoins(*o, ids, false);
          change(HistoryChange::Type::Update, row.id, keys);
          break;
        case MergeResolution::Action::Keep:
          break;
      }
      result.versions.insert(o.get(), m.row.version);
      result.merged.append(std::move(m.row));
    }
    for (const ManagedObjectPtr& o : request.deleted) {
      const ObjectID& id = o->objectID();
      if (id.isTemporaryID()) {
        continue;
      }
      Statement& st = db_->cached(QStringLiteral("DELETE FROM %1 WHERE Z_PK = ? AND Z_OPT = ?")
                                      .arg(id.entity()->tableName()));
      st.bindInt(1, id.primaryKey());
      st.bindInt(2, o->rowVersion());
      st.run();
      if (db_->changes() == 0) {
        Statement& any = db_->cached(
            QStringLiteral("DELETE FROM %1 WHERE Z_PK = ?").arg(id.entity()->tableName()));
        any.bindInt(1, id.primaryKey());
        any.run();
        if (db_->changes() > 0 && request.policy == MergePolicyKind::Error) {
          conflicts.append(id.uriRepresentation());
        }
      }
      deleteJoins(id);
      change(HistoryChange::Type::Delete, id);
    }
    if (!conflicts.isEmpty()) {
      basis::Error error = makeError(
          StoreErrorCondition::MergeConflict,
          QStringLiteral("Could not merge changes: %1 objects were changed by someone else")
              .arg(conflicts.size()));
      basis::Value::Array list;
      for (const QString& uri : conflicts) {
        list.append(uri);
      }
      error.userInfo().insert(QString::fromLatin1(kConflictListKey), list);
      throw StoreException(error);
    }
    result.transaction = appendHistory(request.author, request.contextName, history);
    tx->commit();
    if (request.inserted.size() >= kAnalyzeAfterInserts) {
      // The tables grew a lot: the planner's statistics are stale.
      analyzeLocked();
    }
    return result;
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::SaveFailed, QStringLiteral("the save failed"));
  }
}

QList<ObjectID> PersistentStore::batchDelete(const QList<const EntityDescription*>& entities,
                                             const QString& where,
                                             const basis::Value::Array& bindings,
                                             const QString& author, const QString& contextName,
                                             QList<ObjectID>* updated) {
  std::lock_guard lock(mutex_);
  try {
    Transaction tx(*db_);
    const EntityDescription* root = entities.front()->rootEntity();
    QString text = QStringLiteral("SELECT Z_PK, Z_ENT FROM %1 WHERE Z_ENT IN (%2)")
                       .arg(root->tableName(), schema_->numberList(entities));
    if (!where.isEmpty()) {
      text += QStringLiteral(" AND (") + where + QLatin1Char(')');
    }
    QList<ObjectID> ids;
    {
      Statement st = db_->prepare(text);
      int i = 1;
      for (const basis::Value& v : bindings) {
        st.bind(i++, v);
      }
      while (st.step()) {
        ids.append(ObjectID::permanent(schema_->entity(int(st.columnInt(1))), identifier_,
                                       st.columnInt(0)));
      }
    }
    if (ids.isEmpty()) {
      tx.commit();
      return ids;
    }
    // The keys go into a temporary table, so that each step below is one statement over
    // all of them.
    db_->exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS Z_BATCH (Z_PK INTEGER PRIMARY KEY)"));
    db_->exec(QStringLiteral("DELETE FROM temp.Z_BATCH"));
    {
      Statement& add = db_->cached(QStringLiteral("INSERT INTO temp.Z_BATCH (Z_PK) VALUES (?)"));
      for (const ObjectID& id : ids) {
        add.rewind();
        add.bindInt(1, id.primaryKey());
        add.run();
      }
    }
    QList<ChangeRecord> history;
    history.reserve(ids.size());
    // Rows whose links to the deleted rows go: each gets a new version (so a save that
    // read it before meets a conflict) and a history row naming the link.
    QHash<QPair<const EntityDescription*, long long>, QStringList> cleared;
    auto collect = [&](const QString& select, const QString& key) {
      Statement st = db_->prepare(select);
      while (st.step()) {
        const EntityDescription* e = schema_->entity(int(st.columnInt(1)));
        if (e) {
          cleared[{e, st.columnInt(0)}].append(key);
        }
      }
    };
    const QString batch = QStringLiteral("(SELECT Z_PK FROM temp.Z_BATCH)");
    for (const auto& e : model_->entities()) {
      for (const RelationshipDescription& r : e->relationships()) {
        if (r.entity != e.get()) {
          continue; // inherited: handled with the declaring entity
        }
        if (!r.toMany && r.destination->rootEntity() == root) {
          const QString& column = schema_->column(e.get(), r);
          const QString& table = e->tableName();
          collect(QStringLiteral("SELECT Z_PK, Z_ENT FROM %1 WHERE %2 IN %3 AND Z_PK NOT IN %3")
                      .arg(table, column, batch),
                  r.name);
          db_->exec(QStringLiteral("UPDATE %1 SET %2 = NULL, Z_OPT = Z_OPT + 1 WHERE %2 IN %3")
                        .arg(table, column, batch));
        } else if (r.isManyToMany() && e->rootEntity() == root) {
          const QString& join = schema_->joinTable(e.get(), r);
          const QString mine = schema_->joinColumn(e.get(), r);
          const QString theirs = schema_->otherJoinColumn(e.get(), r);
          const QString partners =
              QStringLiteral("(SELECT %1 FROM %2 WHERE %3 IN %4)").arg(theirs, join, mine, batch);
          const QString& table = r.destination->tableName();
          if (r.inverse) {
            collect(QStringLiteral("SELECT Z_PK, Z_ENT FROM %1 WHERE Z_PK IN %2 AND Z_PK NOT IN %3")
                        .arg(table, partners, batch),
                    r.inverse->name);
            db_->exec(QStringLiteral("UPDATE %1 SET Z_OPT = Z_OPT + 1 WHERE Z_PK IN %2")
                          .arg(table, partners));
          }
          db_->exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN %3").arg(join, mine, batch));
        }
      }
    }
    db_->exec(QStringLiteral("DELETE FROM %1 WHERE Z_PK IN %2").arg(root->tableName(), batch));
    db_->exec(QStringLiteral("DELETE FROM temp.Z_BATCH"));
    for (const ObjectID& id : ids) {
      history.append({HistoryChange::Type::Delete, id.entity(), id.primaryKey(), {}});
    }
    for (auto it = cleared.cbegin(); it != cleared.cend(); ++it) {
      history.append({HistoryChange::Type::Update, it.key().first, it.key().second, it.value()});
      if (updated) {
        updated->append(ObjectID::permanent(it.key().first, identifier_, it.key().second));
      }
    }
    appendHistory(author, contextName, history);
    tx.commit();
    return ids;
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::OperationFailed, QStringLiteral("the batch delete failed"));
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

HistoryToken PersistentStore::currentHistoryToken() const {
  std::lock_guard lock(mutex_);
  try {
    Statement& st =
        db_->cached(QStringLiteral("SELECT COALESCE(MAX(Z_PK), 0) FROM Z_HISTORYTRANSACTION"));
    st.step();
    const long long n = st.columnInt(0);
    st.reset();
    Statement& pruned =
        db_->cached(QStringLiteral("SELECT COALESCE(MAX(Z_MAX), 0) FROM Z_HISTORYPRUNED"));
    pruned.step();
    const long long p = pruned.columnInt(0);
    pruned.reset();
    return HistoryToken(identifier_, std::max(n, p));
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::OperationFailed, QStringLiteral("cannot read the history"));
  }
}

QList<HistoryTransaction> PersistentStore::history(const HistoryToken& after) const {
  std::lock_guard lock(mutex_);
  if (!after.storeIdentifier().isEmpty() && after.storeIdentifier() != identifier_) {
    throw StoreException(makeError(StoreErrorCondition::HistoryTokenExpired,
                                   QStringLiteral("the history token is of another store")));
  }
  try {
    Statement& pruned =
        db_->cached(QStringLiteral("SELECT COALESCE(MAX(Z_MAX), 0) FROM Z_HISTORYPRUNED"));
    pruned.step();
    const long long prunedThrough = pruned.columnInt(0);
    pruned.reset();
    if (after.transaction() < prunedThrough) {
      throw StoreException(makeError(StoreErrorCondition::HistoryTokenExpired,
                                     QStringLiteral("the history token has expired")));
    }
    QList<HistoryTransaction> out;
    QHash<long long, qsizetype> at;
    Statement& st = db_->cached(
        QStringLiteral("SELECT Z_PK, ZTIMESTAMP, ZAUTHOR, ZCONTEXTNAME FROM Z_HISTORYTRANSACTION "
                       "WHERE Z_PK > ? ORDER BY Z_PK"));
    st.bindInt(1, after.transaction());
    while (st.step()) {
      HistoryTransaction t;
      t.number = st.columnInt(0);
      t.timestamp = basis::Date(st.columnDouble(1));
      t.author = st.isNull(2) ? QString() : st.columnText(2);
      t.contextName = st.isNull(3) ? QString() : st.columnText(3);
      at.insert(t.number, out.size());
      out.append(t);
    }
    Statement& ch = db_->cached(QStringLiteral(
        "SELECT ZTRANSACTION, ZCHANGETYPE, ZENTITY, ZENTITYPK, ZCOLUMNS FROM Z_HISTORYCHANGE "
        "WHERE ZTRANSACTION > ? ORDER BY Z_PK"));
    ch.bindInt(1, after.transaction());
    while (ch.step()) {
      auto it = at.find(ch.columnInt(0));
      const EntityDescription* entity = model_->entity(ch.columnText(2));
      if (it == at.end() || !entity) {
        continue;
      }
      HistoryChange c;
      c.type = HistoryChange::Type(ch.columnInt(1));
      c.entityName = entity->name();
      c.objectURI = ObjectID::permanent(entity, identifier_, ch.columnInt(3)).uriRepresentation();
      if (!ch.isNull(4)) {
        c.updatedKeys = ch.columnText(4).split(QLatin1Char(','));
      }
      out[*it].changes.append(c);
    }
    return out;
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::OperationFailed, QStringLiteral("cannot read the history"));
  }
}

void PersistentStore::deleteHistory(basis::Date before) {
  std::lock_guard lock(mutex_);
  try {
    Transaction tx(*db_);
    Statement& last = db_->cached(QStringLiteral(
        "SELECT COALESCE(MAX(Z_PK), 0) FROM Z_HISTORYTRANSACTION WHERE ZTIMESTAMP < ?"));
    last.bind(1, basis::Value(before));
    last.step();
    const long long through = last.columnInt(0);
    last.reset();
    if (through > 0) {
      Statement& changes =
          db_->cached(QStringLiteral("DELETE FROM Z_HISTORYCHANGE WHERE ZTRANSACTION <= ?"));
      changes.bindInt(1, through);
      changes.run();
      Statement& txs =
          db_->cached(QStringLiteral("DELETE FROM Z_HISTORYTRANSACTION WHERE Z_PK <= ?"));
      txs.bindInt(1, through);
      txs.run();
      Statement& mark = db_->cached(
          QStringLiteral("INSERT OR REPLACE INTO Z_HISTORYPRUNED (Z_ID, Z_MAX) VALUES (1, MAX(?, "
                         "COALESCE((SELECT Z_MAX FROM Z_HISTORYPRUNED WHERE Z_ID = 1), 0)))"));
      mark.bindInt(1, through);
      mark.run();
    }
    tx.commit();
  } catch (const std::exception& e) {
    rethrow(e, StoreErrorCondition::OperationFailed, QStringLiteral("cannot delete history"));
  }
}

HistoryToken HistoryToken::fromData(const QByteArray& data) {
  try {
    const basis::Value v = basis::readPropertyList(data);
    const std::optional<QString> store = v[QStringLiteral("store")].toString();
    const std::optional<std::int64_t> tx = v[QStringLiteral("transaction")].toInt64();
    if (store && tx && *tx >= 0) {
      return HistoryToken(*store, *tx);
    }
  } catch (const basis::Exception&) {
    // Falls through to the error below.
  }
  throw StoreException(makeError(StoreErrorCondition::HistoryTokenExpired,
                                 QStringLiteral("the data is no history token")));
}

QByteArray HistoryToken::data() const {
  basis::Value::Dictionary d;
  d.insert(QStringLiteral("store"), store_);
  d.insert(QStringLiteral("transaction"), basis::Value(transaction_));
  return basis::writePropertyList(basis::Value(d), basis::PropertyListFormat::Binary);
}

} // namespace store
