// Saves, key allocation and batch deletes.

#include "store/PersistentStore.h"

#include "store/detail/StoreInternals.h"
#include "store/sql/Schema.h"
#include "store/sql/StoreSupport.h"

#include <sqlite3.h>

namespace store {

using sql::kAnalyzeAfterInserts;
using sql::SqliteException;
using sql::Statement;
using sql::Transaction;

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
                                             const sql::Query& query, const QString& author,
                                             const QString& contextName, QList<ObjectID>* updated) {
  std::lock_guard lock(mutex_);
  const QString& where = query.where;
  const basis::Value::Array& bindings = query.bindings;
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

} // namespace store
