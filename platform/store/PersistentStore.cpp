// Opening a store and reading its rows.

#include "store/PersistentStore.h"

#include "store/detail/StoreInternals.h"
#include "store/sql/Schema.h"
#include "store/sql/StoreSupport.h"

#include <QFile>
#include <QFileInfo>

namespace store {

using sql::Connection;
using sql::createPrivateFile;
using sql::readValue;
using sql::SqliteException;
using sql::Statement;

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
      // No ORDER BY: sorting every row costs more than the caller's sort of each
      // source's few rows by key. Keys for a good part of the table read it in one
      // pass ("+" keeps SQLite off the index) rather than one index probe per key.
      const long long rows = estimatedRows(dest->tableName());
      const bool scan = rows > 0 && keys.size() * 4 > rows;
      text =
          QStringLiteral("SELECT %1, %2 FROM %3 WHERE %5%2 IN %4")
              .arg(l.select, fk, dest->tableName(), list, scan ? QStringLiteral("+") : QString());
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

long long PersistentStore::estimatedRows(const QString& table) const {
  // The first number of an index's statistics is the table's row count.
  Statement& st = db_->cached(
      QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE tbl = ? AND stat IS NOT NULL LIMIT 1"));
  st.bindText(1, table);
  long long rows = 0;
  if (st.step()) {
    rows = st.columnText(0).section(QLatin1Char(' '), 0, 0).toLongLong();
  }
  st.reset();
  return rows;
}

QList<ObjectSnapshot> PersistentStore::fetchRows(const QList<const EntityDescription*>& entities,
                                                 const sql::Query& query) const {
  std::lock_guard lock(mutex_);
  const QString& where = query.where;
  const basis::Value::Array& bindings = query.bindings;
  const QString& orderBy = query.orderBy;
  const long long limit = query.limit;
  const long long offset = query.offset;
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
                                     const sql::Query& query) const {
  std::lock_guard lock(mutex_);
  const QString& where = query.where;
  const basis::Value::Array& bindings = query.bindings;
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

} // namespace store
