#pragma once
// A store with books and cards in a main-queue context on a pumped test loop, the data
// source pointed at that context, and a listener that records what it hears.

#include "CardTestSupport.h"
#include "ModelTestSupport.h"

#include "ZentactModel/DataSource/DataSource.h"

#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

namespace datasourcetest {

using namespace zentact;

struct Recorder : DataSourceListener {
  void dataSourceAddedListener(DataSource&) override { events << QStringLiteral("addedListener"); }
  void dataSourceRemovedListener(DataSource&) override {
    events << QStringLiteral("removedListener");
  }
  void objectsRefreshStarted(DataSource&, const DataSourcePublicationPtr& p) override {
    events << QStringLiteral("refreshStarted");
    publications << p;
  }
  void objectsWillReplace(DataSource&, const DataSourcePublicationPtr&) override {
    events << QStringLiteral("willReplace");
  }
  void objectsAdded(DataSource&, const std::optional<DataSourceObjects>& added,
                    const std::optional<DataSourceObjects>& deleted, bool isDelta,
                    DataSourceChangeReason reason, const DataSourcePublicationPtr& p) override {
    QString line = QStringLiteral("added ") + QString::number(added ? added->size() : -1);
    line += isDelta ? QStringLiteral(" delta ") + QString::number(deleted->size())
                    : QStringLiteral(" full");
    line += QStringLiteral(" reason ") + QString::number(reason);
    events << line;
    publications.prepend(p);
  }
  void objectsSorted(DataSource&, const DataSourcePublicationPtr&) override {
    events << QStringLiteral("sorted");
  }
  void objectsDidReplace(DataSource&, const DataSourcePublicationPtr&) override {
    events << QStringLiteral("didReplace");
  }
  void containerChanges(DataSource&, bool redraw, const DataSourcePublicationPtr&) override {
    events << QStringLiteral("containers ") + QString::number(redraw);
  }
  void containerSortOrderChanged(DataSource&, bool redraw,
                                 const DataSourcePublicationPtr&) override {
    events << QStringLiteral("sortOrder ") + QString::number(redraw);
  }
  void calendarChanged(DataSource&, bool redraw) override {
    events << QStringLiteral("calendar ") + QString::number(redraw);
  }
  QStringList events;
  QList<DataSourcePublicationPtr> publications;
};

inline QStringList uidsOf(const DataSourceObjects& rows) {
  QStringList out;
  for (const auto& row : rows) out << row->uid();
  return out;
}

class DataSourceFixture : public ::testing::Test {
protected:
  DataSourceFixture() {
    installCardServices({std::make_shared<cardtest::FakeNames>(), nullptr, nullptr});
    main = store::ManagedObjectContext::make(
        store::ManagedObjectContext::ConcurrencyType::MainQueue, records.store);
    DataSource::setMainContextOverride(main);
  }
  ~DataSourceFixture() override {
    for (const auto& ds : DataSource::allDataSources()) DataSource::unregisterGlobalDataSource(ds);
    DataSource::setMainContextOverride(nullptr);
    installCardServices({});
  }

  std::shared_ptr<BookMO> makeBook(const QString& uid) {
    auto b = std::dynamic_pointer_cast<BookMO>(main->insertNewObject(QStringLiteral("Book")));
    auto m = std::dynamic_pointer_cast<SyncableBookMO>(
        main->insertNewObject(QStringLiteral("SyncableBook")));
    m->setUid(uid);
    b->setObjectInfo(m);
    return b;
  }
  std::shared_ptr<ContactMO> makeCard(const std::shared_ptr<BookMO>& book, const QString& uid,
                                      const QString& first, const QString& last) {
    auto c = std::dynamic_pointer_cast<ContactMO>(main->insertNewObject(QStringLiteral("Contact")));
    auto m = std::dynamic_pointer_cast<SyncableContactMO>(
        main->insertNewObject(QStringLiteral("SyncableContact")));
    m->setUid(uid);
    m->setParentContainer(book);
    c->setObjectInfo(m);
    c->setParentContainerDirect(book);
    c->setValue(QStringLiteral("firstName"), basis::Value(first));
    c->setValue(QStringLiteral("lastName"), basis::Value(last));
    setSearchText(c, first.toLower() + QLatin1Char(' ') + last.toLower());
    return c;
  }
  static void setSearchText(const std::shared_ptr<ContactMO>& card, const QString& words) {
    card->setValue(QStringLiteral("localSearchText"),
                   basis::Value(QLatin1Char(' ') + words + QLatin1Char(' ')));
  }
  static std::shared_ptr<SyncableObjectMO> mirrorOf(const std::shared_ptr<ContactMO>& card) {
    return card->realSyncableInfo();
  }
  static QString bookPath(const std::shared_ptr<BookMO>& book) {
    return book->containerPathToServiceUID();
  }
  void save() {
    basis::Error error;
    ASSERT_TRUE(main->save(&error)) << error.localizedDescription().toStdString();
  }
  store::ManagedObjectContextPtr privateContext() {
    return store::ManagedObjectContext::make(
        store::ManagedObjectContext::ConcurrencyType::PrivateQueue, records.store);
  }

  basis::TestLoop loop;
  recordtest::RecordFixture records;
  store::ManagedObjectContextPtr main;
};

} // namespace datasourcetest
