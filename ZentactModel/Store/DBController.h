#pragma once
// DBController: the model's one controller of the store "ContactsDataModel". It resolves
// the store files of a storage mode and application name, opens (and, where needed,
// brings up to date) the store with persistent history, hands out the contexts every
// other subsystem works in, runs blocks on the database thread, merges what other
// processes commit, and keeps the store's files in order.
//
// Threads: the database thread is the main thread. Opening, reopening, history merging
// and the data migrations run on the main queue (the main-thread executor); their
// completion handlers are handed to the main queue. The state accessors are for the main
// thread; the path operations touch no state and may be called from any thread (and by
// other processes at once); the context factories may be called from any thread (their
// registry is under a lock). The editing-context operations are for the main thread.
//
// Ownership: the controller owns the persistent container (store, main-queue context,
// remote-change watcher) and the callbacks it holds; a context it hands out belongs to
// the caller. The process's controller is shared(); tests make their own.
//
// Files: the database and its "-wal" and "-shm" companions are kept at mode 0600 and
// their folder at 0700 (a person's private contacts). VACUUM and ANALYZE open the file
// read-write and never create it. Texts shown to people name Zentact.

#include "ZentactModel/Store/Migration.h"
#include "ZentactModel/Store/MigrationProgress.h"
#include "basis/core/Error.h"
#include "basis/notify/ObservationToken.h"
#include "basis/tasks/Task.h"
#include "basis/tasks/TaskHandle.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStore.h"
#include "store/RemoteChangeWatcher.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zentact {

enum class DBStorageMode : int { legacy = 0, appGroup = 1, demo = 2, unitTest = 3 };

enum class SupportPathType : int {
  database = 0,
  graphicsFolder = 1,
  graphicsFile = 2,
  attachments = 3,
  widgets = 4,
  logs = 5,
  weather = 6,
  temp = 8,
  doviKitCapture = 9,
  tags = 10,
  firedAlarms = 11,
  snoozedAlarms = 12,
  pendingHostDBChange = 13
};

enum class OpenMigrationPolicy : int { migrateIfNeeded = 0, failIfMigrationRequired = 1 };

enum class DBOpenErrorCode : int { migrationRequired = 2001, appGroupContainerUnavailable = 2002 };

inline const QString kDBOpenErrorDomain = QStringLiteral("com.ostrel.VantoModel.DBController.Open");
inline const QString kGroupContainerIdentifier = QStringLiteral("Q7MX2KD5TL.com.ostrel.zentact");
inline const QString kSQLiteErrorDomain = QStringLiteral("SQLiteError");

// What the controller needs of the task manager while it replaces the store.
class SyncChangePublicationAdmission {
public:
  virtual ~SyncChangePublicationAdmission() = default;
  virtual void closeSyncChangePublicationAdmissionForStoreReplacement() = 0;
  virtual void openSyncChangePublicationAdmissionAfterStoreReplacement() = 0;
};

class DBController;

// The data migrations that run after the store has loaded (filled by the record layer).
class DataMigrations {
public:
  virtual ~DataMigrations() = default;
  // How many progress steps the migrations due for a store of this pre-open version take
  // (0: none due, no progress is shown).
  virtual int pendingSteps(DBController& controller, const QString& preOpenVersion) = 0;
  // Runs them on the main thread; an error thrown here fails the open. Answers whether
  // their saves succeeded: only then is the store's version recorded.
  virtual basis::Task<bool> run(std::shared_ptr<DBController> controller, QString preOpenVersion,
                                std::shared_ptr<MigrationProgress> progress) = 0;
};

// The loaded store: its file, its main-queue context and its remote-change watcher.
struct PersistentContainer {
  QString name;
  store::ModelPtr model;
  store::PersistentStorePtr store;
  store::ManagedObjectContextPtr viewContext;
  std::unique_ptr<store::RemoteChangeWatcher> watcher;
};

class DBController : public std::enable_shared_from_this<DBController> {
public:
  using CompletionHandler = std::function<void(std::optional<basis::Error>)>;
  using OnCompletion = std::function<void()>;

  DBController();
  ~DBController();
  DBController(const DBController&) = delete;
  DBController& operator=(const DBController&) = delete;

  // The process's controller, made once on first use.
  static std::shared_ptr<DBController> shared();

  // ---- State (main thread) ----
  DBVersion latestVersion = kLatestDBVersion;
  bool isOpen() const { return isOpen_; }
  bool isOpening() const { return isOpening_; }
  bool isPerformingMigrations() const { return isPerformingMigrations_; }
  bool dbWasCreatedThisLaunch() const { return dbWasCreatedThisLaunch_; }
  DBStorageMode dbStorageMode() const { return dbStorageMode_; }
  const std::optional<QString>& dbAppName() const { return dbAppName_; }
  const std::optional<basis::Error>& lastOpenError() const { return lastOpenError_; }
  QString temporarySupportFolder;
  // The container and the main-queue context exist.
  bool isDBOpen() const;
  // Preconditions: the store is loaded (they abort otherwise).
  PersistentContainer& persistentContainer() const;
  const store::PersistentStorePtr& persistentStore() const;
  const store::ManagedObjectContextPtr& mainQueueObjectContext() const;

  // ---- Model ----
  QString modelName() const { return versionName(latestVersion); }
  QString modelVersionSuffix() const { return versionSuffix(latestVersion); }
  // The current model, loaded once per process and shared.
  static store::ModelPtr managedObjectModel();

  // ---- Errors ----
  // True only for the missing application-group container (the domain above, 2002).
  static bool requiresFatalStartupStop(const basis::Error& error);

  // ---- Support paths (any thread) ----
  // Throws basis::ErrorException (2002) when the group container is unavailable.
  static QString getSupportPathThrowing(SupportPathType type, DBStorageMode mode,
                                        const QString& appName, bool createIfNecessary);
  // On failure logs and returns "/dev/null/VantoModelUnavailable/<type>", which never exists.
  static QString getSupportPath(SupportPathType type, DBStorageMode mode, const QString& appName,
                                bool createIfNecessary);
  static std::optional<QString> resolveSupportPath(SupportPathType type, DBStorageMode mode,
                                                   const QString& appName, bool createIfNecessary,
                                                   basis::Error* error);
  static QString getContainerURLThrowing(DBStorageMode mode, const QString& appName,
                                         bool createIfNecessary);
  static QString getContainerURL(DBStorageMode mode, const QString& appName,
                                 bool createIfNecessary);
  static bool doesDatabaseExist(DBStorageMode mode, const QString& appName, bool createIfNecessary);
  // Where the group container lives; an empty answer means the system gives none. The
  // default asks basis for the container of kGroupContainerIdentifier.
  static void setAppGroupContainerResolver(std::function<QString()> resolver);

  // ---- Process identity ----
  // "Zentact", whatever executable asks.
  static QString sharedDatabaseHostAppName(const QString& executableName);
  static QString sharedDatabaseHostAppNameForCurrentProcess();
  static DBStorageMode preferredStorageModeForCurrentProcess(bool usingUnitTestDatabase);
  // The history author of this process: "VantoModel." + the bundle identifier (or the
  // process name). Shared with every other writer of this process.
  static QString persistentHistoryAuthorName();

  // ---- Hooks of later subsystems ----
  void setSyncChangePublicationAdmission(std::shared_ptr<SyncChangePublicationAdmission> admission);
  void setDataMigrations(std::shared_ptr<DataMigrations> migrations);
  void setMigrationProgressPresenterFactory(
      std::function<std::shared_ptr<MigrationProgressPresenter>()> factory);
  // Seconds between checks for commits of other processes (default 1).
  void setRemoteChangeCheckInterval(double seconds) { remoteChangeInterval_ = seconds; }

  // ---- Opening (any thread; the work runs on the main queue) ----
  // Returns at once; the handler runs once on the main queue after the open it started
  // or joined, with none or the error.
  void openDb(DBStorageMode mode, const QString& appName, bool vacuumDB, CompletionHandler handler,
              OpenMigrationPolicy policy = OpenMigrationPolicy::migrateIfNeeded,
              const std::optional<QString>& resolvedDatabasePath = std::nullopt);
  // The same; the callback learns of failure only from isOpen().
  void openDbWithOnCompletion(DBStorageMode mode, const QString& appName, bool vacuumDB,
                              OnCompletion onCompletion,
                              OpenMigrationPolicy policy = OpenMigrationPolicy::migrateIfNeeded);
  // The open sequence (main thread).
  basis::Task<void> openDbInternal(DBStorageMode mode, QString appName, bool vacuumDB,
                                   OpenMigrationPolicy policy,
                                   std::optional<QString> resolvedDatabasePath,
                                   OnCompletion onCompletion);
  // Throws a 2001 error when the store cannot open without migrating.
  void verifyMigrationNotRequired(DBStorageMode mode, const QString& appName,
                                  const QString& databasePath);
  // Takes the store out of use without losing queued work, then loads it afresh.
  basis::Task<void> resetAndReopenDb(DBStorageMode mode, QString appName, bool vacuumDB,
                                     OpenMigrationPolicy policy);
  void resetAndReopenDb(DBStorageMode mode, const QString& appName, bool vacuumDB,
                        CompletionHandler handler);

  // ---- Store metadata version ----
  // The "Database Version" of the store file: "" when there is no file, "0" when it has
  // none. Throws for an unreadable file.
  QString readDBMetaDataVersion(const QString& databasePath, bool emptyIfCurrent) const;
  // Records the current version in the loaded store at that path (written at once).
  void writeDBMetaDataVersion(const QString& databasePath);

  // ---- Legacy location ----
  static bool needsLegacyDBMigration(const QString& appName);
  static bool needsLegacyDBMigration(const QString& appName, const QString& databasePath);
  basis::Task<void> migrateFromLegacyLocation(QString appName, QString databasePath,
                                              std::shared_ptr<MigrationProgress> progress);
  // Merges a folder into another (files of the same name replaced); throws on the first
  // file-system failure.
  static void mergeFolder(const QString& source, const QString& destination);

  // ---- Direct SQLite maintenance (calling thread) ----
  // Throw basis::ErrorException of kSQLiteErrorDomain.
  void vacuumDatabase();
  void analyzeDatabase();
  void executeSQLOnOpenStore(const QString& sql);
  static void executeSQL(const QString& sql, const QString& databasePath);

  // ---- File permissions ----
  static void normalizeSQLiteFilePermissions(const QString& databasePath);

  // ---- Contexts ----
  void configurePersistentHistoryAuthor(const store::ManagedObjectContextPtr& context) const;
  store::ManagedObjectContextPtr createPrivateManagedObjectContextWithAutomaticMerge(
      bool autoMerge);
  store::ManagedObjectContextPtr createPrivateChildManagedObjectContext(bool autoMergeWithParent);
  // Main thread.
  store::ManagedObjectContextPtr createChildManagedObjectContextForEdits();
  void releaseEditingContext(const store::ManagedObjectContextPtr& context);
  bool isEditingContext(const store::ManagedObjectContextPtr& context) const;
  // Tracks a context made elsewhere (a data migration's own context) like the factories'
  // ones, so a reopening drains and resets it too. Any thread.
  store::ManagedObjectContextPtr registerContext(store::ManagedObjectContextPtr context);
  // The handed-out contexts still alive: editing ones first, then the others.
  QList<store::ManagedObjectContextPtr> trackedManagedObjectContexts() const;

  // ---- The database thread ----
  // Runs the block on the main thread now (in line when called there, waiting
  // otherwise); while the store is closed, later, once it is open.
  void runOnDatabaseThread(std::function<void()> block);
  // Later, on the main queue, after what is queued there (waits for the store to open).
  void runOnDatabaseThreadAsync(std::function<void()> block);
  // No earlier than the delay; then as above, checking every 0.25 s while closed.
  void runOnDatabaseThread(std::function<void()> block, double afterDelay);
  static bool onDatabaseThread();

  // Removes the database files for a reset: for each database (the legacy one first), its
  // "-wal" and "-shm" companions and then the file itself (a stale log must never be
  // replayed into a new database); the attachments folder last. Missing entries are
  // skipped; the first other failure stops and is thrown.
  static void removeDatabaseFilesForReset(const QString& databasePath,
                                          const QString& attachmentsPath,
                                          const std::optional<QString>& legacyDatabasePath);

  // ---- History merging (main thread) ----
  void mergeExternalChangesFromPersistentStore(OnCompletion completion = {});

private:
  friend class DBControllerOpen;
  friend class DBControllerHistory;
  void installContainer(std::unique_ptr<PersistentContainer> container);
  void tearDownContainer();
  basis::Task<void> showMigrationProgress();
  void finishMigrationProgress(bool succeeded);
  // Shuts sync admission and history merging and drains every tracked context's queue;
  // the tracked contexts.
  basis::Task<QList<store::ManagedObjectContextPtr>> takeStoreOutOfUse();
  void closeSyncAdmission();
  void openSyncAdmission();
  void finishOpen();
  void failOpen(const basis::Error& error);
  void resetTrackedContexts(const QList<store::ManagedObjectContextPtr>& contexts);
  std::unique_ptr<PersistentContainer> loadContainer(const QString& databasePath,
                                                     OpenMigrationPolicy policy);

  // History state.
  QString persistentHistoryTokenDefaultsKey() const;
  QString persistentHistoryLastPruneDefaultsKey() const;
  QString persistentHistoryPrunePolicyVersionDefaultsKey() const;
  void startPersistentHistoryTracking();
  void resetPersistentHistoryState();
  void schedulePersistentHistoryMerge(const QString& reason, OnCompletion completion);

public:
  // Exposed for the history merge task and its tests.
  std::optional<store::HistoryToken> persistentHistoryToken;
  std::optional<QString> persistentHistoryTokenStoreKey;
  std::uint64_t persistentHistoryStoreGeneration = 0;

private:
  bool isOpen_ = false;
  bool isOpening_ = false;
  bool isPerformingMigrations_ = false;
  bool dbWasCreatedThisLaunch_ = false;
  DBStorageMode dbStorageMode_ = DBStorageMode::legacy;
  std::optional<QString> dbAppName_;
  std::optional<basis::Error> lastOpenError_;
  std::unique_ptr<PersistentContainer> container_;
  std::shared_ptr<MigrationProgress> progressWindow_;
  QList<OnCompletion> pendingOpenCompletions_;
  QList<store::ManagedObjectContextPtr> activeEditingContexts_;
  mutable std::mutex contextsMutex_;
  QList<std::weak_ptr<store::ManagedObjectContext>> helperCreatedManagedObjectContexts_;
  std::shared_ptr<SyncChangePublicationAdmission> admission_;
  std::shared_ptr<DataMigrations> dataMigrations_;
  std::function<std::shared_ptr<MigrationProgressPresenter>()> presenterFactory_;
  double remoteChangeInterval_ = 1.0;

  // History merging.
  basis::ObservationToken remoteChangeObserver_;
  std::optional<basis::TaskHandle<void>> mergeTask_;
  bool mergeQueued_ = false;
  QList<OnCompletion> mergeCompletions_;
};

} // namespace zentact
