#include "ZentactModel/Store/DBController.h"

#include "basis/defaults/StateFolders.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "basis/bundle/Bundle.h"
#include "basis/dispatch/DispatchQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace zentact {

DBController::DBController() : temporarySupportFolder(basis::temporaryFolder()) {}

DBController::~DBController() = default;

std::shared_ptr<DBController> DBController::shared() {
  // Lives as long as the process and is never destroyed: at exit the queues its store
  // and watcher use may already be gone.
  static const auto* controller =
      new std::shared_ptr<DBController>(std::make_shared<DBController>());
  return *controller;
}

bool DBController::isDBOpen() const {
  return container_ && container_->viewContext;
}

namespace {
[[noreturn]] void storeNotLoaded(const char* what) {
  std::fprintf(stderr, "DBController: %s used before the store was loaded\n", what);
  std::abort();
}
} // namespace

PersistentContainer& DBController::persistentContainer() const {
  if (!container_) storeNotLoaded("persistentContainer");
  return *container_;
}

const store::PersistentStorePtr& DBController::persistentStore() const {
  if (!container_) storeNotLoaded("persistentStore");
  return container_->store;
}

const store::ManagedObjectContextPtr& DBController::mainQueueObjectContext() const {
  if (!container_ || !container_->viewContext) storeNotLoaded("mainQueueObjectContext");
  return container_->viewContext;
}

store::ModelPtr DBController::managedObjectModel() {
  static std::once_flag once;
  static store::ModelPtr model;
  std::call_once(once, [] { model = zentact::managedObjectModel(kLatestDBVersion); });
  return model;
}

QString DBController::sharedDatabaseHostAppName(const QString&) {
  return QStringLiteral("Zentact");
}

QString DBController::sharedDatabaseHostAppNameForCurrentProcess() {
  return sharedDatabaseHostAppName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

DBStorageMode DBController::preferredStorageModeForCurrentProcess(bool usingUnitTestDatabase) {
  return usingUnitTestDatabase ? DBStorageMode::unitTest : DBStorageMode::appGroup;
}

QString DBController::persistentHistoryAuthorName() {
  const auto identifier = basis::Bundle::main().bundleIdentifier();
  if (identifier && !identifier->isEmpty()) return QStringLiteral("VantoModel.") + *identifier;
  QString process = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  if (process.isEmpty()) {
    const QByteArray name = qgetenv("_");
    process = QFileInfo(QString::fromLocal8Bit(name)).fileName();
  }
  return QStringLiteral("VantoModel.") + process;
}

void DBController::setSyncChangePublicationAdmission(
    std::shared_ptr<SyncChangePublicationAdmission> admission) {
  admission_ = std::move(admission);
}

void DBController::setDataMigrations(std::shared_ptr<DataMigrations> migrations) {
  dataMigrations_ = std::move(migrations);
}

void DBController::setMigrationProgressPresenterFactory(
    std::function<std::shared_ptr<MigrationProgressPresenter>()> factory) {
  presenterFactory_ = std::move(factory);
}

void DBController::closeSyncAdmission() {
  if (admission_) admission_->closeSyncChangePublicationAdmissionForStoreReplacement();
}

void DBController::openSyncAdmission() {
  if (admission_) admission_->openSyncChangePublicationAdmissionAfterStoreReplacement();
}

// ---- Contexts ----

void DBController::configurePersistentHistoryAuthor(
    const store::ManagedObjectContextPtr& context) const {
  context->setTransactionAuthor(persistentHistoryAuthorName());
}

store::ManagedObjectContextPtr DBController::registerContext(
    store::ManagedObjectContextPtr context) {
  std::lock_guard lock(contextsMutex_);
  helperCreatedManagedObjectContexts_.append(context);
  return context;
}

store::ManagedObjectContextPtr DBController::createPrivateManagedObjectContextWithAutomaticMerge(
    bool autoMerge) {
  auto context = store::ManagedObjectContext::make(
      store::ManagedObjectContext::ConcurrencyType::PrivateQueue, persistentStore());
  // A private context is set up on its own queue, which nothing else uses yet.
  context->performAndWait([&] {
    configurePersistentHistoryAuthor(context);
    context->setMergePolicy(store::ManagedObjectContext::MergePolicy::MergeByPropertyStoreTrump);
    if (autoMerge) context->setAutomaticallyMergesChangesFromParent(true);
  });
  return registerContext(std::move(context));
}

store::ManagedObjectContextPtr DBController::createPrivateChildManagedObjectContext(
    bool autoMergeWithParent) {
  auto context = store::ManagedObjectContext::makeChild(
      store::ManagedObjectContext::ConcurrencyType::PrivateQueue, mainQueueObjectContext());
  context->performAndWait([&] {
    configurePersistentHistoryAuthor(context);
    context->setMergePolicy(store::ManagedObjectContext::MergePolicy::MergeByPropertyStoreTrump);
    context->setAutomaticallyMergesChangesFromParent(autoMergeWithParent);
  });
  return registerContext(std::move(context));
}

store::ManagedObjectContextPtr DBController::createChildManagedObjectContextForEdits() {
  // An editing context its user forgot to release leaves once it is idle and empty.
  activeEditingContexts_.removeIf([](const store::ManagedObjectContextPtr& c) {
    return !c->hasChanges() && c->registeredObjects().isEmpty();
  });
  auto context = store::ManagedObjectContext::makeChild(
      store::ManagedObjectContext::ConcurrencyType::MainQueue, mainQueueObjectContext());
  configurePersistentHistoryAuthor(context);
  context->setMergePolicy(store::ManagedObjectContext::MergePolicy::MergeByPropertyObjectTrump);
  registerContext(context);
  activeEditingContexts_.append(context);
  return context;
}

void DBController::releaseEditingContext(const store::ManagedObjectContextPtr& context) {
  if (!context) return;
  activeEditingContexts_.removeAll(context);
  std::lock_guard lock(contextsMutex_);
  helperCreatedManagedObjectContexts_.removeIf(
      [&](const std::weak_ptr<store::ManagedObjectContext>& weak) {
        auto strong = weak.lock();
        return !strong || strong == context;
      });
}

bool DBController::isEditingContext(const store::ManagedObjectContextPtr& context) const {
  return context && activeEditingContexts_.contains(context);
}

QList<store::ManagedObjectContextPtr> DBController::trackedManagedObjectContexts() const {
  QList<store::ManagedObjectContextPtr> contexts = activeEditingContexts_;
  std::lock_guard lock(contextsMutex_);
  for (const auto& weak : helperCreatedManagedObjectContexts_) {
    if (auto context = weak.lock(); context && !contexts.contains(context))
      contexts.append(context);
  }
  return contexts;
}

void DBController::resetTrackedContexts(const QList<store::ManagedObjectContextPtr>& contexts) {
  for (const auto& context : contexts) activeEditingContexts_.removeAll(context);
  for (const auto& context : contexts) {
    if (context->queue() == basis::DispatchQueue::main() && basis::DispatchQueue::isMainThread())
      context->reset();
    else
      context->performAndWait([context] { context->reset(); });
  }
}

// ---- The database thread ----

void DBController::runOnDatabaseThread(std::function<void()> block) {
  if (!isDBOpen()) {
    runOnDatabaseThreadAsync(std::move(block));
    return;
  }
  if (basis::DispatchQueue::isMainThread()) {
    block();
    return;
  }
  mainQueueObjectContext()->performAndWait(block);
}

void DBController::runOnDatabaseThreadAsync(std::function<void()> block) {
  if (!isDBOpen()) {
    runOnDatabaseThread(std::move(block), 0.25);
    return;
  }
  // Always a later turn of the main queue, also when the caller is already on it.
  mainQueueObjectContext()->perform(std::move(block));
}

void DBController::runOnDatabaseThread(std::function<void()> block, double afterDelay) {
  basis::DispatchQueue::main().asyncAfter(
      afterDelay, [weak = weak_from_this(), block = std::move(block)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        if (self->isDBOpen())
          self->mainQueueObjectContext()->perform(std::move(block));
        else
          self->runOnDatabaseThread(std::move(block), 0.25);
      });
}

bool DBController::onDatabaseThread() {
  return basis::DispatchQueue::isMainThread();
}

// ---- Reset ----

void DBController::removeDatabaseFilesForReset(const QString& databasePath,
                                               const QString& attachmentsPath,
                                               const std::optional<QString>& legacyDatabasePath) {
  QStringList entries;
  QStringList databases;
  if (legacyDatabasePath) databases << *legacyDatabasePath;
  databases << databasePath;
  for (const QString& database : databases)
    entries << database + QStringLiteral("-wal") << database + QStringLiteral("-shm") << database;
  entries << attachmentsPath;
  for (const QString& entry : entries) {
    const QFileInfo info(entry);
    if (!info.exists() && !info.isSymLink()) continue;
    const bool removed =
        info.isDir() && !info.isSymLink() ? QDir(entry).removeRecursively() : QFile::remove(entry);
    if (!removed || QFileInfo::exists(entry)) {
      basis::Value::Dictionary userInfo;
      userInfo.insert(QString::fromLatin1(basis::kLocalizedDescriptionKey),
                      QStringLiteral("Could not remove ") + entry);
      userInfo.insert(QString::fromLatin1(basis::kFilePathErrorKey), entry);
      // The file-system's "no permission to remove" of the Cocoa domain.
      throw basis::ErrorException(
          basis::Error(QStringLiteral("NSCocoaErrorDomain"), 513, basis::Value(userInfo)));
    }
  }
}

} // namespace zentact
