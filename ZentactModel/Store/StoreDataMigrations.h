#pragma once
// The one-time data migrations that bring the rows of a freshly loaded store up to the
// current data shape, run by the open sequence on the main thread in this order:
// syncsTo -> remoteObject, publishedTo -> publishedToBonjour, legacy attachments ->
// ContactAttachmentExtra, the search-text rebuild, the title search text.
//
// Each is guarded by a flag in the process's standard user defaults, set only once the
// migration has finished and its saves succeeded; the migrations with a version limit
// run again for a store recorded as older than it. Only the search-text rebuild can stop
// the open (a storage failure or a corrupt file); every other failure, and every damaged
// record, is logged and tried again at the next launch. Saves log and keep the changes
// pending rather than raise.
//
// Main thread (the open's executor), against the controller's contexts.

#include "DBController.h"

#include "basis/core/Error.h"

namespace zentact {

enum class SearchRebuildErrorClass { ordinary, storageFailure, corruption };

// Corruption anywhere in the error or its children wins; SQLite busy and locked are
// ordinary; other SQLite, POSIX and file-system failures are storage failures.
SearchRebuildErrorClass classifySearchRebuildError(const basis::Error& error);

struct DataMigrationFlags {
  static QString smartGroups() { return QStringLiteral("_smartGroupsMigratedv2.0"); }
  static QString localSearchText() { return QStringLiteral("_localSearchTextMigrated_v2"); }
  static QString titleSearchText() { return QStringLiteral("_localTitleSearchTextMigrated_v1"); }
  static QString publishedToBonjour() { return QStringLiteral("_publishedToBonjourMigrated_v1"); }
  static QString syncsTo() { return QStringLiteral("_syncsToRelationshipMigrated_v1"); }
  static QString fileAttachments() { return QStringLiteral("_fileAttachmentTableMigrated_v1"); }
};

class StoreDataMigrations : public DataMigrations {
public:
  static bool hasCompletedLocalSearchTextMigration();
  static bool needsSmartGroupMigration(const QString& fromVersion);
  static bool needsTitleSearchMigration(const QString& fromVersion);
  static bool needsPublishedToBonjourMigration(const QString& fromVersion);
  static bool needsSyncsToRelationshipMigration(const QString& fromVersion);
  static bool needsFileAttachmentMigration(const QString& fromVersion);

  int pendingSteps(DBController& controller, const QString& preOpenVersion) override;
  basis::Task<bool> run(std::shared_ptr<DBController> controller, QString preOpenVersion,
                        std::shared_ptr<MigrationProgress> progress) override;

  // Each answers whether its saves succeeded (true when it had nothing to do).
  // Smart groups that still name their books by legacy uids get container identities.
  static basis::Task<bool> migrateSmartGroups(store::ManagedObjectContextPtr context,
                                              QString fromVersion,
                                              std::shared_ptr<MigrationProgress> progress);
  static basis::Task<bool> rebuildLocalSearchText(store::ManagedObjectContextPtr context,
                                                  std::shared_ptr<MigrationProgress> progress);
  static basis::Task<bool> migrateTitleSearchText(store::ManagedObjectContextPtr context,
                                                  QString fromVersion,
                                                  std::shared_ptr<MigrationProgress> progress);
  static basis::Task<bool> migratePublishedToBonjour(store::ManagedObjectContextPtr context,
                                                     QString fromVersion,
                                                     std::shared_ptr<MigrationProgress> progress);
  static basis::Task<bool> migrateSyncsToRelationship(store::ManagedObjectContextPtr context,
                                                      QString fromVersion,
                                                      std::shared_ptr<MigrationProgress> progress);
  static basis::Task<bool> migrateFileAttachments(store::ManagedObjectContextPtr context,
                                                  QString fromVersion,
                                                  std::shared_ptr<MigrationProgress> progress);

  struct MoveResult {
    long long migrated = 0;
    long long kept = 0;
    bool complete = false;
  };
  // Moves every record of one entity to a new record of another, 500 per verified save.
  static basis::Task<MoveResult> migrateAttachmentRecords(
      store::ManagedObjectContextPtr context, QString fromEntity, QString toEntity, QString unit,
      std::shared_ptr<MigrationProgress> progress);
};

} // namespace zentact
