// DBController: opening and reopening the store, its recorded version, and the check
// that an open need not migrate.
//
// Coroutine bodies here build their texts through helper functions: GCC 12 rejects
// QStringLiteral inside a coroutine.

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/tasks/CheckedContinuation.h"
#include "basis/tasks/TaskHandle.h"
#include "basis/values/Value.h"
#include "store/StoreError.h"

#include <QFileInfo>

namespace zentact {

namespace {

const QString kDatabaseVersionKey = QStringLiteral("Database Version");
const QString kCocoaDomain = QStringLiteral("NSCocoaErrorDomain");

basis::Error migrationRequired(const QString& reason, const std::optional<QString>& path) {
  basis::Value::Dictionary info;
  info.insert(QString::fromLatin1(basis::kLocalizedDescriptionKey),
              QStringLiteral("Database migration required before opening (") + reason +
                  QStringLiteral(")."));
  if (path) info.insert(QString::fromLatin1(basis::kFilePathErrorKey), *path);
  return basis::Error(kDBOpenErrorDomain, int(DBOpenErrorCode::migrationRequired),
                      basis::Value(info));
}

basis::Error noModelError() {
  return basis::Error::withDescription(QStringLiteral("com.ostrel.Dayvex"), 1001,
                                       QStringLiteral("Failed to access the managed object model"));
}

// What a store that does not load is reported as: a corrupt file (SQLite 11, 26 or the
// corrupt-file code 259 in the user info) or a general failure carrying its cause.
basis::Error loadFailure(const std::optional<basis::Error>& cause, const QString& path) {
  const basis::Value sqlite = cause ? cause->userInfo()[store::kSQLiteErrorKey] : basis::Value();
  const auto code = sqlite.toInt64();
  if (code && (*code == 11 || *code == 26 || *code == 259)) {
    logError([&] {
      return QStringLiteral("DBController: Corrupt database: ") + cause->localizedDescription();
    });
    return basis::Error::withDescription(
        kCocoaDomain, 259,
        QStringLiteral("Database seems to have corrupted, cannot open: ") + path);
  }
  if (cause) {
    logError([&] {
      return QStringLiteral("DBController: Unable to open database: ") +
             cause->localizedDescription();
    });
  }
  basis::Value::Dictionary info;
  info.insert(QString::fromLatin1(basis::kLocalizedDescriptionKey),
              QStringLiteral("Unable to open database at the location: ") + path);
  info.insert(QString::fromLatin1(basis::kFilePathErrorKey), path);
  const basis::Error underlying =
      cause ? *cause
            : basis::Error::withDescription(
                  QStringLiteral("com.ostrel.VantoModel"), 1002,
                  QStringLiteral("Core Data failed to load persistent stores but did not provide "
                                 "an underlying error."));
  info.insert(QString::fromLatin1(basis::kUnderlyingErrorKey), store::errorValue(underlying));
  return basis::Error(kCocoaDomain, 256, basis::Value(info));
}

basis::Error newerModelError(const QString& recorded) {
  return store::makeError(store::StoreErrorCondition::IncompatibleModel,
                          QStringLiteral("The database was written by a newer version of Zentact "
                                         "(version ") +
                              recorded + QStringLiteral(")."));
}

QString openingLine(DBStorageMode mode, const QString& version) {
  return QStringLiteral("DBController: opening for mode: ") + QString::number(int(mode)) +
         QStringLiteral(", db version: ") + version;
}

QString preparingDatabaseText() {
  return QStringLiteral("Preparing database...");
}

bool fileExists(const QString& path) {
  return QFileInfo(path).isFile();
}

// Suspends until everything queued on the context's queue before the call has run.
basis::Task<void> drainQueuedWork(store::ManagedObjectContextPtr context) {
  if (!context) co_return;
  auto start = [context](basis::CheckedContinuation<void> c) {
    if (context->queue() == basis::DispatchQueue::main())
      basis::DispatchQueue::main().async([c] { c.resume(); });
    else
      context->perform([c] { c.resume(); });
  };
  co_await basis::withCheckedContinuation<void>(std::move(start));
}

} // namespace

// ---- Entry points ----

void DBController::openDb(DBStorageMode mode, const QString& appName, bool vacuumDB,
                          CompletionHandler handler, OpenMigrationPolicy policy,
                          const std::optional<QString>& resolvedDatabasePath) {
  auto self = shared_from_this();
  auto run = [](std::shared_ptr<DBController> self, DBStorageMode mode, QString appName,
                bool vacuumDB, OpenMigrationPolicy policy, std::optional<QString> path,
                CompletionHandler handler) -> basis::Task<void> {
    std::optional<basis::Error> failure;
    try {
      auto open = self->openDbInternal(mode, appName, vacuumDB, policy, path, OnCompletion());
      co_await std::move(open);
    } catch (const basis::ErrorException& e) {
      failure = e.error();
    }
    // The handler runs in a later turn of the main queue, once.
    if (handler) basis::DispatchQueue::main().async([handler, failure] { handler(failure); });
  };
  basis::detach(
      run(self, mode, appName, vacuumDB, policy, resolvedDatabasePath, std::move(handler)),
      basis::DispatchQueue::main());
}

void DBController::openDbWithOnCompletion(DBStorageMode mode, const QString& appName, bool vacuumDB,
                                          OnCompletion onCompletion, OpenMigrationPolicy policy) {
  openDb(
      mode, appName, vacuumDB,
      [onCompletion = std::move(onCompletion)](std::optional<basis::Error>) {
        if (onCompletion) onCompletion();
      },
      policy);
}

// ---- The open sequence ----

basis::Task<void> DBController::openDbInternal(DBStorageMode mode, QString appName, bool vacuumDB,
                                               OpenMigrationPolicy policy,
                                               std::optional<QString> resolvedDatabasePath,
                                               OnCompletion onCompletion) {
  auto self = shared_from_this();
  // 1. Join a running open, or skip when open.
  if (isOpening_) {
    if (onCompletion) {
      pendingOpenCompletions_.append(std::move(onCompletion));
      co_return;
    }
    auto wait = [self](basis::CheckedContinuation<void> c) {
      self->pendingOpenCompletions_.append([c] { c.resume(); });
    };
    co_await basis::withCheckedContinuation<void>(std::move(wait));
    if (lastOpenError_) throw basis::ErrorException(*lastOpenError_);
    co_return;
  }
  if (isOpen_) {
    if (onCompletion) onCompletion();
    co_return;
  }
  // 2. Begin.
  isOpening_ = true;
  lastOpenError_.reset();
  dbAppName_ = appName;

  std::optional<basis::Error> failure;
  try {
    // 3. The database file.
    const QString databasePath =
        resolvedDatabasePath
            ? *resolvedDatabasePath
            : getSupportPathThrowing(SupportPathType::database, mode, appName, true);
    // 4. The policy.
    bool legacyCopied = false;
    if (policy == OpenMigrationPolicy::failIfMigrationRequired) {
      verifyMigrationNotRequired(mode, appName, databasePath);
    } else if (mode == DBStorageMode::appGroup && needsLegacyDBMigration(appName, databasePath)) {
      co_await showMigrationProgress();
      auto copy = migrateFromLegacyLocation(appName, databasePath, progressWindow_);
      co_await std::move(copy);
      legacyCopied = true;
    }
    // 5. Vacuum an existing file; errors are dropped.
    if (vacuumDB && fileExists(databasePath)) {
      try {
        executeSQL(QString::fromUtf8("VACUUM;"), databasePath);
        executeSQL(QString::fromUtf8("ANALYZE;"), databasePath);
      } catch (const basis::ErrorException&) {}
    }
    // 6. Before loading.
    QString preOpenVersion;
    try {
      preOpenVersion = readDBMetaDataVersion(databasePath, false);
    } catch (const basis::Exception&) {
      preOpenVersion.clear();
    }
    logDetailed([&] { return openingLine(mode, preOpenVersion); });
    normalizeSQLiteFilePermissions(databasePath);
    dbWasCreatedThisLaunch_ = !fileExists(databasePath);
    // A store written by a newer model is refused, never taken down to this one.
    if (!preOpenVersion.isEmpty() && !versionMatchingSuffix(preOpenVersion))
      throw basis::ErrorException(loadFailure(newerModelError(preOpenVersion), databasePath));
    // 7, 8. Load.
    installContainer(loadContainer(databasePath, policy));
    dbStorageMode_ = mode;
    isOpen_ = true;
    startPersistentHistoryTracking();
    // 9. After the load.
    if (mode == DBStorageMode::unitTest) {
      // Test stores run no data migrations.
    } else if (policy == OpenMigrationPolicy::failIfMigrationRequired) {
      if (dbWasCreatedThisLaunch_) writeDBMetaDataVersion(databasePath);
    } else {
      const int steps = dataMigrations_ ? dataMigrations_->pendingSteps(*this, preOpenVersion) : 0;
      if (steps > 0 && !isPerformingMigrations_) co_await showMigrationProgress();
      if (progressWindow_) {
        progressWindow_->totalMigrationSteps = steps + (legacyCopied ? 1 : 0);
        progressWindow_->currentMigrationStep = 0;
        progressWindow_->refreshProgressDisplay();
      }
      bool migrationsSaved = true;
      if (steps > 0) {
        try {
          auto migrations = dataMigrations_->run(self, preOpenVersion, progressWindow_);
          migrationsSaved = co_await std::move(migrations);
        } catch (const basis::ErrorException& e) {
          // A store that failed its migrations is closed, not left half open.
          tearDownContainer();
          throw;
        }
      }
      // A store whose migrations could not save keeps its old version, so they run again.
      if (migrationsSaved) writeDBMetaDataVersion(databasePath);
    }
  } catch (const basis::ErrorException& e) {
    failure = e.error();
  }
  // Callers that joined are released first, then this call's own callback.
  if (failure) {
    failOpen(*failure);
    if (onCompletion) onCompletion();
    throw basis::ErrorException(*failure);
  }
  finishOpen();
  if (onCompletion) onCompletion();
}

basis::Task<void> DBController::showMigrationProgress() {
  if (isPerformingMigrations_) co_return;
  isPerformingMigrations_ = true;
  progressWindow_ =
      std::make_shared<MigrationProgress>(presenterFactory_ ? presenterFactory_() : nullptr);
  progressWindow_->showStatus(preparingDatabaseText());
  co_await basis::sleepFor(0.01);
}

void DBController::finishMigrationProgress(bool succeeded) {
  if (progressWindow_) {
    if (succeeded)
      basis::detach(progressWindow_->showCompletionAndClose(), basis::DispatchQueue::main());
    else
      progressWindow_->close();
  }
  progressWindow_.reset();
  isPerformingMigrations_ = false;
}

void DBController::finishOpen() {
  isOpening_ = false;
  if (isPerformingMigrations_) finishMigrationProgress(!lastOpenError_);
  const QList<OnCompletion> waiting = std::exchange(pendingOpenCompletions_, {});
  for (const auto& callback : waiting)
    if (callback) callback();
}

void DBController::failOpen(const basis::Error& error) {
  lastOpenError_ = error;
  isOpen_ = false;
  finishOpen();
}

std::unique_ptr<PersistentContainer> DBController::loadContainer(const QString& databasePath,
                                                                 OpenMigrationPolicy policy) {
  store::ModelPtr model = managedObjectModel();
  if (!model) throw basis::ErrorException(noModelError());
  logLowLevel("DBController: Creating persistent store coordinator");
  auto container = std::make_unique<PersistentContainer>();
  container->name = modelName();
  container->model = model;
  try {
    store::PersistentStore::Options options;
    // Automatic migration: a store of an older version that only lacks what this one adds
    // takes the new tables and columns; anything that cannot be inferred is refused.
    options.failIfModelVersionDiffers = policy == OpenMigrationPolicy::failIfMigrationRequired;
    container->store = store::PersistentStore::open(databasePath, model, options);
  } catch (const basis::ErrorException& e) {
    logError([&] {
      return QStringLiteral("DBController: Failed to load store: ") +
             e.error().localizedDescription();
    });
    throw basis::ErrorException(loadFailure(e.error(), databasePath));
  }
  logLowLevel("DBController: Finished opening db...");
  auto context = store::ManagedObjectContext::make(
      store::ManagedObjectContext::ConcurrencyType::MainQueue, container->store);
  context->setMergePolicy(store::ManagedObjectContext::MergePolicy::MergeByPropertyStoreTrump);
  context->setAutomaticallyMergesChangesFromParent(true);
  configurePersistentHistoryAuthor(context);
  container->viewContext = std::move(context);
  try {
    container->watcher =
        std::make_unique<store::RemoteChangeWatcher>(container->store, remoteChangeInterval_);
  } catch (const basis::ErrorException& e) {
    // Merging other processes' commits is lost, not the store: the open goes on.
    logWarn([&] {
      return QStringLiteral("DBController: no remote-change watcher: ") +
             e.error().localizedDescription();
    });
  }
  return container;
}

void DBController::installContainer(std::unique_ptr<PersistentContainer> container) {
  container_ = std::move(container);
}

void DBController::tearDownContainer() {
  resetPersistentHistoryState();
  if (container_ && container_->viewContext) container_->viewContext->reset();
  container_.reset();
  isOpen_ = false;
}

void DBController::verifyMigrationNotRequired(DBStorageMode mode, const QString& appName,
                                              const QString& databasePath) {
  if (mode == DBStorageMode::appGroup && needsLegacyDBMigration(appName, databasePath))
    throw basis::ErrorException(
        migrationRequired(QStringLiteral("legacy → shared copy pending"), databasePath));
  const store::ModelPtr model = managedObjectModel();
  if (!model)
    throw basis::ErrorException(
        migrationRequired(QStringLiteral("unable to load the managed object model"), std::nullopt));
  if (!fileExists(databasePath)) return;
  const basis::Value metadata = store::PersistentStore::metadataForStore(databasePath);
  if (!isModelCompatible(*model, metadata))
    throw basis::ErrorException(
        migrationRequired(QStringLiteral("Core Data model incompatibility"), databasePath));
  const QString recorded = metadata[kDatabaseVersionKey].toString().value_or(QString()).trimmed();
  if (recorded.isEmpty())
    throw basis::ErrorException(
        migrationRequired(QStringLiteral("missing schema version metadata"), databasePath));
  if (recorded != modelVersionSuffix())
    throw basis::ErrorException(migrationRequired(QStringLiteral("on-disk version ") + recorded +
                                                      QStringLiteral(" != current ") +
                                                      modelVersionSuffix(),
                                                  databasePath));
}

// ---- The recorded version ----

QString DBController::readDBMetaDataVersion(const QString& databasePath,
                                            bool emptyIfCurrent) const {
  if (!fileExists(databasePath)) return {};
  const basis::Value metadata = store::PersistentStore::metadataForStore(databasePath);
  const QString* stored = metadata[kDatabaseVersionKey].stringIf();
  if (!stored) return QStringLiteral("0");
  if (*stored != modelVersionSuffix()) {
    logInfo([&] {
      return QStringLiteral("DBController: Upgrading database from ") +
             (stored->isEmpty() ? QStringLiteral("Unknown") : *stored) + QStringLiteral(" to ") +
             modelVersionSuffix();
    });
    return *stored;
  }
  logDetailed([&] { return QStringLiteral("DBController: Existing database found: ") + *stored; });
  return emptyIfCurrent ? QString() : *stored;
}

void DBController::writeDBMetaDataVersion(const QString& databasePath) {
  if (!fileExists(databasePath)) return;
  try {
    if (container_ && container_->store &&
        QFileInfo(container_->store->path()).canonicalFilePath() ==
            QFileInfo(databasePath).canonicalFilePath()) {
      basis::Value metadata = container_->store->metadata();
      metadata.insert(kDatabaseVersionKey, modelVersionSuffix());
      container_->store->setMetadata(metadata);
      return;
    }
    basis::Value metadata = store::PersistentStore::metadataForStore(databasePath);
    metadata.insert(kDatabaseVersionKey, modelVersionSuffix());
    store::PersistentStore::setMetadataForStore(databasePath, metadata);
  } catch (const basis::Exception& e) {
    logWarn([&] {
      return QStringLiteral("DBController: could not record the database version: ") + e.message();
    });
  }
}

// ---- Reopening ----

basis::Task<QList<store::ManagedObjectContextPtr>> DBController::takeStoreOutOfUse() {
  closeSyncAdmission();
  resetPersistentHistoryState();
  const QList<store::ManagedObjectContextPtr> tracked = trackedManagedObjectContexts();
  // Every block queued on a context before now runs before the context is reset.
  store::ManagedObjectContextPtr mainContext = container_ ? container_->viewContext : nullptr;
  for (const store::ManagedObjectContextPtr& context : QList{mainContext} + tracked) {
    auto drain = drainQueuedWork(context);
    co_await std::move(drain);
  }
  co_return tracked;
}

basis::Task<void> DBController::resetAndReopenDb(DBStorageMode mode, QString appName, bool vacuumDB,
                                                 OpenMigrationPolicy policy) {
  auto self = shared_from_this();
  if (mode == DBStorageMode::unitTest) {
    // Load a fresh container first; nothing of the controller changes until it loaded.
    if (!managedObjectModel()) throw basis::ErrorException(noModelError());
    const QString databasePath =
        getSupportPathThrowing(SupportPathType::database, mode, appName, true);
    const bool existed = fileExists(databasePath);
    normalizeSQLiteFilePermissions(databasePath);
    if (policy == OpenMigrationPolicy::failIfMigrationRequired)
      verifyMigrationNotRequired(mode, appName, databasePath);
    std::unique_ptr<PersistentContainer> fresh = loadContainer(databasePath, policy);
    auto quiesce = takeStoreOutOfUse();
    const QList<store::ManagedObjectContextPtr> tracked = co_await std::move(quiesce);
    // Callers waiting for an open that is replaced are released with this reopening.
    const QList<OnCompletion> waiting = std::exchange(pendingOpenCompletions_, {});
    isOpening_ = false;
    lastOpenError_.reset();
    resetTrackedContexts(tracked);
    if (container_ && container_->viewContext) container_->viewContext->reset();
    installContainer(std::move(fresh));
    dbAppName_ = appName;
    dbStorageMode_ = mode;
    dbWasCreatedThisLaunch_ = !existed;
    isOpen_ = true;
    for (const auto& callback : waiting)
      if (callback) callback();
    startPersistentHistoryTracking();
    openSyncAdmission();
    co_return;
  }
  const QList<OnCompletion> waiting = std::exchange(pendingOpenCompletions_, {});
  isOpening_ = false;
  auto quiesce = takeStoreOutOfUse();
  const QList<store::ManagedObjectContextPtr> tracked = co_await std::move(quiesce);
  resetTrackedContexts(tracked);
  tearDownContainer();
  for (const auto& callback : waiting)
    if (callback) callback();
  // The reopening passes its policy on.
  auto open = openDbInternal(mode, appName, vacuumDB, policy, std::nullopt, OnCompletion());
  co_await std::move(open);
  openSyncAdmission();
}

void DBController::resetAndReopenDb(DBStorageMode mode, const QString& appName, bool vacuumDB,
                                    CompletionHandler handler) {
  auto run = [](std::shared_ptr<DBController> self, DBStorageMode mode, QString appName,
                bool vacuumDB, CompletionHandler handler) -> basis::Task<void> {
    std::optional<basis::Error> failure;
    try {
      auto reopen =
          self->resetAndReopenDb(mode, appName, vacuumDB, OpenMigrationPolicy::migrateIfNeeded);
      co_await std::move(reopen);
    } catch (const basis::ErrorException& e) {
      failure = e.error();
    }
    if (handler) basis::DispatchQueue::main().async([handler, failure] { handler(failure); });
  };
  basis::detach(run(shared_from_this(), mode, appName, vacuumDB, std::move(handler)),
                basis::DispatchQueue::main());
}

} // namespace zentact
