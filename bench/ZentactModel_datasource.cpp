// A data source over 50,000 cards of one book, sorted by last name:
//   BM_FullRefresh   fetch every card, make and sort the rows, rebuild the indexes and
//                    notify (what every refresh of the main window costs);
//   BM_DeltaOf100    the same data source applying a change of 100 of those cards
//                    through its incremental path (drop their rows, make new ones,
//                    re-sort, notify), the path that saved edits and syncs take.
// The delta is expected to cost at least 20 times less than the full refresh; compare
// the two lines' real times.

#include "ZentactModel/DataSource/DataSource.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/CardServices.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/RecordServices.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/QueriesBindings.h"
#include "ZentactModel/Store/Migration.h"
#include "ZentactModel/Utilities/ContactNameFormatter.h"
#include "basis/dispatch/TestLoop.h"
#include "store/ManagedObjectContext.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zentact;

namespace {

constexpr int kCards = 50000;
constexpr int kChanged = 100;

struct Fixture {
  Fixture() {
    installRecordServices({nullptr, nullptr, makeRecordQueries(), nullptr, nullptr});
    installCardServices({std::make_shared<DefaultContactNameProvider>(), nullptr, nullptr});
    store = store::PersistentStore::open(folder.path() + QStringLiteral("/datasource.vsql"),
                                         managedObjectModel(kLatestDBVersion));
    main = store::ManagedObjectContext::make(
        store::ManagedObjectContext::ConcurrencyType::MainQueue, store);
    DataSource::setMainContextOverride(main);
    auto book = std::dynamic_pointer_cast<BookMO>(main->insertNewObject(QStringLiteral("Book")));
    auto bookMirror = std::dynamic_pointer_cast<SyncableBookMO>(
        main->insertNewObject(QStringLiteral("SyncableBook")));
    bookMirror->setUid(QStringLiteral("BOOK"));
    book->setObjectInfo(bookMirror);
    for (int i = 0; i < kCards; ++i) {
      auto card =
          std::dynamic_pointer_cast<ContactMO>(main->insertNewObject(QStringLiteral("Contact")));
      auto mirror = std::dynamic_pointer_cast<SyncableContactMO>(
          main->insertNewObject(QStringLiteral("SyncableContact")));
      mirror->setUid(QStringLiteral("CARD-%1").arg(i));
      mirror->setParentContainer(book);
      card->setObjectInfo(mirror);
      card->setParentContainerDirect(book);
      const QString first = QStringLiteral("First%1").arg(i % 997);
      const QString last = QStringLiteral("Last%1").arg((i * 7919) % kCards);
      card->setValue(QStringLiteral("firstName"), basis::Value(first));
      card->setValue(QStringLiteral("lastName"), basis::Value(last));
      card->setValue(QStringLiteral("localSearchText"),
                     basis::Value(QLatin1Char(' ') + first.toLower() + QLatin1Char(' ') +
                                  last.toLower() + QLatin1Char(' ')));
      if (i % (kCards / kChanged) == 0) changed.append(mirror);
    }
    if (!main->save()) std::abort();
    dataSource = DataSource::createDataSource(QStringLiteral("contacts"));
    dataSource->setSortDescriptors({predicate::SortDescriptor(QStringLiteral("lastFirstSort"))});
    dataSource->performRefresh();
    if (dataSource->dataObjects().size() != kCards) std::abort();
  }

  basis::TestLoop loop;
  QTemporaryDir folder;
  store::PersistentStorePtr store;
  store::ManagedObjectContextPtr main;
  std::shared_ptr<DataSource> dataSource;
  QList<std::shared_ptr<SyncableObjectMO>> changed;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_FullRefresh(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    f.dataSource->performRefresh();
    benchmark::DoNotOptimize(f.dataSource->dataObjects().size());
  }
  f.loop.drain();
}
BENCHMARK(BM_FullRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeltaOf100(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    f.dataSource->syncableObjectsDidChange(f.changed, 2);
    benchmark::DoNotOptimize(f.dataSource->dataObjects().size());
  }
  if (f.dataSource->dataObjects().size() != kCards) state.SkipWithError("rows lost");
}
BENCHMARK(BM_DeltaOf100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
