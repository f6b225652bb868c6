// The object store beside raw SQLite with prepared statements, on the same table shape
// and the same pragmas (WAL, synchronous NORMAL):
//   insert-and-save of 100,000 small objects (one transaction each way; the store also
//     writes its history rows and gives out keys; a second raw run writes the same
//     history rows, the floor of what the store's SQL can cost),
//   fetch by an indexed attribute (about 100 of 100,000 rows, into fresh objects),
//   fetch of all 100,000 rows sorted by a text attribute.
// Each store benchmark reads through a fresh context, so no object is reused.

#include "store/ManagedObjectContext.h"

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kObjects = 100000;

const char* kModel = R"({"name": "Bench", "entities": [
  {"name": "Item", "attributes": [
    {"name": "name", "type": "string"},
    {"name": "number", "type": "integer32", "indexed": true},
    {"name": "score", "type": "double"}]}]})";

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

QString freshPath() {
  static int n = 0;
  return QDir(folder().path()).filePath(QStringLiteral("bench%1.sqlite").arg(++n));
}

QString nameFor(int i) {
  // Names in no particular order, so the sort has work to do.
  return QStringLiteral("item %1").arg((i * 7919) % kObjects);
}

store::ModelPtr model() {
  static store::ModelPtr m = store::Model::fromJson(kModel);
  return m;
}

store::ManagedObjectContextPtr contextOn(const store::PersistentStorePtr& s) {
  return store::ManagedObjectContext::make(store::ManagedObjectContext::ConcurrencyType::MainQueue,
                                           s);
}

void fillStore(const store::PersistentStorePtr& s) {
  store::ManagedObjectContextPtr c = contextOn(s);
  for (int i = 0; i < kObjects; ++i) {
    store::ManagedObjectPtr o = c->insertNewObject(QStringLiteral("Item"));
    o->setValue(QStringLiteral("name"), nameFor(i));
    o->setValue(QStringLiteral("number"), i % 1000);
    o->setValue(QStringLiteral("score"), i * 0.5);
  }
  if (!c->save()) {
    std::abort();
  }
}

// --- raw SQLite ---

sqlite3* openRaw(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
               nullptr);
  sqlite3_exec(db,
               "CREATE TABLE IF NOT EXISTS ZITEM (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT "
               "INTEGER, ZNAME TEXT, "
               "ZNUMBER INTEGER, ZSCORE REAL);"
               "CREATE INDEX IF NOT EXISTS ZITEM_ZNUMBER ON ZITEM (ZNUMBER);",
               nullptr, nullptr, nullptr);
  return db;
}

// With `history`, one change row per object as the store writes them (a transaction
// row, then rows in a table indexed by transaction).
void fillRaw(sqlite3* db, bool history = false) {
  if (history) {
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS Z_HISTORYTRANSACTION (Z_PK INTEGER PRIMARY KEY "
                 "AUTOINCREMENT, ZTIMESTAMP REAL, "
                 "ZAUTHOR TEXT, ZCONTEXTNAME TEXT);"
                 "CREATE TABLE IF NOT EXISTS Z_HISTORYCHANGE (Z_PK INTEGER PRIMARY KEY, "
                 "ZTRANSACTION INTEGER, ZCHANGETYPE INTEGER, "
                 "ZENTITY TEXT, ZENTITYPK INTEGER, ZCOLUMNS TEXT);"
                 "CREATE INDEX IF NOT EXISTS Z_HISTORYCHANGE_ZTRANSACTION ON Z_HISTORYCHANGE "
                 "(ZTRANSACTION);",
                 nullptr, nullptr, nullptr);
  }
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ZITEM (Z_PK, Z_ENT, Z_OPT, ZNAME, ZNUMBER, ZSCORE) VALUES (?, 1, 1, ?, ?, ?)",
      -1, &st, nullptr);
  sqlite3_stmt* change = nullptr;
  if (history) {
    sqlite3_exec(db, "INSERT INTO Z_HISTORYTRANSACTION (ZTIMESTAMP) VALUES (0)", nullptr, nullptr,
                 nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO Z_HISTORYCHANGE (ZTRANSACTION, ZCHANGETYPE, ZENTITY, "
                       "ZENTITYPK, ZCOLUMNS) VALUES (?, 0, ?, ?, NULL)",
                       -1, &change, nullptr);
  }
  const long long transaction = sqlite3_last_insert_rowid(db);
  const QString entity = QStringLiteral("Item");
  for (int i = 0; i < kObjects; ++i) {
    const QString name = nameFor(i);
    sqlite3_bind_int64(st, 1, i + 1);
    sqlite3_bind_text16(st, 2, name.utf16(), int(name.size() * 2), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 3, i % 1000);
    sqlite3_bind_double(st, 4, i * 0.5);
    sqlite3_step(st);
    sqlite3_reset(st);
    if (change) {
      sqlite3_bind_int64(change, 1, transaction);
      sqlite3_bind_text16(change, 2, entity.utf16(), int(entity.size() * 2), SQLITE_TRANSIENT);
      sqlite3_bind_int64(change, 3, i + 1);
      sqlite3_step(change);
      sqlite3_reset(change);
    }
  }
  sqlite3_finalize(st);
  sqlite3_finalize(change);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// What the raw reader makes of a row: the same values an object holds.
struct Row {
  long long pk;
  QString name;
  long long number;
  double score;
};

std::vector<Row> readRows(sqlite3_stmt* st) {
  std::vector<Row> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    rows.push_back({sqlite3_column_int64(st, 0),
                    QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(st, 1)),
                            sqlite3_column_bytes16(st, 1) / 2),
                    sqlite3_column_int64(st, 2), sqlite3_column_double(st, 3)});
  }
  sqlite3_reset(st);
  return rows;
}

// --- benchmarks ---

void BM_StoreInsertAndSave(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    store::PersistentStorePtr s = store::PersistentStore::open(freshPath(), model());
    state.ResumeTiming();
    fillStore(s);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_StoreInsertAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawInsert(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = openRaw(freshPath());
    state.ResumeTiming();
    fillRaw(db, state.range(0) != 0);
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RawInsert)
    ->ArgName("history")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_StoreFetchByIndexedAttribute(benchmark::State& state) {
  static store::PersistentStorePtr s = [] {
    store::PersistentStorePtr p = store::PersistentStore::open(freshPath(), model());
    fillStore(p);
    return p;
  }();
  int k = 0;
  size_t found = 0;
  for (auto _ : state) {
    store::ManagedObjectContextPtr c = contextOn(s);
    found += c->fetch(store::FetchRequest(QStringLiteral("Item"))
                          .where(QStringLiteral("number"), (k++ * 37) % 1000))
                 .size();
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_StoreFetchByIndexedAttribute)->Unit(benchmark::kMicrosecond);

void BM_RawFetchByIndexedAttribute(benchmark::State& state) {
  static sqlite3* db = [] {
    sqlite3* d = openRaw(freshPath());
    fillRaw(d);
    return d;
  }();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT Z_PK, ZNAME, ZNUMBER, ZSCORE FROM ZITEM WHERE ZNUMBER = ?", -1,
                     &st, nullptr);
  int k = 0;
  size_t found = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(st, 1, (k++ * 37) % 1000);
    found += readRows(st).size();
  }
  sqlite3_finalize(st);
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_RawFetchByIndexedAttribute)->Unit(benchmark::kMicrosecond);

void BM_StoreFetchAllSorted(benchmark::State& state) {
  static store::PersistentStorePtr s = [] {
    store::PersistentStorePtr p = store::PersistentStore::open(freshPath(), model());
    fillStore(p);
    return p;
  }();
  for (auto _ : state) {
    store::ManagedObjectContextPtr c = contextOn(s);
    store::FetchRequest request(QStringLiteral("Item"));
    request.sortedBy(QStringLiteral("name"));
    benchmark::DoNotOptimize(c->fetch(request).size());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_StoreFetchAllSorted)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawFetchAllSorted(benchmark::State& state) {
  static sqlite3* db = [] {
    sqlite3* d = openRaw(freshPath());
    fillRaw(d);
    return d;
  }();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT Z_PK, ZNAME, ZNUMBER, ZSCORE FROM ZITEM ORDER BY ZNAME", -1, &st,
                     nullptr);
  for (auto _ : state) {
    benchmark::DoNotOptimize(readRows(st).size());
  }
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RawFetchAllSorted)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
