// 10,000 cards from a .vcf file into the store and out again as vCard text, beside the
// two floors that trip stands on:
//   BM_StoreRoundTrip  bytes -> Vcardine cards -> VCardReader into new cards of a fresh
//                      store file, saved -> a fresh context fetches every card with its
//                      fields -> VCardReader's generator -> vCard 3.0 text;
//   BM_VcardineAlone   bytes -> Vcardine cards -> vCard 3.0 text, no store;
//   BM_RawSQLite       the rows the store wrote for those cards (every card and every
//                      field with the same values), inserted into two plain SQLite tables
//                      of a fresh file in one transaction and selected back.
// Reported in MB/s of vCard text; scripts/bench-vcard-store-compare runs the three in
// paired rounds and prints the median ratios. The cards carry no photos: reading
// attachments writes files, which is another measure.

#include "VCardBenchCorpus.h"
#include "Vcardine/VCard.h"
#include "Vcardine/VCardDateFormatter.h"
#include "Vcardine/VCardUtils.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/CardServices.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/RecordServices.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/QueriesBindings.h"
#include "ZentactModel/Store/Migration.h"
#include "ZentactModel/Utilities/ContactNameFormatter.h"
#include "ZentactModel/Utilities/VCardReader.h"
#include "store/ManagedObjectContext.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace zentact;

namespace {

constexpr int kCards = 10000;
using Type = store::ManagedObjectContext::ConcurrencyType;

const QByteArray& vcfBytes() {
  static const QByteArray bytes = vCardBenchCorpus(false, true).toUtf8();
  return bytes;
}

vcard::VCard::CardList parse() {
  return vcard::VCard::vCardsFromString(vcard::VCardUtils::stringFromData(vcfBytes(), QString()))
      .value_or(vcard::VCard::CardList());
}

void installServices() {
  static const bool installed = [] {
    RecordServices services;
    services.queries = makeRecordQueries();
    installRecordServices(services);
    installCardServices({std::make_shared<DefaultContactNameProvider>(), nullptr, nullptr});
    return true;
  }();
  (void)installed;
}

// A fresh store file in its own folder, removed with the folder.
struct FreshStore {
  QTemporaryDir folder;
  store::PersistentStorePtr store = store::PersistentStore::open(
      folder.path() + QStringLiteral("/bench.vsql"), managedObjectModel(kLatestDBVersion));
};

void readIntoStore(const vcard::VCard::CardList& cards, const store::PersistentStorePtr& store) {
  auto context = store::ManagedObjectContext::make(Type::PrivateQueue, store);
  context->performAndWait([&] {
    auto book = std::dynamic_pointer_cast<BookMO>(context->insertNewObject(QStringLiteral("Book")));
    auto bookInfo = std::dynamic_pointer_cast<SyncableBookMO>(
        context->insertNewObject(QStringLiteral("SyncableBook")));
    bookInfo->setUid(QStringLiteral("BENCH"));
    book->setObjectInfo(bookInfo);
    VCardReader reader;
    for (const auto& card : cards) {
      auto contact =
          std::dynamic_pointer_cast<ContactMO>(context->insertNewObject(QStringLiteral("Contact")));
      auto info = std::dynamic_pointer_cast<SyncableContactMO>(
          context->insertNewObject(QStringLiteral("SyncableContact")));
      info->setUid(card->uid());
      info->setParentContainer(book);
      contact->setObjectInfo(info);
      contact->setParentContainerDirect(book);
      reader.setContact(contact, card, false, false, context);
    }
    if (!context->save()) std::abort();
  });
}

QList<std::shared_ptr<ContactMO>> fetchCards(const store::ManagedObjectContextPtr& context) {
  store::FetchRequest request(QStringLiteral("Contact"));
  request.relationshipKeyPathsForPrefetching = {QStringLiteral("fields"),
                                                QStringLiteral("objectInfo")};
  QList<std::shared_ptr<ContactMO>> cards;
  for (const auto& object : context->fetch(request))
    if (auto card = std::dynamic_pointer_cast<ContactMO>(object)) cards.append(card);
  return cards;
}

QString writeFromStore(const store::PersistentStorePtr& store) {
  auto context = store::ManagedObjectContext::make(Type::PrivateQueue, store);
  QString out;
  context->performAndWait([&] {
    VCardReader reader;
    vcard::VCardDateFormatter formatter;
    for (const auto& card : fetchCards(context))
      if (auto vcard = reader.vCardFromContact(card, 3, false, true, true, 0, false, std::nullopt,
                                               std::nullopt, context))
        vcard->generate(out, 3, formatter);
  });
  return out;
}

void BM_StoreRoundTrip(benchmark::State& state) {
  installServices();
  const QByteArray& bytes = vcfBytes();
  qsizetype written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<FreshStore>();
    state.ResumeTiming();
    readIntoStore(parse(), fresh->store);
    const QString out = writeFromStore(fresh->store);
    written = out.size();
    benchmark::DoNotOptimize(out);
    state.PauseTiming();
    fresh.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
  state.counters["cards"] = kCards;
  state.counters["chars out"] = static_cast<double>(written);
}
BENCHMARK(BM_StoreRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VcardineAlone(benchmark::State& state) {
  const QByteArray& bytes = vcfBytes();
  for (auto _ : state) {
    const auto cards = parse();
    QString out;
    vcard::VCardDateFormatter formatter;
    for (const auto& card : cards) card->generate(out, 3, formatter);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_VcardineAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The values the store holds for the cards: one row per card and per field, each field
// with the number of its card's row.
struct Rows {
  static constexpr int kCardColumns = 9, kFieldColumns = 8;
  std::vector<std::array<QByteArray, kCardColumns>> cards;
  std::vector<std::array<QByteArray, kFieldColumns>> fields;
  std::vector<long long> fieldParents;
};

// Texts and data as they are, numbers as their digits.
QByteArray bytesOf(const basis::Value& value) {
  if (const QString* text = value.stringIf()) return text->toUtf8();
  if (const QByteArray* data = value.dataIf()) return *data;
  if (const auto number = value.toInt64()) return QByteArray::number(*number);
  return QByteArray();
}

const Rows& storedRows() {
  static const Rows rows = [] {
    installServices();
    FreshStore fresh;
    readIntoStore(parse(), fresh.store);
    Rows out;
    auto context = store::ManagedObjectContext::make(Type::PrivateQueue, fresh.store);
    context->performAndWait([&] {
      const char* cardKeys[] = {"title",  "firstName", "middleName", "lastName",
                                "prefix", "suffix",    "content",    "tags"};
      const char* fieldKeys[] = {"uid",       "fieldType", "fieldLabelType", "fieldLabel",
                                 "fieldPref", "fieldSort", "fieldString",    "fieldDict"};
      for (const auto& card : fetchCards(context)) {
        std::array<QByteArray, Rows::kCardColumns> row;
        row[0] = card->objectInfo() ? card->objectInfo()->uid().toUtf8() : QByteArray();
        for (int i = 1; i < Rows::kCardColumns; ++i)
          row[i] = bytesOf(card->value(QString::fromLatin1(cardKeys[i - 1])));
        out.cards.push_back(row);
        for (const auto& field : card->fields()) {
          std::array<QByteArray, Rows::kFieldColumns> f;
          for (int i = 0; i < Rows::kFieldColumns; ++i)
            f[i] = bytesOf(field->value(QString::fromLatin1(fieldKeys[i])));
          out.fields.push_back(f);
          out.fieldParents.push_back(static_cast<long long>(out.cards.size()));
        }
      }
    });
    return out;
  }();
  return rows;
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// With parents, each row also binds its parent's row number after its own values.
template <std::size_t N>
void insertAll(sqlite3* db, const char* sql, const std::vector<std::array<QByteArray, N>>& rows,
               const std::vector<long long>* parents) {
  sqlite3_stmt* statement = nullptr;
  check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    for (std::size_t i = 0; i < N; ++i)
      sqlite3_bind_text(statement, static_cast<int>(i + 1), row[i].constData(),
                        static_cast<int>(row[i].size()), SQLITE_STATIC);
    if (parents) sqlite3_bind_int64(statement, static_cast<int>(N + 1), (*parents)[r]);
    check(sqlite3_step(statement), db);
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
}

void BM_RawSQLite(benchmark::State& state) {
  const Rows& rows = storedRows();
  for (auto _ : state) {
    state.PauseTiming();
    auto folder = std::make_unique<QTemporaryDir>();
    const QByteArray path = (folder->path() + QStringLiteral("/raw.sqlite")).toUtf8();
    state.ResumeTiming();
    sqlite3* db = nullptr;
    check(sqlite3_open(path.constData(), &db), db);
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL;"
                       "CREATE TABLE card (id INTEGER PRIMARY KEY, uid, title, first, middle, "
                       "last, prefix, suffix, content, tags);"
                       "CREATE TABLE field (id INTEGER PRIMARY KEY, uid, type, labelType, label, "
                       "pref, sort, string, dict, parent INTEGER);"
                       "CREATE INDEX field_parent ON field(parent);"
                       "BEGIN",
                       nullptr, nullptr, nullptr),
          db);
    insertAll(db,
              "INSERT INTO card (uid, title, first, middle, last, prefix, suffix, content, tags) "
              "VALUES (?,?,?,?,?,?,?,?,?)",
              rows.cards, nullptr);
    insertAll(db,
              "INSERT INTO field (uid, type, labelType, label, pref, sort, string, dict, parent) "
              "VALUES (?,?,?,?,?,?,?,?,?)",
              rows.fields, &rows.fieldParents);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    // Read back every card with its fields, as the writer does.
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT card.*, field.* FROM card LEFT JOIN field ON "
                             "field.parent = card.id ORDER BY card.id",
                             -1, &select, nullptr),
          db);
    qsizetype bytes = 0;
    while (sqlite3_step(select) == SQLITE_ROW)
      for (int i = 0; i < sqlite3_column_count(select); ++i)
        bytes += sqlite3_column_bytes(select, i);
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(bytes);
    sqlite3_close(db);
    state.PauseTiming();
    folder.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * vcfBytes().size());
  state.counters["card rows"] = static_cast<double>(rows.cards.size());
  state.counters["field rows"] = static_cast<double>(rows.fields.size());
}
BENCHMARK(BM_RawSQLite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
