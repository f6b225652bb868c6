// The object store on a model of the app's shape, beside raw SQLite reading the same
// tables of the same file: 100,000 cards, each with two fields (a to-many stored as
// the field's key) and one of 20 tags (a many-to-many join table).
//   fetch of every card; every card with its fields (prefetched, or two plain queries);
//   counts over to-many key paths (@count, ANY ... ==[cd]); a fetch by 1,100 IDs;
//   a child context's fetch of one card by name; a batch delete of 10,000 cards by ID.
// Each store benchmark reads through a fresh context, so no object is reused.

#include "store/ManagedObjectContext.h"

#include "predicate/Predicate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCards = 100000;
constexpr int kTags = 20;

const char* kModel = R"({"name": "Cards", "entities": [
  {"name": "Contact", "attributes": [
    {"name": "name", "type": "string", "indexed": true},
    {"name": "company", "type": "string"}],
   "relationships": [
    {"name": "fields", "destination": "Field", "inverse": "contact", "toMany": true,
     "deleteRule": "cascade"},
    {"name": "tagList", "destination": "Tag", "inverse": "contacts", "toMany": true}]},
  {"name": "Field", "attributes": [
    {"name": "label", "type": "string"},
    {"name": "value", "type": "string", "indexed": true},
    {"name": "kind", "type": "integer16"}],
   "relationships": [{"name": "contact", "destination": "Contact", "inverse": "fields"}]},
  {"name": "Tag", "attributes": [{"name": "name", "type": "string"}],
   "relationships": [
    {"name": "contacts", "destination": "Contact", "inverse": "tagList", "toMany": true}]}]})";

using Type = store::ManagedObjectContext::ConcurrencyType;

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

store::ModelPtr model() {
  static store::ModelPtr m = store::Model::fromJson(kModel);
  return m;
}

QString nameFor(int i) {
  return QStringLiteral("Card %1").arg((i * 7919) % kCards);
}

// The filled store file, made once; each benchmark opens it (or a copy) itself.
const QString& filledPath() {
  static QString path = [] {
    const QString p = QDir(folder().path()).filePath(QStringLiteral("cards.sqlite"));
    store::PersistentStorePtr s = store::PersistentStore::open(p, model());
    store::ManagedObjectContextPtr c = store::ManagedObjectContext::make(Type::MainQueue, s);
    QList<store::ManagedObjectPtr> tags;
    for (int t = 0; t < kTags; ++t) {
      tags.append(c->insertNewObject(QStringLiteral("Tag")));
      tags.back()->setValue(QStringLiteral("name"), QStringLiteral("Tag %1").arg(t));
    }
    for (int i = 0; i < kCards; ++i) {
      store::ManagedObjectPtr card = c->insertNewObject(QStringLiteral("Contact"));
      card->setValue(QStringLiteral("name"), nameFor(i));
      card->setValue(QStringLiteral("company"), QStringLiteral("Company %1").arg(i % 500));
      for (int f = 0; f < 2; ++f) {
        store::ManagedObjectPtr field = c->insertNewObject(QStringLiteral("Field"));
        field->setValue(QStringLiteral("label"),
                        f == 0 ? QStringLiteral("home") : QStringLiteral("work"));
        field->setValue(QStringLiteral("value"), QStringLiteral("%1-%2").arg(i).arg(f));
        field->setValue(QStringLiteral("kind"), f);
        field->setObject(QStringLiteral("contact"), card);
      }
      card->addObject(QStringLiteral("tagList"), tags[i % kTags]);
    }
    if (!c->save()) {
      std::abort();
    }
    return p;
  }();
  return path;
}

store::PersistentStorePtr sharedStore() {
  static store::PersistentStorePtr s = store::PersistentStore::open(filledPath(), model());
  return s;
}

store::ManagedObjectContextPtr freshContext() {
  return store::ManagedObjectContext::make(Type::MainQueue, sharedStore());
}

sqlite3* rawConnection() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open_v2(filledPath().toUtf8().constData(), &d, SQLITE_OPEN_READONLY, nullptr);
    return d;
  }();
  return db;
}

// What the raw reader makes of rows: the values an object holds.
struct Card {
  long long pk;
  QString name, company;
};
struct Field {
  long long pk, contact, kind;
  QString label, value;
};

QString text(sqlite3_stmt* st, int column) {
  return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(st, column)),
                 sqlite3_column_bytes16(st, column) / 2);
}

std::vector<Card> rawCards(const char* sql, const std::vector<long long>& bind = {}) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(rawConnection(), sql, -1, &st, nullptr);
  for (size_t i = 0; i < bind.size(); ++i) {
    sqlite3_bind_int64(st, int(i) + 1, bind[i]);
  }
  std::vector<Card> out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    out.push_back({sqlite3_column_int64(st, 0), text(st, 1), text(st, 2)});
  }
  sqlite3_finalize(st);
  return out;
}

long long rawCount(const char* sql, const QString& argument = {}) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(rawConnection(), sql, -1, &st, nullptr);
  if (!argument.isNull()) {
    sqlite3_bind_text16(st, 1, argument.utf16(), int(argument.size() * 2), SQLITE_TRANSIENT);
  }
  sqlite3_step(st);
  const long long n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

// --- every card ---

void BM_StoreFetchAllCards(benchmark::State& state) {
  sharedStore();
  for (auto _ : state) {
    benchmark::DoNotOptimize(freshContext()->fetch(store::FetchRequest(QStringLiteral("Contact"))));
  }
  state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_StoreFetchAllCards)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawFetchAllCards(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(rawCards("SELECT Z_PK, ZNAME, ZCOMPANY FROM ZCONTACT"));
  }
  state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_RawFetchAllCards)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- every card with its fields ---

void BM_StoreFetchCardsWithFields(benchmark::State& state) {
  sharedStore();
  for (auto _ : state) {
    store::FetchRequest request(QStringLiteral("Contact"));
    request.relationshipKeyPathsForPrefetching = {QStringLiteral("fields")};
    store::ManagedObjectContextPtr c = freshContext();
    size_t fields = 0;
    for (const store::ManagedObjectPtr& card : c->fetch(request)) {
      fields += size_t(card->objects(QStringLiteral("fields")).size());
    }
    if (fields != 2 * kCards) {
      state.SkipWithError("fields missing");
    }
  }
  state.SetItemsProcessed(state.iterations() * kCards * 3);
}
BENCHMARK(BM_StoreFetchCardsWithFields)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawFetchCardsWithFields(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Card> cards = rawCards("SELECT Z_PK, ZNAME, ZCOMPANY FROM ZCONTACT");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(rawConnection(),
                       "SELECT Z_PK, ZCONTACT, ZKIND, ZLABEL, ZVALUE FROM ZFIELD ORDER BY Z_PK", -1,
                       &st, nullptr);
    std::vector<Field> fields;
    while (sqlite3_step(st) == SQLITE_ROW) {
      fields.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1),
                        sqlite3_column_int64(st, 2), text(st, 3), text(st, 4)});
    }
    sqlite3_finalize(st);
    // Each card's list, as an object holds it.
    QHash<long long, std::vector<const Field*>> byCard;
    for (const Field& f : fields) {
      byCard[f.contact].push_back(&f);
    }
    benchmark::DoNotOptimize(byCard.size() + cards.size());
  }
  state.SetItemsProcessed(state.iterations() * kCards * 3);
}
BENCHMARK(BM_RawFetchCardsWithFields)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- counts over to-many key paths ---

void BM_StoreCountByFieldCount(benchmark::State& state) {
  sharedStore();
  for (auto _ : state) {
    store::FetchRequest request(QStringLiteral("Contact"));
    request.predicate = predicate::Predicate::withFormat(QStringLiteral("fields.@count == 2"));
    if (freshContext()->count(request) != kCards) {
      state.SkipWithError("wrong count");
    }
  }
}
BENCHMARK(BM_StoreCountByFieldCount)->Unit(benchmark::kMillisecond);

void BM_RawCountByFieldCount(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        rawCount("SELECT COUNT(*) FROM ZCONTACT c WHERE (SELECT COUNT(*) "
                 "FROM ZFIELD f WHERE f.ZCONTACT = c.Z_PK) = 2"));
  }
}
BENCHMARK(BM_RawCountByFieldCount)->Unit(benchmark::kMillisecond);

void BM_StoreCountByTagName(benchmark::State& state) {
  sharedStore();
  for (auto _ : state) {
    store::FetchRequest request(QStringLiteral("Contact"));
    request.predicate = predicate::Predicate::withFormat(
        QStringLiteral("ANY tagList.name ==[cd] %@"), {QStringLiteral("tag 7")});
    if (freshContext()->count(request) != kCards / kTags) {
      state.SkipWithError("wrong count");
    }
  }
}
BENCHMARK(BM_StoreCountByTagName)->Unit(benchmark::kMillisecond);

void BM_RawCountByTagName(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        rawCount("SELECT COUNT(*) FROM ZCONTACT c WHERE EXISTS (SELECT 1 FROM Z_1TAGLIST j JOIN "
                 "ZTAG t ON t.Z_PK = j.Z_DST WHERE j.Z_SRC = c.Z_PK AND lower(t.ZNAME) = ?)",
                 QStringLiteral("tag 7")));
  }
}
BENCHMARK(BM_RawCountByTagName)->Unit(benchmark::kMillisecond);

// --- 1,100 cards by ID ---

QList<store::ObjectID> someCardIDs(int count) {
  static QList<store::ObjectID> all =
      freshContext()->fetchObjectIDs(store::FetchRequest(QStringLiteral("Contact")));
  QList<store::ObjectID> out;
  for (int i = 0; i < count; ++i) {
    out.append(all[(qsizetype(i) * 89) % all.size()]);
  }
  return out;
}

void BM_StoreFetchByIDs(benchmark::State& state) {
  const QList<store::ObjectID> ids = someCardIDs(1100);
  for (auto _ : state) {
    store::FetchRequest request(QStringLiteral("Contact"));
    request.predicate = predicate::Predicate::withFormat(QStringLiteral("SELF IN %@"),
                                                         {store::predicateConstants(ids)});
    if (freshContext()->fetch(request).size() != 1100) {
      state.SkipWithError("wrong result");
    }
  }
}
BENCHMARK(BM_StoreFetchByIDs)->Unit(benchmark::kMillisecond);

void BM_RawFetchByIDs(benchmark::State& state) {
  QStringList keys;
  for (const store::ObjectID& id : someCardIDs(1100)) {
    keys.append(QString::number(id.primaryKey()));
  }
  const QByteArray sql =
      QStringLiteral("SELECT Z_PK, ZNAME, ZCOMPANY FROM ZCONTACT WHERE Z_PK IN (%1)")
          .arg(keys.join(QLatin1Char(',')))
          .toUtf8();
  for (auto _ : state) {
    benchmark::DoNotOptimize(rawCards(sql.constData()));
  }
}
BENCHMARK(BM_RawFetchByIDs)->Unit(benchmark::kMillisecond);

// --- a child context's fetch of one card ---

void BM_StoreChildFetchByName(benchmark::State& state) {
  sharedStore();
  int k = 0;
  for (auto _ : state) {
    store::ManagedObjectContextPtr parent = freshContext();
    store::ManagedObjectContextPtr child =
        store::ManagedObjectContext::makeChild(Type::MainQueue, parent);
    const QList<store::ManagedObjectPtr> found =
        child->fetch(store::FetchRequest(QStringLiteral("Contact"))
                         .where(QStringLiteral("name"), nameFor((k++ * 37) % kCards)));
    if (found.size() != 1) {
      state.SkipWithError("wrong result");
    }
  }
}
BENCHMARK(BM_StoreChildFetchByName)->Unit(benchmark::kMicrosecond);

void BM_RawFetchByName(benchmark::State& state) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(rawConnection(), "SELECT Z_PK, ZNAME, ZCOMPANY FROM ZCONTACT WHERE ZNAME = ?",
                     -1, &st, nullptr);
  int k = 0;
  for (auto _ : state) {
    const QString name = nameFor((k++ * 37) % kCards);
    sqlite3_bind_text16(st, 1, name.utf16(), int(name.size() * 2), SQLITE_TRANSIENT);
    std::vector<Card> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      out.push_back({sqlite3_column_int64(st, 0), text(st, 1), text(st, 2)});
    }
    sqlite3_reset(st);
    benchmark::DoNotOptimize(out);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_RawFetchByName)->Unit(benchmark::kMicrosecond);

// --- batch delete of 10,000 cards by ID ---

QString freshCopy() {
  static int n = 0;
  const QString copy = QDir(folder().path()).filePath(QStringLiteral("copy%1.sqlite").arg(++n));
  store::PersistentStore::replaceStore(copy, filledPath());
  return copy;
}

void removeCopy(benchmark::State& state, const QString& copy) {
  if (!store::PersistentStore::destroyStore(copy)) {
    state.SkipWithError("cannot remove a copy of the store");
  }
}

void BM_StoreBatchDeleteByIDs(benchmark::State& state) {
  const QList<store::ObjectID> ids = someCardIDs(10000);
  for (auto _ : state) {
    state.PauseTiming();
    const QString copy = freshCopy();
    store::PersistentStorePtr s = store::PersistentStore::open(copy, model());
    store::ManagedObjectContextPtr c = store::ManagedObjectContext::make(Type::MainQueue, s);
    QList<store::ObjectID> here;
    for (const store::ObjectID& id : ids) {
      here.append(*s->objectIDForURI(
          id.uriRepresentation().replace(id.storeIdentifier(), s->identifier())));
    }
    store::FetchRequest request(QStringLiteral("Contact"));
    request.predicate = predicate::Predicate::withFormat(QStringLiteral("SELF IN %@"),
                                                         {store::predicateConstants(here)});
    state.ResumeTiming();
    if (c->batchDelete(request).size() != 10000) {
      state.SkipWithError("wrong count");
    }
    state.PauseTiming();
    c.reset();
    s.reset();
    removeCopy(state, copy);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StoreBatchDeleteByIDs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawBatchDeleteByIDs(benchmark::State& state) {
  QStringList keys;
  for (const store::ObjectID& id : someCardIDs(10000)) {
    keys.append(QString::number(id.primaryKey()));
  }
  const QString list = keys.join(QLatin1Char(','));
  for (auto _ : state) {
    state.PauseTiming();
    const QString copy = freshCopy();
    sqlite3* db = nullptr;
    sqlite3_open(copy.toUtf8().constData(), &db);
    state.ResumeTiming();
    // What the store must do at least: the rows, their join rows, the keys to them.
    sqlite3_exec(db,
                 QStringLiteral("BEGIN; DELETE FROM Z_1TAGLIST WHERE Z_SRC IN (%1); "
                                "UPDATE ZFIELD SET ZCONTACT = NULL WHERE ZCONTACT IN (%1); "
                                "DELETE FROM ZCONTACT WHERE Z_PK IN (%1); COMMIT;")
                     .arg(list)
                     .toUtf8()
                     .constData(),
                 nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_close(db);
    removeCopy(state, copy);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RawBatchDeleteByIDs)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
