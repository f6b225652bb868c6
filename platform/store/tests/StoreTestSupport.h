#pragma once
// Shared by the store tests: the Library test model (people, books, fields) and fresh
// store files.

#include "basis/testing/TestSupport.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStore.h"

#include <QDir>

namespace storetest {

inline store::ModelPtr libraryModel(int version = 1) {
  static store::ModelPtr v1 = store::Model::fromFile(basis::testing::testDataDir() +
                                                     QStringLiteral("/models/Library_1.json"));
  static store::ModelPtr v2 = store::Model::fromFile(basis::testing::testDataDir() +
                                                     QStringLiteral("/models/Library_2.json"));
  return version == 1 ? v1 : v2;
}

inline QString freshStorePath() {
  return QDir(basis::testing::makeTempDir(QStringLiteral("store")))
      .filePath(QStringLiteral("Library.sqlite"));
}

// A store and a private-queue-free root context used from the test's thread (the
// main-queue type; tests run on the main thread).
struct Fixture {
  QString path = freshStorePath();
  store::PersistentStorePtr store = store::PersistentStore::open(path, libraryModel());
  store::ManagedObjectContextPtr context = store::ManagedObjectContext::make(
      store::ManagedObjectContext::ConcurrencyType::MainQueue, store);

  store::ManagedObjectContextPtr newContext() const {
    return store::ManagedObjectContext::make(
        store::ManagedObjectContext::ConcurrencyType::MainQueue, store);
  }
  store::ManagedObjectPtr person(const QString& name, int age = 0) const {
    store::ManagedObjectPtr p = context->insertNewObject(QStringLiteral("Person"));
    p->setValue(QStringLiteral("name"), name);
    p->setValue(QStringLiteral("age"), age);
    return p;
  }
};

} // namespace storetest
