// The persistent history: transactions written by saves, read and pruned by callers.

#include "store/PersistentStore.h"

#include "basis/values/PropertyList.h"
#include "store/sql/StoreSupport.h"

namespace store {

using sql::Statement;
using sql::Transaction;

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
