#pragma once
// store::PersistentStore: one SQLite store file of one model, shared by the contexts
// that read and save through it.
//
// Layout: one table per root entity ("Z" + upper-case name) with the key "Z_PK", the
// entity number "Z_ENT", the row version "Z_OPT" and one column per attribute and
// to-one relationship of the whole hierarchy; one join table per many-to-many pair;
// indexes on every foreign key and every attribute the model marks indexed; "Z_METADATA"
// (store UUID and the metadata dictionary as a binary property list); "Z_PRIMARYKEY"
// (the last key given out per root table); the history tables.
//
// The connection runs in WAL mode with extended result codes and a short busy timeout,
// so contention surfaces as SQLITE_BUSY (a Busy error, 132001) to the caller's retry
// logic instead of stalling a queue. Database files are created with mode 0600.
//
// Thread-safety: every member may be called from any thread; one mutex serialises the
// use of the connection (members named ...Locked expect it held). Contexts are the
// usual callers; the row and save members are their internals.

#include "basis/core/Error.h"
#include "basis/time/Date.h"
#include "basis/values/Value.h"
#include "store/ManagedObject.h"
#include "store/MergePolicy.h"
#include "store/ObjectID.h"
#include "store/model/Model.h"

#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace store {

namespace sql {
class Connection;
struct Query;
class Schema;
class Statement;
} // namespace sql
namespace detail {
class StoreInternals;
} // namespace detail

class PersistentStore;
using PersistentStorePtr = std::shared_ptr<PersistentStore>;

// Metadata keys the store writes.
inline constexpr const char* kStoreUUIDKey = "NSStoreUUID";
inline constexpr const char* kStoreTypeKey = "NSStoreType";
inline constexpr const char* kModelVersionHashKey = "NSStoreModelVersionHash";
inline constexpr const char* kModelVersionKey = "NSStoreModelVersionIdentifier";
inline constexpr const char* kModelNameKey = "NSStoreModelName";
// Where the store's entities and properties sit in its tables, kept across model
// versions (the store's own; setMetadata() keeps it).
inline constexpr const char* kStoreSchemaKey = "ZentactStoreSchema";

// One transaction of the persistent history.
struct HistoryChange {
  enum class Type { Insert = 0, Update = 1, Delete = 2 };
  Type type = Type::Insert;
  // URI form of the changed object.
  QString objectURI;
  QString entityName;
  // Update: the keys whose values changed.
  QStringList updatedKeys;
};

struct HistoryTransaction {
  long long number = 0;
  basis::Date timestamp;
  QString author;
  QString contextName;
  QList<HistoryChange> changes;

  // The changes as a did-save names them: arrays of URIs under "inserted", "updated"
  // and "deleted".
  basis::Value changeDictionary() const;
};

// A position in the history: archivable as a property list (data()), read back with
// fromData(). Any thread.
class HistoryToken {
public:
  HistoryToken() = default;
  HistoryToken(QString storeIdentifier, long long transaction)
      : store_(std::move(storeIdentifier)), transaction_(transaction) {}
  // Throws StoreException (HistoryTokenExpired) for bytes that are no token.
  static HistoryToken fromData(const QByteArray& data);
  QByteArray data() const;
  const QString& storeIdentifier() const { return store_; }
  // The last transaction the token has seen (0: none).
  long long transaction() const { return transaction_; }
  bool operator==(const HistoryToken&) const = default;

private:
  QString store_;
  long long transaction_ = 0;
};

class PersistentStore : public std::enable_shared_from_this<PersistentStore> {
public:
  struct Options {
    // Refuse (IncompatibleModel, 134100) a store made with another model version.
    bool failIfModelVersionDiffers = true;
    // Milliseconds SQLite waits for a lock before answering busy.
    int busyTimeoutMs = 100;
  };

  // Opens the store file, creating it (mode 0600) and its tables when missing. Throws
  // StoreException: Corrupt (259) for a file that is no database, IncompatibleModel,
  // Busy, or OperationFailed with the SQLite code in the user info.
  static PersistentStorePtr open(const QString& path, ModelPtr model, Options options);
  static PersistentStorePtr open(const QString& path, ModelPtr model) {
    return open(path, std::move(model), Options());
  }
  ~PersistentStore();

  const QString& path() const { return path_; }
  const ModelPtr& model() const { return model_; }
  // The store's UUID, the host part of its object URIs.
  const QString& identifier() const { return identifier_; }
  // An ID of this store from its URI form; none when it is malformed or of another
  // store.
  std::optional<ObjectID> objectIDForURI(const QString& uri) const;

  // The metadata dictionary (store UUID, model version hash, and what callers added).
  basis::Value metadata() const;
  // Replaces the callers' entries (the store's own keys stay) and writes at once.
  void setMetadata(const basis::Value& metadata);

  // Store files. Each works on a closed store file; none opens the store's model.
  // Throws StoreException when the file is missing or no store.
  static basis::Value metadataForStore(const QString& path);
  // Writes at once (in one transaction); throws StoreException.
  static void setMetadataForStore(const QString& path, const basis::Value& metadata);
  // Removes the store file and its WAL and shared-memory files; false (and the error)
  // when a file could not be removed. A missing store is no error.
  [[nodiscard]] static bool destroyStore(const QString& path, basis::Error* error = nullptr);
  // Copies the store at `source` over the one at `destination` page by page through
  // the backup API, in one step, so a reader of the destination sees the old or the new
  // store, never a mix. Throws StoreException.
  static void replaceStore(const QString& destination, const QString& source);

  // Gathers the statistics SQLite's planner chooses indexes by (sampling each index, so
  // it stays quick on large stores). Runs on its own when a store without statistics
  // opens and after saves that insert many rows. Throws StoreException.
  void analyze();

  // History.
  HistoryToken currentHistoryToken() const;
  // Transactions after the token, oldest first. Throws StoreException
  // (HistoryTokenExpired) for a token of another store or one older than the pruned
  // part of the history.
  QList<HistoryTransaction> history(const HistoryToken& after) const;
  // Deletes transactions older than the date; tokens from before then expire.
  void deleteHistory(basis::Date before);

  // How contexts resolve conflicting saves (the context's merge policy).
  using MergePolicyKind = store::MergePolicyKind;

  // Copies the store at `from` to `to` (replacing it) and brings the copy to the model,
  // inferring what the new version adds; `from` stays as it was. Throws StoreException:
  // IncompatibleModel (134100) for changes that cannot be inferred, and then no file is
  // left at `to`.
  static void migrateStore(const QString& from, const QString& to, ModelPtr model);

private:
  // Contexts reach rows, keys, saves and batch deletes through detail::StoreInternals
  // (store/detail/StoreInternals.h), which also holds the SQL types below.
  friend class detail::StoreInternals;
  struct SaveRequest;
  struct SaveResult;
  std::optional<ObjectSnapshot> loadRow(const ObjectID& id) const;
  QList<ObjectID> loadToMany(const ObjectID& source, const RelationshipDescription& r) const;
  // (A foreign-key to-many's rows come in no set order: callers sort by key.)
  QList<QPair<long long, ObjectSnapshot>> loadRelated(const RelationshipDescription& r,
                                                      const QList<long long>& keys) const;
  QList<ObjectSnapshot> fetchRows(const QList<const EntityDescription*>& entities,
                                  const sql::Query& query) const;
  long long countRows(const QList<const EntityDescription*>& entities,
                      const sql::Query& query) const;
  QList<long long> allocateKeys(const EntityDescription* root, int count);
  SaveResult save(const SaveRequest& request);
  QList<ObjectID> batchDelete(const QList<const EntityDescription*>& entities,
                              const sql::Query& query, const QString& author,
                              const QString& contextName, QList<ObjectID>* updated);

  PersistentStore(QString path, ModelPtr model);
  basis::Value metadataLocked() const;
  QList<long long> allocateKeysLocked(const EntityDescription* root, int count);
  void analyzeLocked();
  void createSchema();
  void readIdentity(const Options& options);
  void buildLayouts();
  // Writes the metadata dictionary as it stands (within the caller's transaction).
  void writeStoredMetadata(basis::Value meta);
  ObjectSnapshot readRow(const sql::Statement& statement) const;
  // The table's row count as of the last statistics; 0 when there are none.
  long long estimatedRows(const QString& table) const;
  [[noreturn]] void rethrow(const std::exception& e, StoreErrorCondition fallback,
                            const QString& what) const;
  // The keys one save gives out: read by position for the inserted objects themselves,
  // by object for relationship ends (through an index made on first need, so saves
  // without relationships hash nothing).
  class IdMap {
  public:
    IdMap(const QList<ManagedObjectPtr>& inserted, const QList<ObjectID>& ids)
        : inserted_(inserted), ids_(ids) {}
    // The ID the object's row is saved under.
    const ObjectID& idOf(const ManagedObject* object) const;

  private:
    const QList<ManagedObjectPtr>& inserted_;
    const QList<ObjectID>& ids_;
    mutable QHash<const ManagedObject*, qsizetype> index_;
    mutable bool indexed_ = false;
  };
  ObjectSnapshot resolvedSnapshot(const ManagedObject& object, const IdMap& ids) const;
  void writeRow(const ObjectSnapshot& row, bool insert);
  // Inserts the row of a new object straight from its values (no snapshot copy).
  void insertRow(const ManagedObject& object, const ObjectID& id, const IdMap& ids);
  void writeJoins(const ManagedObject& object, const IdMap& ids, bool inserted);
  void deleteJoins(const ObjectID& id);
  struct ChangeRecord {
    HistoryChange::Type type;
    const EntityDescription* entity;
    long long primaryKey;
    QStringList keys;
  };
  long long appendHistory(const QString& author, const QString& contextName,
                          const QList<ChangeRecord>& changes);
  // The entity's prepared INSERT or UPDATE of a whole row, reset for new bindings.
  sql::Statement& rowStatement(const EntityDescription* entity, bool insert);

  // The columns of a root table after Z_PK, Z_ENT, Z_OPT, and where each entity's
  // attributes and to-one keys sit among them.
  struct Layout {
    QStringList columns;
    QString select; // "Z_PK, Z_ENT, Z_OPT, ..."
    QHash<const EntityDescription*, std::vector<int>> attributeAt, toOneAt;
  };
  const Layout& layout(const EntityDescription* entity) const;

  QString path_;
  ModelPtr model_;
  QHash<const EntityDescription*, Layout> layouts_; // by root entity
  // Row statements by entity, owned by the connection's statement cache.
  QHash<const EntityDescription*, sql::Statement*> insertStatements_, updateStatements_;
  QString identifier_;
  std::unique_ptr<sql::Schema> schema_;
  mutable std::mutex mutex_;
  std::unique_ptr<sql::Connection> db_;
};

} // namespace store
